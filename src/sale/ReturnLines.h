#pragma once

#include "core/Decimal.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/goodsbill/BillSaleBillDetailDto.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/order/OrderBillList.h"

#include <vector>

namespace sale {

// Return lines made from the lines of a sold bill. A return line is worth
// its share of the sold line: every amount follows returned / sold, and the
// return that takes the last of a sold line takes the rest of each amount, so
// that all returns of a sold line add up to exactly what was sold. Nothing
// here reprices.
class BackBillUtil {
public:
    // Fills the bill's in-lines from the sold bill: one return line per sold
    // line (combo headers followed by their details), each at what is still
    // returnable, linked to the sold line and bill. Also sets the bill's
    // original totals.
    static void setSaleBackGoodsBill(model::GoodsBillDto& bill, const model::BillSaleBillDetailDto& sold,
                                     const model::OrderBillItem& row);
    // The line's sold quantity and amounts, what earlier returns of the same
    // sold line took, and its largest returnable quantity (also its quantity).
    static void calculateSaleBackBillGoods(model::GoodsDetailDto& line, const model::BillSaleBillDetailDto& sold);
    // Recomputes a top-level return line for its (already set) quantity; a
    // combo header shares its amounts over `details`.
    static void onQtyChange(model::GoodsDetailDto& line, const std::vector<model::GoodsDetailDto*>& details);
    // The sold line's values back on the return line.
    static void resetToOriginal(model::GoodsDetailDto& line);
    // Shares a combo header's amounts over its details by share scale, the
    // largest share taking the rest.
    static void handleComboDetails(const model::GoodsDetailDto& header,
                                   const std::vector<model::GoodsDetailDto*>& details);

    // A line that is no combo detail.
    static bool isTopLevel(const model::GoodsDetailDto& line);
    // The details of the top-level line at `index` of `lines`.
    static std::vector<model::GoodsDetailDto*> detailsOf(std::vector<model::GoodsDetailDto>& lines, std::size_t index);
    // Sets the quantity returned on the top-level line at `index`, kept
    // between 0 and what is returnable, and recomputes it with its details.
    // False for an index that is no top-level line.
    static bool setReturnQty(std::vector<model::GoodsDetailDto>& lines, std::size_t index, core::Decimal qty);
};

} // namespace sale
