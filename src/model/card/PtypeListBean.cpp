#include "model/card/PtypeListBean.h"

#include "model/json/Wire.h"

namespace model {

using core::Json;
using namespace wire;

#define MODEL_CARD_GET(kind, name) get(map, #name, r.name);
#define MODEL_CARD_PUT(kind, name) put(j, #name, name);

PtypeListBean PtypeListBean::fromMap(const Json& map)
{
    requireObject(map, "card goods row");
    PtypeListBean r;
    PTYPE_LIST_BEAN_HEAD(MODEL_CARD_GET)
    r.ptypeId = reqText(map, "ptypeId");
    PTYPE_LIST_BEAN_MID(MODEL_CARD_GET)
    r.skuId = reqText(map, "skuId");
    r.unitName = any(map, "unitName");
    r.unitId = reqText(map, "unitId");
    PTYPE_LIST_BEAN_TAIL(MODEL_CARD_GET)
    return r;
}

Json PtypeListBean::toJson() const
{
    Json j = Json::object();
    PTYPE_LIST_BEAN_HEAD(MODEL_CARD_PUT)
    put(j, "ptypeId", ptypeId);
    PTYPE_LIST_BEAN_MID(MODEL_CARD_PUT)
    put(j, "skuId", skuId);
    put(j, "unitName", unitName);
    put(j, "unitId", unitId);
    PTYPE_LIST_BEAN_TAIL(MODEL_CARD_PUT)
    return j;
}

} // namespace model
