#pragma once

#include "pricing/promotion/PromotionHandler.h"

#include <optional>
#include <set>
#include <vector>

namespace pricing {

// A handler whose promotions put goods lines on the bill (the half-price
// piece, gift goods): the lines of its kind made by the previous repricing
// stay while a promotion of this run confirms them; the others go when its
// promotions have run.
class PromotionGoodsGiftHandler : public PromotionHandler {
public:
    // `existedGoodsGiftList`: the lines of the kind found on the bill before
    // the run (none: taken from the bill's promotion gift lines of the kind,
    // combo details left out: they go with their row).
    PromotionGoodsGiftHandler(PromotionType type, std::vector<PromotionRef> promotions, PromotionLines& lines,
                              bool isValidVip, ComboDetailMap comboDetailsMap, DiscountUtil::VipPriceOf vipPrice,
                              std::optional<LineList> existedGoodsGiftList = std::nullopt);

    LineList& handle(LineList& lines) override;

    void initGoodsGiftList();
    // Removes each earlier gift line not confirmed, with its combo details.
    virtual void removeNotExecutedGoodsGift();
    // The earlier gift of the promotion for the same goods as the source,
    // of the same-goods kind or not as asked.
    model::GoodsDetailDto* findSameGift(const model::GoodsDetailDto& source, const QString& promotionId,
                                        bool isSameGoodsGift) const;
    // Places gift lines right behind the source line (behind its last combo
    // detail for a combo row; at the end when the source is not placed).
    void insertGiftAfterGoods(const LineList& gifts, const model::GoodsDetailDto& source);

    std::optional<LineList> existedGoodsGiftList;
    std::set<const model::GoodsDetailDto*> executedGoodsGiftSet;
};

// A gift handler whose promotions may also give coupons: the coupon gifts
// of its kind are noted before the goods gifts and removed after them when
// no promotion of this run confirmed them.
class PromotionCouponGiftHandler : public PromotionGoodsGiftHandler {
public:
    using PromotionGoodsGiftHandler::PromotionGoodsGiftHandler;

    LineList& handle(LineList& lines) override;

    void initCouponGiftList();
    void removeNotExecutedCouponGift();

    std::vector<model::CouponGift*> existedCouponGiftList;
    std::set<const model::CouponGift*> executedCouponGiftSet;
};

} // namespace pricing
