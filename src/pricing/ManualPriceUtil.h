#pragma once

#include "core/Decimal.h"
#include "model/goods/GoodsDetailDto.h"
#include "pricing/ComboShares.h"

namespace model {
class GoodsBillDto;
}

namespace pricing {

// A line whose price, rate or quantity the cashier set by hand leaves the
// member, card, coupon and promotion stages: it keeps one "manualPrice" entry
// for what the hand-set price took off, and a combo row passes its amounts on
// to its details, which carry the entries.
struct ManualPriceMarks {
    bool markGift = true;        // a line at rate 0 and total 0 becomes a gift
    bool markManualPrice = true; // the line is manual when its rate and price say so
    bool setPreferential = true; // the line's entries follow its manual flag
};

class ManualPriceUtil {
public:
    using Marks = ManualPriceMarks;

    // Marks the line (and a combo row's given details) after an edit. A gift
    // of a count or amount promotion stays a gift and is never manual.
    static void setManualPrice(model::GoodsDetailDto& line, const Lines& comboDetails = {}, Marks marks = {});
    static void setManualPrice(model::GoodsDetailDto& line, Marks marks) { setManualPrice(line, {}, marks); }

    static void onDiscountChange(model::GoodsDetailDto& line, const core::Decimal& rate, const Lines& comboDetails = {},
                                 Marks marks = {});
    static void onQtyChange(model::GoodsDetailDto& line, const core::Decimal& qty);
    // A new discounted price; the manual and gift flags stay as they were.
    static void onPriceChange(model::GoodsDetailDto& line, const core::Decimal& discountPrice);

    // One rate for the whole bill: every out line but combo details, gifts
    // of count or amount promotions and gifts of gift coupons.
    static void setBillDiscount(model::GoodsBillDto& bill, const core::Decimal& rate);
};

} // namespace pricing
