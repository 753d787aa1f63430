// A member payment left open by a kill, finished at the next start against
// the simulator: the record as the kill left it (asked, unknown, or paid
// with a post sent whose answer never came), the provider's state of its
// trade number, and what the back end holds. A paid payment has what it paid
// for posted once - never a second time when the lost post had landed - a
// failed one is ended, one still unknown stays open for the cashier.
#include "SimFixture.h"

#include "DemoStore.h"
#include "backendsim/Store.h"
#include "checkout/MemberFlights.h"
#include "localdb/DatabaseHelper.h"
#include "devices/receipt/RechargeSlip.h"
#include "member/MemberPosts.h"
#include "member/RechargeSettlement.h"
#include "member/VipAddForm.h"
#include "member/VipModel.h"

#include <QDateTime>

using checkout::settleMemberFlight;
using core::Json;
using localdb::FlightState;
using localdb::PaymentInFlight;
using localdb::PaymentsInFlight;
using member::MemberPost;
using member::MemberPostKind;

namespace {

model::PaymentDto scanPayment(const char* amount, const QString& outNo)
{
    model::PaymentDto p;
    p.atypeId = QStringLiteral("APW3");
    p.paywayId = QStringLiteral("PW3");
    p.paywayType = 2;
    p.paywayFullname = QStringLiteral("聚合支付");
    p.currencyAtypeTotal = QString::fromLatin1(amount);
    p.outNo = outNo;
    return p;
}

// What each kind of member payment posts, paid by scan under `outNo`.
MemberPost postOf(MemberPostKind kind, const QString& outNo)
{
    MemberPost p;
    p.kind = kind;
    switch (kind) {
    case MemberPostKind::Recharge: {
        p.vipId = QStringLiteral("950001");
        p.phone = QStringLiteral("13800000001");
        Json payment = Json::array();
        payment.push_back(Json{{"atypeId", "APW3"}, {"paywayId", "PW3"}, {"currencyAtypeTotal", "100"},
                               {"paywayType", 2}, {"paywayFullname", "聚合支付"}, {"outNo", outNo.toStdString()}});
        p.body = Json{{"vipId", "950001"}, {"vipLevelId", "960002"}, {"rechargeId", ""}, {"rechargeMoney", 100},
                      {"payment", payment}, {"otypeId", "300001"}, {"ktypeId", "600001"}, {"btypeId", "700001"},
                      {"memo", ""}, {"summary", "顾客[13800000001]的会员卡在[演示超市一店]充值100元"},
                      {"giveMoney", 0}, {"score", nullptr}, {"cardId", nullptr}, {"cardQty", nullptr},
                      {"goodsBill", nullptr}, {"etypeId", "0"}, {"createEtypeId", "200001"}, {"cashierId", "400001"}};
        break;
    }
    case MemberPostKind::Renewal:
        p.vipId = QStringLiteral("950001");
        p.phone = QStringLiteral("13800000001");
        p.body = member::VipModel::renewBody(p.vipId, QStringLiteral("960002"), QStringLiteral("961001"),
                                             {scanPayment("99", outNo)}, QStringLiteral("700001"), std::nullopt,
                                             QStringLiteral("300001"), QString());
        break;
    case MemberPostKind::Registration: {
        member::AddOrEditVipDTO r;
        r.vipLevelId = QStringLiteral("960002");
        r.levelRuleId = QStringLiteral("961001");
        r.name = QStringLiteral("周九");
        r.phone = QStringLiteral("13700000009");
        r.otypeIds = QStringList{QStringLiteral("300001")};
        r.payment = std::vector<model::PaymentDto>{scanPayment("99", outNo)};
        p.phone = r.phone;
        p.body = r.toJson();
        break;
    }
    }
    return p;
}

const char* routeOf(MemberPostKind kind)
{
    switch (kind) {
    case MemberPostKind::Recharge:
        return "/sale/member/vipRecharge/recharge";
    case MemberPostKind::Renewal:
        return "/sale/member/vip/renewOrUpgradeSVIP";
    case MemberPostKind::Registration:
        return "/sale/member/vip/addOrEditVip";
    }
    return "";
}

} // namespace

class MemberFlightsTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        testsupport::saveDemoStore({testsupport::demoPayway("1", "PW1", 0, "现金"),
                                    testsupport::demoPayway("3", "PW3", 2, "聚合支付")});
    }
    void TearDown() override
    {
        checkout::memberFlightNotice() = {};
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    // The provider's state of a trade number: "1" paid, "waiting", "fails"
    // (failed at the next question); none: the request never reached it.
    void keepTrade(const QString& outNo, const std::optional<std::string>& state)
    {
        if (state)
            sim().exec("INSERT INTO sim_scan_pay(out_no, profile_id, status, amount, save_body) VALUES('"
                       + outNo.toStdString() + "', '100001', '" + *state + "', '100', '')");
    }

    // The record as a kill leaves it.
    PaymentInFlight leftOpen(const MemberPost& post, const QString& outNo, FlightState state,
                             const std::optional<Json>& sent = std::nullopt)
    {
        PaymentInFlight r;
        r.kind = localdb::FlightKind::Member;
        r.code = MemberPost::flightCode(post.kind, post.vipId, post.phone);
        r.paywayId = QStringLiteral("PW3");
        r.wayName = QStringLiteral("聚合支付");
        r.amount = core::Decimal(100);
        r.outNo = outNo;
        r.state = state;
        r.payload = checkout::memberFlightPayload(post.title(), post, sent);
        auto id = PaymentsInFlight::begin(r);
        EXPECT_TRUE(id.ok());
        r.id = id.ok() ? id.value() : 0;
        return r;
    }

    std::optional<PaymentInFlight> stillOpen(const PaymentInFlight& r)
    {
        auto found = PaymentsInFlight::openFor(localdb::FlightKind::Member, r.code);
        return found ? found.value() : std::nullopt;
    }
};

TEST_F(MemberFlightsTest, APaidRecordIsPostedOnceAndOthersEndAsTheProviderSays)
{
    struct Case {
        const char* name;
        std::optional<std::string> provider;
        FlightState left;
        FlightState end;
        std::size_t posts;
    };
    const Case cases[] = {
        {"paid, killed before the post", "1", FlightState::Asked, FlightState::Saved, 1},
        {"paid, the last answer said so", "1", FlightState::Paid, FlightState::Saved, 1},
        {"failed", "fails", FlightState::Asked, FlightState::Failed, 0},
        {"still waiting for the customer", "waiting", FlightState::Unknown, FlightState::Unknown, 0},
        {"never reached the provider", std::nullopt, FlightState::Asked, FlightState::Asked, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString outNo = QStringLiteral("MTEST%1").arg(++n);
        const std::size_t before = sim().requestsTo(routeOf(MemberPostKind::Recharge)).size();
        keepTrade(outNo, c.provider);
        const PaymentInFlight record =
            leftOpen(postOf(MemberPostKind::Recharge, outNo), outNo, c.left);
        EXPECT_EQ(run(settleMemberFlight(nullptr, record)), c.end);
        const auto posted = sim().requestsTo(routeOf(MemberPostKind::Recharge));
        ASSERT_EQ(posted.size() - before, c.posts);
        if (c.posts) {
            EXPECT_EQ(posted.back().json()["payment"][0]["outNo"], outNo.toStdString());
        }
        const auto open = stillOpen(record);
        EXPECT_EQ(open.has_value(), c.end == FlightState::Unknown || c.end == FlightState::Asked);
        if (open) {
            EXPECT_EQ(open->state, c.end);
            // Given up, so that the next case's record is the open one.
            PaymentsInFlight::resolve(record.id, FlightState::Cancelled, QStringLiteral("test"));
        }
    }
}

// Killed after the post went out: whether it landed is looked up among the
// member's records, so it is posted again only when it did not.
TEST_F(MemberFlightsTest, APostWhoseAnswerWasLostIsLookedForFirst)
{
    for (const MemberPostKind kind : {MemberPostKind::Recharge, MemberPostKind::Renewal, MemberPostKind::Registration}) {
        for (const bool landed : {true, false}) {
            SCOPED_TRACE(member::memberPostKindText(kind).toStdString() + (landed ? " landed" : " lost"));
            const QString outNo = QStringLiteral("MLOST-%1-%2").arg(member::memberPostKindText(kind)).arg(landed);
            keepTrade(outNo, "1");
            MemberPost post = postOf(kind, outNo);
            if (kind == MemberPostKind::Registration && !landed) {
                // Another new member: the first one's phone is taken now.
                post.body["phone"] = "13700000008";
                post.phone = QStringLiteral("13700000008");
            }
            auto evidence = run(member::MemberPosts::evidence(nullptr, post));
            ASSERT_TRUE(evidence.ok());
            if (landed) {
                // The post the till sent before it was killed.
                ASSERT_TRUE(run(member::MemberPosts::send(nullptr, post)).recorded());
            }
            const std::size_t before = sim().requestsTo(routeOf(kind)).size();
            const PaymentInFlight record = leftOpen(post, outNo, FlightState::Paid, evidence.value());
            EXPECT_EQ(run(settleMemberFlight(nullptr, record)), FlightState::Saved);
            EXPECT_EQ(sim().requestsTo(routeOf(kind)).size() - before, landed ? 0u : 1u);
            EXPECT_FALSE(stillOpen(record));
            // Found by what it left: the new member by phone, the fee record.
            auto after = run(member::MemberPosts::landedSince(nullptr, post, evidence.value()));
            ASSERT_TRUE(after.ok());
            EXPECT_TRUE(after.value().has_value());
        }
    }
}

// The simulator, as a careful back end, refuses a second member order for
// the same outside payment; switched off, it would book it twice.
TEST_F(MemberFlightsTest, TheSimulatorRefusesASecondOrderForOnePaymentUnlessSwitchedOff)
{
    for (const MemberPostKind kind : {MemberPostKind::Recharge, MemberPostKind::Renewal}) {
        for (const bool checks : {true, false}) {
            SCOPED_TRACE(member::memberPostKindText(kind).toStdString() + (checks ? " checks" : " trusts"));
            sim().withStore([checks](backendsim::Store& s) { s.setSetting("member_trade_check", checks ? "on" : "off"); });
            const QString outNo = QStringLiteral("MTWICE-%1-%2").arg(member::memberPostKindText(kind)).arg(checks);
            const MemberPost post = postOf(kind, outNo);
            ASSERT_TRUE(run(member::MemberPosts::send(nullptr, post)).recorded());
            const member::MemberPostAnswer again = run(member::MemberPosts::send(nullptr, post));
            EXPECT_EQ(again.recorded(), !checks);
            if (checks) {
                EXPECT_EQ(again.outcome, member::MemberPostAnswer::Outcome::Refused);
            }
        }
    }
}

// Money taken by hand (cash) has no provider to ask: at the start its post is
// only looked for. Found, the record ends saved and the cashier is told;
// not found, it stays open for the cashier, and nothing is posted either way
// (the cash may have gone back to the customer).
TEST_F(MemberFlightsTest, ACashPaymentIsOnlyLookedForAndToldWhenFound)
{
    QStringList told;
    checkout::memberFlightNotice() = [&told](QString text, bool) -> QCoro::Task<checkout::MemberNoticeAnswer> {
        told << text;
        co_return checkout::MemberNoticeAnswer::Seen;
    };
    for (const MemberPostKind kind : {MemberPostKind::Recharge, MemberPostKind::Renewal, MemberPostKind::Registration}) {
        for (const bool landed : {true, false}) {
            SCOPED_TRACE(member::memberPostKindText(kind).toStdString() + (landed ? " landed" : " lost"));
            told.clear();
            const MemberPost post = postOf(kind, QString());
            auto evidence = run(member::MemberPosts::evidence(nullptr, post));
            ASSERT_TRUE(evidence.ok());
            if (landed) {
                ASSERT_TRUE(run(member::MemberPosts::send(nullptr, post)).recorded());
            }
            const std::size_t before = sim().requestsTo(routeOf(kind)).size();
            PaymentInFlight r;
            r.kind = localdb::FlightKind::Member;
            r.code = MemberPost::flightCode(post.kind, post.vipId,
                                            QStringLiteral("RCASH-%1").arg(member::memberPostKindText(kind)));
            r.paywayId = QStringLiteral("PW1");
            r.wayName = QStringLiteral("现金");
            r.amount = core::Decimal(100);
            r.outNo = QStringLiteral("MCASH-%1-%2").arg(member::memberPostKindText(kind)).arg(landed);
            r.state = FlightState::Asked;
            r.payload = checkout::handFlightPayload(post.title(), post, evidence.value());
            auto id = PaymentsInFlight::begin(r);
            ASSERT_TRUE(id.ok());
            r.id = id.value();

            EXPECT_EQ(run(settleMemberFlight(nullptr, r)), landed ? FlightState::Saved : FlightState::Unknown);
            EXPECT_EQ(sim().requestsTo(routeOf(kind)).size(), before);
            EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/queryPayStatus").size(), 0u);
            EXPECT_EQ(stillOpen(r).has_value(), !landed);
            ASSERT_EQ(told.size(), landed ? 1 : 0);
            if (landed) {
                EXPECT_TRUE(told[0].contains(post.title())) << told[0].toStdString();
            }
            if (!landed) {
                // Asked again later: still not there, still open.
                EXPECT_EQ(run(settleMemberFlight(nullptr, *stillOpen(r))), FlightState::Unknown);
                EXPECT_EQ(sim().requestsTo(routeOf(kind)).size(), before);
            }
        }
    }
}

// A cash payment whose drawer record went out in a run that ended before its
// answer: the record says so. It is never sent again (it may be there), and
// the cashier is told to check the drawer's records instead of hearing
// nothing about it.
TEST_F(MemberFlightsTest, ACashBoxRecordSentBeforeAKillIsNotSentAgainAndTheCashierChecksIt)
{
    QStringList told;
    checkout::memberFlightNotice() = [&told](QString text, bool) -> QCoro::Task<checkout::MemberNoticeAnswer> {
        told << text;
        co_return checkout::MemberNoticeAnswer::Seen;
    };
    const MemberPost post = postOf(MemberPostKind::Recharge, QString());
    auto evidence = run(member::MemberPosts::evidence(nullptr, post));
    ASSERT_TRUE(evidence.ok());
    ASSERT_TRUE(run(member::MemberPosts::send(nullptr, post)).recorded());

    model::CashBoxPaymentRequestDto cash;
    cash.amount = 100;
    cash.paymentType = 2;
    cash.cashierId = QStringLiteral("400001");
    cash.etypeId = QStringLiteral("200001");
    cash.otypeId = QStringLiteral("300001");
    for (const bool sentBefore : {false, true}) {
        SCOPED_TRACE(sentBefore ? "drawer record sent before the kill" : "drawer record not sent yet");
        told.clear();
        sim().clearRequests();
        PaymentInFlight r;
        r.kind = localdb::FlightKind::Member;
        r.code = MemberPost::flightCode(post.kind, post.vipId, QStringLiteral("RCASHBOX-%1").arg(sentBefore));
        r.paywayId = QStringLiteral("PW1");
        r.wayName = QStringLiteral("现金");
        r.amount = core::Decimal(100);
        r.outNo = QStringLiteral("MCASHBOX-%1").arg(sentBefore);
        r.state = FlightState::Asked;
        r.payload = checkout::handFlightPayload(post.title(), post, evidence.value(), cash);
        if (sentBefore)
            r.payload["cashBoxSent"] = true;
        auto id = PaymentsInFlight::begin(r);
        ASSERT_TRUE(id.ok());
        r.id = id.value();

        EXPECT_EQ(run(settleMemberFlight(nullptr, r)), FlightState::Saved);
        EXPECT_EQ(sim().requestsTo("/sale/shopsale/cashbox/insertPayment").size(), sentBefore ? 0u : 1u);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].contains(QStringLiteral("核对钱箱")), sentBefore) << told[0].toStdString();
        EXPECT_FALSE(stillOpen(r).has_value());
    }
}

// A payment found recorded at the start ends only once the cashier saw its
// notice. Not seen (the notice could not be shown, or its window went away
// first), the record stays open: asked about again - at the next start, or
// from the list of open payments - it posts nothing and books no cash again,
// and it is told again; seen, it ends.
TEST_F(MemberFlightsTest, AFoundPaymentEndsOnlyOnceItsNoticeWasSeen)
{
    QStringList told;
    checkout::MemberNoticeAnswer answer = checkout::MemberNoticeAnswer::Unseen;
    checkout::memberFlightNotice() = [&](QString text, bool) -> QCoro::Task<checkout::MemberNoticeAnswer> {
        told << text;
        co_return answer;
    };
    model::CashBoxPaymentRequestDto cash;
    cash.amount = 100;
    cash.paymentType = 2;
    cash.cashierId = QStringLiteral("400001");
    cash.etypeId = QStringLiteral("200001");
    cash.otypeId = QStringLiteral("300001");
    struct Case {
        const char* what;
        MemberPostKind kind;
        bool byHand; // cash: its post is looked for; else a scan payment known paid
    };
    const Case cases[] = {
        {"cash recharge", MemberPostKind::Recharge, true},
        {"renewal paid by scan", MemberPostKind::Renewal, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        answer = checkout::MemberNoticeAnswer::Unseen;
        const QString outNo = QStringLiteral("MUNSEEN%1").arg(++n);
        const MemberPost post = postOf(c.kind, c.byHand ? QString() : outNo);
        auto evidence = run(member::MemberPosts::evidence(nullptr, post));
        ASSERT_TRUE(evidence.ok());
        ASSERT_TRUE(run(member::MemberPosts::send(nullptr, post)).recorded()); // landed before the kill
        PaymentInFlight r;
        r.kind = localdb::FlightKind::Member;
        r.code = MemberPost::flightCode(post.kind, post.vipId, post.phone);
        r.paywayId = c.byHand ? QStringLiteral("PW1") : QStringLiteral("PW3");
        r.wayName = c.byHand ? QStringLiteral("现金") : QStringLiteral("聚合支付");
        r.amount = core::Decimal(100);
        r.outNo = outNo;
        r.state = c.byHand ? FlightState::Asked : FlightState::Paid;
        r.payload = c.byHand ? checkout::handFlightPayload(post.title(), post, evidence.value(), cash)
                             : checkout::memberFlightPayload(post.title(), post, evidence.value(), QString(), cash);
        auto id = PaymentsInFlight::begin(r);
        ASSERT_TRUE(id.ok());
        r.id = id.value();
        sim().clearRequests();

        EXPECT_NE(run(settleMemberFlight(nullptr, r)), FlightState::Saved);
        ASSERT_EQ(told.size(), 1);
        auto open = stillOpen(r);
        ASSERT_TRUE(open.has_value()) << "ended although the cashier never saw it";
        EXPECT_TRUE(checkout::isBookedUntold(*open));
        EXPECT_EQ(sim().requestsTo("/sale/shopsale/cashbox/insertPayment").size(), 1u);

        // Asked again: told again, nothing posted or booked twice.
        answer = checkout::MemberNoticeAnswer::Seen;
        EXPECT_EQ(run(settleMemberFlight(nullptr, *open)), FlightState::Saved);
        ASSERT_EQ(told.size(), 2);
        EXPECT_EQ(told[1], told[0]);
        EXPECT_FALSE(stillOpen(r).has_value());
        EXPECT_EQ(sim().requestsTo(routeOf(c.kind)).size(), 0u);
        EXPECT_EQ(sim().requestsTo("/sale/shopsale/cashbox/insertPayment").size(), 1u);
        QSqlDatabase db = localdb::DatabaseHelper::instance().database();
        const auto ended = PaymentsInFlight::byId(db, r.id);
        ASSERT_TRUE(ended && ended.value());
        EXPECT_EQ(ended.value()->state, FlightState::Saved);
        EXPECT_TRUE(ended.value()->resolution.startsWith(post.title())) << ended.value()->resolution.toStdString();
    }
}

// The slip of a recharge found recorded later is printed then: it names the
// recharge's own time and the cashier who took it, not the time of printing
// and the login name.
TEST_F(MemberFlightsTest, TheSlipOfARechargeFoundLaterNamesItsOwnTimeAndCashier)
{
    const qint64 askedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 41, 7)).toMSecsSinceEpoch();
    struct Case {
        const char* what;
        QString keptTime; // the recharge's time as its record kept it; empty: a record that kept none
        QString printed;
    };
    const Case cases[] = {
        {"time kept with the slip", QStringLiteral("2026-03-05 09:40:58"), QStringLiteral("2026-03-05 09:40:58")},
        {"record of an earlier version", QString(), QStringLiteral("2026-03-05 09:41:07")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemberPost post = postOf(MemberPostKind::Recharge, QString());
        devices::RechargeSlipTexts texts;
        texts.memberName = QStringLiteral("王芳");
        texts.phone = QStringLiteral("13800000001");
        texts.rechargeAmount = texts.paidAmount = QStringLiteral("100");
        texts.giftAmount = QStringLiteral("0");
        texts.balanceBefore = QStringLiteral("0");
        texts.balanceAfter = QStringLiteral("100");
        texts.paymentWays = QStringLiteral("现金");
        texts.rechargeTime = c.keptTime;
        post.receipt = member::recharge::slipJson(texts);
        PaymentInFlight r;
        r.kind = localdb::FlightKind::Member;
        r.code = MemberPost::flightCode(post.kind, post.vipId, QStringLiteral("SLIP%1").arg(++n));
        r.paywayId = QStringLiteral("PW1");
        r.wayName = QStringLiteral("现金");
        r.amount = core::Decimal(100);
        r.outNo = QStringLiteral("MSLIP%1").arg(n);
        r.state = FlightState::Asked;
        r.employeeName = QStringLiteral("张三");
        r.askedAtMs = askedAt;
        r.payload = checkout::handFlightPayload(post.title(), post, Json::object());
        auto id = PaymentsInFlight::begin(r);
        ASSERT_TRUE(id.ok());
        r.id = id.value();

        const checkout::MemberFlightEnd end =
            run(checkout::completeMemberFlight(nullptr, r, QStringLiteral("found")));
        ASSERT_TRUE(end.slip.has_value());
        devices::SlipSources sources;
        sources.userName = QStringLiteral("zhangsan");
        sources.now = [] { return QDateTime(QDate(2026, 3, 6), QTime(8, 0, 0)); };
        QStringList lines;
        for (const devices::PrintDataDto& item : devices::RechargeSlip::buildRechargePrintData(*end.slip, sources))
            lines << item.content;
        EXPECT_TRUE(lines.contains(QStringLiteral("收银员姓名: 张三"))) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("充值时间: ") + c.printed)) << lines.join('|').toStdString();
    }
}
