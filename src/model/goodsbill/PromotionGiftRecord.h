#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include "model/goods/PromotionGift.h"

#include <QString>

namespace model {

// A gift coupon that a promotion grants (gift kind 6).
class CouponGift : public PromotionGift {
public:
    QString pid;
    QString couponName;
    core::Decimal unitQty; // the gift quantity
    QString promotionId;
    long long promotionType = 0;
    static constexpr long long kPromotionGiftType = 6; // not on the wire

    CouponGift() = default;
    CouponGift(const CouponGift&) = default;
    CouponGift& operator=(const CouponGift&) = default;

    QString getPromotionId() const override { return promotionId; }
    long long getPromotionType() const override { return promotionType; }
    core::Decimal getPromotionGiftQty() const override { return unitQty; }
    void setPromotionGiftQty(const core::Decimal& qty) override { unitQty = qty; }
    long long getPromotionGiftType() const override { return kPromotionGiftType; }

    // Every key required with its type.
    static CouponGift fromMap(const core::Json& map);
    core::Json toJson() const; // "pid", "couponName", "unitQty", "promotionId", "promotionType"
};

// How many gifts one promotion allows on a bill. The count goes out as
// "giftMaxQty" and comes back from the back end as "giftCount"; a record the
// till wrote itself (a bill kept offline) carries only "giftMaxQty", which is
// read when "giftCount" is absent so that the count survives the round trip.
class PromotionGiftRecord {
public:
    QString promotionId;
    long long promotionType = -1;
    long long giftType = -1; // 1 gift goods, 6 gift coupons
    core::Decimal giftCount;

    PromotionGiftRecord() = default;
    PromotionGiftRecord(QString promotionId, long long promotionType, long long giftType, core::Decimal giftCount)
        : promotionId(std::move(promotionId))
        , promotionType(promotionType)
        , giftType(giftType)
        , giftCount(std::move(giftCount))
    {
    }

    static PromotionGiftRecord fromMap(const core::Json& map);
    core::Json toJson() const; // "promotionId", "promotionType", "giftType", "giftMaxQty"
};

} // namespace model
