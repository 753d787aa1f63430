#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/goods/PromotionGift.h"

#include <QString>

namespace model {

// A gift coupon granted by a promotion: the second kind of promotion gift
// beside a gift goods line. Its kind is always 6 and is not written.
class CouponGift : public PromotionGift {
public:
    QString pid;        // the coupon's id
    QString couponName;
    core::Decimal unitQty; // the gift quantity
    QString promotionId;
    long long promotionType = 0;

    // Every key is required: the texts, the quantity as a number and the
    // promotion type as an integer.
    static CouponGift fromMap(const core::Json& map);
    core::Json toJson() const;

    QString getPromotionId() const override { return promotionId; }
    long long getPromotionType() const override { return promotionType; }
    core::Decimal getPromotionGiftQty() const override { return unitQty; }
    void setPromotionGiftQty(const core::Decimal& qty) override { unitQty = qty; }
    long long getPromotionGiftType() const override { return 6; }
};

} // namespace model
