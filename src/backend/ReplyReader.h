#pragma once

#include "backend/RequestError.h"
#include "core/Json.h"

#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>
#include <optional>

namespace backend {

// The largest reply body a call accepts unless it names its own limit
// (HttpUtilOptions::maxReplyBytes). A longer body is not read: the call
// fails with kReplyTooLargeMessage.
inline constexpr qint64 kDefaultMaxReplyBytes = 32LL * 1024 * 1024;

// Bodies from this size on are parsed on a worker thread, so a long list
// does not hold up the screen; smaller ones are parsed at once.
inline constexpr qsizetype kWorkerParseBytes = 64 * 1024;

// The most characters of a server's message a cashier is shown; the rest is
// cut off and marked by "…".
inline constexpr qsizetype kShownMessageLength = 200;

// A reply that is no envelope, or an HTTP error status without a message of
// its own ("%1": the status).
inline constexpr const char* kServerReplyErrorMessage = "服务器返回异常（HTTP %1）";
// A reply body above the call's limit ("%1": the limit in MB).
inline constexpr const char* kReplyTooLargeMessage = "服务器返回的数据过大（超过%1MB）";
// A request that changes something went out and its connection closed
// before the answer (RequestError::Kind::AnswerLost).
inline constexpr const char* kAnswerLostMessage = "网络连接中断，提交结果未知，请核实后再操作";

// A reply body as JSON: nullopt when it is no JSON (HTML, cut off, empty,
// not UTF-8) or nests deeper than core::kMaxJsonDepth. A large body is
// parsed on a worker thread; the task completes on the calling thread.
QCoro::Task<std::optional<core::Json>> parseReplyBody(QByteArray body);

// The text cut to `most` characters, the cut marked by "…".
QString clipMessage(const QString& text, qsizetype most = kShownMessageLength);

// The server's message in a reply body, fit to show: a text that is not
// blank, cut to length. Empty when there is none, or when the body claims a
// success (its code is 200 in any form, or the message is "成功"): a failed
// call never tells the cashier it succeeded.
QString bodyMessage(const core::Json& body);
// The same rule for a message read already.
QString shownMessage(const QString& message);

// What the cashier reads for a reply that failed with an HTTP status:
// "<message>（HTTP <status>）", or the server-error text with the status.
QString replyFailureText(int status, const QString& message);

// The one text a cashier reads for a failed call of the client:
// - a transport failure or an unreadable reply: the failure's own message;
// - a refusal in the envelope (HTTP 200): the envelope's message, fit to
//   show (may be empty);
// - any other HTTP status: replyFailureText with the body's message.
// Await it at once: it reads `error` after its first suspension.
QCoro::Task<QString> failureText(const RequestError& error);

} // namespace backend
