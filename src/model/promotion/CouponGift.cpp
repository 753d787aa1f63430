#include "model/promotion/CouponGift.h"

#include "model/json/Wire.h"

namespace model {

using core::Json;
using namespace wire;

CouponGift CouponGift::fromMap(const Json& map)
{
    requireObject(map, "coupon gift");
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

} // namespace model
