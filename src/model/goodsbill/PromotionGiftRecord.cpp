#include "model/goodsbill/PromotionGiftRecord.h"

#include "model/json/Wire.h"

namespace model {

using core::Json;
using namespace wire;

PromotionGiftRecord PromotionGiftRecord::fromMap(const Json& map)
{
    requireObject(map, "promotion gift record");
    PromotionGiftRecord r;
    r.promotionId = textOr(map, "promotionId", QString());
    r.promotionType = intOr(map, "promotionType", -1);
    r.giftType = intOr(map, "giftType", -1);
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
    put(j, "giftMaxQty", giftCount);
    return j;
}

} // namespace model
