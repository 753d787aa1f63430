// A refund of a sale paid partly from a member's stored value, whose gift
// part (4.55 of the 50 taken from the balance) the sale booked as a
// preferential: the bill books 97.75 and shows 102.3 with the gift. The gift
// goes back only on the stored-value line; whatever the checkout offers must
// add up to what the bill books once the gift is off it.
#include "checkout/CheckoutDialogRules.h"
#include "pricing/lines/LineKinds.h"

#include <gtest/gtest.h>

using checkout::CheckoutRequest;
using checkout::CheckoutRules;
using core::Decimal;
using model::BillType;

namespace {

Decimal amountOf(const char* text) { return Decimal::parseOr0(QString::fromLatin1(text)); }

settings::StorePayway refundWay(const char* id, long long type)
{
    settings::StorePayway w;
    w.id = QString::fromLatin1(id);
    w.paywayId = w.id;
    w.paywayName = w.id;
    w.paywayType = type;
    return w;
}

model::PaymentDto soldPayment(const char* id, long long type, const char* amount)
{
    model::PaymentDto p;
    p.paywayId = QString::fromLatin1(id);
    p.paywayType = type;
    p.currencyAtypeTotal = QString::fromLatin1(amount);
    return p;
}

// The give-back the return screen builds for the whole sale.
model::VipAssertsBillDtoBean wholeGiveBack()
{
    model::VipAssertsBillDtoBean b;
    model::AssertsBillDetailDtoListBean stored, gift;
    stored.typed = QStringLiteral("1");
    stored.qty = QStringLiteral("45.45");
    gift.typed = QStringLiteral("2");
    gift.qty = QStringLiteral("-4.55");
    b.assertsBillDetailDtoList = {stored, gift};
    return b;
}

member::VipWithLevelAssertsRightsCardDTO theMember()
{
    member::VipWithLevelAssertsRightsCardDTO m;
    m.vip = member::Vip();
    member::VipAsserts a;
    a.chargeTotal = Decimal(500);
    a.giftTotal = Decimal(50);
    a.total = Decimal(550);
    m.ssVipAsserts = a;
    return m;
}

struct RefundCase {
    const char* name;
    bool member;
    bool storedValueWay; // the store offers the stored-value way for the bill
    bool giveBack;       // the screen's give-back record
    const char* due;
    QStringList selected; // way=amount, as the panel shows them
};

class CheckoutRefundGift : public ::testing::TestWithParam<RefundCase> {};

} // namespace

TEST_P(CheckoutRefundGift, WhatIsRefundedIsWhatTheBillBooks)
{
    const RefundCase& c = GetParam();
    model::GoodsBillDto bill;
    model::GoodsDetailDto line;
    line.unitQty = Decimal(1);
    line.currencyDisedTaxedTotal = amountOf("97.75");
    line.givePreferentialTotal = amountOf("4.55");
    line.currencyGivePreferentialTotal = line.givePreferentialTotal;
    line.posCurrencyDisedTaxedTotal = amountOf("102.3");
    bill.inDetail = {line};
    bill.sourcePayment = {soldPayment("C", 0, "52.3"), soldPayment("S", 3, "45.45")};
    bill.originalCurrencyGivePreferentialTotal = amountOf("4.55");
    pricing::BillTool::reCalcStatistic(bill, BillType::SaleBackBill);
    ASSERT_EQ(bill.posCurrencyBillTotal, QStringLiteral("102.3"));

    CheckoutRequest r;
    r.billType = BillType::SaleBackBill;
    r.goodsBill = &bill;
    r.paywayList = {refundWay("C", 0)};
    if (c.storedValueWay)
        r.paywayList.push_back(refundWay("S", 3));
    if (c.member)
        r.vipInfo = theMember();
    if (c.giveBack)
        r.vipAssertsBillDtoBean = wholeGiveBack();
    CheckoutRules rules(std::move(r));
    rules.start(settings::StoreEtype(), false);

    QStringList selected;
    for (const auto& l : rules.paymentList)
        if (l.isSelected)
            selected << l.paywayId() + QStringLiteral("=") + l.realTotal.toQString();
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(rules.payTotal, amountOf(c.due));
    EXPECT_EQ(rules.inputTotal, rules.payTotal);
    EXPECT_EQ(bill.pettyCash, QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckoutRefundGift,
    ::testing::Values(
        // The member gets his 45.45 and the gift of 4.55 back; the cash its 52.3.
        RefundCase{"StoredValueAndGiftBackToTheMember", true, true, true, "102.3", {"C=52.3", "S=50"}},
        // Without the member there is no stored-value line: the gift goes
        // back nowhere, the paid-in money goes back in cash.
        RefundCase{"NoMember", false, true, true, "97.75", {"C=97.75"}},
        RefundCase{"NoStoredValueWayForTheBill", true, false, true, "97.75", {"C=97.75"}},
        RefundCase{"NoGiveBackRecord", true, true, false, "97.75", {"C=97.75"}}),
    [](const auto& info) { return std::string(info.param.name); });
