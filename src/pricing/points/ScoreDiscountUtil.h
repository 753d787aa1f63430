#pragma once

#include "core/Decimal.h"
#include "settings/ScoreConfiguration.h"

#include <optional>

namespace pricing {

// Paying part of a bill with a member's points: how much money points are
// worth, how many points an amount buys, the most a bill may use and the bill
// amount from which points may be used at all. No configuration (a null
// pointer), a missing value or a zero divisor takes nothing off: the result is
// 0 points or 0 money, never a failure.
class ScoreDiscountUtil {
public:
    // points x value / proportion, rounded half up to `totalPlaces`.
    static core::Decimal getMoneyByScore(long long points, const settings::ScoreConfiguration* config,
                                         int totalPlaces);
    // money x proportion / value, rounded down to whole points.
    static long long getScoreByMoney(const core::Decimal& money, const settings::ScoreConfiguration* config);
    // The most points a bill of `amount` may use: the amount cut by the limit
    // of the rules, turned into points, at most the member's available points
    // (none recorded counts 0). 0 when points are off.
    static long long getMaxUsableScore(bool pointsOn, const core::Decimal& amount,
                                       const settings::ScoreConfiguration* config,
                                       std::optional<long long> availableScore);
    // The bill amount from which points may be used (0 without a minimum).
    static core::Decimal getScoreDiscountThreshold(const settings::ScoreConfiguration* config);
    static bool allowScoreDiscountByTotal(const core::Decimal& amount, const settings::ScoreConfiguration* config);
};

// The points stage of the bill-level preferentials, without the bill: given
// the eligible total of the out lines, it decides how many points are used and
// how much money they take off. The caller shares `money` over the eligible
// lines and writes the bill's points entry (money as total, points as value)
// when `points` is above 0.
class ScoreDiscountHandler {
public:
    struct Member {
        std::optional<long long> availableScore; // none recorded counts 0
    };
    struct Request {
        const Member* member = nullptr; // none: no points
        bool pointsOn = false;
        bool useMostPoints = false;
        long long requestedPoints = 0;
        const settings::ScoreConfiguration* config = nullptr;
        core::Decimal eligibleTotal; // the out lines' total before points
        int totalPlaces = 2;
    };
    struct Outcome {
        long long points = 0; // the points used; reported back when they differ from the request
        core::Decimal money;  // taken off the bill; 0 when points is 0
    };

    // Points are used only when they take something off: points whose money
    // rounds to 0.00, or no points at all, give 0 points and 0 money.
    static Outcome handle(const Request& request);
};

} // namespace pricing
