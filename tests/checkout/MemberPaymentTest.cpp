// The paid-membership payment through the simulator: the default line, the
// short-payment refusal, cash with change and its cash record, scan-to-pay
// with its body, cancelled, pending and failed payments, the paid line kept
// as charged, and that nothing is booked without a recorded save.
#include "SimFixture.h"
#include "checkout/MemberPayment.h"
#include "model/calls/BillModelOther.h"
#include "settings/SpTool.h"

using checkout::MemberPayment;
using checkout::PaymentEditChange;
using core::Decimal;
using core::Json;

namespace {

settings::StorePayway memberWay(const char* id, long long type, const char* name)
{
    settings::StorePayway w;
    w.id = QString::fromLatin1(id);
    w.paywayId = QStringLiteral("PW") + QString::fromLatin1(id);
    w.atypeId = QStringLiteral("AT") + QString::fromLatin1(id);
    w.paywayName = QString::fromUtf8(name);
    w.paywayType = type;
    return w;
}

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

    // A payment for `due` whose save answers `saves` and is recorded.
    std::unique_ptr<MemberPayment> payment(const char* due, std::vector<settings::StorePayway> ways, bool saves = true)
    {
        member::MemberPaymentRequest request;
        request.due = Decimal::parseOr0(due);
        request.commit = [this, saves](std::vector<model::PaymentDto> lines, std::optional<settings::StoreEtype>,
                                       QString) -> QCoro::Task<bool> {
            committed.push_back(std::move(lines));
            co_return saves;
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
    std::vector<Json> payOrders()
    {
        std::vector<Json> out;
        for (const auto& r : sim().requestsTo("/sale/shopsale/bill/payOrder"))
            out.push_back(r.json());
        return out;
    }

    std::vector<std::vector<model::PaymentDto>> committed;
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
    ASSERT_EQ(committed.size(), 1u);
    ASSERT_EQ(committed[0].size(), 1u);
    EXPECT_EQ(committed[0][0].currencyAtypeTotal, "250");
    EXPECT_EQ(committed[0][0].paywayType, 0);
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
    EXPECT_EQ(committed.size(), 1u);
    EXPECT_TRUE(cashRecords().empty()); // no cash line: no record, no drawer
    EXPECT_EQ(drawers, 0);
}

TEST_F(MemberPaymentTest, ScanPayThenCashInOneSave)
{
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
    EXPECT_EQ(payOrders()[0].dump(), R"({"tradeAmount":"100","authCode":"28000001","polling":true})");
    EXPECT_EQ(sounds, std::vector<bool>{true});
    EXPECT_TRUE(toasts.contains("支付成功"));
    EXPECT_EQ(spoken, QStringList{"扫码支付成功收款100元"});
    ASSERT_EQ(committed.size(), 1u);
    ASSERT_EQ(committed[0].size(), 2u);
    EXPECT_EQ(committed[0][0].currencyAtypeTotal, "50");
    EXPECT_EQ(committed[0][1].currencyAtypeTotal, "100");
    EXPECT_TRUE(committed[0][1].outNo && committed[0][1].outNo->startsWith("PAY"));
    ASSERT_EQ(cashRecords().size(), 1u);
    EXPECT_EQ(cashRecords()[0]["amount"], 50.0);
}

TEST_F(MemberPaymentTest, ScanOutcomes)
{
    struct Case {
        const char* code;
        bool paid;
        QStringList spoken;
        std::size_t queries;
    };
    const std::vector<Case> cases = {
        {"28000004", false, {"顾客取消扫码支付"}, 0},
        // Pending, then paid when its state is asked for.
        {"28000009", true, {"扫码支付成功收款99元"}, 1},
        // Still pending after a minute (asked at 0, 3, … 60 s): failed.
        {"28000099", false, {"扫码支付失败，请稍后再试"}, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        committed.clear();
        spoken.clear();
        clockMs = 0;
        const auto before = sim().requestsTo("/sale/shopsale/bill/queryPayStatus").size();
        auto p = payment("99", kAllWays);
        scanCode = QString::fromLatin1(c.code);
        EXPECT_EQ(run(p->submit()), c.paid);
        EXPECT_EQ(p->paid(), c.paid);
        EXPECT_EQ(spoken, c.spoken);
        EXPECT_EQ(committed.size(), c.paid ? 1u : 0u);
        EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/queryPayStatus").size() - before, c.queries);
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
    const QString outNo = *committed[0][0].outNo;

    // Changing the paid amount or unchoosing the line does not stick.
    put(*p, 2, "1", false);
    EXPECT_EQ(p->lines()[2].total, Decimal(99));
    EXPECT_TRUE(p->lines()[2].isSelected);
    EXPECT_FALSE(run(p->submit()));
    EXPECT_EQ(payOrders().size(), 1u);
    ASSERT_EQ(committed.size(), 2u);
    EXPECT_EQ(committed[1][0].currencyAtypeTotal, "99");
    EXPECT_EQ(committed[1][0].outNo, outNo);
}

TEST_F(MemberPaymentTest, NothingDueCommitsWithoutScanning)
{
    auto p = payment("0", kAllWays);
    EXPECT_TRUE(run(p->submit()));
    EXPECT_EQ(scans, 0);
    ASSERT_EQ(committed.size(), 1u);
    ASSERT_EQ(committed[0].size(), 1u);
    EXPECT_EQ(committed[0][0].currencyAtypeTotal, "0");
}
