#include "model/promotion/PromotionPtype.h"

#include "model/json/Wire.h"

namespace model {

using core::Json;
using namespace wire;

#define MODEL_PROMOTION_GET(kind, name) get(map, #name, r.name);
#define MODEL_PROMOTION_PUT(kind, name) put(j, #name, name);

PromotionPtype PromotionPtype::fromMap(const Json& map)
{
    requireObject(map, "promotion goods row");
    PromotionPtype r;
    PROMOTION_PTYPE_FIELDS(MODEL_PROMOTION_GET)
    r.comboDetail = optList<PtypeListModel>(map, "comboDetail", [](const Json& item) {
        requireObject(item, "comboDetail");
        return PtypeListModel::fromMap(item);
    });
    if (!r.comboDetail)
        r.comboDetail.emplace();
    return r;
}

Json PromotionPtype::toJson() const
{
    Json j = Json::object();
    PROMOTION_PTYPE_FIELDS(MODEL_PROMOTION_PUT)
    j["comboDetail"] = list(comboDetail);
    return j;
}

} // namespace model
