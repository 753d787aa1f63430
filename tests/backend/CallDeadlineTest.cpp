// A reply that trickles in a byte at a time never lets the receive time-out
// run out, since each byte restarts it: a call ends at its whole-call
// deadline, chosen by its kind, as a time-out the cashier is told about. A
// call the cashier leaves (its loading dialog closed) ends at once, says
// nothing, and takes nothing of a late answer.
#include "SimFixture.h"

#include "backend/HttpInterceptor.h"
#include "backend/HttpUtil.h"

#include <QElapsedTimer>

using namespace backend;

namespace {

// An envelope that never ends, one byte every `gapMs`.
backendsim::Fault trickling(int gapMs, std::shared_ptr<backendsim::ChunkedSend> followed = {})
{
    backendsim::Fault f{200, R"({"code":200,"data":[)"};
    f.trickleMs = gapMs;
    f.chunkedSend = std::move(followed);
    return f;
}

} // namespace

class CallDeadlineTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }
};

TEST_F(CallDeadlineTest, TheSimulatorTricklesABodyByteByByteAndEndsWhereTold)
{
    // 21 bytes, 30 ms apart: a whole envelope, about 600 ms on its way.
    backendsim::Fault slow{200, R"({"code":200,"data":7})"};
    slow.trickleMs = 30;
    slow.trickleBytes = 21;
    sim().setFault("/sale/shopsale/test/trickle", slow);
    QElapsedTimer clock;
    clock.start();
    auto r = run(HttpUtil::request(nullptr, QStringLiteral("shopsale/test/trickle"), NetMethod::POST));
    ASSERT_TRUE(r.ok()) << r.error().toString().toStdString();
    ASSERT_TRUE(r.value().dataOrNull());
    EXPECT_EQ(*r.value().dataOrNull(), core::Json(7));
    EXPECT_GE(clock.elapsed(), 20 * 30) << "the body came at once, not a byte at a time";
}

// The till's own deadline timer, shortened: each kind ends at its own bound,
// a time-out shown once, the connection dropped; the post went out once and
// comes back without a reply, which its caller takes as an unknown outcome.
TEST_F(CallDeadlineTest, ATricklingReplyEndsAtTheDeadlineOfItsKind)
{
    auto& deadlines = HttpClientManager::instance().deadlines();
    deadlines.lookupMs = 700;
    deadlines.listPageMs = 1400;
    deadlines.moneyPostMs = 2100;
    struct Case {
        const char* name;
        CallKind kind;
        int deadlineMs;
    };
    const Case cases[] = {
        {"lookup", CallKind::Lookup, 700},
        {"list page", CallKind::ListPage, 1400},
        {"money post", CallKind::MoneyPost, 2100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string route = "/sale/shopsale/test/endless";
        auto sent = std::make_shared<backendsim::ChunkedSend>();
        sim().setFault(route, trickling(40, sent));
        ui_.ui.toasts.clear();
        HttpUtil::Options o;
        o.data = core::Json::object();
        o.callKind = c.kind;
        QElapsedTimer clock;
        clock.start();
        // Bounded well past the deadline: a call that never ends fails here.
        auto r = run(HttpUtil::request(nullptr, QStringLiteral("shopsale/test/endless"), std::move(o)), c.deadlineMs + 10000);
        const qint64 took = clock.elapsed();
        ASSERT_FALSE(r.ok()) << "an endless reply read as success";
        EXPECT_EQ(r.error().kind, RequestError::Kind::ReceiveTimeout) << r.error().toString().toStdString();
        EXPECT_TRUE(r.error().reported);
        EXPECT_FALSE(r.error().reply);
        // A money post past its deadline may have been booked: it never
        // invites the cashier to send again.
        const char* told = c.kind == CallKind::MoneyPost ? kMoneyPostUnknownMessage : kTimeoutMessage;
        EXPECT_EQ(ui_.ui.toasts, QStringList{QString::fromUtf8(told)});
        EXPECT_TRUE(ui_.ui.openLoadings.empty());
        // Its own bound, not another kind's (a coarse timer may be 5 % early).
        EXPECT_GE(took, c.deadlineMs * 95 / 100);
        EXPECT_LT(took, c.deadlineMs + 650);
        EXPECT_GT(sent->bytes.load(), 3) << "the body did trickle";
        EXPECT_TRUE(waitUntil([&] { return sent->over.load(); }, 5000)) << "the till kept the connection";
        EXPECT_EQ(sim().requestsTo(route).size(), 1u);
        sim().clearFaults();
        sim().clearRequests();
    }
}

// The login centre's calls are bounded the same way.
TEST_F(CallDeadlineTest, ALoginCentreCallEndsAtItsDeadlineToo)
{
    HttpClientManager::instance().deadlines().lookupMs = 600;
    sim().setFault("/api/getLoginUser", trickling(40));
    HttpClientManager::Call call;
    call.path = QStringLiteral("api/getLoginUser");
    call.url = simUrl() + QLatin1Char('/');
    call.data = core::Json::object();
    auto r = run(HttpClientManager::instance().request(std::move(call)), 10600); // well past its deadline
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, RequestError::Kind::ReceiveTimeout);
}

// The cashier closes the loading dialog: a leavable call ends at once,
// quietly, and hangs up; another call goes on to its answer.
TEST_F(CallDeadlineTest, ALeftCallEndsAtOnceAndAnotherRunsOn)
{
    struct Case {
        const char* name;
        bool leavable;
    };
    const Case cases[] = {{"leavable", true}, {"not leavable", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string route = "/sale/shopsale/test/slow";
        backendsim::Fault late{200, R"({"code":200,"data":"late"})"};
        late.delayMs = 1500;
        sim().setFault(route, late);
        ui_.ui.toasts.clear();
        HttpUtil::Options o;
        o.data = core::Json::object();
        o.leavable = c.leavable;
        auto call = HttpUtil::request(nullptr, QStringLiteral("shopsale/test/slow"), std::move(o));
        ASSERT_TRUE(waitUntil([&] { return sim().requestsTo(route).size() == 1; }, 5000));
        const int handle = ui_.ui.lastHandle;
        EXPECT_EQ(ui_.ui.leaves.count(handle), c.leavable ? 1u : 0u);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(ui_.ui.leaveLoading(handle));
        auto r = run(std::move(call));
        if (c.leavable) {
            EXPECT_LT(clock.elapsed(), 1000) << "the call waited for its answer";
            ASSERT_FALSE(r.ok()) << "the late answer was taken";
            EXPECT_EQ(r.error().kind, RequestError::Kind::Cancel);
            EXPECT_TRUE(r.error().reported);
            EXPECT_TRUE(ui_.ui.toasts.isEmpty()) << ui_.ui.toasts.join('|').toStdString();
        } else {
            ASSERT_TRUE(r.ok()) << r.error().toString().toStdString();
            EXPECT_EQ(*r.value().dataOrNull(), core::Json("late"));
        }
        sim().clearFaults();
        sim().clearRequests();
    }
}

// Left with the network gone: still nothing to tell.
TEST_F(CallDeadlineTest, ALeftCallSaysNothingWithoutNetworkEither)
{
    connectivity_.current = Connectivity::State::None;
    sim().setFault("/sale/shopsale/test/endless", trickling(40));
    HttpUtil::Options o;
    o.leavable = true;
    auto call = HttpUtil::request(nullptr, QStringLiteral("shopsale/test/endless"), std::move(o));
    ASSERT_TRUE(waitUntil([&] { return sim().requestsTo("/sale/shopsale/test/endless").size() == 1; }, 5000));
    ASSERT_TRUE(ui_.ui.leaveLoading(ui_.ui.lastHandle));
    auto r = run(std::move(call));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, RequestError::Kind::Cancel);
    EXPECT_TRUE(r.error().reported);
    EXPECT_TRUE(ui_.ui.toasts.isEmpty()) << ui_.ui.toasts.join('|').toStdString();
}
