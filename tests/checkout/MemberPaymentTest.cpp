// The paid-membership payment through the simulator (a renewal of 王芳's
// gold card): the default line, the short-payment refusal, cash with change
// and its cash record, scan-to-pay with its body and trade number,
// cancelled, pending and unknown payments, the paid line kept as charged,
// and that nothing is booked without a recorded save.
#include "SimFixture.h"

#include "DemoStore.h"
#include "backend/HttpInterceptor.h"
#include "checkout/MemberPayment.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/PaymentsInFlight.h"
#include "member/VipModel.h"
#include "model/calls/BillModelOther.h"
#include "settings/SpTool.h"

#include <QSqlQuery>

using checkout::MemberPayment;
using checkout::PaymentEditChange;
using core::Decimal;
using core::Json;

namespace {

constexpr auto memberWay = &testsupport::numberedPayway;

const std::vector<settings::StorePayway> kAllWays = {memberWay("1", 0, "现金"), memberWay("2", 1, "银行卡"),
                                                     memberWay("3", 2, "聚合支付"), memberWay("4", 3, "储值")};
const std::vector<settings::StorePayway> kCashAndCard = {memberWay("2", 1, "银行卡"), memberWay("1", 0, "现金")};

} // namespace

class MemberPaymentTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreCashier cashier;
        cashier.id = "400001";
        run(settings::SpTool::saveCashierInfo(cashier));
        settings::StoreInfo store;
        store.otypeId = "300001";
        run(settings::SpTool::saveStoreInfo(store));
    }
    void TearDown() override
    {
        // The records of payments in flight belong to this test's profile folder.
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    // A payment for `due` that renews 王芳's gold card for a year; with
    // `saves` false the back end refuses the renewal.
    std::unique_ptr<MemberPayment> payment(const char* due, std::vector<settings::StorePayway> ways, bool saves = true,
                                           bool recharge = false)
    {
        if (!saves)
            sim().setFault(kRenewal, backendsim::Fault{200, R"({"code":500,"message":"续费失败","data":null})", 0, -1});
        member::MemberPaymentRequest request;
        request.due = Decimal::parseOr0(due);
        request.recharge = recharge;
        request.post = [](std::vector<model::PaymentDto> lines, std::optional<settings::StoreEtype>,
                          QString memo) -> QCoro::Task<member::MemberPost> {
            member::MemberPost p;
            p.kind = member::MemberPostKind::Renewal;
            p.vipId = QStringLiteral("950001");
            p.phone = QStringLiteral("13800000001");
            p.body = member::VipModel::renewBody(p.vipId, QStringLiteral("960002"), QStringLiteral("961001"), lines,
                                                 QStringLiteral("700001"), std::nullopt, QStringLiteral("300001"), memo);
            co_return p;
        };
        request.flightCode = member::MemberPost::flightCode(member::MemberPostKind::Renewal, QStringLiteral("950001"),
                                                            QString());
        // What follows the recorded renewal: a test's hook runs there.
        request.posted = [this](member::MemberPostAnswer) -> QCoro::Task<void> {
            if (afterPosted)
                afterPosted();
            co_return;
        };
        checkout::MemberPaymentServices s;
        s.scan = [this]() -> QCoro::Task<std::optional<QString>> {
            ++scans;
            co_return scanCode;
        };
        s.toast = [this](const QString& t) { toasts << t; };
        s.errorToast = [this](const QString& t) { toasts << t; };
        s.speak = [this](const QString& t) { spoken << t; };
        s.sound = [this](bool ok) { sounds.push_back(ok); };
        s.uploadCashBox = [](QObject* context, model::CashBoxPaymentRequestDto record) {
            return model::BillModelOther::uploadCashBoxPayment(context, record);
        };
        s.openDrawer = [this](QObject*) -> QCoro::Task<void> {
            ++drawers;
            co_return;
        };
        s.nowMs = [this] { return clockMs; };
        s.sleep = [this](QObject*, int ms) -> QCoro::Task<void> {
            clockMs += ms;
            co_return;
        };
        return std::make_unique<MemberPayment>(std::move(request), std::move(ways), std::move(s));
    }

    // The panel's report with the line at `index` chosen and holding `amount`.
    static void put(MemberPayment& p, std::size_t index, const char* amount, bool chosen = true)
    {
        PaymentEditChange change;
        change.paymentList = p.lines();
        change.paymentList[index].total = Decimal::parseOr0(amount);
        change.paymentList[index].isSelected = chosen;
        p.onChange(change);
    }

    std::vector<Json> cashRecords()
    {
        std::vector<Json> out;
        for (const auto& r : sim().requestsTo("/sale/shopsale/cashbox/insertPayment"))
            out.push_back(r.json());
        return out;
    }
    // The payment lists of the renewals posted.
    std::vector<Json> committed()
    {
        std::vector<Json> out;
        for (const auto& r : sim().requestsTo(kRenewal))
            out.push_back(r.json()["payment"]);
        return out;
    }
    std::vector<Json> payOrders()
    {
        std::vector<Json> out;
        for (const auto& r : sim().requestsTo("/sale/shopsale/bill/payOrder"))
            out.push_back(r.json());
        return out;
    }

    static inline const std::string kRenewal = "/sale/member/vip/renewOrUpgradeSVIP";
    // Runs once the back end recorded the renewal, before the page completes.
    std::function<void()> afterPosted;
    std::optional<QString> scanCode;
    int scans = 0;
    int drawers = 0;
    qint64 clockMs = 0;
    QStringList toasts, spoken;
    std::vector<bool> sounds;
};

TEST_F(MemberPaymentTest, CashWithChangeBooksWhatWasKept)
{
    auto p = payment("250", kCashAndCard);
    // No scan-to-pay way: the cash line takes the amount and may be edited.
    ASSERT_EQ(p->lines().size(), 2u);
    EXPECT_TRUE(p->lines()[1].isSelected && p->lines()[1].isEditable);
    EXPECT_EQ(p->lines()[1].total, Decimal(250));

    put(*p, 1, "300");
    EXPECT_EQ(p->change(), Decimal(50));
    EXPECT_TRUE(run(p->submit()));
    ASSERT_EQ(committed().size(), 1u);
    ASSERT_EQ(committed()[0].size(), 1u);
    EXPECT_EQ(committed()[0][0]["currencyAtypeTotal"], "250");
    EXPECT_EQ(committed()[0][0]["paywayType"], 0);
    const auto records = cashRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].dump(), R"({"amount":250.0,"paymentType":2,"cashierId":"400001","etypeId":"200001","otypeId":"300001"})");
    EXPECT_EQ(drawers, 1);
    EXPECT_EQ(scans, 0);
}

TEST_F(MemberPaymentTest, ShortPaymentSendsNothing)
{
    // Only other accounts: nothing chosen, so nothing received.
    auto p = payment("100", {memberWay("2", 1, "银行卡")});
    EXPECT_FALSE(p->lines()[0].isSelected);
    EXPECT_FALSE(run(p->submit()));
    EXPECT_EQ(toasts, QStringList{MemberPayment::shortMessage});
    put(*p, 0, "100");
    EXPECT_TRUE(run(p->submit()));
    EXPECT_EQ(committed().size(), 1u);
    EXPECT_TRUE(cashRecords().empty()); // no cash line: no record, no drawer
    EXPECT_EQ(drawers, 0);
}

TEST_F(MemberPaymentTest, ScanPayThenCashInOneSave)
{
    clockMs = 1765800000000;
    auto p = payment("150", kAllWays);
    // Stored value is not offered; scan-to-pay takes the amount by default.
    ASSERT_EQ(p->lines().size(), 3u);
    EXPECT_TRUE(p->lines()[2].isSelected);
    put(*p, 2, "100");
    put(*p, 0, "50");
    scanCode = QStringLiteral("28000001");
    EXPECT_TRUE(run(p->submit()));
    EXPECT_EQ(scans, 1);
    ASSERT_EQ(payOrders().size(), 1u);
    // The request carries the till's own trade number.
    const Json order = payOrders()[0];
    const std::string tradeNo = order["outNo"].get<std::string>();
    EXPECT_EQ(tradeNo.rfind("M1765800000000", 0), 0u) << tradeNo;
    EXPECT_EQ(tradeNo.size(), 18u);
    EXPECT_EQ(order.dump(), R"({"tradeAmount":"100","authCode":"28000001","outNo":")" + tradeNo + R"(","polling":true})");
    EXPECT_EQ(sounds, std::vector<bool>{true});
    EXPECT_TRUE(toasts.contains("支付成功"));
    EXPECT_EQ(spoken, QStringList{"扫码支付成功收款100元"});
    ASSERT_EQ(committed().size(), 1u);
    ASSERT_EQ(committed()[0].size(), 2u);
    EXPECT_EQ(committed()[0][0]["currencyAtypeTotal"], "50");
    EXPECT_EQ(committed()[0][1]["currencyAtypeTotal"], "100");
    EXPECT_EQ(committed()[0][1]["outNo"], tradeNo);
    ASSERT_EQ(cashRecords().size(), 1u);
    EXPECT_EQ(cashRecords()[0]["amount"], 50.0);
}

TEST_F(MemberPaymentTest, ScanOutcomes)
{
    struct Case {
        const char* code;
        bool paid;
        bool unknown; // neither paid nor failed: asked about again later
        QStringList spoken;
        std::size_t queries;
    };
    const std::vector<Case> cases = {
        {"28000004", false, false, {"顾客取消扫码支付"}, 0},
        // Pending, then paid when its state is asked for.
        {"28000009", true, false, {"扫码支付成功收款99元"}, 1},
        // Still pending after a minute (asked at 0, 3, … 60 s): not known,
        // which is not failed.
        {"28000099", false, true, {}, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        spoken.clear();
        toasts.clear();
        clockMs = 0;
        const auto before = sim().requestsTo("/sale/shopsale/bill/queryPayStatus").size();
        const auto posts = committed().size();
        auto p = payment("99", kAllWays);
        scanCode = QString::fromLatin1(c.code);
        EXPECT_EQ(run(p->submit()), c.paid);
        EXPECT_EQ(p->paid(), c.paid);
        EXPECT_EQ(p->outcomeUnknown(), c.unknown);
        EXPECT_EQ(toasts.contains(MemberPayment::unknownMessage), c.unknown);
        EXPECT_FALSE(toasts.contains(QStringLiteral("支付失败")));
        EXPECT_EQ(spoken, c.spoken);
        EXPECT_EQ(committed().size() - posts, c.paid ? 1u : 0u);
        EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/queryPayStatus").size() - before, c.queries);
        if (c.unknown) {
            // Left for another page: the cashier gives it up explicitly.
            localdb::PaymentsInFlight::resolve(p->flightId(), localdb::FlightState::Cancelled, QStringLiteral("test"));
        }
    }
    // A scan dialog closed without a code sends nothing.
    const auto orders = payOrders().size();
    auto p = payment("99", kAllWays);
    scanCode.reset();
    EXPECT_FALSE(run(p->submit()));
    EXPECT_EQ(payOrders().size(), orders);
}

TEST_F(MemberPaymentTest, PaidLineKeepsWhatWasChargedAndIsNotChargedAgain)
{
    // The save fails after the customer paid by scan.
    auto p = payment("99", kAllWays, false);
    scanCode = QStringLiteral("28000001");
    EXPECT_FALSE(run(p->submit()));
    ASSERT_TRUE(p->paid());
    EXPECT_TRUE(cashRecords().empty()); // no recorded save: no cash record, no drawer
    EXPECT_EQ(drawers, 0);
    ASSERT_EQ(committed().size(), 1u);
    const Json outNo = committed()[0][0]["outNo"];

    // Changing the paid amount or unchoosing the line does not stick.
    put(*p, 2, "1", false);
    EXPECT_EQ(p->lines()[2].total, Decimal(99));
    EXPECT_TRUE(p->lines()[2].isSelected);
    EXPECT_FALSE(run(p->submit()));
    EXPECT_EQ(payOrders().size(), 1u);
    ASSERT_EQ(committed().size(), 2u);
    EXPECT_EQ(committed()[1][0]["currencyAtypeTotal"], "99");
    EXPECT_EQ(committed()[1][0]["outNo"], outNo);
}

TEST_F(MemberPaymentTest, NothingDueCommitsWithoutScanning)
{
    auto p = payment("0", kAllWays);
    EXPECT_TRUE(run(p->submit()));
    EXPECT_EQ(scans, 0);
    ASSERT_EQ(committed().size(), 1u);
    ASSERT_EQ(committed()[0].size(), 1u);
    EXPECT_EQ(committed()[0][0]["currencyAtypeTotal"], "0");
}

// A recharge takes its money on the same page with its own scan rules.
TEST_F(MemberPaymentTest, RechargeScanRules)
{
    // A scan line of 0 beside cash is refused for a recharge, and opens no
    // scan dialog; a membership payment goes on without a scan.
    for (const bool recharge : {true, false}) {
        SCOPED_TRACE(recharge);
        const auto posts = committed().size();
        toasts.clear();
        scans = 0;
        auto p = payment("200", kAllWays, true, recharge);
        put(*p, 2, "0");
        put(*p, 0, "200");
        EXPECT_EQ(run(p->submit()), !recharge);
        EXPECT_EQ(scans, 0);
        EXPECT_EQ(toasts.contains(MemberPayment::zeroScanMessage), recharge);
        EXPECT_EQ(committed().size() - posts, recharge ? 0u : 1u);
    }

    // The scan request names the payment way.
    auto p = payment("100", kAllWays, true, true);
    scanCode = QStringLiteral("28000001");
    EXPECT_TRUE(run(p->submit()));
    ASSERT_FALSE(payOrders().empty());
    const Json order = payOrders().back();
    EXPECT_EQ(order.dump(), R"({"tradeAmount":"100","authCode":"28000001","paywayId":"PW3","outNo":")"
                                + order["outNo"].get<std::string>() + R"(","polling":true})");

    // A failed request shows the back end's message, or a stand-in.
    struct Case {
        std::string body;
        QString toast;
    };
    const Case cases[] = {
        {R"({"code":500,"message":"通道维护中","data":null})", QStringLiteral("通道维护中")},
        {R"({"code":500,"data":null})", QStringLiteral("支付失败-未知错误")},
    };
    for (const Case& c : cases) {
        toasts.clear();
        spoken.clear();
        backendsim::Fault f;
        f.status = 200;
        f.body = c.body;
        f.times = 1;
        sim().setFault("/sale/shopsale/bill/payOrder", f);
        auto failing = payment("100", kAllWays, true, true);
        scanCode = QStringLiteral("28000001"); // the scan double hands its code over
        EXPECT_FALSE(run(failing->submit()));
        EXPECT_FALSE(failing->paid());
        EXPECT_TRUE(toasts.contains(c.toast)) << toasts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(spoken, QStringList{QStringLiteral("扫码支付失败，请稍后再试")});
    }
}

// Once its payment is booked - answered here, or an earlier page's payment
// found recorded - a press on a page still up posts nothing, books no cash
// and opens no drawer, and answers as booked again. The found payment opens
// the drawer once, as its answer would have.
TEST_F(MemberPaymentTest, APressAfterThePaymentWasBookedBooksNothing)
{
    // A press on a page still up once its payment is booked takes no money
    // and posts nothing: not when its own post was answered, and not when
    // an earlier page's lost post was found booked - also with 聚合支付
    // chosen for the amount here, which a second press must not charge.
    struct Case {
        const char* name;
        bool found;
        std::vector<settings::StorePayway> ways;
    };
    const Case cases[] = {
        {"answered on this page", false, kCashAndCard},
        {"found on a new page", true, kCashAndCard},
        {"found on a new page with 聚合支付 chosen", true, kAllWays},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim().clearRequests();
        drawers = 0;
        scans = 0;
        scanCode = QStringLiteral("28000001"); // a code that pays
        std::unique_ptr<MemberPayment> left;
        if (c.found) {
            // The first page's renewal was booked and its answer dropped.
            sim().setFault(kRenewal, testsupport::answerDropped());
            left = payment("250", kCashAndCard);
            EXPECT_FALSE(run(left->submit()));
            ASSERT_EQ(committed().size(), 1u);
            EXPECT_EQ(drawers, 0);
        }
        auto p = payment("250", c.ways);
        EXPECT_TRUE(run(p->submit()));
        EXPECT_EQ(committed().size(), 1u);
        EXPECT_EQ(cashRecords().size(), 1u);
        EXPECT_EQ(drawers, 1) << "the drawer stayed shut";
        EXPECT_EQ(scans, 0);
        for (int press = 0; press < 2; ++press) {
            EXPECT_TRUE(run(p->submit()));
            EXPECT_EQ(scans, 0) << "the payment code was asked for again";
            EXPECT_TRUE(payOrders().empty()) << "charged again";
            EXPECT_EQ(committed().size(), 1u) << "posted again";
            EXPECT_EQ(cashRecords().size(), 1u) << "cash booked again";
            EXPECT_EQ(drawers, 1);
        }
    }
}

// The page's record of its payment cannot be read back once the renewal was
// answered: the payment completes from the page's own copy. The drawer
// opens; the cash box record goes out only after its mark is written in the
// record (so a later run never sends it again), and when the mark cannot be
// written the cashier is told to check the drawer's records.
TEST_F(MemberPaymentTest, ARecordUnreadableAfterTheAnswerCompletesFromThePagesCopy)
{
    struct Case {
        const char* what;
        const char* sql;
        bool cashBoxSent;
    };
    const Case cases[] = {
        {"its payload garbled", "UPDATE payment_in_flight SET payload = 'garbled'", true},
        {"the table unreadable", "ALTER TABLE payment_in_flight RENAME TO payment_in_flight_away", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim().clearRequests();
        drawers = 0;
        toasts.clear();
        afterPosted = [&c] {
            QSqlQuery q(localdb::DatabaseHelper::instance().database());
            ASSERT_TRUE(q.exec(QString::fromLatin1(c.sql)));
        };
        auto p = payment("250", kCashAndCard);
        EXPECT_TRUE(run(p->submit()));
        afterPosted = {};
        EXPECT_EQ(committed().size(), 1u);
        EXPECT_EQ(drawers, 1) << "the drawer stayed shut";
        EXPECT_EQ(cashRecords().size(), c.cashBoxSent ? 1u : 0u);
        EXPECT_EQ(toasts.contains(MemberPayment::cashBoxUnsure), !c.cashBoxSent) << toasts.join('|').toStdString();
        if (c.cashBoxSent) {
            auto open = localdb::PaymentsInFlight::openFor(localdb::FlightKind::Member, p->request().flightCode);
            ASSERT_TRUE(open.ok());
            EXPECT_FALSE(open.value().has_value()) << "the record stayed open";
        }
        // Nothing more however often it is pressed.
        EXPECT_TRUE(run(p->submit()));
        EXPECT_EQ(committed().size(), 1u);
        EXPECT_EQ(drawers, 1);
    }
}

// A money post sent and not answered in time - a receive time-out, or its
// whole-call deadline passed while the answer trickled - may have been
// booked: the cashier reads that its outcome is unknown and where it is
// settled ("未完成的支付"), never a call to try again.
TEST_F(MemberPaymentTest, AMoneyPostUnansweredInTimeSaysItsOutcomeIsUnknown)
{
    for (const bool deadline : {false, true}) {
        SCOPED_TRACE(deadline ? "past its deadline" : "receive time-out");
        ui_.ui.toasts.clear();
        std::optional<testsupport::ShortReceiveTimeout> shortWait;
        if (deadline) {
            backend::HttpClientManager::instance().deadlines().moneyPostMs = 1500;
            backendsim::Fault trickle{200, R"({"code":200,"data":[)"};
            trickle.trickleMs = 100;
            trickle.times = 1;
            sim().setFault(kRenewal, trickle);
        } else {
            shortWait.emplace();
            sim().setFault(kRenewal, testsupport::lateAnswer(testsupport::ShortReceiveTimeout::kLateMs));
        }
        auto p = payment("250", kCashAndCard);
        EXPECT_FALSE(run(p->submit()));
        EXPECT_TRUE(ui_.ui.toasts.contains(QString::fromUtf8(backend::kMoneyPostUnknownMessage)))
            << ui_.ui.toasts.join('|').toStdString();
        for (const QString& t : ui_.ui.toasts)
            EXPECT_FALSE(t.contains(QStringLiteral("重试"))) << t.toStdString();
        EXPECT_EQ(drawers, 0);
        // Given up, so that the next case pays afresh.
        auto open = localdb::PaymentsInFlight::openFor(localdb::FlightKind::Member, p->request().flightCode);
        ASSERT_TRUE(open.ok() && open.value().has_value());
        localdb::PaymentsInFlight::resolve(open.value()->id, localdb::FlightState::Cancelled, QStringLiteral("test"));
        backend::HttpClientManager::instance().deadlines() = {};
        sim().clearFaults();
    }
}
