#include "checkout/PaymentPanelRules.h"

#include <gtest/gtest.h>

using checkout::AtypeInfoBean;
using checkout::PaymentEditChange;
using checkout::PaymentLines;
using checkout::PaymentPanelConfig;
using checkout::PaymentPanelInputs;
using checkout::PaymentPanelRules;
using core::Decimal;
using model::BillType;

namespace {

AtypeInfoBean way(const char* id, int type, const char* name, const char* atype = nullptr)
{
    settings::StorePayway payway;
    payway.id = QString::fromUtf8(id);
    payway.paywayId = QString::fromUtf8(id);
    payway.paywayName = QString::fromUtf8(name);
    payway.paywayType = type;
    payway.atypeId = QString::fromUtf8(atype ? atype : id);
    return AtypeInfoBean(payway, Decimal(0));
}

// Cash, two bank cards, aggregated pay and stored value.
PaymentLines storeWays()
{
    return {way("cash", 0, "现金"), way("bank1", 1, "银行卡"), way("bank2", 1, "信用卡"), way("agg", 2, "聚合支付"),
            way("vip", 3, "储值")};
}

enum Line { Cash, Bank1, Bank2, Agg, Vip };

// A panel over the store's ways that records what it reports and shows.
struct Panel {
    std::vector<PaymentEditChange> changes;
    QStringList toasts;
    QStringList messages;
    std::vector<std::optional<int>> focus;
    int submits = 0;
    std::unique_ptr<PaymentPanelRules> rules;

    explicit Panel(PaymentPanelInputs inputs, PaymentPanelConfig config = {2,
                                                                           Decimal(99999999)})
    {
        inputs.onChange = [this](const PaymentEditChange& change) { changes.push_back(change); };
        inputs.onSubmit = [this] { ++submits; };
        PaymentPanelRules::Hooks hooks;
        hooks.toast = [this](const QString& text) { toasts << text; };
        hooks.toastMsg = [this](const QString& text) { messages << text; };
        hooks.focus = [this](std::optional<int> line) { focus.push_back(line); };
        settings::StoreEtype etype;
        etype.etypeId = "e1";
        etype.etypeName = "张三";
        rules = std::make_unique<PaymentPanelRules>(std::move(inputs), etype, config, hooks);
    }
    const AtypeInfoBean& line(int i) const { return rules->lines()[i]; }
    // The owner takes the last report over and rebuilds the panel with it.
    void rebuild()
    {
        auto inputs = rules->inputs();
        inputs.paymentList = changes.back().paymentList;
        inputs.isCombiPay = changes.back().isCombiPay;
        rules->update(inputs);
    }
};

PaymentPanelInputs sale(const char* due, bool combined = false)
{
    PaymentPanelInputs inputs;
    inputs.isCombiPay = combined;
    inputs.payTotal = Decimal::parseOr0(due);
    inputs.paymentList = storeWays();
    return inputs;
}

} // namespace

TEST(PaymentPanelRulesTest, SinglePaymentGivesTheTappedWayTheWholeAmountAndUnchoosesTheRest)
{
    Panel panel(sale("100"));
    panel.rules->tapWay(Cash);
    EXPECT_TRUE(panel.line(Cash).isSelected);
    EXPECT_TRUE(panel.line(Cash).isEditable);
    EXPECT_EQ(panel.focus.back(), std::optional<int>(Cash));

    panel.rules->tapWay(Bank1);
    EXPECT_FALSE(panel.line(Cash).isSelected);
    EXPECT_TRUE(panel.line(Bank1).isSelected);
    EXPECT_EQ(panel.line(Bank1).total, Decimal(100));
    EXPECT_EQ(panel.line(Bank1).realTotal, Decimal(100));
    EXPECT_FALSE(panel.line(Bank1).isEditable);
    EXPECT_TRUE(panel.line(Cash).isEditable); // cash alone stays typable
    EXPECT_EQ(panel.focus.back(), std::nullopt);
    ASSERT_EQ(panel.changes.size(), 2u);
    EXPECT_FALSE(panel.changes.back().isCombiPay);
    EXPECT_EQ(panel.changes.back().etype.etypeName, QString("张三"));
    EXPECT_TRUE(panel.changes.back().paymentList[Bank1].isSelected);

    panel.rules->tapWay(Bank1); // tapping the chosen way again leaves none chosen
    EXPECT_FALSE(panel.line(Bank1).isSelected);
    EXPECT_TRUE(panel.rules->amountRows().empty());
}

TEST(PaymentPanelRulesTest, SinglePaymentKeepsTwinLinesOfTheSameAccount)
{
    auto inputs = sale("40");
    inputs.paymentList = {way("a", 1, "银行卡", "acc"), way("b", 1, "银行卡", " acc "), way("c", 1, "银行卡", "other")};
    inputs.paymentList[1].isSelected = true;
    inputs.paymentList[2].isSelected = true;
    Panel panel(std::move(inputs));
    panel.rules->tapWay(0);
    EXPECT_TRUE(panel.line(1).isSelected); // same account once trimmed, same name and kind
    EXPECT_FALSE(panel.line(2).isSelected);
}

TEST(PaymentPanelRulesTest, StoredValueCountsNoMoreThanTheBalance)
{
    struct Case {
        const char* due;
        const char* balance;
        const char* realTotal;
        const char* balanceShown;
    };
    for (const Case& c : {Case{"100", "30", "30", "0"}, Case{"20", "30", "20", "10"}}) {
        SCOPED_TRACE(c.due);
        auto inputs = sale(c.due);
        inputs.storeTotal = Decimal::parseOr0(c.balance);
        Panel panel(std::move(inputs));
        panel.rules->tapWay(Vip);
        EXPECT_EQ(panel.line(Vip).total, Decimal::parseOr0(c.due));
        EXPECT_EQ(panel.line(Vip).realTotal, Decimal::parseOr0(c.realTotal));
        EXPECT_EQ(panel.rules->storedValueRow(), std::optional<int>(Vip));
        EXPECT_EQ(panel.rules->balanceAfter(panel.line(Vip).realTotal), Decimal::parseOr0(c.balanceShown));
    }
}

TEST(PaymentPanelRulesTest, SinglePaymentRefundGivesAWayNoMoreThanIsLeftToRefundOnIt)
{
    auto inputs = sale("100");
    inputs.billType = BillType::SaleBackBill;
    inputs.paymentList[Bank1].limitTotal = 60;
    Panel panel(std::move(inputs));
    panel.rules->tapWay(Bank1);
    EXPECT_EQ(panel.line(Bank1).total, Decimal(60));
    EXPECT_EQ(panel.line(Bank1).realTotal, Decimal(60));
    panel.rules->tapWay(Bank2); // no limit: the whole amount
    EXPECT_EQ(panel.line(Bank2).total, Decimal(100));
}

TEST(PaymentPanelRulesTest, CombinedPaymentAllowsOneWayOfEachKindButAnyNumberOfBankWays)
{
    auto inputs = sale("100", true);
    inputs.paymentList.push_back(way("cash2", 0, "零钱"));
    inputs.paymentList.push_back(way("acc1", 4, "挂账"));
    inputs.paymentList.push_back(way("acc2", 4, "预付款"));
    Panel panel(std::move(inputs));
    const int cash2 = 5, acc1 = 6, acc2 = 7;

    panel.rules->tapWay(Cash);
    EXPECT_EQ(panel.line(Cash).total, Decimal(0));
    panel.rules->editChanged(Cash, "35");
    panel.rules->tapWay(cash2);
    EXPECT_EQ(panel.toasts.back(), QString("只能选一个现金账户来完成组合支付"));
    EXPECT_FALSE(panel.line(Cash).isSelected);
    EXPECT_EQ(panel.line(Cash).total, Decimal(0));
    EXPECT_TRUE(panel.line(cash2).isSelected);
    EXPECT_EQ(panel.line(cash2).total, Decimal(35));

    panel.rules->tapWay(Bank1);
    panel.rules->tapWay(Bank2);
    EXPECT_TRUE(panel.line(Bank1).isSelected);
    EXPECT_TRUE(panel.line(Bank2).isSelected);
    EXPECT_EQ(panel.line(Bank2).total, Decimal(0));
    EXPECT_EQ(panel.toasts.size(), 1u);

    panel.rules->tapWay(acc1);
    panel.rules->tapWay(acc2);
    EXPECT_EQ(panel.toasts.back(), QString("只能选一个账户来完成组合支付"));
    EXPECT_FALSE(panel.line(acc1).isSelected);
    EXPECT_TRUE(panel.line(acc2).isSelected);
    for (const auto& line : panel.rules->lines())
        EXPECT_TRUE(line.isEditable) << line.paywayName().toStdString();
}

TEST(PaymentPanelRulesTest, KindNamesOfTheCombinedPaymentMessage)
{
    EXPECT_EQ(PaymentPanelRules::kindName(0), QString("现金"));
    EXPECT_EQ(PaymentPanelRules::kindName(2), QString("Paxvale"));
    EXPECT_EQ(PaymentPanelRules::kindName(3), QString("储值"));
    EXPECT_EQ(PaymentPanelRules::kindName(4), QString());
}

TEST(PaymentPanelRulesTest, MaximumOfALineLeavesWhatTheOtherWaysCover)
{
    struct Case {
        const char* name;
        BillType billType;
        int line;
        std::optional<Decimal> cap;
        std::optional<Decimal> expected;
    };
    const std::vector<Case> cases = {
        {"sale: cash does not count against a bank line", BillType::SaleBill, Bank1, {}, Decimal(70)},
        {"refund: every other line counts", BillType::SaleBackBill, Bank1, {}, Decimal(20)},
        {"sale: cash takes the company's largest number", BillType::SaleBill, Cash, {}, Decimal(99999999)},
        {"refund: cash is bound by the amount due", BillType::SaleBackBill, Cash, {}, Decimal(70)},
        {"a given maximum below the result caps it", BillType::SaleBill, Bank1, Decimal(25), Decimal(25)},
        {"a given maximum above the result adds nothing", BillType::SaleBill, Bank1, Decimal(500), Decimal(70)},
        {"a negative maximum adds no limit", BillType::SaleBill, Bank1, Decimal(-1), Decimal(70)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto inputs = sale("100", true);
        inputs.billType = c.billType;
        inputs.paymentList[Agg].isSelected = true;
        inputs.paymentList[Agg].total = inputs.paymentList[Agg].realTotal = 30;
        inputs.paymentList[Cash].isSelected = true;
        inputs.paymentList[Cash].total = inputs.paymentList[Cash].realTotal = 50;
        inputs.paymentList[Bank1].isSelected = true;
        Panel panel(std::move(inputs));
        EXPECT_EQ(panel.rules->maxValue(c.line, c.cap), c.expected);
    }
}

TEST(PaymentPanelRulesTest, MaximumRespectsTheLineLimitAndNeverGoesBelowZero)
{
    auto inputs = sale("100", true);
    inputs.billType = BillType::SaleBackBill;
    inputs.paymentList[Bank1].limitTotal = 15;
    inputs.paymentList[Agg].isSelected = true;
    inputs.paymentList[Agg].total = 120;
    Panel panel(inputs);
    EXPECT_EQ(panel.rules->maxValue(Bank2), Decimal(0));
    inputs.paymentList[Agg].total = 10;
    panel.rules->update(inputs);
    EXPECT_EQ(panel.rules->maxValue(Bank1), Decimal(15));

    PaymentPanelInputs open = sale("100");
    Panel unlimited(open, PaymentPanelConfig{2, std::nullopt});
    EXPECT_EQ(unlimited.rules->maxValue(Cash), std::nullopt);
}

TEST(PaymentPanelRulesTest, TypedAmountsSetBothTotalsAndAreCutToTheMaximum)
{
    auto inputs = sale("100", true);
    inputs.storeTotal = 30;
    inputs.paymentList[Bank1].isSelected = true;
    inputs.paymentList[Vip].isSelected = true;
    Panel panel(std::move(inputs));
    struct Case {
        int line;
        const char* text;
        Decimal kept;
    };
    // The stored-value line is held to the balance, then the bank line to
    // what the stored value leaves of the amount due.
    for (const Case& c : {Case{Vip, "45", Decimal(30)}, Case{Bank1, "12.", Decimal(12)}, Case{Bank1, "", Decimal(0)},
                          Case{Bank1, "abc", Decimal(0)}, Case{Bank1, "250", Decimal(70)}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(panel.rules->editChanged(c.line, c.text), c.kept);
        EXPECT_EQ(panel.line(c.line).total, c.kept);
        EXPECT_EQ(panel.line(c.line).realTotal, c.kept);
        EXPECT_EQ(panel.changes.back().paymentList[c.line].total, c.kept);
    }
}

TEST(PaymentPanelRulesTest, StoredValueFieldTakesInputOnlyWhereTheBillAllowsIt)
{
    struct Case {
        BillType billType;
        bool changeBillBack;
        bool isCombi;
        bool editable;
        const char* balanceFor10;
    };
    const std::vector<Case> cases = {
        {BillType::SaleBill, false, true, true, "20"},
        {BillType::SaleBill, false, false, false, "20"},
        {BillType::SaleBackBill, false, true, false, "40"},
        {BillType::SaleChangeBill, false, true, true, "20"},
        {BillType::SaleChangeBill, false, false, true, "40"},
        {BillType::SaleChangeBill, true, false, false, "40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.billType) << c.changeBillBack << c.isCombi);
        auto inputs = sale("100", true);
        inputs.billType = c.billType;
        inputs.changeBillBack = c.changeBillBack;
        inputs.isCombi = c.isCombi;
        inputs.storeTotal = 30;
        inputs.paymentList[Vip].isSelected = true;
        inputs.paymentList[Vip].isEditable = true;
        Panel panel(std::move(inputs));
        EXPECT_EQ(panel.rules->storedValueEditable(Vip), c.editable);
        EXPECT_EQ(panel.rules->balanceAfter(10), Decimal::parseOr0(c.balanceFor10));
    }
}

TEST(PaymentPanelRulesTest, RefundModeFollowsTheBill)
{
    struct Case {
        BillType billType;
        bool changeBillBack;
        bool refund;
    };
    for (const Case& c : {Case{BillType::SaleBill, true, false}, Case{BillType::SaleBackBill, false, true},
                          Case{BillType::SaleChangeBill, false, false}, Case{BillType::SaleChangeBill, true, true}}) {
        auto inputs = sale("10");
        inputs.billType = c.billType;
        inputs.changeBillBack = c.changeBillBack;
        Panel panel(std::move(inputs));
        EXPECT_EQ(panel.rules->isRefund(), c.refund) << static_cast<int>(c.billType);
    }
}

TEST(PaymentPanelRulesTest, StoredValueCannotBeChangedOnARefund)
{
    auto inputs = sale("100");
    inputs.billType = BillType::SaleBackBill;
    inputs.paymentList[Vip].isSelected = true;
    inputs.paymentList[Vip].total = 40;
    Panel panel(std::move(inputs));
    panel.rules->tapWay(Vip);
    EXPECT_EQ(panel.messages, QStringList{"退货/换货退款储值不可修改"});
    EXPECT_TRUE(panel.line(Vip).isSelected);
    EXPECT_EQ(panel.line(Vip).total, Decimal(40));
    EXPECT_TRUE(panel.changes.empty());
}

TEST(PaymentPanelRulesTest, SwitchingCombinedPaymentOnAndOffLeavesTheChosenWayAloneWithTheWholeAmount)
{
    Panel panel(sale("100"));
    panel.rules->tapWay(Cash);
    panel.rebuild();
    panel.rules->doCombiPay();
    EXPECT_TRUE(panel.changes.back().isCombiPay);
    panel.rebuild();
    panel.rules->tapWay(Bank1);
    panel.rules->editChanged(Bank1, "30");
    panel.rules->editChanged(Cash, "20");
    panel.rebuild();

    const auto focusBefore = panel.focus.size();
    panel.rules->doCombiPay();
    EXPECT_FALSE(panel.changes.back().isCombiPay);
    EXPECT_TRUE(panel.line(Cash).isSelected);
    EXPECT_EQ(panel.line(Cash).total, Decimal(100));
    EXPECT_FALSE(panel.line(Bank1).isSelected);
    EXPECT_EQ(panel.focus.back(), std::nullopt); // the switch takes the focus away …
    panel.rebuild();
    ASSERT_EQ(panel.focus.size(), focusBefore + 2);
    EXPECT_EQ(panel.focus.back(), std::optional<int>(Cash)); // … and the rebuild gives it back
    panel.rebuild();
    EXPECT_EQ(panel.focus.size(), focusBefore + 2);
}

TEST(PaymentPanelRulesTest, SwitchingCombinedPaymentOffWithoutARememberedWayStillReportsTheFlag)
{
    Panel empty(sale("100", true));
    empty.rules->doCombiPay();
    ASSERT_EQ(empty.changes.size(), 1u);
    EXPECT_FALSE(empty.changes.back().isCombiPay);

    auto inputs = sale("100", true);
    inputs.paymentList[Bank2].isSelected = true;
    inputs.paymentList[Agg].isSelected = true;
    Panel opened(std::move(inputs));
    opened.rules->doCombiPay();
    EXPECT_TRUE(opened.line(Bank2).isSelected);
    EXPECT_EQ(opened.line(Bank2).total, Decimal(100));
    EXPECT_FALSE(opened.line(Agg).isSelected);
}

TEST(PaymentPanelRulesTest, ConfirmNeedsAtLeastOneLine)
{
    PaymentPanelInputs none = sale("10");
    none.paymentList.clear();
    Panel empty(std::move(none));
    empty.rules->confirm();
    EXPECT_EQ(empty.toasts, QStringList{"请选择支付方式"});
    EXPECT_EQ(empty.submits, 0);
    EXPECT_TRUE(empty.rules->amountRows().empty());

    Panel unchosen(sale("10")); // lines, none chosen: the owner's submit decides
    unchosen.rules->confirm();
    EXPECT_EQ(unchosen.submits, 1);
    EXPECT_TRUE(unchosen.toasts.isEmpty());
}

TEST(PaymentPanelRulesTest, AmountRowsListStoredValueLast)
{
    auto inputs = sale("10", true);
    for (int i : {Vip, Agg, Cash})
        inputs.paymentList[i].isSelected = true;
    Panel panel(std::move(inputs));
    EXPECT_EQ(panel.rules->amountRows(), (std::vector<int>{Cash, Agg, Vip}));
    EXPECT_EQ(panel.rules->initialFocus(), std::optional<int>(Cash));
}
