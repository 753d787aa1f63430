/*
 * Converts between member points and money at the configured rate and uses points on a bill. The
 * static handle only calculates: it checks the conditions, caps the points and turns the capped
 * points back into money. The member handle clears the old points entry, totals the eligible out
 * lines, runs that calculation and shares the money over those lines. The function returned by
 * stage runs the member handle and reports the points used when they differ from the request.
 */
#include "pricing/points/ScoreDiscountUtil.h"

#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/DecimalDisplayHelper.h"

#include <algorithm>
#include <utility>

namespace pricing {

using core::Decimal;
using core::RoundingMode;
using settings::ScoreConfiguration;

namespace {

// The exchange rate, or nothing when either side is missing or zero: a
// rule that divides by it then takes nothing off.
struct ScoreRate {
    Decimal points;
    Decimal money;
};

std::optional<ScoreRate> scoreRateOf(const ScoreConfiguration* config)
{
    if (!config || !config->discountingProportion || !config->discountingValue)
        return std::nullopt;
    ScoreRate r{Decimal(*config->discountingProportion), *config->discountingValue};
    // Each side is a divisor in one direction, points in getMoneyByScore and money in
    // getScoreByMoney, so a zero on either side rejects the rate for both.
    if (r.points.isZero() || r.money.isZero())
        return std::nullopt;
    return r;
}

long long wholePoints(const Decimal& d) { return d.round(0, RoundingMode::Floor).toLongLong(); }

} // namespace

Decimal ScoreDiscountUtil::getMoneyByScore(long long points, const ScoreConfiguration* config, int totalPlaces)
{
    const auto rate = scoreRateOf(config);
    if (!rate)
        return Decimal(0);
    // Multiplying first leaves a single rounding at the end: at 3 points for 1 of money, 7 points
    // give 7 / 3 = 2.33 at two places.
    return (Decimal(points) * rate->money).divide(rate->points, std::max(totalPlaces, 0), RoundingMode::HalfUp);
}

long long ScoreDiscountUtil::getScoreByMoney(const Decimal& money, const ScoreConfiguration* config)
{
    const auto rate = scoreRateOf(config);
    if (!rate)
        return 0;
    return wholePoints((money * rate->points).divide(rate->money, 0, RoundingMode::Floor));
}

long long ScoreDiscountUtil::getMaxUsableScore(bool pointsOn, const Decimal& amount, const ScoreConfiguration* config,
                                               std::optional<long long> availableScore)
{
    if (!pointsOn || !config)
        return 0;
    Decimal limited = amount;
    const long long limitType = config->discountingLimitType.value_or(0);
    if (limitType == 2) {
        // A limit type whose amount or percentage is missing limits to 0, so no points can be
        // used.
        limited = std::min(limited, config->discountingLimitRmb.value_or(Decimal(0)));
    } else if (limitType == 3) {
        // A division by 100 always ends.
        limited = (limited * config->discountingLimitPercent.value_or(Decimal(0))).divideExact(Decimal(100)).value_or(Decimal(0));
    }
    // With an amount of 200, a limit of 50 percent and 100 points for 1 of money, the limit allows
    // 10000 points; a member with 800 gets 800.
    return std::min(getScoreByMoney(limited, config), availableScore.value_or(0));
}

Decimal ScoreDiscountUtil::getScoreDiscountThreshold(const ScoreConfiguration* config)
{
    if (!config || config->discountingThresholdType.value_or(0) != 2)
        return Decimal(0);
    return config->discountingThresholdNum.value_or(Decimal(0));
}

bool ScoreDiscountUtil::allowScoreDiscountByTotal(const Decimal& amount, const ScoreConfiguration* config)
{
    return amount >= getScoreDiscountThreshold(config);
}

bool ScoreDiscountUtil::allowScoreDiscount(const model::GoodsBillDto& bill, const ScoreConfiguration* config)
{
    return allowScoreDiscountByTotal(
        BillPreferentialTool::getBillTotalBeforeBillPreferential(bill, model::Preferential::scoreDiscount), config);
}

ScoreDiscountHandler::Outcome ScoreDiscountHandler::handle(const Request& r)
{
    const Decimal& total = r.eligibleTotal;
    if (!r.member || !r.pointsOn || !r.config || total <= Decimal(0)
        || !ScoreDiscountUtil::allowScoreDiscountByTotal(total, r.config))
        return {};
    const long long most = ScoreDiscountUtil::getMaxUsableScore(r.pointsOn, total, r.config, r.member->availableScore);
    // A negative request passes through min unchanged and is turned into no points by the next
    // check.
    const long long used = r.useMostPoints ? most : std::min(r.requestedPoints, most);
    if (used <= 0)
        return {};
    // Rounding half up can lift the money above the total: at 1000 points for 1 of money, a total
    // of 0.996 allows 996 points, worth 1.00 at two places, and min brings that back to 0.996.
    const Decimal money = std::min(ScoreDiscountUtil::getMoneyByScore(used, r.config, r.totalPlaces), total);
    if (money <= Decimal(0))
        return {};
    return {used, money};
}

long long ScoreDiscountHandler::handle(model::GoodsBillDto& bill, const BillPoints& points) const
{
    // Removed before anything is decided, so the early return below leaves no old entry on the
    // bill.
    bill.preferentialHelp.remove(preferential);
    Lines eligible;
    ComboDetailGroups details;
    const Decimal total = filterGoodsListAndCalculateTotal(bill.outDetail, eligible, details);

    Request request;
    request.member = points.member ? &*points.member : nullptr;
    request.pointsOn = points.pointsOn;
    request.useMostPoints = points.useMostPoints;
    request.requestedPoints = points.requestedPoints;
    request.config = points.config;
    request.eligibleTotal = total;
    request.totalPlaces = DecimalDisplayHelper::totalPlaces();
    const Outcome outcome = handle(request);
    if (outcome.points <= 0)
        return outcome.points;

    sharePreferentialToGoods(bill, outcome.money, details, eligible, total);
    // Comes after the sharing, because the points are written only into an entry that is already
    // on the bill.
    if (auto* entry = bill.preferentialHelp.find(preferential))
        entry->value = Decimal(outcome.points);
    return outcome.points;
}

std::function<void(model::GoodsBillDto&)> ScoreDiscountHandler::stage(BillPoints points, bool validMember)
{
    // An invalid member switches points off but does not skip the stage: the old entry is still
    // removed, and a request other than 0 is reported back as 0.
    points.pointsOn = points.pointsOn && validMember;
    // The request is held by value, but its config is a plain pointer, so the configuration must
    // outlive the returned function.
    return [points = std::move(points)](model::GoodsBillDto& bill) {
        const long long used = ScoreDiscountHandler().handle(bill, points);
        if (used != points.requestedPoints && points.pointsUsed)
            points.pointsUsed(used);
    };
}

} // namespace pricing
