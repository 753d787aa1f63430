#pragma once

#include "pricing/promotion/PromotionHandler.h"

#include <optional>

namespace pricing {

// Goods sold at a special price per listed goods, or at a rate. The first
// handler of the goods pass: the lines it prices are consumed, so no later
// goods promotion touches them. No gift lines, no hints.
class SpecialPricePromotionHandler : public PromotionHandler {
public:
    SpecialPricePromotionHandler(std::vector<PromotionRef> promotions, PromotionLines& lines, bool isValidVip,
                                 ComboDetailMap comboDetailsMap, DiscountUtil::VipPriceOf vipPrice);

    // Listed goods (scope 1) get their own price or rate, all goods (scope
    // 0) the rule's rate; a line that cannot be priced stays a candidate.
    void handlePromotion(LineList& lines, const model::BillPromotionInfoDto& promotion) override;

    // Rule type 0: a special price below the line's price (its discounted
    // price when the promotion joins member rights, which the line then
    // keeps; otherwise its discounts are dropped) and above 0. Rule type 1:
    // a rate above 0 and below 1 on the discounted total. True when priced.
    bool executeGoodsSpecialPrice(const LineList& details, model::GoodsDetailDto& line,
                                  const std::optional<core::Decimal>& value,
                                  const model::BillPromotionInfoDto& promotion, long long ruleType);
};

} // namespace pricing
