#pragma once

#include "model/enums/Preferential.h"
#include "model/goods/PromotionHints.h"
#include "pricing/promotion/PromotionHandler.h"

#include <optional>

namespace pricing {

// The order-level promotion: when the lines of a promotion reach a
// threshold by pieces or by amount, an amount (or a rate) comes off them,
// shared over them by their promoted totals as "billPromotion" entries. A
// next threshold still ahead leaves a hint on the bill.
class OrderFullReductionPromotionHandler : public PromotionHandler {
public:
    OrderFullReductionPromotionHandler(std::vector<PromotionRef> promotions, PromotionLines& lines, bool isValidVip,
                                       ComboDetailMap comboDetailsMap, DiscountUtil::VipPriceOf vipPrice);

    // A promotion that reaches its first threshold consumes all its lines,
    // whether they took a share or not.
    void handlePromotion(LineList& lines, const model::BillPromotionInfoDto& promotion) override;

    // "再买50.0元,可减30元", "再买1.0件,可享0.9折"; none when nothing is
    // left to buy or nothing more to win.
    static std::optional<model::PromotionHints> generateHints(const RuleNumber& remaining, long long measure,
                                                              const RuleNumber& next, std::optional<long long> ruleType,
                                                              const model::BillPromotionInfoDto& promotion);

    static core::Decimal getGoodsTotal(const model::GoodsDetailDto& line) { return line.promotedTotal; }
    static void setGoodsTotal(model::GoodsDetailDto& line, const core::Decimal& total);
    // Shares the reduction (at most `total`) over the lines, smallest
    // promoted total first, each but the last by its part of `total`, the
    // last the rest, none more than its own total. No bill entry.
    void sharePreferentialToGoods(core::Decimal amount, const LineList& shareList, const core::Decimal& total,
                                  const QString& promotionId) const;

    const model::Preferential preferential = model::Preferential::billPromotion;
};

} // namespace pricing
