#include "model/base/Otype.h"
#include "model/base/RelationBillListBean.h"
#include "model/json/Wire.h"

#define OTYPE_FIELDS(F) F(id) F(profileId) F(fullname) F(enable) F(ocategory)
#define RELATION_BILL_FIELDS(F)                                                                                       \
    F(createType) F(createTypeName) F(date) F(deleErrorMsg) F(fields) F(modErrorMsg) F(number) F(postState)            \
    F(processType) F(showDetail) F(sourceId) F(status) F(vchcode) F(vchtype) F(vchtypeEnum) F(vchtypeName)

namespace model {

Otype Otype::fromJson(const core::Json& map)
{
    wire::requireObject(map, "store");
    Otype rec_;
    const core::Json& map_ = map;
    OTYPE_FIELDS(MODEL_WIRE_GET)
    return rec_;
}

core::Json Otype::toJson() const
{
    core::Json json_ = core::Json::object();
    OTYPE_FIELDS(MODEL_WIRE_PUT)
    return json_;
}

RelationBillListBean RelationBillListBean::fromMap(const core::Json& map)
{
    RelationBillListBean rec_;
    if (map.is_null())
        return rec_;
    wire::requireObject(map, "relation bill");
    const core::Json& map_ = map;
    RELATION_BILL_FIELDS(MODEL_WIRE_GET)
    return rec_;
}

core::Json RelationBillListBean::toJson() const
{
    core::Json json_ = core::Json::object();
    RELATION_BILL_FIELDS(MODEL_WIRE_PUT)
    return json_;
}

} // namespace model
