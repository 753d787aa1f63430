/*
 * Checks that an amount split over several lines adds up again to the cent, with the largest part
 * absorbing what rounding leaves. The first two tests pass a combo row and its details to
 * handleComboDetail, which reads and writes the amount through the two callbacks it is given, so
 * the same code serves currencyTotal and discountTotal. The other two put a giftStore entry on a
 * bill and have GiftStoreShare spread it over the lines and, within a combo, over the details.
 * They share one fixture, which sets up the static display settings the pricing code works with.
 */
#include "pricing/ComboShares.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"

#include "model/goodsbill/GoodsBillDto.h"

#include <gtest/gtest.h>

using core::Decimal;
using pricing::DecimalDisplayHelper;


namespace {
// The parse result is dereferenced at once, so the text must be a valid number.
Decimal dec(const char* text) { return *Decimal::parse(text); }
} // namespace

class ComboShareFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These settings are static and outlive a test. Defaults are put in before any line is
        // priced, and TearDown resets them so that the next test does not inherit them.
        DecimalDisplayHelper::setConfig(settings::SystemConfigDto{});
        DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
    }
    void TearDown() override { DecimalDisplayHelper::reset(); }

    // The price has to be on the line before onQtyChange, which works out the line's totals from
    // it.
    static model::GoodsDetailDto lineOf(const Decimal& price, const Decimal& qty)
    {
        model::GoodsDetailDto line;
        line.currencyPrice = price;
        pricing::GoodsQtyUtil::onQtyChange(line, qty);
        return line;
    }
};

using ComboDetails = ComboShareFixture;

TEST_F(ComboDetails, SharesFollowScalesAndAddUp)
{
    // In the second case 10 is split by 33.33, 33.33 and 33.34: the first two give 3.333, rounded
    // to 3.33, and the last takes 10 - 6.66 = 3.34.
    struct Case {
        const char* amount;
        std::vector<const char*> scales;
        std::vector<const char*> shares; // in the order of the scales
    } cases[] = {
        {"100", {"50", "30", "20"}, {"50", "30", "20"}},
        {"10", {"33.33", "33.33", "33.34"}, {"3.33", "3.33", "3.34"}},
        {"10", {"50", "50"}, {"5", "5"}},
    };
    for (const auto& c : cases) {
        model::GoodsDetailDto row;
        row.comboRow = true;
        row.unitQty = 2;
        row.currencyTotal = dec(c.amount);
        // Sized up front, so the pointers collected below stay valid; growing the vector later
        // could move the details.
        std::vector<model::GoodsDetailDto> details(c.scales.size());
        pricing::Lines ptrs;
        for (size_t i = 0; i < details.size(); ++i) {
            details[i].comboShareScale = dec(c.scales[i]);
            // The detail's quantity is the row's times this rate: 2 x 1.5 = 3, as checked below.
            details[i].comboQtyRate = 1.5;
            ptrs.push_back(&details[i]);
        }
        std::vector<const model::GoodsDetailDto*> order;
        pricing::ComboPreferentialTool::handleComboDetail(
            row, ptrs, [](const auto& l) { return l.currencyTotal; },
            [&](auto& l, const Decimal& share) {
                order.push_back(&l);
                l.currencyTotal = share;
            });
        for (size_t i = 0; i < details.size(); ++i) {
            EXPECT_EQ(details[i].currencyTotal, dec(c.shares[i])) << c.amount << " scale " << c.scales[i];
            EXPECT_EQ(details[i].unitQty, Decimal(3));
        }
        // Smallest scale first, so the largest takes the rest.
        Decimal largest;
        for (const auto* scale : c.scales)
            largest = std::max(largest, dec(scale));
        // Compares the scale and not the line, so the case of two equal scales passes whichever of
        // them is handled last.
        EXPECT_EQ(order.back()->comboShareScale, largest);
    }
}

// The row's discountTotal is left at 0, so both shares become 0. Each detail's coupon entry must
// then hold all it had before, 4 and 6, and carry the rate and coupon id passed in.
TEST_F(ComboDetails, ZeroAmountRecordsTheWholeAmountAsTheEntry)
{
    model::GoodsDetailDto row;
    row.unitQty = 1;
    model::GoodsDetailDto a, b;
    a.comboShareScale = 40;
    a.discountTotal = 4;
    b.comboShareScale = 60;
    b.discountTotal = 6;
    pricing::ComboPreferentialTool::handleComboDetail(
        row, {&a, &b}, [](const auto& l) { return l.discountTotal; },
        [](auto& l, const Decimal& share) { l.discountTotal = share; }, dec("0.9"),
        model::Preferential::discountCoupon, QStringLiteral("c1"));
    for (auto* d : {&a, &b}) {
        EXPECT_EQ(d->discountTotal, Decimal(0));
        const auto* entry = d->preferentialHelp.find(model::Preferential::discountCoupon);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->typeId, "c1");
        EXPECT_EQ(entry->discount, dec("0.9"));
    }
    EXPECT_EQ(a.preferentialHelp.find(model::Preferential::discountCoupon)->total, Decimal(4));
    EXPECT_EQ(b.preferentialHelp.find(model::Preferential::discountCoupon)->total, Decimal(6));
}

using GiftStore = ComboShareFixture;

TEST_F(GiftStore, SharedByFinalTotalsLargestTakesTheRest)
{
    model::GoodsBillDto bill;
    bill.currencyBillTotal = QStringLiteral("100");
    model::PreferentialDto entry;
    entry.type = 9;
    entry.typeId = QStringLiteral("g1");
    entry.total = 10;
    bill.preferentialHelp.set(model::Preferential::giftStore, entry);
    // The larger line stands first, so its taking the rest cannot come from its place in the list.
    // The smaller gets 10 x 30 / 100 = 3, the larger 10 - 3 = 7, which brings it from 70 to 63.
    bill.outDetail = {lineOf(70, 1), lineOf(30, 1)};
    pricing::GiftStoreShare share(*pricing::BillPriceComputeHelper::create());
    share.giftTotalPreferentialShareCalculate(bill, {&bill.outDetail[0], &bill.outDetail[1]},
                                              model::BillType::SaleBill, Decimal(0));
    const auto& big = bill.outDetail[0];
    const auto& small = bill.outDetail[1];
    EXPECT_EQ(small.givePreferentialTotal, Decimal(3));
    EXPECT_EQ(big.givePreferentialTotal, Decimal(7));
    EXPECT_EQ(big.currencyDisedTaxedTotal, Decimal(63));
    EXPECT_EQ(big.posCurrencyDisedTaxedTotal, Decimal(70));
    const auto* own = small.preferentialHelp.find(model::Preferential::giftStore);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->total, Decimal(3));
    EXPECT_EQ(own->typeId, "g1");
    EXPECT_EQ(own->type, 9);
}

// With the base at 50 + 50 = 100, the row of 40 gets 10 x 40 / 100 = 4 and the other line the
// remaining 6; a base of 50 would give the row 8. The details take nothing from the bill's 10
// themselves: they split the row's 4 by their own totals, 10 and 30, into 1 and 3.
TEST_F(GiftStore, ExchangeBaseIncludesGoodsTakenBackAndComboDetailsShareTheRowsPart)
{
    model::GoodsBillDto bill;
    bill.currencyBillTotal = QStringLiteral("50");
    bill.sumPosInDetailTotal = 50; // base 100
    model::PreferentialDto entry;
    entry.total = 10;
    bill.preferentialHelp.set(model::Preferential::giftStore, entry);

    auto row = lineOf(40, 1);
    row.comboRow = true;
    row.comboRowId = QStringLiteral("r1");
    auto d1 = lineOf(10, 1);
    d1.comboRowParId = QStringLiteral("r1");
    auto d2 = lineOf(30, 1);
    d2.comboRowParId = QStringLiteral("r1");
    auto other = lineOf(60, 1);
    pricing::GiftStoreShare share(*pricing::BillPriceComputeHelper::create());
    share.giftTotalPreferentialShareCalculate(bill, {&row, &d1, &d2, &other}, model::BillType::SaleChangeBill,
                                              Decimal(0));
    EXPECT_EQ(row.givePreferentialTotal, Decimal(4));
    EXPECT_EQ(other.givePreferentialTotal, Decimal(6));
    EXPECT_EQ(d1.givePreferentialTotal, Decimal(1));
    EXPECT_EQ(d2.givePreferentialTotal, Decimal(3));
}

