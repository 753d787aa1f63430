#pragma once

#include "core/Decimal.h"
#include "model/bill/PreferentialDto.h"
#include "model/enums/BillEnums.h"
#include "model/enums/Preferential.h"
#include "model/goods/GoodsDetailDto.h"
#include "pricing/PriceCompute.h"

#include <QHash>
#include <functional>
#include <optional>
#include <vector>

namespace model {
class GoodsBillDto;
}

namespace pricing {

using Lines = std::vector<model::GoodsDetailDto*>;
using AmountOf = std::function<core::Decimal(const model::GoodsDetailDto&)>;
using SetAmount = std::function<void(model::GoodsDetailDto&, const core::Decimal&)>;

// Shares `amount` (cut to `total`) over the lines by the totals `totalOf`
// reads, smallest total first: each line's part follows its total, to the
// places of a total; the last line takes what is left, and no line gives more
// than its own total. `take` receives each line and its part in that order,
// before anything about the line has changed.
void shareByTotals(core::Decimal amount, const core::Decimal& total, const Lines& lines, const AmountOf& totalOf,
                   const SetAmount& take);

// Combo details filed under their row's id, rows in the order first met.
struct ComboDetailGroups {
    std::vector<std::pair<QString, Lines>> groups;
    void add(const QString& rowId, model::GoodsDetailDto* detail)
    {
        const auto at = positions_.constFind(rowId);
        if (at != positions_.constEnd()) {
            groups[*at].second.push_back(detail);
            return;
        }
        positions_.insert(rowId, groups.size());
        groups.emplace_back(rowId, Lines{detail});
    }
    // The row's details; none for a row without any.
    const Lines& of(const QString& rowId) const
    {
        static const Lines none;
        const auto at = positions_.constFind(rowId);
        return at == positions_.constEnd() ? none : groups[*at].second;
    }

private:
    QHash<QString, size_t> positions_; // row id -> its place in groups
};

// Shares an amount of a combo row over its details so that the shares add up
// to the amount exactly: by share scale, smallest first, the largest taking
// the rest.
struct ComboPreferentialTool {
    // Each detail also gets the row's quantity times its quantity rate; with
    // a kind, an entry of that kind for what its share took off its amount.
    static void handleComboDetail(const model::GoodsDetailDto& row, const Lines& details, const AmountOf& amountOf,
                                  const SetAmount& setAmount, const std::optional<core::Decimal>& discount = std::nullopt,
                                  const std::optional<model::Preferential>& preferential = std::nullopt,
                                  const std::optional<QString>& typeId = std::nullopt);
};

// The gift store value spent on a bill ("giftStore") shared over its lines
// and over the details of its combo rows.
class GiftStoreShare {
public:
    explicit GiftStoreShare(BillPriceComputeHelper helper) : helper_(std::move(helper)) {}

    // The bill's base total (an exchange adds the goods taken back) and its
    // "giftStore" amount; the amount given back is added to the amount.
    void giftTotalPreferentialShareCalculate(model::GoodsBillDto& bill, const Lines& lines, model::BillType type,
                                             const core::Decimal& backGiven);
    void calGiftTotalShare(const Lines& lines, const core::Decimal& baseTotal, core::Decimal amount,
                           const core::Decimal& backSumGiveTotal = core::Decimal(0),
                           const model::PreferentialDto* entry = nullptr);

    // Rebuilds each combo row from its details: the bill-level share, the
    // tax, the detail entries summed into the row, the gift store share
    // passed down, and the row's overall rate copied to the details.
    void recalculateComboPreferentialShare(const Lines& lines);

private:
    void shareGiveTotalToDetail(const Lines& lines, const core::Decimal& baseTotal, const core::Decimal& amount,
                                const std::vector<std::pair<QString, Lines>>& groups,
                                const model::PreferentialDto* entry);
    void calGoodsItemGiftShare(model::GoodsDetailDto& line, const core::Decimal& share, const Lines& details,
                               const model::PreferentialDto* entry);

    BillPriceComputeHelper helper_;
};

} // namespace pricing
