// The checkout's choice of payment ways and amounts, without a window: the
// default way of a sale, the member's stored value, the spread of a refund
// over what each source way has left, and received / change after a change.
#include "checkout/CheckoutDialogRules.h"
#include "pricing/lines/LineKinds.h"

#include <gtest/gtest.h>

using checkout::AtypeInfoBean;
using checkout::CheckoutRequest;
using checkout::CheckoutRules;
using core::Decimal;
using model::BillType;

namespace {

Decimal dec(const char* text) { return Decimal::parseOr0(text); }

// The same id goes into id, paywayId and name, so line(), selected() and offered() report the id a
// test passed in.
settings::StorePayway checkoutWay(const QString& id, long long type)
{
    settings::StorePayway w;
    w.id = id;
    w.paywayId = id;
    w.paywayName = id;
    w.paywayType = type;
    return w;
}
// The ways by their one-letter ids: C cash, B bank, A aggregated, S stored
// value, K the further account kind.
settings::StorePayway C() { return checkoutWay("C", 0); }
settings::StorePayway B() { return checkoutWay("B", 1); }
settings::StorePayway A() { return checkoutWay("A", 2); }
settings::StorePayway S() { return checkoutWay("S", 3); }
settings::StorePayway K() { return checkoutWay("K", 4); }

// A single piece with the same amount in both totals, so the line has no gift part that would make
// the shown amount differ from the booked one.
model::GoodsDetailDto goods(const char* amount)
{
    model::GoodsDetailDto g;
    g.unitQty = Decimal(1);
    g.currencyDisedTaxedTotal = dec(amount);
    g.posCurrencyDisedTaxedTotal = dec(amount);
    return g;
}

// The amount keeps the sign it is given. Source payments are positive, while earlier refunds
// appear with either sign.
model::PaymentDto paid(const QString& id, long long type, const char* amount)
{
    model::PaymentDto p;
    p.paywayId = id;
    p.paywayType = type;
    p.currencyAtypeTotal = amount;
    return p;
}

// Each balance may be absent. Leaving out the total lets a test reach the case where it is made up
// from the charged and given parts.
member::VipWithLevelAssertsRightsCardDTO memberWith(std::optional<Decimal> total, std::optional<Decimal> charge = {},
                                                    std::optional<Decimal> gift = {})
{
    member::VipWithLevelAssertsRightsCardDTO m;
    m.vip = member::Vip();
    member::VipAsserts a;
    a.total = total;
    a.chargeTotal = charge;
    a.giftTotal = gift;
    m.ssVipAsserts = a;
    return m;
}

// One checkout over its own bill, started as the dialog starts it.
struct Checkout {
    // The request points at this bill, so what the rules write, such as pettyCash, is read from
    // here.
    model::GoodsBillDto bill;
    // Filled at the end of the constructor, once the request is complete.
    std::optional<CheckoutRules> rules;

    Checkout(BillType type, std::vector<settings::StorePayway> ways,
             std::optional<member::VipWithLevelAssertsRightsCardDTO> vip = {},
             std::function<void(CheckoutRequest&)> more = {})
    {
        CheckoutRequest r;
        r.billType = type;
        r.goodsBill = &bill;
        r.paywayList = std::move(ways);
        r.vipInfo = std::move(vip);
        // Called last, so it can add to or override what was set above. After this the request is
        // moved into the rules.
        if (more)
            more(r);
        rules.emplace(std::move(r));
    }
    // The bill's head totals from its lines, as the sale screens leave them.
    Checkout& start()
    {
        // Lines and source payments are added after construction, so the head totals must be
        // worked out here, before the rules start on the bill.
        pricing::BillTool::reCalcStatistic(bill, rules->request().billType);
        // The true asks for printing. A sale keeps it as isPrint, while an exchange starts with it
        // off all the same.
        rules->start(settings::StoreEtype(), true);
        return *this;
    }
    // Gives the first line with this id, or null if the way is not offered. The pointer leads into
    // paymentList, so look the line up again after a change.
    const AtypeInfoBean* line(const QString& id) const
    {
        for (const auto& l : rules->paymentList)
            if (l.paywayId() == id)
                return &l;
        return nullptr;
    }
    // Joins id and realTotal in list order, so one comparison checks the choice, the amounts and
    // the order. For stored value realTotal includes the gift part.
    QStringList selected() const
    {
        QStringList ids;
        for (const auto& l : rules->paymentList)
            if (l.isSelected)
                ids << l.paywayId() + "=" + l.realTotal.toQString();
        return ids;
    }
    // Lists the unselected ways too, in the order of the payment list.
    QStringList offered() const
    {
        QStringList ids;
        for (const auto& l : rules->paymentList)
            ids << l.paywayId();
        return ids;
    }
};

Checkout saleCheckout(const char* amount, std::vector<settings::StorePayway> ways,
              std::optional<member::VipWithLevelAssertsRightsCardDTO> vip = {})
{
    Checkout c(BillType::SaleBill, std::move(ways), std::move(vip));
    // The goods go in before start(), which works out the totals from them.
    c.bill.outDetail = {goods(amount)};
    c.start();
    return c;
}

// A return of `amount` from a source bill paid with `source`.
Checkout saleReturn(const char* amount, std::vector<model::PaymentDto> source,
                    std::vector<settings::StorePayway> ways,
                    std::function<void(CheckoutRequest&)> more = {},
                    std::optional<member::VipWithLevelAssertsRightsCardDTO> vip = {})
{
    Checkout c(BillType::SaleBackBill, std::move(ways), std::move(vip), std::move(more));
    c.bill.inDetail = {goods(amount)};
    // Needed before start(), which spreads the refund over the ways that paid the source bill.
    c.bill.sourcePayment = std::move(source);
    c.start();
    return c;
}

// An earlier return or exchange of the same source bill. For an exchange the sign of billTotal
// decides whether its payments count as money given back.
model::BackGoodsBillListBean earlier(const char* vchtype, const char* billTotal, std::vector<model::PaymentDto> payments)
{
    model::BackGoodsBillListBean e;
    model::GoodsBillDto b;
    b.vchtype = vchtype;
    b.currencyBillTotal = billTotal;
    b.payment = std::move(payments);
    e.goodsbill = b;
    return e;
}

} // namespace

TEST(CheckoutSale, TheDefaultWayIsTheHighestKindOffered)
{
    struct Case {
        const char* name;
        std::vector<settings::StorePayway> ways;
        QStringList selected;
        bool editable;
    };
    // The cases rank the ways: the aggregated and the further kind come before cash, and cash
    // before bank. Of the ways chosen here, cash alone can be typed into.
    const std::vector<Case> cases = {
        {"cash, bank and aggregated: aggregated, fixed", {C(), B(), A()}, {"A=100"}, false},
        {"cash and bank: cash, typed", {B(), C()}, {"C=100"}, true},
        {"the further kind before cash", {C(), K()}, {"K=100"}, false},
        {"bank alone", {B()}, {"B=100"}, false},
        {"stored value without member: no line, nothing chosen", {S()}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Checkout co = saleCheckout("100", c.ways);
        EXPECT_EQ(co.selected(), c.selected);
        EXPECT_EQ(co.rules->payTotal, Decimal(100));
        for (const auto& l : co.rules->paymentList) {
            EXPECT_EQ(l.isEditable, l.isSelected && c.editable) << l.paywayId().toStdString();
            // Lines that are not chosen must hold zero, so that no amount lingers on a way the
            // customer is not using.
            if (!l.isSelected) {
                EXPECT_TRUE(l.realTotal.isZero() && l.total.isZero());
            }
        }
        EXPECT_FALSE(co.rules->isCombiPay);
        EXPECT_FALSE(co.rules->isBack);
        // isCombi() and isCombiPay are separate: the first is already true here, while the second
        // stays false until combined payment is turned on, as doCombiPay() does.
        EXPECT_TRUE(co.rules->isCombi());
        EXPECT_TRUE(co.rules->isPrint);
        // The one case that has S in its ways passes no member, and without a member the way gets
        // no line.
        EXPECT_EQ(co.offered().contains("S"), false);
    }
}

TEST(CheckoutSale, StoredValueCoversWhatTheBalanceAllows)
{
    struct Case {
        const char* name;
        member::VipWithLevelAssertsRightsCardDTO vip;
        QStringList selected;
        const char* inputTotal;
        const char* pettyCash;
        const char* storeTotal;
    };
    // Stored value takes the smaller of balance and bill, and the change is received less due: a
    // balance of 30 on 100 gives 30 - 100 = -70. A balance of 500 still takes only 100. Without a
    // total, 20 + 5 = 25 serves as the balance. At zero the choice falls back to the default way.
    const std::vector<Case> cases = {
        {"balance 30 on 100: money still missing shows as negative change", memberWith(Decimal(30)), {"S=30"},
         "30", "-70", "30"},
        {"balance 500: the whole bill", memberWith(Decimal(500)), {"S=100"}, "100", "0", "500"},
        {"balance 0: the ordinary default stays", memberWith(Decimal(0)), {"A=100"}, "100", "0", "0"},
        {"no total sent: paid in plus given", memberWith(std::nullopt, Decimal(20), Decimal(5)), {"S=25"}, "25", "-75",
         "25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Checkout co = saleCheckout("100", {C(), A(), S()}, c.vip);
        EXPECT_EQ(co.selected(), c.selected);
        EXPECT_EQ(co.rules->inputTotal, dec(c.inputTotal));
        EXPECT_EQ(co.bill.pettyCash, c.pettyCash);
        // Both texts are compared as numbers, so the way the balance is formatted does not matter.
        EXPECT_EQ(co.rules->storeTotalText().toDouble(), QString(c.storeTotal).toDouble());
        ASSERT_NE(co.line("S"), nullptr);
        if (co.line("S")->isSelected) { // the split into paid-in and given money is made at save
            EXPECT_EQ(co.line("S")->total, co.line("S")->realTotal);
        }
    }
}

TEST(CheckoutSale, CashTypedAboveTheBillGivesChange)
{
    Checkout co = saleCheckout("86", {C(), B()});
    checkout::PaymentEditChange change;
    // This is a copy: the edits below reach the checkout only through takeChange(), just as a
    // change reported by the panel does.
    change.paymentList = co.rules->paymentList;
    // Cash is listed first in this sale, so index 0 is the cash line. Both amounts are set to what
    // was handed over.
    change.paymentList[0].total = Decimal(100);
    change.paymentList[0].realTotal = Decimal(100);
    change.isPrint = false;
    change.etype.etypeId = "E1";
    co.rules->takeChange(change);
    EXPECT_EQ(co.rules->inputTotal, Decimal(100));
    // The bill is 86 and 100 was received, so 100 - 86 = 14 goes back.
    EXPECT_EQ(co.bill.pettyCash, "14");
    EXPECT_FALSE(co.rules->isPrint);
    EXPECT_EQ(co.rules->etype.etypeId, "E1");
}

TEST(CheckoutRefund, ASingleWayTakesNoMoreThanIsLeftOnIt)
{
    // The bill paid 100 by bank; an earlier return gave 40 of it back, so 60
    // are left on the bank way and the cash way takes the rest of 80.
    Checkout co = saleReturn("80", {paid("B", 1, "100")}, {C(), B()}, [](CheckoutRequest& r) {
        r.backGoodsBillList = std::vector{earlier("SaleBackBill", "-40", {paid("B", 1, "-40")})};
    });
    EXPECT_TRUE(co.rules->isBack);
    EXPECT_FALSE(co.rules->isCombiPay);
    EXPECT_FALSE(co.rules->isCombi());
    // The source bill's way leads although the request lists cash first.
    EXPECT_EQ(co.offered(), (QStringList{"B", "C"}));
    EXPECT_EQ(co.selected(), (QStringList{"B=60", "C=20"}));
    // The bank's limit is what is left on it, 100 - 40 = 60.
    EXPECT_EQ(co.line("B")->limitTotal, Decimal(60));
    // Cash may take the whole amount due, 80, although only 80 - 60 = 20 is put on it.
    EXPECT_EQ(co.line("C")->limitTotal, Decimal(80));
    EXPECT_FALSE(co.line("B")->isEditable);
    EXPECT_FALSE(co.line("C")->isEditable);
    EXPECT_EQ(co.rules->inputTotal, Decimal(80));
    EXPECT_EQ(co.bill.pettyCash, "0");
}

TEST(CheckoutRefund, WhatIsLeftOnAWay)
{
    struct Case {
        const char* name;
        std::vector<model::BackGoodsBillListBean> earlierBills;
        const char* leftOnB;
    };
    // A return counts whatever its sign: 30 here and -40 in the test above both lower what is
    // left. An exchange counts only when its total is negative. With a return of 20, an exchange
    // of -30 and one of 15, the result is 100 - 20 - 30 = 50, as the 15 was money taken in.
    const std::vector<Case> cases = {
        {"nothing returned before", {}, "100"},
        {"a return booked with a positive amount", {earlier("SaleBackBill", "30", {paid("B", 1, "30")})}, "70"},
        // An exchange books what it pays back with a minus, like its total.
        {"an exchange that paid money back counts", {earlier("SaleChangeBill", "-30", {paid("B", 1, "-30")})}, "70"},
        {"an exchange that took money in gives nothing back",
         {earlier("SaleChangeBill", "20", {paid("B", 1, "20")})}, "100"},
        {"every earlier refund counts",
         {earlier("SaleBackBill", "20", {paid("B", 1, "20")}), earlier("SaleChangeBill", "-30", {paid("B", 1, "-30")}),
          earlier("SaleChangeBill", "15", {paid("B", 1, "15")})},
         "50"},
        {"another way's refund", {earlier("SaleBackBill", "30", {paid("C", 0, "30")})}, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Checkout co = saleReturn("10", {paid("B", 1, "100")}, {C(), B()},
                                 [&](CheckoutRequest& r) { r.backGoodsBillList = c.earlierBills; });
        // What is left does not depend on the size of the present return: it can be 100 although
        // this one is for 10.
        EXPECT_EQ(co.rules->leftToRefund("B"), dec(c.leftOnB));
        // A way that did not pay the source bill has nothing left to refund.
        EXPECT_EQ(co.rules->leftToRefund("X"), Decimal(0));
    }
}

TEST(CheckoutRefund, TwoSourceWaysTurnCombinedPaymentOn)
{
    Checkout co = saleReturn("100", {paid("A", 2, "50"), paid("B", 1, "50")}, {C(), B(), A()});
    // With one source way this stays off even if cash has to take a rest. Two source ways turn it
    // on from the start.
    EXPECT_TRUE(co.rules->isCombiPay);
    EXPECT_EQ(co.offered(), (QStringList{"A", "B", "C"})); // cash joins to take any rest
    EXPECT_EQ(co.selected(), (QStringList{"A=50", "B=50"}));
    // In a combined refund the amounts can be edited, unlike the fixed lines of a refund to a
    // single source way.
    EXPECT_TRUE(co.line("A")->isEditable);
    EXPECT_TRUE(co.line("B")->isEditable);
    EXPECT_FALSE(co.line("C")->isSelected);
}

TEST(CheckoutRefund, AWayWithNothingLeftIsNotOffered)
{
    Checkout co = saleReturn("50", {paid("B", 1, "100")}, {C(), B()}, [](CheckoutRequest& r) {
        r.backGoodsBillList = std::vector{earlier("SaleBackBill", "100", {paid("B", 1, "100")})};
    });
    // The earlier return used up the bank's 100, so the bank is dropped from the list and cash
    // takes the whole 50.
    EXPECT_EQ(co.offered(), (QStringList{"C"}));
    EXPECT_EQ(co.selected(), (QStringList{"C=50"}));
}

TEST(CheckoutRefund, StoredValueGoesBackAsTheGiveBackRecordSays)
{
    model::VipAssertsBillDtoBean giveBack;
    model::AssertsBillDetailDtoListBean charged, given;
    // Type "1" is the paid-in money and type "2" the gift. The gift to hand back is recorded with
    // a minus, so -5 here means 5 returned to the member.
    charged.typed = "1";
    charged.qty = "55";
    given.typed = "2";
    given.qty = "-5";
    giveBack.assertsBillDetailDtoList = {charged, given};
    Checkout co = saleReturn(
        "100", {paid("S", 3, "55"), paid("C", 0, "45")}, {C(), S()},
        [&](CheckoutRequest& r) { r.vipAssertsBillDtoBean = giveBack; }, memberWith(Decimal(10)));
    ASSERT_NE(co.line("S"), nullptr);
    EXPECT_TRUE(co.line("S")->isSelected);
    EXPECT_EQ(co.line("S")->total, Decimal(55));
    // total holds the paid-in 55 alone, while realTotal adds the gift: 55 + 5 = 60. Cash then
    // takes 100 - 60 = 40. The member's present balance of 10 does not limit what goes back.
    EXPECT_EQ(co.line("S")->realTotal, Decimal(60));
    EXPECT_FALSE(co.line("S")->isEditable);
    EXPECT_EQ(co.selected(), (QStringList{"S=60", "C=40"}));
    EXPECT_EQ(co.bill.pettyCash, "0");
}

TEST(CheckoutRefund, WithoutAGiveBackRecordStoredValueTakesNothingOff)
{
    // The member's balance must not stand in for money the cash line owes.
    Checkout co = saleReturn("100", {paid("S", 3, "60"), paid("C", 0, "40")}, {C(), S()}, {}, memberWith(Decimal(30)));
    // The line is offered because there is a member, but without a record there is no amount to
    // put on it.
    EXPECT_FALSE(co.line("S")->isSelected);
    // Cash takes the full 100 although it paid only 40 of the source bill: a refund in cash is not
    // held to what cash paid.
    EXPECT_EQ(co.selected(), (QStringList{"C=100"}));
}

TEST(CheckoutExchange, TheSignOfItsTotalDecidesTheMode)
{
    struct Case {
        const char* name;
        const char* out;
        const char* in;
        bool back, changeBillBack, combi;
        const char* payTotal;
    };
    // The total is goods out less goods in, and payTotal is its size without the sign: 30 - 50 =
    // -20 gives 20. A total of zero already counts as isBack, but changeBillBack() needs a
    // negative one, and isCombi() turns false only in that last case.
    const std::vector<Case> cases = {
        {"pays money in", "80", "30", false, false, true, "50"},
        {"even: refund mode", "30", "30", true, false, true, "0"},
        {"pays money back", "30", "50", true, true, false, "20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Checkout co(BillType::SaleChangeBill, {C(), B()});
        co.bill.outDetail = {goods(c.out)};
        co.bill.inDetail = {goods(c.in)};
        co.bill.sourcePayment = {paid("C", 0, "100")};
        co.start();
        EXPECT_EQ(co.rules->isBack, c.back);
        EXPECT_EQ(co.rules->changeBillBack(), c.changeBillBack);
        EXPECT_EQ(co.rules->isCombi(), c.combi);
        EXPECT_EQ(co.rules->payTotal, dec(c.payTotal));
        EXPECT_FALSE(co.rules->isPrint); // an exchange never starts printing
    }
}

namespace {

// The payment panel's rules over a started checkout, wired as the dialog
// wires them: every change the panel reports goes back to the checkout.
struct PanelOver {
    // The callbacks below capture this object and reach the checkout through it, so it must stay
    // where it was built and the checkout must outlive it.
    Checkout& co;
    QStringList toasts;
    bool submitted = false;
    std::optional<checkout::PaymentPanelRules> panel;

    explicit PanelOver(Checkout& c) : co(c)
    {
        checkout::PaymentPanelRules::Hooks hooks;
        hooks.toast = [this](const QString& t) { toasts << t; };
        // Both kinds of message land in one list, so a test need not know which of the two the
        // panel used.
        hooks.toastMsg = hooks.toast;
        // Each change the panel reports goes straight to takeChange(), so the effect of a tap or
        // of typing can be read from the checkout right after the call.
        panel.emplace(co.rules->panelInputs([this] { submitted = true; }, {},
                                            [this](const checkout::PaymentEditChange& ch) { co.rules->takeChange(ch); }),
                      co.rules->etype, checkout::PaymentPanelConfig{2, Decimal(99999999)}, hooks);
    }
    // Gives the position in the panel's own list, which tapWay() and editChanged() expect. It is
    // looked up on each call because a refund can order the ways differently from the request. -1
    // means the way is not there.
    int index(const QString& id) const
    {
        for (size_t i = 0; i < panel->lines().size(); ++i)
            if (panel->lines()[i].paywayId() == id)
                return int(i);
        return -1;
    }
    void tap(const QString& id) { panel->tapWay(index(id)); }
    void type(const QString& id, const QString& text) { panel->editChanged(index(id), text); }
};

} // namespace

TEST(CheckoutWithPanel, SinglePaymentMovesTheWholeAmountToTheTappedWay)
{
    Checkout co = saleCheckout("100", {C(), B()});
    PanelOver p(co);
    // Cash held the whole 100 by default. Outside combined payment a tap clears that line and
    // gives the new one the full amount.
    p.tap("B");
    EXPECT_EQ(co.selected(), (QStringList{"B=100"}));
    EXPECT_FALSE(co.line("B")->isEditable);
    EXPECT_EQ(co.line("B")->total, Decimal(100));
    EXPECT_EQ(co.rules->inputTotal, Decimal(100));
    EXPECT_EQ(co.bill.pettyCash, "0");
}

TEST(CheckoutWithPanel, CombinedPaymentTakesOneCashWay)
{
    Checkout co = saleCheckout("100", {C(), B(), checkoutWay("C2", 0)});
    PanelOver p(co);
    p.panel->doCombiPay();
    EXPECT_TRUE(co.rules->isCombiPay);
    // C is already chosen by default, so this taps a second cash way while combined payment is on.
    p.tap("C2");
    EXPECT_EQ(p.toasts, QStringList{"只能选一个现金账户来完成组合支付"});
    // The toast says that only one cash account can be used in a combined payment. The tap is not
    // refused: the new cash way replaces the old one and takes over its 100.
    EXPECT_EQ(co.selected(), (QStringList{"C2=100"}));
    EXPECT_EQ(co.rules->inputTotal, Decimal(100));
}

TEST(CheckoutWithPanel, ALineMayTakeWhatTheOthersLeave)
{
    {
        SCOPED_TRACE("sale: cash can be handed over beyond the bill, so it does not count");
        Checkout co = saleCheckout("100", {C(), B(), A()});
        PanelOver p(co);
        p.panel->doCombiPay();
        // The aggregated way starts with the whole 100, and typing 30 leaves 70 to be covered.
        p.type("A", "30");
        p.tap("C");
        p.type("C", "50");
        // 100 - 30 = 70. The 50 in cash is left out, because cash may exceed the bill and come
        // back as change.
        EXPECT_EQ(p.panel->maxValue(p.index("B")), Decimal(70));
        EXPECT_EQ(co.rules->inputTotal, Decimal(80));
        // Received is 30 + 50 = 80, so the change is 80 - 100 = -20, meaning 20 is still missing.
        EXPECT_EQ(co.bill.pettyCash, "-20");
    }
    {
        SCOPED_TRACE("refund: every other line counts, and no line goes beyond the amount due");
        Checkout co = saleReturn("100", {paid("A", 2, "30"), paid("B", 1, "20"), paid("C", 0, "50")}, {C(), B(), A()});
        PanelOver p(co);
        EXPECT_EQ(co.selected(), (QStringList{"A=30", "B=20", "C=50"}));
        // In a refund cash counts as well: 100 - 30 - 50 = 20.
        EXPECT_EQ(p.panel->maxValue(p.index("B")), Decimal(20));
        p.type("C", "60");
        // The typed 60 is cut to what the others leave, 100 - 30 - 20 = 50, so the refund still
        // adds up to 100 and the change stays 0.
        EXPECT_EQ(co.line("C")->total, Decimal(50));
        EXPECT_EQ(co.bill.pettyCash, "0");
    }
}

TEST(CheckoutWithPanel, ConfirmWithoutAnyLineAsksForAWay)
{
    Checkout co = saleCheckout("100", {S()}); // stored value offered, but no member
    PanelOver p(co);
    p.panel->confirm();
    // The toast asks for a payment way to be chosen. Confirm stops there, so the submit callback
    // is not reached.
    EXPECT_EQ(p.toasts, QStringList{"请选择支付方式"});
    EXPECT_FALSE(p.submitted);
}
