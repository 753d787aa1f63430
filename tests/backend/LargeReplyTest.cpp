// Large replies leave the screen's thread: their pieces are joined and
// parsed on workers, and the tree of a long list is freed on the JSON
// disposal worker when the caller drops it. What the caller gets is the
// same in every form: rows intact, an unread body byte for byte, a refusal's
// own message.
#include "BadReplies.h"
#include "SimFixture.h"

#include "backend/ReplyReader.h"

#include <QSemaphore>
#include <QThreadPool>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using namespace backend;

namespace {

constexpr int kLargeListRows = 30000; // about 3 MB: many deliveries of the reply

std::string largeGoodsRows(int rows)
{
    std::string list;
    for (int i = 0; i < rows; ++i) {
        if (i)
            list += ',';
        list += R"({"id":")" + std::to_string(700000 + i) + R"(","fullname":"商品)" + std::to_string(i)
            + R"(","retailPrice":3.5,"barcode":"69)" + std::to_string(10000000000LL + i) + R"("})";
    }
    return "[" + list + "]";
}

std::string largeList(int rows)
{
    return R"({"code":200,"message":"成功","data":{"total":)" + std::to_string(rows) + R"(,"list":)"
        + largeGoodsRows(rows) + "}}";
}

// Holds the disposal worker busy until released, so what it was handed
// stays queued meanwhile.
class BusyDisposal {
public:
    BusyDisposal()
    {
        core::jsonDisposalPool().start([this] { gate_.acquire(); });
    }
    ~BusyDisposal() { release(); }
    void release()
    {
        if (released_)
            return;
        released_ = true;
        gate_.release();
        EXPECT_TRUE(core::jsonDisposalPool().waitForDone(30000)) << "a reply was still being disposed of";
    }

private:
    QSemaphore gate_;
    bool released_ = false;
};

} // namespace

class LargeReplyTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }
    void TearDown() override
    {
        EXPECT_TRUE(core::jsonDisposalPool().waitForDone(30000)) << "a reply was still being disposed of";
        SimTest::TearDown();
    }
};

TEST_F(LargeReplyTest, ALargeBodyReachesTheCallerWholeInEveryForm)
{
    const std::string list = largeList(kLargeListRows);
    ASSERT_GT(list.size(), std::size_t(kWorkerParseBytes) * 16);
    sim().setFault("/sale/shopsale/test/goods", testsupport::badAnswer(200, list));

    // The envelope read: every row, in order, with its values.
    auto read = run(HttpUtil::request(nullptr, QStringLiteral("shopsale/test/goods")));
    ASSERT_TRUE(read.ok()) << read.error().message.toStdString();
    const core::Json* data = read.value().dataOrNull();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ((*data)["total"], kLargeListRows);
    const core::Json& rows = (*data)["list"];
    ASSERT_EQ(rows.size(), std::size_t(kLargeListRows));
    for (int i : {0, 1, kLargeListRows / 2, kLargeListRows - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]["id"], std::to_string(700000 + i));
        EXPECT_EQ(rows[i]["fullname"], "商品" + std::to_string(i));
        EXPECT_EQ(rows[i]["barcode"], "69" + std::to_string(10000000000LL + i));
    }

    // Unread: the body as the back end sent it, byte for byte.
    HttpUtil::Options unread;
    unread.rawBody = true;
    auto raw = run(HttpUtil::request(nullptr, QStringLiteral("shopsale/test/goods"), unread));
    ASSERT_TRUE(raw.ok()) << raw.error().message.toStdString();
    ASSERT_TRUE(raw.value().rawBody.has_value());
    EXPECT_TRUE(*raw.value().rawBody == QByteArray::fromStdString(list));
    EXPECT_TRUE(ui_.ui.toasts.isEmpty()) << ui_.ui.toasts.join(" | ").toStdString();
}

TEST_F(LargeReplyTest, ALargeRefusalStillTellsItsOwnMessage)
{
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* shown;
    };
    const std::string rows = largeGoodsRows(kLargeListRows);
    const Case cases[] = {
        {"refused in the envelope", 200, R"({"code":500,"message":"商品过多，请缩小范围","data":)" + rows + "}",
         "商品过多，请缩小范围"},
        {"HTTP error with a message", 500, R"({"code":500,"message":"服务繁忙","data":)" + rows + "}",
         "服务繁忙（HTTP 500）"},
        {"no JSON at all", 200, "<html>" + rows, "服务器返回异常（HTTP 200）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.ui.toasts.clear();
        sim().setFault("/sale/shopsale/test/goods", testsupport::badAnswer(c.status, c.body));
        auto r = run(HttpUtil::request(nullptr, QStringLiteral("shopsale/test/goods")));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message.toStdString(), c.shown);
        EXPECT_EQ(ui_.ui.toasts, QStringList{QString::fromUtf8(c.shown)}) << ui_.ui.toasts.join(" | ").toStdString();
    }
}

// The tree's memory is still in use right after the caller let go (the
// disposal worker is held busy), and freed once the worker ran: it was not
// freed on the caller's thread. AddressSanitizer tells freed memory.
TEST_F(LargeReplyTest, ALongListIsFreedOnTheDisposalWorker)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs AddressSanitizer to tell freed memory";
#else
    sim().setFault("/sale/shopsale/test/goods", testsupport::badAnswer(200, largeList(kLargeListRows)));
    enum class Drop { reset, replaced };
    for (Drop how : {Drop::reset, Drop::replaced}) {
        SCOPED_TRACE(how == Drop::reset ? "dropped" : "replaced by another reply");
        std::optional<Result<ResponseModel>> reply = run(HttpUtil::request(nullptr, QStringLiteral("shopsale/test/goods")));
        ASSERT_TRUE(reply->ok());
        const core::Json& last = (*reply->value().dataOrNull())["list"].back();
        const void* node = &last["fullname"].get_ref<const std::string&>();
        ASSERT_FALSE(__asan_address_is_poisoned(node));

        BusyDisposal busy;
        if (how == Drop::reset)
            reply.reset();
        else
            reply->value() = ResponseModel();
        EXPECT_FALSE(__asan_address_is_poisoned(node)) << "freed on the caller's thread";
        busy.release();
        EXPECT_TRUE(__asan_address_is_poisoned(node)) << "never freed";
    }
#endif
}
