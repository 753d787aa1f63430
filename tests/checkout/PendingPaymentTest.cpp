// The poller of payments whose outcome is not known, on the till's own pause
// (its timer, shortened through the installation settings the till reads; a
// fresh preference store per test):
// it asks again after a pause until the payment is known, the cashier's
// "停止等待" during a pause or while a question hangs ends the wait at once,
// and the time limit ends it. What the back end answers to a question
// reaches the waiting dialog: its own words when it refuses one.
#include "DemoStore.h"
#include "SimFixture.h"

#include "checkout/PendingPayment.h"
#include "settings/PreferenceKeys.h"

#include <QTest>
#include <gtest/gtest.h>

using checkout::PayOutcome;
using checkout::PendingPaymentPoller;

namespace {

// Counts what the waiting dialog was told; `leaveNow` is its "停止等待".
struct WaitingRecorder : checkout::PaymentWaitingUi {
    void showPaymentWaiting(std::function<void()> leave, checkout::PayDirection) override
    {
        ++shown;
        leaveNow = std::move(leave);
    }
    void hidePaymentWaiting() override { ++hidden; }
    void paymentAsked(int times, const QString& backEndSaid) override
    {
        said.push_back(backEndSaid);
        if (onAsked)
            onAsked(times);
    }
    int shown = 0;
    int hidden = 0;
    std::function<void()> leaveNow;
    // What the back end said, as the waiting dialog was told at each pause.
    std::vector<QString> said;
    // Told when a question got its answer and the pause begins.
    std::function<void(int)> onAsked;
};

} // namespace

class PendingPaymentTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }

    // A scan payment the simulator keeps under `outNo` in `state`
    // ("waiting": every query answers "9"; "9": the next query finds it paid).
    void keepPayment(const char* outNo, const char* state)
    {
        sim().exec(std::string("INSERT INTO sim_scan_pay(out_no, profile_id, status, amount, save_body) VALUES('")
                   + outNo + "', '100001', '" + state + "', '10', '')");
    }
    void setPayment(const char* outNo, const char* state)
    {
        sim().exec(std::string("UPDATE sim_scan_pay SET status = '") + state + "' WHERE out_no = '" + outNo + "'");
    }
    size_t queries() { return sim().requestsTo("/sale/shopsale/bill/queryPayStatus").size(); }

    // Starts a poll and gives a flag that turns true with its answer.
    void startPoll(PendingPaymentPoller& poller, WaitingRecorder& waiting, const char* outNo)
    {
        [](PendingPaymentPoller& p, WaitingRecorder& w, QString no, std::optional<PendingPaymentPoller::Answer>& out)
            -> QCoro::Task<void> { out = co_await p.poll(&w, no, QStringLiteral("PW3"), core::Json::object()); }(
            poller, waiting, QString::fromLatin1(outNo), answer);
    }

    std::optional<PendingPaymentPoller::Answer> answer;
};

TEST_F(PendingPaymentTest, AsksAgainAfterItsOwnPauseUntilThePaymentIsKnown)
{
    run(settings::prefs::save(settings::keys::payQueryIntervalMs, 40));
    keepPayment("T1", "waiting");
    PendingPaymentPoller poller;
    WaitingRecorder waiting;
    startPoll(poller, waiting, "T1");
    // Two questions, so at least one real pause lay between them.
    ASSERT_TRUE(waitUntil([&] { return queries() >= 2; }));
    EXPECT_FALSE(answer.has_value());
    setPayment("T1", "9"); // the customer confirms on the phone
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->outcome(), PayOutcome::Paid);
    EXPECT_FALSE(answer->left);
    EXPECT_EQ(waiting.shown, 1);
    EXPECT_EQ(waiting.hidden, 1);
    EXPECT_FALSE(poller.running());
}

TEST_F(PendingPaymentTest, StopWaitingDuringAPauseEndsTheWaitAtOnce)
{
    // A pause far longer than the test may wait.
    run(settings::prefs::save(settings::keys::payQueryIntervalMs, 50000));
    keepPayment("T2", "waiting");
    PendingPaymentPoller poller;
    WaitingRecorder waiting;
    startPoll(poller, waiting, "T2");
    ASSERT_TRUE(waitUntil([&] { return queries() == 1; }));
    QTest::qWait(50); // the poller is now in its pause
    ASSERT_FALSE(answer.has_value());
    waiting.leaveNow();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 5000));
    EXPECT_TRUE(answer->left);
    EXPECT_EQ(answer->outcome(), PayOutcome::Pending);
    EXPECT_EQ(queries(), 1u);
    EXPECT_EQ(waiting.hidden, 1);
}

// A slow back end: the question hangs far longer than the test waits.
// "停止等待" ends the wait at once all the same, on the first question or on
// one after the till's own pause; the payment stays unknown.
TEST_F(PendingPaymentTest, StopWaitingWhileAQuestionHangsEndsTheWaitAtOnce)
{
    struct Case {
        const char* what;
        int hungQuestion; // 1: the first; 2: the one after the pause
    };
    const Case cases[] = {{"the first question", 1}, {"a question after the pause", 2}};
    const std::string query = "/sale/shopsale/bill/queryPayStatus";
    run(settings::prefs::save(settings::keys::payQueryIntervalMs, 40));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim().clearFaults();
        sim().clearRequests();
        answer.reset();
        const std::string outNo = std::string("T5-") + std::to_string(c.hungQuestion);
        keepPayment(outNo.c_str(), "waiting");
        PendingPaymentPoller poller;
        WaitingRecorder waiting;
        if (c.hungQuestion == 1)
            sim().setFault(query, testsupport::lateAnswer(60000));
        else
            waiting.onAsked = [&](int times) {
                if (times == 1) // in the pause now: the next question hangs
                    sim().setFault(query, testsupport::lateAnswer(60000));
            };
        startPoll(poller, waiting, outNo.c_str());
        ASSERT_TRUE(waitUntil([&] { return queries() == size_t(c.hungQuestion); }));
        ASSERT_FALSE(answer.has_value());
        waiting.leaveNow();
        // A limit far below the hang.
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 5000)) << "the wait went on";
        EXPECT_TRUE(answer->left);
        EXPECT_EQ(answer->outcome(), PayOutcome::Pending);
        EXPECT_EQ(queries(), size_t(c.hungQuestion));
        EXPECT_EQ(waiting.hidden, 1);
        EXPECT_FALSE(poller.running());
    }
}

TEST_F(PendingPaymentTest, TheLimitEndsTheWaitWithTheOutcomeUnknown)
{
    run(settings::prefs::save(settings::keys::payQueryIntervalMs, 30));
    run(settings::prefs::save(settings::keys::payQueryLimitMs, 1000));
    keepPayment("T3", "waiting");
    PendingPaymentPoller poller;
    WaitingRecorder waiting;
    startPoll(poller, waiting, "T3");
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->left);
    EXPECT_EQ(answer->outcome(), PayOutcome::Pending);
    ASSERT_TRUE(answer->last.has_value());
    EXPECT_EQ(answer->last->status, QStringLiteral("9"));
    EXPECT_GE(queries(), 2u);
}

TEST_F(PendingPaymentTest, APollerDeletedDuringItsPauseResumesItsCallerWithoutTouchingIt)
{
    run(settings::prefs::save(settings::keys::payQueryIntervalMs, 40));
    keepPayment("T4", "waiting");
    auto poller = std::make_unique<PendingPaymentPoller>();
    WaitingRecorder waiting;
    startPoll(*poller, waiting, "T4");
    ASSERT_TRUE(waitUntil([&] { return queries() == 1; }));
    QTest::qWait(10);
    poller.reset();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->outcome(), PayOutcome::Pending);
}

// A question the back end refuses, or that gets no answer, leaves the payment
// unknown and is asked again; the waiting dialog is told the back end's own
// words, and only those (a gateway's page or a closed connection is no word
// of the back end). Here the second question finds the payment paid.
TEST_F(PendingPaymentTest, AFailedQuestionIsAskedAgainAndTheBackEndsWordsAreShown)
{
    struct Case {
        const char* what;
        backendsim::Fault first; // what the first question meets
        QString said;            // what the waiting dialog is told after it
    };
    const QString unknownNo = QStringLiteral("支付单号不存在");
    backendsim::Fault closed{200, R"({"code":200,"data":{"status":"9"}})"};
    closed.cutAfterBytes = 0; // the connection closes as the answer starts
    const Case cases[] = {
        {"a refusal in its own words", {200, R"({"code":500,"message":"支付单号不存在"})"}, unknownNo},
        {"a status error carrying its words", {500, R"({"code":500,"message":"支付单号不存在"})"}, unknownNo},
        {"a refusal without words", {200, R"({"code":500})"}, QString()},
        {"a gateway's error page", {502, "<html><body>Bad Gateway</body></html>", 0, -1, "text/html"}, QString()},
        {"a connection closed as it answers", closed, QString()},
    };
    const std::string query = "/sale/shopsale/bill/queryPayStatus";
    run(settings::prefs::save(settings::keys::payQueryIntervalMs, 40));
    int n = 0;
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        sim().clearFaults();
        sim().clearRequests();
        answer.reset();
        const std::string outNo = "T6-" + std::to_string(++n);
        keepPayment(outNo.c_str(), "waiting");
        c.first.times = 1;
        sim().setFault(query, c.first);
        PendingPaymentPoller poller;
        WaitingRecorder waiting;
        waiting.onAsked = [&](int times) {
            if (times == 1) // the customer confirms meanwhile
                setPayment(outNo.c_str(), "9");
        };
        startPoll(poller, waiting, outNo.c_str());
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 10000)) << "the wait did not end";
        ASSERT_FALSE(waiting.said.empty()) << "the first question ended the wait";
        EXPECT_EQ(waiting.said.front(), c.said);
        EXPECT_EQ(answer->outcome(), PayOutcome::Paid) << "the question was not asked again";
        // The state answer is the back end's last word: nothing of the
        // refusal stays.
        EXPECT_TRUE(answer->backEndSaid.isEmpty()) << answer->backEndSaid.toStdString();
    }
}

// Every question refused: the wait ends at its limit with the payment
// unknown, and the answer carries the back end's words for the dialog at
// the end.
TEST_F(PendingPaymentTest, AWaitThatMetOnlyRefusalsEndsUnknownWithTheWords)
{
    run(settings::prefs::save(settings::keys::payQueryIntervalMs, 30));
    run(settings::prefs::save(settings::keys::payQueryLimitMs, 300));
    PendingPaymentPoller poller;
    WaitingRecorder waiting;
    startPoll(poller, waiting, "T7-never-sent"); // the simulator never saw it
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 10000));
    EXPECT_EQ(answer->outcome(), PayOutcome::Pending);
    EXPECT_FALSE(answer->last.has_value());
    EXPECT_EQ(answer->backEndSaid, QStringLiteral("支付单号不存在"));
}
