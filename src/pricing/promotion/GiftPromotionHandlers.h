#pragma once

#include "model/goods/PromotionHints.h"
#include "pricing/promotion/PromotionGiftHandlers.h"

#include <functional>
#include <optional>
#include <set>

namespace pricing {

// Gifts for buying enough: more of the same goods (a rule per goods), and
// gifts of the promotion's gift list, goods or coupons (the number won is
// recorded on the bill; the cashier's choice stays up to it, and with the
// automatic choice on the rest is drawn at random). Every line of an
// executed promotion is consumed, also the lines of goods that did not
// reach a threshold themselves.
class MultiGoodsAndGiftHandler : public PromotionCouponGiftHandler {
public:
    // (count won, first threshold met, the promotion's lines)
    using GoodsCallback = std::function<void(const RuleNumber& count, bool met, const LineList& goods)>;

    MultiGoodsAndGiftHandler(PromotionType type, std::vector<PromotionRef> promotions, PromotionLines& lines,
                             bool isValidVip, ComboDetailMap comboDetailsMap, DiscountUtil::VipPriceOf vipPrice,
                             std::optional<LineList> existedGoodsGiftList, RandomBelow random);

    // The gift bookkeeping around the promotions; then the kind's gift
    // records of promotions not executed go.
    LineList& handle(LineList& lines) override;
    void handlePromotion(LineList& lines, const model::BillPromotionInfoDto& promotion) override;

    // Specified gifts: the number won is recorded; kept gifts up to it stay.
    void executeSpecifiedGoods(const RuleModel& rule, long long giftKind, const LineList& lines,
                               std::optional<long long> scope,
                               const std::function<void(bool met, const LineList& goods)>& onDone,
                               const model::BillPromotionInfoDto& promotion);
    // Same-goods gifts, goods by goods; gives the first threshold met.
    void executeSameGoods(const RuleModel& rule, const LineList& lines, std::optional<long long> scope,
                          const std::function<void(bool met, const LineList& goods)>& onDone,
                          const model::BillPromotionInfoDto& promotion, const std::optional<LineList>& goodsSet);
    // Counts goods by goods (same goods, unit and SKU); with `promotionGoodsSet`
    // only those lines, all taken as in the promotion.
    void handleSingleGoods(const RuleModel& rule, const LineList& lines, std::optional<long long> scope,
                           const GoodsCallback& onDone, const model::BillPromotionInfoDto& promotion,
                           const std::optional<LineList>& promotionGoodsSet = std::nullopt);
    // The specified gifts the goods won together; same-goods gifts are put
    // on the bill here.
    RuleNumber handleBySingleGoods(const RuleModel& rule, bool met, const ConditionListBean& first,
                                   const model::BillPromotionInfoDto& promotion, const std::vector<LineList>& groups);
    // Counts all the promotion's goods together.
    void handleMultipleGoods(const RuleModel& rule, const LineList& lines, std::optional<long long> scope,
                             const GoodsCallback& onDone, const model::BillPromotionInfoDto& promotion);

    // "再买1.0件,可赠送同商品1件", "再买50.0元,可赠送指定赠品2件"; none when
    // nothing is left to buy or nothing more to win.
    std::optional<model::PromotionHints> generateHints(const RuleNumber& remaining, const RuleNumber& next,
                                                       std::optional<long long> scopeValue,
                                                       const model::BillPromotionInfoDto& promotion) const;
    // The same-goods gift of the promotion for the source's goods, made or
    // updated to `count`, right behind the source.
    void addSameGift(model::GoodsDetailDto& source, const model::BillPromotionInfoDto& promotion,
                     const core::Decimal& count);
    // The bill's coupon gifts of the promotion become the chosen ones.
    void addMultipleCouponGift(const std::vector<model::PromotionGift*>& chosen, const QString& promotionId);

    // A line's measure: pieces or amount.
    virtual core::Decimal getGoodsCount(const model::GoodsDetailDto& line) const = 0;
    virtual QString unitText() const = 0;

    std::set<QString> executedPromotionIds;

protected:
    void markGoods(model::GoodsDetailDto& line, const model::BillPromotionInfoDto& promotion);
    std::vector<model::PromotionGift*> existedGiftsOf(long long giftKind) const;

    RandomBelow random_;
};

// Gifts by the number of pieces bought.
class FullCountGiftPromotionHandler : public MultiGoodsAndGiftHandler {
public:
    FullCountGiftPromotionHandler(std::vector<PromotionRef> promotions, PromotionLines& lines, bool isValidVip,
                                  ComboDetailMap comboDetailsMap, DiscountUtil::VipPriceOf vipPrice,
                                  std::optional<LineList> existedGoodsGiftList, RandomBelow random);
    core::Decimal getGoodsCount(const model::GoodsDetailDto& line) const override { return line.unitQty; }
    QString unitText() const override { return QStringLiteral("件"); }
};

// Gifts by the amount spent (promoted totals).
class FullAmountGiftPromotionHandler : public MultiGoodsAndGiftHandler {
public:
    FullAmountGiftPromotionHandler(std::vector<PromotionRef> promotions, PromotionLines& lines, bool isValidVip,
                                   ComboDetailMap comboDetailsMap, DiscountUtil::VipPriceOf vipPrice,
                                   std::optional<LineList> existedGoodsGiftList, RandomBelow random);
    core::Decimal getGoodsCount(const model::GoodsDetailDto& line) const override { return line.promotedTotal; }
    QString unitText() const override { return QStringLiteral("元"); }
};

} // namespace pricing
