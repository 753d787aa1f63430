#pragma once

// Header only: the support library does not link the simulator, the test
// executables that include this do.

#include "backend/ReplyReader.h"
#include "backendsim/Simulator.h"

#include <QString>
#include <string>
#include <vector>

namespace testsupport {

// A reply the till cannot trust, forced on a call through the simulator, and
// what the cashier reads for it (one toast).
struct BadReply {
    const char* name;
    backendsim::Fault fault;
    QString toast;
    // The toast is the interceptor's, shown whatever the caller asked: it
    // starts with `toast` (the rest may be the network library's own words).
    bool toastIsPrefix = false;
};

inline backendsim::Fault badAnswer(int status, std::string body, const char* contentType = "application/json;charset=UTF-8")
{
    backendsim::Fault f;
    f.status = status;
    f.body = std::move(body);
    f.contentType = contentType;
    return f;
}

// An envelope whose data nests `levels` lists deep.
inline std::string deeplyNestedReply(int levels)
{
    return R"({"code":200,"message":"成功","data":)" + std::string(static_cast<size_t>(levels), '[')
        + std::string(static_cast<size_t>(levels), ']') + "}";
}

// "错" repeated to `bytes` bytes of UTF-8.
inline std::string longChineseText(size_t bytes)
{
    std::string text;
    text.reserve(bytes + 3);
    while (text.size() < bytes)
        text += "错";
    return text;
}

inline QString serverErrorText(int status) { return QString::fromUtf8(backend::kServerReplyErrorMessage).arg(status); }

// Every kind of bad reply, for a table test of a real call: the call must
// fail, tell the cashier once, and keep what the screen holds.
// `read`: the calls tried are reads (backend/ReadCalls.h), whose answer cut
// off is a look-up to try again rather than an outcome not known.
inline std::vector<BadReply> badReplies(bool read = false)
{
    const char* html = "<html><head><title>502 Bad Gateway</title></head><body><h1>502 Bad Gateway</h1></body></html>";
    const char* whole = R"({"code":200,"message":"成功","data":{"resultType":"SUCCESS","message":"保存成功"}})";
    backendsim::Fault cut = badAnswer(200, whole);
    cut.cutAfterBytes = 20;
    // Messages of a megabyte: cut for the toast (tests/backend shows it for
    // 20 MB once; here each call would parse it again).
    const std::string huge(1000 * 1000, 'x');
    const std::string hugeChinese = longChineseText(1000 * 1000);
    const QString clippedChinese = QString(backend::kShownMessageLength, QChar(0x9519)) + QStringLiteral("…");
    const qint64 limitMb = backend::kDefaultMaxReplyBytes / (1024 * 1024);
    std::string aboveLimit = R"({"code":200,"message":"成功","data":")";
    aboveLimit += std::string(static_cast<size_t>(backend::kDefaultMaxReplyBytes), 'x');
    aboveLimit += "\"}";
    return {
        {"200 with an HTML page", badAnswer(200, html, "text/html"), serverErrorText(200)},
        {"200 with JSON cut short", badAnswer(200, R"({"code":200,"message":"成功","data":{"list":[{"id":"1"},{"id)"),
         serverErrorText(200)},
        // A save may have been done: the cashier is told it is not known; a
        // read is told to be tried again (the interceptor's text, whatever
        // the caller asked).
        {"200 cut off on the wire", cut,
         QString::fromUtf8(read ? backend::kLookupBrokenMessage : backend::kAnswerLostMessage), true},
        {"200 with an empty body", badAnswer(200, ""), serverErrorText(200)},
        {"200 that is not UTF-8", badAnswer(200, "{\"code\":200,\"message\":\"\xff\xfe\",\"data\":null}"),
         serverErrorText(200)},
        {"code 200.0", badAnswer(200, R"({"code":200.0,"message":"成功","data":{"resultType":"SUCCESS"}})"),
         serverErrorText(200)},
        {"message that is no text", badAnswer(200, R"({"code":500,"message":["库存不足"]})"), serverErrorText(200)},
        {"500 with an HTML page", badAnswer(500, html, "text/html"), serverErrorText(500)},
        {"502 with an HTML page", badAnswer(502, html, "text/html"), serverErrorText(502)},
        {"500 with an empty body", badAnswer(500, ""), serverErrorText(500)},
        {"502 with an empty body", badAnswer(502, ""), serverErrorText(502)},
        {"500 claiming success", badAnswer(500, whole), serverErrorText(500)},
        {"500 with a message of 1 MB", badAnswer(500, R"({"code":500,"message":")" + hugeChinese + "\"}"),
         clippedChinese + QStringLiteral("（HTTP 500）")},
        {"refusal with a message of 1 MB", badAnswer(200, R"({"code":500,"message":")" + huge + "\"}"),
         QString(backend::kShownMessageLength, QLatin1Char('x')) + QStringLiteral("…")},
        {"data nested 100,000 levels", badAnswer(200, deeplyNestedReply(100000)), serverErrorText(200)},
        {"body above the size limit", badAnswer(200, std::move(aboveLimit)),
         QString::fromUtf8(backend::kReplyTooLargeMessage).arg(limitMb)},
    };
}

} // namespace testsupport
