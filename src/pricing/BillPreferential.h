#pragma once

#include "core/Decimal.h"
#include "model/card/SsCardDto.h"
#include "model/enums/Preferential.h"
#include "model/goods/GoodsDetailDto.h"
#include "pricing/ComboShares.h"

#include <functional>
#include <optional>
#include <vector>

namespace model {
class GoodsBillDto;
}

namespace pricing {

// What the bill-level preferentials share among themselves: each kind is an
// amount for the bill, recorded as a bill entry and shared over the eligible
// out lines in proportion to their final totals, each line's share recorded
// as a line entry of the same kind and taken off its final total.
class BillPreferentialMixin {
public:
    explicit BillPreferentialMixin(model::Preferential kind) : preferential(kind) {}

    // A line's final total before the gift-store share, and its setter.
    static core::Decimal getGoodsTotal(const model::GoodsDetailDto& line) { return line.posCurrencyDisedTaxedTotal; }
    static void setGoodsTotal(model::GoodsDetailDto& line, const core::Decimal& total);

    // Removes each line's entry of the kind and gives the eligible lines (no
    // gift, no gift of a promotion other than half price, no negative final
    // total, no combo detail: those are filed under their row) and their
    // total.
    core::Decimal filterGoodsListAndCalculateTotal(std::vector<model::GoodsDetailDto>& lines, Lines& eligible,
                                                   ComboDetailGroups& details) const;
    // Shares `amount` (cut to `total`) over the eligible lines, smallest
    // final total first, the last taking the rest; no share exceeds its line.
    void sharePreferentialToGoods(model::GoodsBillDto& bill, core::Decimal amount, const ComboDetailGroups& details,
                                  const Lines& eligible, const core::Decimal& total,
                                  const std::optional<QString>& preferentialTypeId = std::nullopt) const;

    const model::Preferential preferential;
};

struct AmountCouponHandler : BillPreferentialMixin {
    AmountCouponHandler() : BillPreferentialMixin(model::Preferential::moneyCoupon) {}
    // True when the money coupon was applied (a valid member, a value above
    // 0, an eligible total above 0 that reaches the coupon's minimum).
    bool handle(model::GoodsBillDto& bill, bool validMember, const model::card::SsCardDto* coupon) const;
};

struct ManualPreferentialHandler : BillPreferentialMixin {
    ManualPreferentialHandler() : BillPreferentialMixin(model::Preferential::billPreferential) {}
    // The amount used: the amount cut to the eligible total.
    core::Decimal handle(model::GoodsBillDto& bill, const core::Decimal& amount) const;
};

enum class EraseZeroScale { zero, one };

struct EraseZeroScaleExtension {
    // 1: whole units, 0: tenths, anything else: no erase zero.
    static std::optional<EraseZeroScale> valueOf(long long rule);
};

struct EraseZeroHandler : BillPreferentialMixin {
    EraseZeroHandler() : BillPreferentialMixin(model::Preferential::eraseZero) {}
    // Rounds the payable amount of the out lines (less the goods taken back
    // on an exchange) as the configuration says and shares the difference
    // over the out lines; rounding up shares a negative amount.
    void handle(model::GoodsBillDto& bill) const;
};

struct BillPreferentialRequest {
    bool validMember = false;          // as the member data core tells
    core::Decimal manualAmount;        // the cashier's amount off the bill
    const std::vector<model::card::SsCardDto>* chosenCards = nullptr;
    // Called with the money coupon when it cannot be used.
    std::function<void(const model::card::SsCardDto&)> couponNotUsed;
    // Called with the manual amount used when it differs from the one given.
    std::function<void(const core::Decimal&)> manualAmountUsed;
    // The points step, which lives beside the points rules; nothing without.
    std::function<void(model::GoodsBillDto&)> scoreDiscount;
};

struct BillPreferentialTool {
    // Sets every out line back to its promoted values, then runs money
    // coupon, manual amount, points and erase zero in that order, each on
    // the final totals the ones before it left.
    static void startBillPreferential(model::GoodsBillDto& bill, const BillPreferentialRequest& request);

    // The bill-level kind before the given one (none for the money coupon).
    // A kind that is not bill-level throws std::invalid_argument with the
    // kind's name followed by "不在billPreferential中".
    static std::optional<model::Preferential> getBillPreferentialBeforePreferential(model::Preferential kind);
    // The line's promoted total less its entries of the bill-level kinds up
    // to and including the given one (0 once nothing is left).
    static core::Decimal getGoodsTotalAfterBillPreferential(model::Preferential kind, const model::GoodsDetailDto& line);
    static core::Decimal getGoodsTotalBeforeBillPreferential(model::Preferential kind, const model::GoodsDetailDto& line);
    // Over the out lines that are neither gifts nor combo rows.
    static core::Decimal getBillTotalBeforeBillPreferential(const model::GoodsBillDto& bill, model::Preferential kind);
};

} // namespace pricing
