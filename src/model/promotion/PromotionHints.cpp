/*
 * Reads a promotion hint from a JSON object and writes it back under the same five keys, all of
 * them required. The object check runs first, so the key lookups below it can rely on having an
 * object.
 */
#include "model/promotion/PromotionHints.h"

#include "model/json/Wire.h"

namespace model {

using namespace wire;

PromotionHints PromotionHints::fromMap(const core::Json& map)
{
    requireObject(map, "promotionHints item");
    PromotionHints h;
    h.promotionId = reqText(map, "promotionId");
    h.promotionType = reqInt(map, "promotionType");
    h.typeName = reqText(map, "typeName");
    h.showDetail = reqBool(map, "showDetail");
    h.hints = reqText(map, "hints");
    return h;
}

core::Json PromotionHints::toJson() const
{
    core::Json j = core::Json::object();
    j["promotionId"] = text(promotionId);
    j["promotionType"] = integer(promotionType);
    j["typeName"] = text(typeName);
    j["hints"] = text(hints);
    j["showDetail"] = showDetail;
    return j;
}

} // namespace model
