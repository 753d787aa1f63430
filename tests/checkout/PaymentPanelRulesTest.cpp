/*
 * Checks the payment panel's rules without any widget: which ways may be chosen together, how the
 * amount due is spread over them, what a typed amount is cut to and what the owner is told.
 * RulesPanel connects PaymentPanelRules to recording callbacks; a test taps or types through the
 * rules, then reads their lines and the records. The rules change their own lines at once and
 * report through onChange, and the owner is expected to pass that report back with update(), which
 * rebuild() plays out. Ways are addressed by their index in the payment list, so the order of that
 * list matters throughout.
 */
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

// The one id serves as line id and payway id, and as account id unless atype is given. Lines
// therefore sit on different accounts by default, and a test that needs two on the same account
// has to say so.
AtypeInfoBean rulesWay(const char* id, int type, const char* name, const char* atype = nullptr)
{
    settings::StorePayway payway;
    payway.id = QString::fromUtf8(id);
    payway.paywayId = QString::fromUtf8(id);
    payway.paywayName = QString::fromUtf8(name);
    payway.paywayType = type;
    payway.atypeId = QString::fromUtf8(atype ? atype : id);
    return AtypeInfoBean(payway, Decimal(0));
}

// CashLine, two bank cards, aggregated pay and stored value.
PaymentLines rulesWays()
{
    return {rulesWay("cash", 0, "现金"), rulesWay("bank1", 1, "银行卡"), rulesWay("bank2", 1, "信用卡"), rulesWay("agg", 2, "聚合支付"),
            rulesWay("vip", 3, "储值")};
}

// These are indexes into rulesWays() and must follow its order. A way that a test appends comes
// after them, starting at 5.
enum RulesLine { CashLine, Bank1Line, Bank2Line, AggLine, VipLine };

// A panel over the store's ways that records what it reports and shows.
struct RulesPanel {
    std::vector<PaymentEditChange> changes;
    QStringList toasts;
    QStringList messages;
    // Every focus request in order: an index puts the focus on that line, nullopt takes it away.
    std::vector<std::optional<int>> focus;
    int submits = 0;
    // Built in the constructor's body, once the hooks exist. The hooks capture this, so a
    // RulesPanel must stay where it was constructed; moving it would leave them pointing at the
    // old object.
    std::unique_ptr<PaymentPanelRules> rules;

    // Replaces any onChange and onSubmit already in the inputs, so setting them in a test has no
    // effect. The second config value is the largest amount allowed, which bounds cash on a sale.
    explicit RulesPanel(PaymentPanelInputs inputs, PaymentPanelConfig config = {2,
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
    // Shows the rules' present state, so the effect of a tap can be read before the owner has
    // rebuilt anything.
    const AtypeInfoBean& line(int i) const { return rules->lines()[i]; }
    // The owner takes the last report over and rebuilds the panel with it.
    void rebuild()
    {
        // Starts from the rules' present inputs, so the amount due, the bill type and the
        // recording callbacks carry over. At least one change must have been reported, because
        // changes.back() on an empty vector is undefined.
        auto inputs = rules->inputs();
        inputs.paymentList = changes.back().paymentList;
        inputs.isCombiPay = changes.back().isCombiPay;
        rules->update(inputs);
    }
};

// Sets only the mode, the amount due and the ways. Bill type, balance and the other inputs keep
// their defaults until a test changes them.
PaymentPanelInputs rulesSale(const char* due, bool combined = false)
{
    PaymentPanelInputs inputs;
    inputs.isCombiPay = combined;
    inputs.payTotal = Decimal::parseOr0(due);
    inputs.paymentList = rulesWays();
    return inputs;
}

} // namespace

TEST(PaymentPanelRulesTest, SinglePaymentGivesTheTappedWayTheWholeAmountAndUnchoosesTheRest)
{
    auto inputs = rulesSale("100");
    inputs.isPrint = true;
    RulesPanel panel(std::move(inputs));
    panel.rules->tapWay(CashLine);
    EXPECT_TRUE(panel.line(CashLine).isSelected);
    EXPECT_TRUE(panel.line(CashLine).isEditable);
    EXPECT_EQ(panel.focus.back(), std::optional<int>(CashLine));

    panel.rules->tapWay(Bank1Line);
    EXPECT_FALSE(panel.line(CashLine).isSelected);
    EXPECT_TRUE(panel.line(Bank1Line).isSelected);
    EXPECT_EQ(panel.line(Bank1Line).total, Decimal(100));
    EXPECT_EQ(panel.line(Bank1Line).realTotal, Decimal(100));
    EXPECT_FALSE(panel.line(Bank1Line).isEditable);
    EXPECT_TRUE(panel.line(CashLine).isEditable); // cash alone stays typable
    // The bank line now holds the fixed whole amount and cannot be typed into, so the focus is
    // taken away instead of moved there.
    EXPECT_EQ(panel.focus.back(), std::nullopt);
    // One report per tap, each carrying the complete list of lines and not just the one that
    // changed.
    ASSERT_EQ(panel.changes.size(), 2u);
    EXPECT_FALSE(panel.changes.back().isCombiPay);
    EXPECT_EQ(panel.changes.back().etype.etypeName, QString("张三"));
    EXPECT_TRUE(panel.changes.back().isPrint); // passed through untouched
    EXPECT_TRUE(panel.changes.back().paymentList[Bank1Line].isSelected);

    panel.rules->tapWay(Bank1Line); // tapping the chosen way again leaves none chosen
    EXPECT_FALSE(panel.line(Bank1Line).isSelected);
    EXPECT_TRUE(panel.rules->amountRows().empty());
}

TEST(PaymentPanelRulesTest, SinglePaymentKeepsTwinLinesOfTheSameAccount)
{
    auto inputs = rulesSale("40");
    inputs.paymentList = {rulesWay("a", 1, "银行卡", "acc"), rulesWay("b", 1, "银行卡", " acc "), rulesWay("c", 1, "银行卡", "other")};
    inputs.paymentList[1].isSelected = true;
    inputs.paymentList[2].isSelected = true;
    RulesPanel panel(std::move(inputs));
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
    // The line's total is the amount due, while realTotal is what the balance can cover. For 100
    // due and a balance of 30, realTotal is 30 and 0 is left; for 20 due it is 20 and 10 is left.
    for (const Case& c : {Case{"100", "30", "30", "0"}, Case{"20", "30", "20", "10"}}) {
        SCOPED_TRACE(c.due);
        auto inputs = rulesSale(c.due);
        inputs.storeTotal = Decimal::parseOr0(c.balance);
        RulesPanel panel(std::move(inputs));
        panel.rules->tapWay(VipLine);
        EXPECT_EQ(panel.line(VipLine).total, Decimal::parseOr0(c.due));
        EXPECT_EQ(panel.line(VipLine).realTotal, Decimal::parseOr0(c.realTotal));
        EXPECT_EQ(panel.rules->storedValueRow(), std::optional<int>(VipLine));
        EXPECT_EQ(panel.rules->balanceAfter(panel.line(VipLine).realTotal), Decimal::parseOr0(c.balanceShown));
    }
}

TEST(PaymentPanelRulesTest, SinglePaymentRefundGivesAWayNoMoreThanIsLeftToRefundOnIt)
{
    auto inputs = rulesSale("100");
    inputs.billType = BillType::SaleBackBill;
    // On this refund only 60 can go back to the first bank line, so tapping it gives 60 of the
    // 100, in total and realTotal alike.
    inputs.paymentList[Bank1Line].limitTotal = 60;
    RulesPanel panel(std::move(inputs));
    panel.rules->tapWay(Bank1Line);
    EXPECT_EQ(panel.line(Bank1Line).total, Decimal(60));
    EXPECT_EQ(panel.line(Bank1Line).realTotal, Decimal(60));
    panel.rules->tapWay(Bank2Line); // no limit: the whole amount
    EXPECT_EQ(panel.line(Bank2Line).total, Decimal(100));
}

TEST(PaymentPanelRulesTest, ATakenOverAmountStaysWithinTheNewLinesLimit)
{
    auto inputs = rulesSale("100", true);
    inputs.paymentList.push_back(rulesWay("cash2", 0, "零钱"));
    inputs.paymentList[CashLine].isSelected = true;
    inputs.paymentList[CashLine].total = inputs.paymentList[CashLine].realTotal = 80;
    inputs.paymentList.back().limitTotal = 30;
    RulesPanel panel(std::move(inputs));
    // Index 5 is the appended cash way. It pushes out the chosen one and takes over its 80, which
    // its own limit then cuts to 30.
    panel.rules->tapWay(5);
    EXPECT_EQ(panel.line(5).total, Decimal(30));
    EXPECT_EQ(panel.line(5).realTotal, Decimal(30));
    EXPECT_FALSE(panel.line(CashLine).isSelected);
}

TEST(PaymentPanelRulesTest, CombinedPaymentAllowsOneWayOfEachKindButAnyNumberOfBankWays)
{
    auto inputs = rulesSale("100", true);
    inputs.paymentList.push_back(rulesWay("cash2", 0, "零钱"));
    inputs.paymentList.push_back(rulesWay("acc1", 4, "挂账"));
    inputs.paymentList.push_back(rulesWay("acc2", 4, "预付款"));
    RulesPanel panel(std::move(inputs));
    const int cash2 = 5, acc1 = 6, acc2 = 7;

    panel.rules->tapWay(CashLine);
    // In combined payment a way starts at 0 when nothing is taken over, and the cashier types its
    // share.
    EXPECT_EQ(panel.line(CashLine).total, Decimal(0));
    panel.rules->editChanged(CashLine, "35");
    // A second way of the same kind replaces the first instead of being refused: the 35 moves
    // across, the old line returns to 0 and the message explains why.
    panel.rules->tapWay(cash2);
    EXPECT_EQ(panel.toasts.back(), QString("只能选一个现金账户来完成组合支付"));
    EXPECT_FALSE(panel.line(CashLine).isSelected);
    EXPECT_EQ(panel.line(CashLine).total, Decimal(0));
    EXPECT_TRUE(panel.line(cash2).isSelected);
    EXPECT_EQ(panel.line(cash2).total, Decimal(35));

    panel.rules->tapWay(Bank1Line);
    panel.rules->tapWay(Bank2Line);
    EXPECT_TRUE(panel.line(Bank1Line).isSelected);
    EXPECT_TRUE(panel.line(Bank2Line).isSelected);
    EXPECT_EQ(panel.line(Bank2Line).total, Decimal(0));
    // Still only the message about cash: two bank ways side by side raise none.
    ASSERT_EQ(panel.toasts.size(), 1u);

    panel.rules->tapWay(acc1);
    panel.rules->tapWay(acc2);
    EXPECT_EQ(panel.toasts.back(), QString("只能选一个账户来完成组合支付"));
    EXPECT_FALSE(panel.line(acc1).isSelected);
    EXPECT_TRUE(panel.line(acc2).isSelected);
    // In combined payment every line of this sale can be typed into, chosen or not.
    for (const auto& line : panel.rules->lines())
        EXPECT_TRUE(line.isEditable) << line.paywayName().toStdString();
}

TEST(PaymentPanelRulesTest, KindNamesOfTheCombinedPaymentMessage)
{
    EXPECT_EQ(PaymentPanelRules::kindName(0), QString("现金"));
    EXPECT_EQ(PaymentPanelRules::kindName(2), QString("Paxvale"));
    EXPECT_EQ(PaymentPanelRules::kindName(3), QString("储值"));
    // Kinds without a name of their own give an empty string, so the message simply reads
    // "只能选一个账户来完成组合支付".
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
    // All cases start from 100 due, with 30 on the aggregated line and 50 in cash. On a sale the
    // bank line may take 100 - 30 = 70, as cash is left out; on a refund it is 100 - 30 - 50 = 20.
    // Cash on a refund gets 100 - 30 = 70. A given maximum only lowers the result: 25 wins over
    // 70, 500 does not, and -1 is ignored.
    const std::vector<Case> cases = {
        {"sale: cash does not count against a bank line", BillType::SaleBill, Bank1Line, {}, Decimal(70)},
        {"refund: every other line counts", BillType::SaleBackBill, Bank1Line, {}, Decimal(20)},
        {"sale: cash takes the company's largest number", BillType::SaleBill, CashLine, {}, Decimal(99999999)},
        {"refund: cash is bound by the amount due", BillType::SaleBackBill, CashLine, {}, Decimal(70)},
        {"a given maximum below the result caps it", BillType::SaleBill, Bank1Line, Decimal(25), Decimal(25)},
        {"a given maximum above the result adds nothing", BillType::SaleBill, Bank1Line, Decimal(500), Decimal(70)},
        {"a negative maximum adds no limit", BillType::SaleBill, Bank1Line, Decimal(-1), Decimal(70)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto inputs = rulesSale("100", true);
        inputs.billType = c.billType;
        inputs.paymentList[AggLine].isSelected = true;
        inputs.paymentList[AggLine].total = inputs.paymentList[AggLine].realTotal = 30;
        inputs.paymentList[CashLine].isSelected = true;
        inputs.paymentList[CashLine].total = inputs.paymentList[CashLine].realTotal = 50;
        inputs.paymentList[Bank1Line].isSelected = true;
        RulesPanel panel(std::move(inputs));
        EXPECT_EQ(panel.rules->maxValue(c.line, c.cap), c.expected);
    }
}

TEST(PaymentPanelRulesTest, MaximumRespectsTheLineLimitAndNeverGoesBelowZero)
{
    auto inputs = rulesSale("100", true);
    inputs.billType = BillType::SaleBackBill;
    inputs.paymentList[Bank1Line].limitTotal = 15;
    inputs.paymentList[AggLine].isSelected = true;
    // More than the whole amount due: 100 - 120 would be -20, and the maximum stops at 0.
    inputs.paymentList[AggLine].total = 120;
    inputs.paymentList[CashLine].limitTotal = 5;
    RulesPanel panel(inputs);
    EXPECT_EQ(panel.rules->maxValue(Bank2Line), Decimal(0));
    inputs.paymentList[AggLine].total = 10;
    panel.rules->update(inputs);
    EXPECT_EQ(panel.rules->maxValue(Bank1Line), Decimal(15));

    PaymentPanelInputs open = rulesSale("100");
    RulesPanel unlimited(open, PaymentPanelConfig{2, std::nullopt});
    // With no largest amount configured, cash on a sale has no maximum at all. That is nullopt,
    // which must not be mistaken for a maximum of 0.
    EXPECT_EQ(unlimited.rules->maxValue(CashLine), std::nullopt);
    open.paymentList[CashLine].limitTotal = 5; // a limit holds for cash on a sale too
    unlimited.rules->update(open);
    EXPECT_EQ(unlimited.rules->maxValue(CashLine), Decimal(5));
}

TEST(PaymentPanelRulesTest, TypedAmountsSetBothTotalsAndAreCutToTheMaximum)
{
    auto inputs = rulesSale("100", true);
    inputs.storeTotal = 30;
    inputs.paymentList[Bank1Line].isSelected = true;
    inputs.paymentList[VipLine].isSelected = true;
    RulesPanel panel(std::move(inputs));
    struct Case {
        int line;
        const char* text;
        Decimal kept;
    };
    // The stored-value line is held to the balance, then the bank line to
    // what the stored value leaves of the amount due.
    for (const Case& c : {Case{VipLine, "45", Decimal(30)}, Case{Bank1Line, "12.", Decimal(12)}, Case{Bank1Line, "", Decimal(0)},
                          Case{Bank1Line, "abc", Decimal(0)}, Case{Bank1Line, "250", Decimal(70)}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(panel.rules->editChanged(c.line, c.text), c.kept);
        EXPECT_EQ(panel.line(c.line).total, c.kept);
        EXPECT_EQ(panel.line(c.line).realTotal, c.kept);
        // The report carries the amount already cut, so the owner never receives the raw input.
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
    // With a balance of 30 and an amount of 10, "20" means the bill draws on the stored value and
    // "40" means it pays back into it. The two results are independent: a change bill without
    // isCombi pays back and yet stays editable.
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
        // isCombiPay is on in every case. What varies is isCombi, a separate input.
        auto inputs = rulesSale("100", true);
        inputs.billType = c.billType;
        inputs.changeBillBack = c.changeBillBack;
        inputs.isCombi = c.isCombi;
        inputs.storeTotal = 30;
        inputs.paymentList[VipLine].isSelected = true;
        // The line itself allows editing in every case, so a false result comes from the bill and
        // not from the line.
        inputs.paymentList[VipLine].isEditable = true;
        RulesPanel panel(std::move(inputs));
        EXPECT_EQ(panel.rules->storedValueEditable(VipLine), c.editable);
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
    // changeBillBack counts only on a change bill: a plain sale with the flag set is still no
    // refund, and a return is one without it.
    for (const Case& c : {Case{BillType::SaleBill, true, false}, Case{BillType::SaleBackBill, false, true},
                          Case{BillType::SaleChangeBill, false, false}, Case{BillType::SaleChangeBill, true, true}}) {
        auto inputs = rulesSale("10");
        inputs.billType = c.billType;
        inputs.changeBillBack = c.changeBillBack;
        RulesPanel panel(std::move(inputs));
        EXPECT_EQ(panel.rules->isRefund(), c.refund) << static_cast<int>(c.billType);
    }
}

TEST(PaymentPanelRulesTest, StoredValueCannotBeChangedOnARefund)
{
    auto inputs = rulesSale("100");
    inputs.billType = BillType::SaleBackBill;
    inputs.paymentList[VipLine].isSelected = true;
    inputs.paymentList[VipLine].total = 40;
    RulesPanel panel(std::move(inputs));
    panel.rules->tapWay(VipLine);
    // The tap is turned down before anything changes: the line keeps its 40, no change is
    // reported, and the text goes out through toastMsg rather than toast.
    EXPECT_EQ(panel.messages, QStringList{"退货/换货退款储值不可修改"});
    EXPECT_TRUE(panel.line(VipLine).isSelected);
    EXPECT_EQ(panel.line(VipLine).total, Decimal(40));
    EXPECT_TRUE(panel.changes.empty());
}

TEST(PaymentPanelRulesTest, SwitchingCombinedPaymentOnAndOffLeavesTheChosenWayAloneWithTheWholeAmount)
{
    RulesPanel panel(rulesSale("100"));
    panel.rules->tapWay(CashLine);
    // doCombiPay() and the taps only report. Rebuilding after them hands the new mode and lines
    // back to the rules, as the owner would.
    panel.rebuild();
    panel.rules->doCombiPay();
    EXPECT_TRUE(panel.changes.back().isCombiPay);
    panel.rebuild();
    panel.rules->tapWay(Bank1Line);
    panel.rules->editChanged(Bank1Line, "30");
    panel.rules->editChanged(CashLine, "20");
    panel.rebuild();

    // Taken before the switch, so that the two requests to come can be counted: one from the
    // switch and one from the first rebuild. The second rebuild must add none, or later updates
    // would keep pulling the focus back.
    const auto focusBefore = panel.focus.size();
    panel.rules->doCombiPay();
    EXPECT_FALSE(panel.changes.back().isCombiPay);
    EXPECT_TRUE(panel.line(CashLine).isSelected);
    // Cash was chosen before combined payment was switched on, so it is the way that remains. Its
    // 20 becomes the whole 100, and the bank line with its 30 is unchosen.
    EXPECT_EQ(panel.line(CashLine).total, Decimal(100));
    EXPECT_FALSE(panel.line(Bank1Line).isSelected);
    EXPECT_EQ(panel.focus.back(), std::nullopt); // the switch takes the focus away …
    panel.rebuild();
    ASSERT_EQ(panel.focus.size(), focusBefore + 2);
    EXPECT_EQ(panel.focus.back(), std::optional<int>(CashLine)); // … and the rebuild gives it back
    panel.rebuild();
    EXPECT_EQ(panel.focus.size(), focusBefore + 2);
}

TEST(PaymentPanelRulesTest, SwitchingCombinedPaymentOffWithoutARememberedWayStillReportsTheFlag)
{
    RulesPanel empty(rulesSale("100", true));
    // No line is chosen, so there is no amount to move, but the owner still has to learn that the
    // mode is off.
    empty.rules->doCombiPay();
    ASSERT_EQ(empty.changes.size(), 1u);
    EXPECT_FALSE(empty.changes.back().isCombiPay);

    auto inputs = rulesSale("100", true);
    inputs.paymentList[Bank2Line].isSelected = true;
    inputs.paymentList[AggLine].isSelected = true;
    RulesPanel opened(std::move(inputs));
    // The panel was opened in combined payment and nothing was tapped since. The first chosen line
    // in list order stays, here the second bank line ahead of the aggregated one, and takes the
    // whole 100.
    opened.rules->doCombiPay();
    EXPECT_TRUE(opened.line(Bank2Line).isSelected);
    EXPECT_EQ(opened.line(Bank2Line).total, Decimal(100));
    EXPECT_FALSE(opened.line(AggLine).isSelected);
}

TEST(PaymentPanelRulesTest, ConfirmNeedsAtLeastOneLine)
{
    PaymentPanelInputs none = rulesSale("10");
    // An empty list is the one case here in which confirm() itself refuses: it shows the message
    // and does not call onSubmit.
    none.paymentList.clear();
    RulesPanel empty(std::move(none));
    empty.rules->confirm();
    EXPECT_EQ(empty.toasts, QStringList{"请选择支付方式"});
    EXPECT_EQ(empty.submits, 0);
    EXPECT_TRUE(empty.rules->amountRows().empty());

    RulesPanel unchosen(rulesSale("10")); // lines, none chosen: the owner's submit decides
    unchosen.rules->confirm();
    EXPECT_EQ(unchosen.submits, 1);
    EXPECT_TRUE(unchosen.toasts.isEmpty());
}

TEST(PaymentPanelRulesTest, AmountRowsListStoredValueLast)
{
    auto inputs = rulesSale("10", true);
    for (int i : {VipLine, AggLine, CashLine})
        inputs.paymentList[i].isSelected = true;
    RulesPanel panel(std::move(inputs));
    // Gives the indexes of the chosen lines only; the order in which the loop above chose them
    // plays no part. The initial focus goes to the first of these rows.
    EXPECT_EQ(panel.rules->amountRows(), (std::vector<int>{CashLine, AggLine, VipLine}));
    EXPECT_EQ(panel.rules->initialFocus(), std::optional<int>(CashLine));
}
