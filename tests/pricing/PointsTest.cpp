// Paying with points: the exchange rate both ways, the limit per bill, the
// minimum bill amount and the points stage that decides what a bill uses.
#include "pricing/points/ScoreDiscountUtil.h"

#include <gtest/gtest.h>

using core::Decimal;
using pricing::ScoreDiscountHandler;
using pricing::ScoreDiscountUtil;
using settings::ScoreConfiguration;

namespace {

// The text must be a valid decimal, since the parse result is dereferenced unchecked. A null text
// has to be stopped by the caller, as the loops below do.
Decimal pointsDec(const char* t) { return *Decimal::parse(t); }

// 100 points are worth 1.00, no limit, no minimum.
ScoreConfiguration hundredPerYuan()
{
    ScoreConfiguration c;
    c.discountingProportion = 100;
    c.discountingValue = pointsDec("1");
    return c;
}

} // namespace

// Money is points divided by the proportion, times the value, then rounded half away from zero to
// the given places: 250 / 100 × 1 = 2.5, which at 0 places becomes 3. A missing or zero
// proportion, a missing value and a null configuration give 0.
TEST(Points, MoneyByScore)
{
    struct Case {
        std::optional<long long> proportion;
        const char* value; // nullptr: missing
        long long points;
        int places;
        const char* money;
    };
    const Case cases[] = {
        {100, "1", 250, 2, "2.5"},
        {100, "1", 1, 2, "0.01"},
        {1000, "1", 4, 2, "0"},   // 0.004 rounds to 0.00
        {1000, "1", 5, 2, "0.01"}, // half away from zero
        {3, "1", 1, 2, "0.33"},    // no finite quotient: rounded, not refused
        {100, "1", 250, 0, "3"},
        {std::nullopt, "1", 250, 2, "0"},
        {100, nullptr, 250, 2, "0"},
        {0, "1", 250, 2, "0"}, // no division by zero
    };
    for (const auto& c : cases) {
        // Built anew per case, so a nullptr value leaves the field absent instead of keeping the
        // one from the case before.
        ScoreConfiguration cfg;
        cfg.discountingProportion = c.proportion;
        if (c.value)
            cfg.discountingValue = pointsDec(c.value);
        EXPECT_EQ(ScoreDiscountUtil::getMoneyByScore(c.points, &cfg, c.places), pointsDec(c.money))
            << c.points << " points at " << c.places << " places";
    }
    EXPECT_EQ(ScoreDiscountUtil::getMoneyByScore(250, nullptr, 2), Decimal(0));
}

TEST(Points, ScoreByMoney)
{
    struct Case {
        std::optional<long long> proportion;
        const char* value;
        const char* money;
        long long points;
    };
    const Case cases[] = {
        {100, "1", "2.567", 256}, // rounded down, never up
        {100, "1", "3.99", 399},  // exact: a binary road would give 398
        {100, "1", "0.009", 0},
        {100, "1", "-0.005", -1}, // toward negative infinity
        {100, "0.5", "1", 200},
        {3, "0.07", "1", 42},
        {100, "0", "1", 0}, // no division by zero
        {std::nullopt, "1", "1", 0},
        {100, nullptr, "1", 0},
    };
    for (const auto& c : cases) {
        ScoreConfiguration cfg;
        cfg.discountingProportion = c.proportion;
        if (c.value)
            cfg.discountingValue = pointsDec(c.value);
        EXPECT_EQ(ScoreDiscountUtil::getScoreByMoney(pointsDec(c.money), &cfg), c.points) << c.money;
    }
    EXPECT_EQ(ScoreDiscountUtil::getScoreByMoney(pointsDec("5"), nullptr), 0);
}

// The result is the smaller of two numbers: the points worth the money the limit allows, and the
// member's balance. 20 per cent of 50.00 is 10.00, so 1000 points although the member has 2000. At
// 10 per cent the limit is 500, but a member with 300 gets 300.
TEST(Points, MaxUsableScoreFollowsTheLimitAndTheMembersPoints)
{
    struct Case {
        const char* what;
        // Kind 2 reads the fixed amount and kind 3 the percentage. Absent or 1 means no limit
        // beyond the bill itself. Kind 2 or 3 without its own value gives 0 points, not an
        // unlimited bill.
        std::optional<long long> limitType;
        const char* limitRmb;
        const char* limitPercent;
        const char* amount;
        std::optional<long long> available;
        long long most;
    };
    const Case cases[] = {
        {"no limit", std::nullopt, nullptr, nullptr, "50", 100000, 5000},
        {"unknown limit kind", 1, "1", "1", "50", 100000, 5000},
        {"20 per cent of 50.00", 3, nullptr, "20", "50.00", 2000, 1000},
        {"10 per cent of 50", 3, nullptr, "10", "50", 100000, 500},
        {"10 per cent, member has fewer", 3, nullptr, "10", "50", 300, 300},
        {"percentage missing", 3, nullptr, nullptr, "50", 2000, 0},
        {"fixed 8 of 50", 2, "8", nullptr, "50", 2000, 800},
        {"fixed 80 of 50", 2, "80", nullptr, "50", 100000, 5000},
        {"fixed amount missing", 2, nullptr, nullptr, "50", 2000, 0},
        {"member without points recorded", std::nullopt, nullptr, nullptr, "50", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        // At this rate the expected figure is the allowed money times 100: a fixed 80 on a bill of
        // 50 stops at 50 and gives 5000.
        ScoreConfiguration cfg = hundredPerYuan();
        cfg.discountingLimitType = c.limitType;
        if (c.limitRmb)
            cfg.discountingLimitRmb = pointsDec(c.limitRmb);
        if (c.limitPercent)
            cfg.discountingLimitPercent = pointsDec(c.limitPercent);
        EXPECT_EQ(ScoreDiscountUtil::getMaxUsableScore(true, pointsDec(c.amount), &cfg, c.available), c.most) << c.what;
    }
    const ScoreConfiguration cfg = hundredPerYuan();
    EXPECT_EQ(ScoreDiscountUtil::getMaxUsableScore(false, pointsDec("50"), &cfg, 2000), 0) << "points off";
    EXPECT_EQ(ScoreDiscountUtil::getMaxUsableScore(true, pointsDec("50"), nullptr, 2000), 0) << "no rules";
    // No limit is set here either, but without an exchange rate no amount turns into points, so
    // the balance of 2000 is not handed out.
    const ScoreConfiguration empty;
    EXPECT_EQ(ScoreDiscountUtil::getMaxUsableScore(true, pointsDec("50"), &empty, 2000), 0)
        << "rules with every value absent";
}

// The minimum counts for kind 2 and is inclusive: 99.99 fails against 100, while 100 passes. Kind
// 2 without a number lets even 0 through, and kind 1 or an absent kind ignores the number it
// carries.
TEST(Points, ThresholdAppliesOnlyForItsKind)
{
    struct Case {
        std::optional<long long> type;
        const char* num;
        const char* amount;
        bool allowed;
    };
    const Case cases[] = {
        {2, "100", "99.99", false},
        {2, "100", "100", true},
        {2, "100", "100.00", true},
        {2, nullptr, "0", true},
        {1, "100", "0.01", true},
        {std::nullopt, "100", "0", true},
    };
    for (const auto& c : cases) {
        ScoreConfiguration cfg;
        cfg.discountingThresholdType = c.type;
        if (c.num)
            cfg.discountingThresholdNum = pointsDec(c.num);
        EXPECT_EQ(ScoreDiscountUtil::allowScoreDiscountByTotal(pointsDec(c.amount), &cfg), c.allowed) << c.amount;
    }
    // No rules means no minimum, so this check passes on null. getMaxUsableScore is the one that
    // answers 0 in that case.
    EXPECT_TRUE(ScoreDiscountUtil::allowScoreDiscountByTotal(Decimal(0), nullptr));
}

// The outcome joins the rules tested above with the request itself. A request of 800 under a limit
// of 500 is cut to 500, and useMostPoints takes 500 even when 10 were asked. A negative request
// counts as none.
TEST(Points, HandlerDecidesThePointsUsed)
{
    // The table below keeps addresses of these locals, so they are declared before it and live
    // until the loop is done.
    ScoreConfiguration tenPerCent = hundredPerYuan();
    tenPerCent.discountingLimitType = 3;
    tenPerCent.discountingLimitPercent = pointsDec("10");
    ScoreConfiguration minimum100 = hundredPerYuan();
    minimum100.discountingThresholdType = 2;
    minimum100.discountingThresholdNum = pointsDec("100");
    // One point is worth 0.001 here, less than the smallest amount shown, which brings out the
    // rounding cases: 2345 points would round to 2.35, above the total of 2.345, so the money
    // stops at the total.
    ScoreConfiguration thousandPerYuan = hundredPerYuan();
    thousandPerYuan.discountingProportion = 1000;
    const ScoreDiscountHandler::Member rich{100000};
    const ScoreDiscountHandler::Member poor{0};
    const ScoreDiscountHandler::Member unrecorded{std::nullopt};
    const ScoreConfiguration plain = hundredPerYuan();

    struct Case {
        const char* what;
        const ScoreDiscountHandler::Member* member;
        bool pointsOn;
        bool useMost;
        long long requested;
        const ScoreConfiguration* config;
        const char* total;
        long long points;
        const char* money;
    };
    const Case cases[] = {
        {"the request when usable", &rich, true, false, 300, &tenPerCent, "50", 300, "3"},
        {"cut to the usable points", &rich, true, false, 800, &tenPerCent, "50", 500, "5"},
        {"the most, whatever was asked", &rich, true, true, 10, &tenPerCent, "50", 500, "5"},
        {"money never above the total", &rich, true, true, 0, &thousandPerYuan, "2.345", 2345, "2.345"},
        {"no member", nullptr, true, false, 300, &plain, "50", 0, "0"},
        {"points off", &rich, false, true, 300, &plain, "50", 0, "0"},
        {"no rules", &rich, true, true, 300, nullptr, "50", 0, "0"},
        {"nothing to take off", &rich, true, true, 300, &plain, "0", 0, "0"},
        {"below the minimum", &rich, true, true, 300, &minimum100, "99.99", 0, "0"},
        {"at the minimum", &rich, true, false, 300, &minimum100, "100", 300, "3"},
        {"member without points", &poor, true, true, 300, &plain, "50", 0, "0"},
        {"member without points recorded", &unrecorded, true, true, 300, &plain, "50", 0, "0"},
        {"negative request", &rich, true, false, -5, &plain, "50", 0, "0"},
        // Four points at 1000 a yuan are worth 0.004, shown as 0.00: nothing
        // is taken off, so no points are booked either.
        {"points worth 0.00", &rich, true, false, 4, &thousandPerYuan, "50", 0, "0"},
        {"points worth 0.01", &rich, true, false, 5, &thousandPerYuan, "50", 5, "0.01"},
    };
    for (const auto& c : cases) {
        ScoreDiscountHandler::Request r;
        r.member = c.member;
        r.pointsOn = c.pointsOn;
        r.useMostPoints = c.useMost;
        r.requestedPoints = c.requested;
        r.config = c.config;
        r.eligibleTotal = pointsDec(c.total);
        const auto out = ScoreDiscountHandler::handle(r);
        // Points and money are checked as a pair because they have to agree: points must not be
        // booked without money taken off, nor money taken off without points.
        EXPECT_EQ(out.points, c.points) << c.what;
        EXPECT_EQ(out.money, pointsDec(c.money)) << c.what;
    }
}
