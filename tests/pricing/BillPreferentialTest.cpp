/*
 * Checks how reductions on a whole bill are worked out and divided over its goods lines. The
 * fixture holds one bill and one system configuration, and apply hands the configuration to the
 * static DecimalDisplayHelper, which is reset after each test. A typical test adds lines,
 * describes a manual amount or coupons in a request, runs startBillPreferential and reads the
 * results from the same bill: an entry per kind in preferentialHelp and the final totals on the
 * lines. The last test instead sets entries by hand and asks for the amounts before a given kind.
 */
#include "pricing/BillPreferential.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"

#include "model/goodsbill/GoodsBillDto.h"

#include <gtest/gtest.h>

#include <stdexcept>

using core::Decimal;
using model::Preferential;
using pricing::BillPreferentialTool;
using pricing::DecimalDisplayHelper;

namespace {

// The text must be a valid decimal, because the parse result is dereferenced unchecked. Starting
// from text keeps amounts such as 0.01 exact.
Decimal amountOf(const char* text) { return *Decimal::parse(text); }

model::card::SsCardDto moneyCoupon(const char* value, const char* minimum)
{
    model::card::SsCardDto c;
    // 2 is also the position of CardType::amountCoupon.
    c.cardType = 2;
    model::card::MemberEquityValuesBean equity;
    model::card::DetailListBean detail;
    detail.valueDetail = amountOf(value);
    detail.valueCondition = amountOf(minimum);
    equity.detailList.push_back(detail);
    c.memberEquityValues.push_back(equity);
    model::card::CardDetailsBean cd;
    cd.id = QStringLiteral("mc1");
    c.cardDetails.push_back(cd);
    return c;
}

} // namespace

class BillLevel : public ::testing::Test {
protected:
    void SetUp() override { apply(); }
    void TearDown() override { DecimalDisplayHelper::reset(); }
    void apply()
    {
        DecimalDisplayHelper::setConfig(config);
        // A default setting is supplied so that results do not depend on stored user settings.
        DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
    }
    void eraseZero(long long decimalRule, long long roundingRule)
    {
        config.recordsheetSaleEshopEraseZeroEnable = true;
        config.recordsheetSaleEshopEraseZeroDecimalRule = decimalRule;
        config.recordsheetSaleEshopEraseZeroRoundingOffRule = roundingRule;
        // The changed fields are handed to the helper again, since SetUp already applied the
        // configuration before they were set.
        apply();
    }
    // Out lines of quantity 1 with these final totals.
    void outLines(std::initializer_list<const char*> totals, std::vector<model::GoodsDetailDto>* into = nullptr)
    {
        auto& lines = into ? *into : bill.outDetail;
        for (const char* t : totals) {
            model::GoodsDetailDto line;
            line.currencyPrice = amountOf(t);
            // With quantity 1 the line total equals the price set just above, so each text serves
            // as the total.
            pricing::GoodsQtyUtil::onQtyChange(line, 1);
            lines.push_back(line);
        }
    }
    static Decimal share(const model::GoodsDetailDto& line, Preferential kind)
    {
        const auto* e = line.preferentialHelp.find(kind);
        // No test expects -999, so a missing entry shows up as a failed comparison and not as a
        // null dereference.
        return e ? e->total : Decimal(-999);
    }
    Decimal billEntry(Preferential kind) const
    {
        const auto* e = bill.preferentialHelp.find(kind);
        return e ? e->total : Decimal(-999);
    }

    settings::SystemConfigDto config;
    model::GoodsBillDto bill;
};

// Shares follow the line totals: 10 over 50, 20 and 30 gives 5, 2 and 3. The third case pins order
// and rounding: the 0.01 line goes first, its 0.005 rounds to 0.01, and the larger line takes the
// remaining 49.99. Starting with the larger line would round 49.995 to 50.00 and leave nothing for
// the other.
TEST_F(BillLevel, ManualAmountSharedByFinalTotals)
{
    struct Case {
        std::initializer_list<const char*> totals;
        const char* amount;
        std::vector<const char*> shares; // in line order
    } cases[] = {
        {{"50", "20", "30"}, "10", {"5", "2", "3"}},
        {{"3.33", "3.33", "3.34"}, "10", {"3.33", "3.33", "3.34"}},
        {{"99.99", "0.01"}, "50", {"49.99", "0.01"}},
    };
    for (const auto& c : cases) {
        // outLines appends, so without this reset the lines of the previous case would be counted
        // again.
        bill = {};
        outLines(c.totals);
        pricing::BillPreferentialRequest request;
        request.manualAmount = amountOf(c.amount);
        BillPreferentialTool::startBillPreferential(bill, request);
        EXPECT_EQ(billEntry(Preferential::billPreferential), amountOf(c.amount));
        for (size_t i = 0; i < c.shares.size(); ++i) {
            const auto& line = bill.outDetail[i];
            EXPECT_EQ(share(line, Preferential::billPreferential), amountOf(c.shares[i])) << c.amount << " line " << i;
            EXPECT_EQ(line.posCurrencyDisedTaxedTotal, line.promotedTotal - amountOf(c.shares[i]));
            EXPECT_EQ(line.currencyOrderPreferentialAllotTotal, amountOf(c.shares[i]));
        }
    }
}

TEST_F(BillLevel, ManualAmountAboveTheBillIsCutAndReported)
{
    outLines({"20", "30"});
    pricing::BillPreferentialRequest request;
    request.manualAmount = 80;
    // Starts empty, so the comparison with 50 also fails if the callback never runs. The bill is
    // worth 20 + 30 = 50, and the requested 80 is cut to that.
    std::optional<Decimal> used;
    request.manualAmountUsed = [&](const Decimal& d) { used = d; };
    BillPreferentialTool::startBillPreferential(bill, request);
    EXPECT_EQ(used, Decimal(50));
    EXPECT_EQ(bill.outDetail[0].posCurrencyDisedTaxedTotal, Decimal(0));
    EXPECT_EQ(bill.outDetail[1].posCurrencyDisedTaxedTotal, Decimal(0));
}

// The minimum of 100 is inclusive: a total of 100 qualifies and 99.99 does not. A coupon of 150 is
// cut to the total of 100. Without a valid member the coupon is left out even though the minimum
// is met.
TEST_F(BillLevel, MoneyCouponMinimumAndCap)
{
    struct Case {
        const char* total;
        const char* value;
        bool valid;
        const char* entry; // nullptr: not used
    } cases[] = {
        {"100", "50", true, "50"}, {"99.99", "50", true, nullptr}, {"100", "150", true, "100"},
        {"100", "50", false, nullptr},
    };
    for (const auto& c : cases) {
        bill = {};
        outLines({c.total});
        const std::vector<model::card::SsCardDto> cards{moneyCoupon(c.value, "100")};
        pricing::BillPreferentialRequest request;
        request.validMember = c.valid;
        request.chosenCards = &cards;
        bool dropped = false;
        request.couponNotUsed = [&](const model::card::SsCardDto&) { dropped = true; };
        BillPreferentialTool::startBillPreferential(bill, request);
        // couponNotUsed must be called exactly when no reduction is expected, so a refused coupon
        // is reported and an accepted one is not.
        EXPECT_EQ(dropped, c.entry == nullptr) << c.total << " " << c.value;
        if (c.entry) {
            EXPECT_EQ(billEntry(Preferential::moneyCoupon), amountOf(c.entry));
            EXPECT_EQ(bill.preferentialHelp.find(Preferential::moneyCoupon)->typeId, "mc1");
        }
    }
}

// The payable amount before erasing is 10 + 2.34 = 12.34. Decimal rule 1 works to whole units and
// 0 to tenths; rounding rule 0 goes down and 1 goes up. Rounding up gives a negative reduction:
// 12.34 becomes 13 through -0.66. With rounding rule 7 or decimal rule 5 no entry is made and the
// amount stays.
TEST_F(BillLevel, EraseZeroByRules)
{
    struct Case {
        long long decimalRule, roundingRule;
        const char* shared;  // nullptr: nothing
        const char* payable;
    } cases[] = {
        {1, 0, "0.34", "12"}, {1, 1, "-0.66", "13"}, {0, 0, "0.04", "12.3"},
        {0, 1, "-0.06", "12.4"}, {1, 7, nullptr, "12.34"}, {5, 0, nullptr, "12.34"},
    };
    for (const auto& c : cases) {
        bill = {};
        eraseZero(c.decimalRule, c.roundingRule);
        outLines({"10", "2.34"});
        BillPreferentialTool::startBillPreferential(bill, {});
        if (c.shared)
            EXPECT_EQ(billEntry(Preferential::eraseZero), amountOf(c.shared)) << c.decimalRule << c.roundingRule;
        else
            EXPECT_FALSE(bill.preferentialHelp.find(Preferential::eraseZero)) << c.decimalRule << c.roundingRule;
        EXPECT_EQ(bill.outDetail[0].posCurrencyDisedTaxedTotal + bill.outDetail[1].posCurrencyDisedTaxedTotal,
                  amountOf(c.payable));
    }
}

TEST_F(BillLevel, EraseZeroOnAnExchangeLowersEveryOutLine)
{
    eraseZero(1, 0);
    outLines({"60", "60"});
    outLines({"107.66"}, &bill.inDetail);
    BillPreferentialTool::startBillPreferential(bill, {});
    // The rule applies to the difference, 120 - 107.66 = 12.34, so 0.34 is erased. Each of the two
    // equal out lines takes 0.17 and ends at 59.83.
    EXPECT_EQ(billEntry(Preferential::eraseZero), amountOf("0.34"));
    EXPECT_EQ(bill.outDetail[0].posCurrencyDisedTaxedTotal, amountOf("59.83"));
    EXPECT_EQ(bill.outDetail[1].posCurrencyDisedTaxedTotal, amountOf("59.83"));

    // Goods taken back worth more than the goods sold: nothing to erase.
    bill = {};
    // The difference is 10.34 - 20 = -9.66. The erase rule set above still applies, as only the
    // bill was reset.
    outLines({"10.34"});
    outLines({"20"}, &bill.inDetail);
    BillPreferentialTool::startBillPreferential(bill, {});
    EXPECT_FALSE(bill.preferentialHelp.find(Preferential::eraseZero));
}

TEST_F(BillLevel, OnlyEligibleLinesShare)
{
    outLines({"10", "10", "10", "10", "10", "-5"});
    bill.outDetail[0].gift = true;
    bill.outDetail[1].promotionGift = true;
    bill.outDetail[1].promotionType = 4; // a full-count gift
    bill.outDetail[2].promotionGift = true;
    bill.outDetail[2].promotionType = 2; // a half-price gift line shares
    pricing::BillPreferentialRequest request;
    request.manualAmount = 4;
    BillPreferentialTool::startBillPreferential(bill, request);
    EXPECT_FALSE(bill.outDetail[0].preferentialHelp.find(Preferential::billPreferential));
    EXPECT_FALSE(bill.outDetail[1].preferentialHelp.find(Preferential::billPreferential));
    EXPECT_FALSE(bill.outDetail[5].preferentialHelp.find(Preferential::billPreferential));
    // Equal totals keep their order; the last takes the rest.
    EXPECT_EQ(bill.outDetail[2].posCurrencyDisedTaxedTotal, amountOf("8.67"));
    EXPECT_EQ(bill.outDetail[3].posCurrencyDisedTaxedTotal, amountOf("8.67"));
    EXPECT_EQ(bill.outDetail[4].posCurrencyDisedTaxedTotal, amountOf("8.66"));
}

TEST_F(BillLevel, ComboRowPassesItsShareToItsDetails)
{
    outLines({"100", "40", "60"});
    bill.outDetail[0].comboRow = true;
    bill.outDetail[0].comboRowId = QStringLiteral("r1");
    for (size_t i : {1u, 2u}) {
        bill.outDetail[i].comboRowParId = QStringLiteral("r1");
        // The scales are the detail totals, 40 and 60, so the row's reduction of 10 splits into 4
        // and 6.
        bill.outDetail[i].comboShareScale = bill.outDetail[i].currencyTotal;
        bill.outDetail[i].comboQtyRate = 1;
    }
    pricing::BillPreferentialRequest request;
    request.manualAmount = 10;
    BillPreferentialTool::startBillPreferential(bill, request);
    // The row's total drops to 90, but the entry for the kind is kept on its details, whose totals
    // 36 and 54 add up to the same 90.
    EXPECT_EQ(bill.outDetail[0].posCurrencyDisedTaxedTotal, Decimal(90));
    EXPECT_FALSE(bill.outDetail[0].preferentialHelp.find(Preferential::billPreferential));
    EXPECT_EQ(bill.outDetail[1].posCurrencyDisedTaxedTotal, Decimal(36));
    EXPECT_EQ(bill.outDetail[2].posCurrencyDisedTaxedTotal, Decimal(54));
    EXPECT_EQ(share(bill.outDetail[1], Preferential::billPreferential), Decimal(4));
    EXPECT_EQ(share(bill.outDetail[2], Preferential::billPreferential), Decimal(6));
}

TEST_F(BillLevel, AmountsBeforeAKind)
{
    // The first kind in the chain has none before it, so the result is empty; a kind outside the
    // chain throws instead.
    EXPECT_EQ(BillPreferentialTool::getBillPreferentialBeforePreferential(Preferential::moneyCoupon), std::nullopt);
    EXPECT_EQ(BillPreferentialTool::getBillPreferentialBeforePreferential(Preferential::eraseZero),
              Preferential::scoreDiscount);
    try {
        BillPreferentialTool::getBillPreferentialBeforePreferential(Preferential::vipPrice);
        // Reached only when nothing was thrown, so a silent return cannot pass.
        FAIL() << "a goods-level kind is refused";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "vipPrice不在billPreferential中");
    }

    outLines({"100", "50"});
    auto& line = bill.outDetail[0];
    line.preferentialHelp.set(Preferential::moneyCoupon, model::PreferentialDto{});
    // The entry has to be set before this line, because find gives null for a kind the line does
    // not have.
    line.preferentialHelp.find(Preferential::moneyCoupon)->total = 10;
    line.preferentialHelp.set(Preferential::billPreferential, model::PreferentialDto{});
    line.preferentialHelp.find(Preferential::billPreferential)->total = 20;
    EXPECT_EQ(BillPreferentialTool::getGoodsTotalBeforeBillPreferential(Preferential::moneyCoupon, line), Decimal(100));
    EXPECT_EQ(BillPreferentialTool::getGoodsTotalBeforeBillPreferential(Preferential::billPreferential, line), Decimal(90));
    // Each kind sees the total after the earlier ones: 100, then 100 - 10 = 90, then 90 - 20 = 70.
    EXPECT_EQ(BillPreferentialTool::getGoodsTotalBeforeBillPreferential(Preferential::scoreDiscount, line), Decimal(70));
    bill.outDetail[1].gift = true;
    // The gift line of 50 is not counted, and the absent score discount takes nothing off, so the
    // bill comes to the 70 of the first line.
    EXPECT_EQ(BillPreferentialTool::getBillTotalBeforeBillPreferential(bill, Preferential::eraseZero), Decimal(70));
}
