#pragma once

#include "model/goods/GoodsDetailDto.h"
#include "model/goodsbill/GoodsBillDto.h"

#include <optional>
#include <vector>

namespace sale {

using DetailPtrs = std::vector<model::GoodsDetailDto*>;

// Keeps a bill's goods lines merged: a new line equal to one on the bill is
// folded into it (quantities summed, money recomputed), a combo equal to a
// combo on the bill is folded into that combo. Run with the bill's own lines
// as the new lines it folds together lines that have become equal.
class BillGoodsUtil {
public:
    // Whether two lines may be merged; `a` is the line already on the bill
    // (or the new header or detail when combos are compared). With
    // `mergeHalfPriceGoods` a plain line and a half-price line of the same
    // goods and price are equal, so that the promotion run can split them
    // afresh.
    static bool compareGoods(const model::GoodsDetailDto& a, const model::GoodsDetailDto& b, bool mergeHalfPriceGoods);
    static bool compareCombo(const model::GoodsDetailDto& h1, const model::GoodsDetailDto& h2, const DetailPtrs& d1,
                             const DetailPtrs& d2, bool mergeHalfPriceGoods);

    // Folds `other` into `kept`: quantity summed and repriced; a combo header
    // reshares its total over `existComboDetails` and moves the serial
    // numbers of `newComboDetails` onto the matching details; a manual price
    // keeps its rate.
    static void mergeGoods(model::GoodsDetailDto& kept, model::GoodsDetailDto& other, bool mergeHalfPriceGoods,
                           const DetailPtrs& existComboDetails = {}, const DetailPtrs& newComboDetails = {});

    // Prepares a new line for the bill: tax rate, bill code and kind, the
    // store's warehouse, prices fixed to the price places.
    static void initGoodsInfo(model::GoodsDetailDto& line, const model::GoodsBillDto& bill);
    // Without tax or sale tax switched on the line carries no tax rate.
    static void setTaxRate(model::GoodsDetailDto& line);
};

// Adds `newLines` to `target` (one of the bill's line lists), merging where
// lines are equal. `newLines` may be `target` itself. Detail lines whose
// header is not among the new lines, and headers without details, are
// dropped. The result is the index in `target` of the first line touched
// (the first appended, or the line that absorbed the first merged one).
std::optional<size_t> addGoodsDetails(model::GoodsBillDto& bill, std::vector<model::GoodsDetailDto>& target,
                                      std::vector<model::GoodsDetailDto>& newLines, bool mergeHalfPriceGoods = false);

} // namespace sale
