/*
 * Checks how preferential amounts are entered into a map that belongs to a goods line or a bill.
 * The helper takes any holder with a preferentialHelp member, and a small struct stands in for the
 * real ones. An entry is stored under the name of its kind, gets a type number from that kind, and
 * is returned by the setter. The tests cover the number of each kind used here, the replacing of
 * an entry and the default source.
 */
#include "model/goodsbill/PreferentialHelper.h"

#include <gtest/gtest.h>

using model::Preferential;
using model::PreferentialHelper;

namespace {
// Anything holding a preferential map takes entries the same way.
struct Holder {
    // The helper finds the map by this member name, so the name must stay as it is.
    model::PreferentialMap preferentialHelp;
};
} // namespace

TEST(PreferentialHelper, TypeNumberByKind)
{
    // Several kinds share a number: goods and bill promotions are both 1, and the three coupons
    // are all 3. The number alone therefore cannot tell which kind an entry came from.
    struct Case {
        Preferential kind;
        long long type;
    } cases[] = {
        {Preferential::giftStore, 6},      {Preferential::manualPrice, 5},        {Preferential::vipPrice, 8},
        {Preferential::goodsPromotion, 1}, {Preferential::billPromotion, 1},      {Preferential::giftCoupon, 3},
        {Preferential::discountCoupon, 3}, {Preferential::moneyCoupon, 3},        {Preferential::eraseZero, 7},
        {Preferential::billPreferential, 9}, {Preferential::scoreDiscount, 4},   {Preferential::discountRightsCard, 2},
    };
    for (const Case& c : cases) {
        Holder h;
        EXPECT_EQ(PreferentialHelper::setGoodsPreferential(h, c.kind, core::Decimal(1)).type, c.type)
            << model::wireText(c.kind).toStdString();
    }
}

// The money coupon goes from 5 to 8 and stays in first place, so the map holds two entries and the
// written order does not change.
TEST(PreferentialHelper, ASecondEntryOfAKindReplacesTheFirstInPlace)
{
    Holder bill;
    PreferentialHelper::setBillPreferential(bill, Preferential::moneyCoupon, core::Decimal(5), QString("C1"));
    PreferentialHelper::setBillPreferential(bill, Preferential::eraseZero, *core::Decimal::parse("0.3"));
    auto& again = PreferentialHelper::setBillPreferential(bill, Preferential::moneyCoupon, core::Decimal(8));

    ASSERT_EQ(bill.preferentialHelp.size(), 2u);
    EXPECT_EQ(bill.preferentialHelp.entries()[0].first, "moneyCoupon");
    EXPECT_EQ(bill.preferentialHelp.entries()[1].first, "eraseZero");
    EXPECT_EQ(again.total, core::Decimal(8));
    EXPECT_EQ(again.typeId, "0"); // the replacing entry names no source
    EXPECT_EQ(again.discount, core::Decimal(1));
    EXPECT_EQ(bill.preferentialHelp.toJson().dump(),
              R"({"moneyCoupon":{"type":3,"typeId":"0","discount":1.0,"total":8,"value":0.0},)"
              R"("eraseZero":{"type":7,"typeId":"0","discount":1.0,"total":0.3,"value":0.0}})");

    // Passing an optional without a value must give the same "0" as leaving the argument out.
    std::optional<QString> none;
    EXPECT_EQ(PreferentialHelper::setBillPreferential(bill, Preferential::scoreDiscount, core::Decimal(1), none).typeId, "0");
}
