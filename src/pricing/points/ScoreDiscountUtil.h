#pragma once

#include "core/Decimal.h"
#include "pricing/BillPreferential.h"
#include "settings/ScoreConfiguration.h"

#include <functional>
#include <optional>

namespace model {
class GoodsBillDto;
}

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
    // Whether to offer points on this bill: its out lines' total after the
    // money coupon and the manual amount, before points, reaches the minimum.
    static bool allowScoreDiscount(const model::GoodsBillDto& bill, const settings::ScoreConfiguration* config);
};

// The points stage of the bill-level preferentials. The static `handle`
// decides, from the eligible total of the out lines, how many points are used
// and how much money they take off; the member `handle` does it on a bill:
// it works out the eligible total, shares the money over the eligible lines
// and writes the bill's points entry (money as total, points as value).
class ScoreDiscountHandler : public BillPreferentialMixin {
public:
    ScoreDiscountHandler() : BillPreferentialMixin(model::Preferential::scoreDiscount) {}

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

    // What the sale screen knows about points for one bill; the member's
    // data comes in here, pricing does not read the member records.
    struct BillPoints {
        std::optional<Member> member; // none: no member on the bill
        bool pointsOn = false;        // the cashier switched points on
        bool useMostPoints = false;
        long long requestedPoints = 0;
        const settings::ScoreConfiguration* config = nullptr;
        // Called with the points used when they differ from the requested.
        std::function<void(long long)> pointsUsed;
    };

    // Removes the bill's and the lines' points entries, then uses points on
    // the eligible out lines as the static `handle` decides. The points used.
    long long handle(model::GoodsBillDto& bill, const BillPoints& points) const;

    // The points slot of BillPreferentialRequest: points are on only when
    // the cashier switched them on and the member is valid; the points used
    // are reported back when they differ from the requested.
    static std::function<void(model::GoodsBillDto&)> stage(BillPoints points, bool validMember);
};

} // namespace pricing
