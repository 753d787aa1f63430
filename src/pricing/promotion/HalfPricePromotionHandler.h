#pragma once

#include "model/goods/PromotionHints.h"
#include "pricing/promotion/PromotionGiftHandlers.h"

#include <functional>
#include <optional>

namespace pricing {

// The second piece at half price: when the lines of one goods (same goods,
// unit and SKU; combo rows by goods) hold two pieces or more, one piece of
// the cheapest of them is sold at half its discounted price, as a line of
// its own (split off right behind it when it holds more than one piece).
// One piece per goods and promotion, whatever the quantity. A piece split
// off stays a line of the bill; when its goods fall short later it returns
// to its discounted price.
class HalfPricePromotionHandler : public PromotionGoodsGiftHandler {
public:
    HalfPricePromotionHandler(std::vector<PromotionRef> promotions, PromotionLines& lines, bool isValidVip,
                              ComboDetailMap comboDetailsMap, DiscountUtil::VipPriceOf vipPrice,
                              std::optional<LineList> existedGoodsGiftList = std::nullopt);

    void handlePromotion(LineList& lines, const model::BillPromotionInfoDto& promotion) override;
    void handlePromotionWithGoodsScope(LineList& lines, std::optional<long long> scope,
                                       const model::BillPromotionInfoDto& promotion);
    // The group's lines in the promotion; none when a quantity is fractional.
    LineList filterGoodsList(const LineList& group, std::optional<long long> scope,
                             const model::BillPromotionInfoDto& promotion) const;
    // True when the group was served; a group short of two pieces gets the
    // hint instead.
    bool executeHalfPricePromotion(const LineList& group, const model::BillPromotionInfoDto& promotion);
    // The half-price line: one piece split off the cheapest line, or the
    // cheapest line itself when it holds one piece. Either way the line and
    // its combo details are marked as the promotion's piece.
    void getOrGenerateGift(model::GoodsDetailDto& cheapest,
                           const std::function<void(model::GoodsDetailDto& line, const LineList& details)>& onGift,
                           const model::BillPromotionInfoDto& promotion);
    // No promotion marks; the promoted price and total fall back to the
    // discounted ones.
    static void resetToDiscountPriceAndCleanPromotion(model::GoodsDetailDto& line, const LineList& details);
    // Earlier half-price lines not served again are reset, not removed.
    void removeNotExecutedGoodsGift() override;

    static model::PromotionHints hintOf(const model::BillPromotionInfoDto& promotion);
};

} // namespace pricing
