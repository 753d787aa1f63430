/*
 * Reads and writes gift coupons and promotion gift records key by key with the wire helpers. A
 * coupon's fields are read as required ones, while a gift record's fields fall back to defaults,
 * so an empty map still gives a record with both types -1 and count 0.
 */
#include "model/goodsbill/GiftRecords.h"

#include "model/json/Wire.h"

namespace model {

using core::Json;
using namespace wire;

CouponGift CouponGift::fromMap(const Json& map)
{
    requireObject(map, "gift coupon");
    CouponGift c;
    c.pid = reqText(map, "pid");
    c.couponName = reqText(map, "couponName");
    c.unitQty = reqNum(map, "unitQty");
    c.promotionId = reqText(map, "promotionId");
    c.promotionType = reqInt(map, "promotionType");
    return c;
}

Json CouponGift::toJson() const
{
    Json j = Json::object();
    put(j, "pid", pid);
    put(j, "couponName", couponName);
    put(j, "unitQty", unitQty);
    put(j, "promotionId", promotionId);
    j["promotionType"] = promotionType;
    return j;
}

PromotionGiftRecord PromotionGiftRecord::fromMap(const Json& map)
{
    requireObject(map, "promotion gift record");
    PromotionGiftRecord r;
    r.promotionId = textOr(map, "promotionId", QString());
    r.promotionType = intOr(map, "promotionType", -1);
    r.giftType = intOr(map, "giftType", -1);
    // The test is for presence and not for a value above 0: "giftCount" 0 beside "giftMaxQty" 5
    // gives 0.
    if (auto count = optNum(map, "giftCount"))
        r.giftCount = *count;
    else
        r.giftCount = numOr(map, "giftMaxQty", core::Decimal(0));
    return r;
}

Json PromotionGiftRecord::toJson() const
{
    Json j = Json::object();
    put(j, "promotionId", promotionId);
    j["promotionType"] = promotionType;
    j["giftType"] = giftType;
    // A record written here is read back through the second branch of fromMap.
    put(j, "giftMaxQty", giftCount);
    return j;
}

} // namespace model
