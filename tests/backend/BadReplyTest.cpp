// Replies the till cannot trust, forced through the simulator: every one
// fails its call with one message for the cashier (a quiet call hands the
// same text to its caller) and none crashes the till, the deep and the huge
// bodies included; the size limit is each call's own; a large list still
// arrives whole.
#include "BadReplies.h"
#include "SimFixture.h"

#include "backend/LoginRequest.h"
#include "backend/StoreModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <thread>

using namespace backend;
using testsupport::BadReply;

namespace {

void expectShown(const QString& toast, const BadReply& c)
{
    if (c.toastIsPrefix)
        EXPECT_TRUE(toast.startsWith(c.toast)) << toast.toStdString();
    else
        EXPECT_EQ(toast.toStdString(), c.toast.toStdString());
}

// A list of `rows` goods rows of about 100 bytes each.
std::string goodsList(int rows)
{
    std::string body = R"({"code":200,"message":"成功","data":{"list":[)";
    for (int i = 0; i < rows; ++i) {
        if (i)
            body += ',';
        body += R"({"id":")" + std::to_string(500000 + i) + R"(","fullname":"商品)" + std::to_string(i)
            + R"(","retailPrice":3.5,"barcode":"6900000000011"})";
    }
    return body + "]}}";
}

// A value of /proc/self/status in kB ("VmRSS:" now, "VmHWM:" the peak).
qint64 memoryKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Sets the peak resident memory (VmHWM) back to the present.
bool resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

class BadReplyTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }
};

TEST_F(BadReplyTest, EveryBadReplyTellsTheCashierOnce)
{
    const QString storeCall = QStringLiteral("shopsale/store/getUsingFullStoreInfo");
    // The store record is a read.
    for (const BadReply& c : testsupport::badReplies(true)) {
        SCOPED_TRACE(c.name);
        sim().setFault("/sale/" + storeCall.toStdString(), c.fault);

        // The full store record, asked for by the store choice of the login.
        ui_.ui.toasts.clear();
        auto store = run(StoreModel::getStoreInfo(nullptr, QStringLiteral("300001")));
        ASSERT_FALSE(store.ok());
        EXPECT_TRUE(store.error().reported);
        ASSERT_EQ(ui_.ui.toasts.size(), 1) << ui_.ui.toasts.join(" | ").left(500).toStdString();
        expectShown(ui_.ui.toasts[0], c);
        EXPECT_TRUE(ui_.ui.openLoadings.empty());

        // A call that fails quietly shows nothing itself and hands its
        // caller the same text (a cut connection is the interceptor's
        // message, shown whatever the caller asked).
        if (!c.toastIsPrefix) {
            ui_.ui.toasts.clear();
            HttpUtil::Options quiet;
            quiet.data = core::Json("300001");
            quiet.autoHandleError = false;
            auto r = run(HttpUtil::request(nullptr, storeCall, quiet));
            ASSERT_FALSE(r.ok());
            EXPECT_FALSE(r.error().reported);
            EXPECT_EQ(r.error().message.toStdString(), c.toast.toStdString());
            EXPECT_TRUE(ui_.ui.toasts.isEmpty());
        }

        // The login centre's calls show the same text.
        sim().setFault("/api/getLoginUser", c.fault);
        ui_.ui.toasts.clear();
        const core::Json phone = {{"mobile", "13800138000"}, {"validateCode", "123456"}};
        EXPECT_FALSE(run(LoginRequest::getCompanyList(nullptr, phone)).has_value());
        ASSERT_FALSE(ui_.ui.toasts.isEmpty());
        if (!c.toastIsPrefix) {
            EXPECT_EQ(ui_.ui.toasts.size(), 1);
            expectShown(ui_.ui.toasts.back(), c);
        }
    }
}

TEST_F(BadReplyTest, AnErrorMessageOf20MegabytesIsCutForTheToast)
{
    // (The table shows the same cut for a refusal in the envelope, with a
    // message of a megabyte.)
    const std::string message = testsupport::longChineseText(20 * 1000 * 1000);
    const QString shown = QString(kShownMessageLength, QChar(0x9519)) + QStringLiteral("…（HTTP 500）");
    sim().setFault("/sale/shopsale/test/call", testsupport::badAnswer(500, R"({"code":500,"message":")" + message + "\"}"));
    auto r = run(HttpUtil::request(nullptr, QStringLiteral("shopsale/test/call")));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(ui_.ui.toasts, QStringList{shown});
    EXPECT_EQ(r.error().message, shown);
}

TEST_F(BadReplyTest, TheSizeLimitIsEachCallsOwn)
{
    const std::string body = goodsList(20000); // about 2 MB
    ASSERT_GT(body.size(), 1024u * 1024u);
    sim().setFault("/sale/shopsale/test/goods", testsupport::badAnswer(200, body));

    HttpUtil::Options small;
    small.maxReplyBytes = 1024 * 1024;
    auto refused = run(HttpUtil::request(nullptr, QStringLiteral("shopsale/test/goods"), small));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, RequestError::Kind::Format);
    EXPECT_EQ(ui_.ui.toasts, QStringList{"服务器返回的数据过大（超过1MB）"});

    // The default limit and no limit at all take it, parsed whole on the
    // worker.
    for (qint64 limit : {kDefaultMaxReplyBytes, qint64(0)}) {
        HttpUtil::Options o;
        o.maxReplyBytes = limit;
        auto list = run(HttpUtil::request(nullptr, QStringLiteral("shopsale/test/goods"), o));
        ASSERT_TRUE(list.ok()) << list.error().message.toStdString();
        const core::Json& rows = (*list.value().dataOrNull())["list"];
        ASSERT_EQ(rows.size(), 20000u);
        EXPECT_EQ(rows.back()["fullname"], "商品19999");
    }
    EXPECT_EQ(ui_.ui.toasts.size(), 1);
}

// A body without a length (sent in chunks) is refused with the part that
// passes the limit: the back end sends half the limit, pauses, then just
// past the limit in one burst and holds the rest back. The call ends while
// the rest is held back, having taken no more than that burst; a client that
// looked only now and then (Qt's progress signal, at most every 100 ms)
// would still be waiting, and on a fast connection read on for hundreds of
// megabytes.
TEST_F(BadReplyTest, ABodyWithoutALengthIsRefusedAsItPassesTheLimit)
{
    const qint64 limit = 1024 * 1024;
    const long long burstEnd = limit + 256 * 1024;
    for (int status : {200, 500}) {
        SCOPED_TRACE(status);
        backendsim::Fault fault = testsupport::badAnswer(status, R"({"code":200,"message":"成功","data":"0123456789"})");
        fault.chunkedBytes = 512LL * 1024 * 1024;
        fault.chunkedPauses = {{limit / 2, 300}, {burstEnd, 30000}};
        fault.chunkedSend = std::make_shared<backendsim::ChunkedSend>();
        sim().setFault("/sale/shopsale/test/endless", fault);
        ui_.ui.toasts.clear();

        HttpUtil::Options o;
        o.maxReplyBytes = limit;
        auto r = run(HttpUtil::request(nullptr, QStringLiteral("shopsale/test/endless"), o));
        EXPECT_EQ(fault.chunkedSend->bytes.load(), burstEnd) << "the call ended only after more came";
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, RequestError::Kind::Format);
        EXPECT_EQ(ui_.ui.toasts, QStringList{"服务器返回的数据过大（超过1MB）"});

        // Sending on, the back end soon finds the connection closed.
        fault.chunkedSend->resume = true;
        ASSERT_TRUE(waitUntil([&] { return fault.chunkedSend->over.load(); }, 10000));
        EXPECT_LT(fault.chunkedSend->bytes.load(), 32LL * 1024 * 1024);
    }
}

// A body without a length that never pauses, sent as fast as the
// connection takes it while the till's thread is busy elsewhere (drawing,
// parsing): the call still holds no more than its limit. Qt's network
// thread reads on by itself; unbounded, it would read the body to its end
// before the till's thread gets to the abort. The process's peak resident
// memory grows by about the limit, not by the body.
TEST_F(BadReplyTest, AnEndlessBodyThatNeverPausesHoldsNoMoreThanTheLimit)
{
    const long long endless = 512LL * 1024 * 1024;
    backendsim::Fault fault = testsupport::badAnswer(200, R"({"code":200,"message":"成功","data":"0123456789"})");
    fault.chunkedBytes = endless;
    fault.chunkedSend = std::make_shared<backendsim::ChunkedSend>();
    // Held back until the till's thread is busy.
    fault.chunkedPauses = {{0, 30000}};
    sim().setFault("/sale/shopsale/test/endless", fault);

    ASSERT_TRUE(resetPeakMemory());
    const qint64 before = memoryKb("VmRSS:");
    auto call = HttpUtil::request(nullptr, QStringLiteral("shopsale/test/endless"));
    ASSERT_TRUE(waitUntil([&] { return !sim().requestsTo("/sale/shopsale/test/endless").empty(); }));
    // The till's thread busy until the back end has sent six times the
    // limit, or is held back (nothing more went out for a second).
    fault.chunkedSend->resume = true;
    const long long enough = 6 * kDefaultMaxReplyBytes;
    long long seen = -1;
    QElapsedTimer still;
    for (;;) {
        const long long now = fault.chunkedSend->bytes.load();
        if (now >= enough || fault.chunkedSend->over.load())
            break;
        if (now != seen) {
            seen = now;
            still.restart();
        } else if (still.elapsed() > 1000) {
            break;
        }
        std::this_thread::yield();
    }
    auto r = run(std::move(call));
    const qint64 grownMb = (memoryKb("VmHWM:") - before) / 1024;
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, RequestError::Kind::Format) << r.error().toString().toStdString();
    EXPECT_EQ(ui_.ui.toasts, QStringList{"服务器返回的数据过大（超过32MB）"});
    EXPECT_LT(fault.chunkedSend->bytes.load(), enough) << "the till read on past its limit";
    // The limit, Qt's copies of the deliveries in hand and the sanitizer's
    // keeping of freed blocks: about six times the limit under the
    // sanitizer. Read on to six times the limit, it is about twenty.
    const qint64 limitMb = kDefaultMaxReplyBytes / (1024 * 1024);
    EXPECT_LT(grownMb, 10 * limitMb) << "peak grew by " << grownMb << " MB";
}

TEST_F(BadReplyTest, AFailureNeverReadsAsSuccess)
{
    // The back end's own words, but the reply failed: never "成功".
    struct Case {
        const char* name;
        int status;
        const char* body;
        const char* toast;
    };
    const Case cases[] = {
        {"refusal saying 成功", 200, R"({"code":500,"message":"成功"})", "未知错误"},
        {"refusal with blanks", 200, R"({"code":500,"message":"  "})", "未知错误"},
        {"503 saying 成功", 503, R"({"code":500,"message":"成功"})", "服务器返回异常（HTTP 503）"},
        {"500 with code text 200", 500, R"({"code":"200","message":"处理成功"})", "服务器返回异常（HTTP 500）"},
        {"code 200.0 with its reason", 200, R"({"code":500.0,"message":"库存不足"})", "库存不足（HTTP 200）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.ui.toasts.clear();
        sim().setFault("/sale/shopsale/test/call", testsupport::badAnswer(c.status, c.body));
        ASSERT_FALSE(run(HttpUtil::request(nullptr, QStringLiteral("shopsale/test/call"))).ok());
        EXPECT_EQ(ui_.ui.toasts, QStringList{QString::fromUtf8(c.toast)}) << ui_.ui.toasts.join(" | ").toStdString();
    }
}
