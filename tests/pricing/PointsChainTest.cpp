// Points through the whole bill-level chain: the points slot takes the
// eligible total the money coupon and the manual amount left, shares the
// money over the lines, books the points on the bill and reports back what
// was used; erase zero then works on what points left.
#include "pricing/BillPreferential.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/points/ScoreDiscountUtil.h"

#include "model/goodsbill/GoodsBillDto.h"

#include <gtest/gtest.h>

using core::Decimal;
using model::Preferential;
using pricing::BillPreferentialTool;
using pricing::DecimalDisplayHelper;
using pricing::ScoreDiscountHandler;
using pricing::ScoreDiscountUtil;

namespace {

Decimal chainDec(const char* text) { return *Decimal::parse(text); }

} // namespace

// Holds the bill, the rules and the last report across several runs within one test. That lets a
// test run the chain again on the same bill and see whether the earlier result is replaced.
class PointsChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        rules.discountingProportion = 100; // 100 points are worth 1.00
        rules.discountingValue = chainDec("1");
        apply();
    }
    // The display settings are static and would otherwise carry over into later tests.
    void TearDown() override { DecimalDisplayHelper::reset(); }
    // Called again by a test that changes config after SetUp.
    void apply()
    {
        DecimalDisplayHelper::setConfig(config);
        DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
    }
    // Appends to the lines already there, so a test that loops over cases clears the bill first.
    // The totals are derived through onQtyChange, and with one piece the total equals the price
    // given.
    void outLines(std::initializer_list<const char*> totals)
    {
        for (const char* t : totals) {
            model::GoodsDetailDto line;
            line.currencyPrice = chainDec(t);
            pricing::GoodsQtyUtil::onQtyChange(line, 1);
            bill.outDetail.push_back(line);
        }
    }
    // One run of the chain with points on for a member holding `available`.
    void run(long long requested, bool useMost = false, std::optional<long long> available = 100000,
             bool validMember = true, const char* manual = "0")
    {
        ScoreDiscountHandler::BillPoints points;
        points.member = ScoreDiscountHandler::Member{available};
        points.pointsOn = true;
        points.useMostPoints = useMost;
        points.requestedPoints = requested;
        // Points at the fixture's rules, so a test changes them before it calls run.
        points.config = &rules;
        // Cleared before each run, so an empty value afterwards means the callback was not called,
        // which differs from a report of 0.
        reported.reset();
        points.pointsUsed = [this](long long used) { reported = used; };
        pricing::BillPreferentialRequest request;
        // The same flag goes to the request and to the points stage below, so the two cannot
        // disagree about the member.
        request.validMember = validMember;
        request.manualAmount = chainDec(manual);
        request.scoreDiscount = ScoreDiscountHandler::stage(points, validMember);
        BillPreferentialTool::startBillPreferential(bill, request);
    }
    // Null when the bill has no points entry, so tests assert on it before reading the total or
    // the value.
    const model::PreferentialDto* billPoints() const { return bill.preferentialHelp.find(Preferential::scoreDiscount); }
    // Gives 0 both for a share of zero and for a missing entry; a test that needs to tell them
    // apart looks the entry up itself.
    static Decimal linePoints(const model::GoodsDetailDto& line)
    {
        const auto* e = line.preferentialHelp.find(Preferential::scoreDiscount);
        return e ? e->total : Decimal(0);
    }

    settings::SystemConfigDto config;
    settings::ScoreConfiguration rules;
    model::GoodsBillDto bill;
    std::optional<long long> reported;
};

TEST_F(PointsChain, PointsAreSharedBookedAndReported)
{
    struct Case {
        const char* what;
        std::initializer_list<const char*> totals;
        long long proportion;
        std::optional<long long> limitType;
        const char* limitPercent;
        long long requested;
        bool useMost;
        std::optional<long long> available;
        bool validMember;
        long long used;                  // the points booked, 0: no entry
        const char* money;               // the bill entry's total
        std::vector<const char*> shares; // in line order
        // Empty when the request was used as it stood, otherwise the number really used. With
        // useMost set it is filled too, because the chain picks the number itself.
        std::optional<long long> reported;
    } cases[] = {
        {"250 points give 2.5, shared by final totals", {"50", "20", "30"}, 100, std::nullopt, nullptr, 250, false,
         100000, true, 250, "2.5", {"1.25", "0.5", "0.75"}, std::nullopt},
        {"20 per cent of 50.00 with 2,000 available allows 1,000", {"50.00"}, 100, 3, "20", 0, true, 2000, true, 1000,
         "10", {"10"}, 1000},
        {"a request above the limit is cut and reported", {"20", "30"}, 100, 3, "10", 800, false, 100000, true, 500, "5",
         {"2", "3"}, 500},
        {"points worth 0.00 use none", {"50"}, 1000, std::nullopt, nullptr, 4, false, 100000, true, 0, nullptr, {"0"}, 0},
        {"a member without points uses none", {"50"}, 100, std::nullopt, nullptr, 300, false, 0, true, 0, nullptr, {"0"},
         0},
        {"no points for a member that is not valid", {"50"}, 100, std::nullopt, nullptr, 300, false, 100000, false, 0,
         nullptr, {"0"}, 0},
    };
    for (const auto& c : cases) {
        bill = {};
        outLines(c.totals);
        rules.discountingProportion = c.proportion;
        // Both limit fields are written for every case, even when empty, because the rules outlive
        // the case and an old limit would cut the next request.
        rules.discountingLimitType = c.limitType;
        rules.discountingLimitPercent = c.limitPercent ? std::optional(chainDec(c.limitPercent)) : std::nullopt;
        run(c.requested, c.useMost, c.available, c.validMember);
        EXPECT_EQ(reported, c.reported) << c.what;
        // The expected money is null in the cases without points, so it may only be parsed in this
        // branch.
        if (c.used > 0) {
            ASSERT_TRUE(billPoints()) << c.what;
            EXPECT_EQ(billPoints()->total, chainDec(c.money)) << c.what;
            // The entry keeps the money in total and the number of points in value.
            EXPECT_EQ(billPoints()->value, Decimal(c.used)) << c.what;
        } else {
            EXPECT_FALSE(billPoints()) << c.what;
        }
        for (size_t i = 0; i < c.shares.size(); ++i) {
            const auto& line = bill.outDetail[i];
            EXPECT_EQ(linePoints(line), chainDec(c.shares[i])) << c.what << ", line " << i;
            // The final line total has to drop by exactly the share: 50 less 1.25 leaves 48.75.
            EXPECT_EQ(line.posCurrencyDisedTaxedTotal, line.promotedTotal - chainDec(c.shares[i]))
                << c.what << ", line " << i;
        }
    }
}

TEST_F(PointsChain, PointsWorkOnWhatTheManualAmountLeftAndEraseZeroOnWhatPointsLeft)
{
    config.recordsheetSaleEshopEraseZeroEnable = true;
    config.recordsheetSaleEshopEraseZeroDecimalRule = 1;     // whole units
    config.recordsheetSaleEshopEraseZeroRoundingOffRule = 0; // down
    apply();
    rules.discountingLimitType = 3;
    rules.discountingLimitPercent = chainDec("10");
    outLines({"20", "30", "50"});
    // Asks for as many points as allowed, with a manual amount of 10.5 taken off the 100 first.
    run(0, true, 100000, true, "10.5");
    // 89.50 left after the manual amount: at most 8.95, that is 895 points.
    ASSERT_TRUE(billPoints());
    EXPECT_EQ(billPoints()->value, Decimal(895));
    EXPECT_EQ(billPoints()->total, chainDec("8.95"));
    EXPECT_EQ(reported, 895);
    // Shared over the totals after the manual amount: 17.9, 26.85, 44.75.
    EXPECT_EQ(linePoints(bill.outDetail[0]), chainDec("1.79"));
    // A tenth of 26.85 is 2.685, rounded to 2.69. The last line then gets what remains, 8.95 less
    // 1.79 and 2.69, which is 4.47. Rounding its own 4.475 up would bring the shares to 8.96.
    EXPECT_EQ(linePoints(bill.outDetail[1]), chainDec("2.69"));
    EXPECT_EQ(linePoints(bill.outDetail[2]), chainDec("4.47"));
    // 80.55 payable: erase zero takes the 0.55.
    ASSERT_TRUE(bill.preferentialHelp.find(Preferential::eraseZero));
    EXPECT_EQ(bill.preferentialHelp.find(Preferential::eraseZero)->total, chainDec("0.55"));
    Decimal payable;
    for (const auto& line : bill.outDetail)
        payable += line.posCurrencyDisedTaxedTotal;
    // The erased 0.55 must have reached the lines as well, so their final totals add up to the
    // whole 80.
    EXPECT_EQ(payable, Decimal(80));
}

TEST_F(PointsChain, ARerunReplacesThePointsInsteadOfAddingToThem)
{
    outLines({"40", "60"});
    run(300);
    // Runs on the same bill without clearing it. The second run has to undo the first, or 800
    // points would be booked and 8.00 taken off.
    run(500);
    EXPECT_EQ(billPoints()->value, Decimal(500));
    EXPECT_EQ(linePoints(bill.outDetail[0]) + linePoints(bill.outDetail[1]), Decimal(5));
    EXPECT_EQ(bill.outDetail[0].posCurrencyDisedTaxedTotal + bill.outDetail[1].posCurrencyDisedTaxedTotal, Decimal(95));

    // Points switched off: the entries go and the lines are whole again.
    pricing::BillPreferentialRequest off;
    // A default request has no points stage, yet the chain must still remove the entries the last
    // run left behind.
    BillPreferentialTool::startBillPreferential(bill, off);
    EXPECT_FALSE(billPoints());
    for (const auto& line : bill.outDetail) {
        EXPECT_FALSE(line.preferentialHelp.find(Preferential::scoreDiscount));
        EXPECT_EQ(line.posCurrencyDisedTaxedTotal, line.promotedTotal);
    }
}

TEST_F(PointsChain, GiftsTakeNoPointsAndTheMinimumCountsOnlyEligibleLines)
{
    rules.discountingThresholdType = 2;
    rules.discountingThresholdNum = chainDec("100");
    outLines({"99.99", "5"});
    // The bill comes to 104.99 with the gift and 99.99 without it, so the minimum of 100 is met
    // only if the gift is wrongly counted.
    bill.outDetail[1].gift = true;
    run(300);
    EXPECT_FALSE(billPoints()) << "99.99 of eligible goods is below the minimum";
    EXPECT_EQ(reported, 0);

    // The same goods now count in full: 104.99 passes the minimum and all 300 points are booked.
    bill.outDetail[1].gift = false;
    run(300);
    ASSERT_TRUE(billPoints());
    EXPECT_EQ(billPoints()->value, Decimal(300));
}

TEST_F(PointsChain, AllowScoreDiscountUsesTheBillTotalBeforePoints)
{
    rules.discountingThresholdType = 2;
    rules.discountingThresholdNum = chainDec("100");
    struct Case {
        const char* manual;
        bool allowed;
    } cases[] = {{"0", true}, {"10", true}, {"10.01", false}};
    // The eligible lines make 110. A manual 10 leaves exactly 100, which still meets the minimum,
    // while 10.01 leaves 99.99 and does not. Counting the gift's 30 would let all three cases
    // pass.
    for (const auto& c : cases) {
        bill = {};
        outLines({"60", "50", "30"});
        bill.outDetail[2].gift = true; // a gift counts for nothing
        pricing::BillPreferentialRequest request;
        request.manualAmount = chainDec(c.manual);
        // The chain runs first because the check that follows reads the bill as the manual amount
        // left it.
        BillPreferentialTool::startBillPreferential(bill, request);
        EXPECT_EQ(ScoreDiscountUtil::allowScoreDiscount(bill, &rules), c.allowed) << c.manual;
    }
    // Points already on the bill do not lower the amount they are judged on.
    bill = {};
    outLines({"100"});
    run(5000, true);
    // Makes sure points really are on the bill; without them the next check would say nothing
    // about points being ignored.
    ASSERT_TRUE(billPoints());
    EXPECT_TRUE(ScoreDiscountUtil::allowScoreDiscount(bill, &rules));
    EXPECT_TRUE(ScoreDiscountUtil::allowScoreDiscount(bill, nullptr)) << "no rules, no minimum";
}
