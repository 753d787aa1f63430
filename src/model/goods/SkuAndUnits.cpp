#include "model/goods/PtypePriceDto.h"
#include "model/goods/SkuBean.h"
#include "model/goods/UnitsBean.h"
#include "model/json/Wire.h"

#include <QHash>

#define SKU_FIELDS(F)                                                                                                 \
    F(costPrice) F(createTime) F(deleted) F(id) F(memo) F(picUrl) F(profileId) F(propId1) F(propId2) F(propId3)        \
    F(propId4) F(propId5) F(propId6) F(propName1) F(propName2) F(propName3) F(propName4) F(propName5) F(propName6)     \
    F(propNames) F(propvalueId1) F(propvalueId2) F(propvalueId3) F(propvalueId4) F(propvalueId5) F(propvalueId6)       \
    F(propvalueName1) F(propvalueName2) F(propvalueName3) F(propvalueName4) F(propvalueName5) F(propvalueName6)        \
    F(propvalueNames) F(fullbarcode) F(ptypeId) F(stoped) F(updateTime)

#define UNIT_COMMON_HEAD(F)                                                                                           \
    F(barcode) F(buyPrice) F(createTime) F(id) F(minSalePrice) F(preprice1) F(preprice10) F(preprice2) F(preprice3)    \
    F(preprice4) F(preprice5) F(preprice6) F(preprice7) F(preprice8) F(preprice9) F(profileId) F(ptypeId)              \
    F(retailPrice) F(unitCode) F(unitName) F(unitRate) F(updateTime)
#define UNITS_BEAN_FIELDS(F) UNIT_COMMON_HEAD(F) F(ptypeWeight)

#define PTYPE_UNIT_FIELDS(F)                                                                                          \
    F(id) F(profileId) F(ptypeId) F(unitCode) F(unitName) F(unitRate) F(barcode) F(createTime) F(updateTime)
#define PTYPE_PRICE_FIELDS(F) F(ptypeId) F(skuId) F(unitId) F(skuPrice) F(retailPrice) F(otypePrice) F(vipPrice)
#define FULLBARCODE_FIELDS(F)                                                                                         \
    F(createTime) F(defaulted) F(fullbarcode) F(id) F(profileId) F(ptypeId) F(skuId) F(unitId) F(updateTime)

namespace model {

using namespace wire;

std::optional<SkuBean> SkuBean::fromMap(const core::Json& map)
{
    if (map.is_null())
        return std::nullopt;
    requireObject(map, "sku");
    SkuBean rec_;
    const core::Json& map_ = map;
    rec_.check = boolOr(map, "check", false);
    SKU_FIELDS(MODEL_WIRE_GET)
    return rec_;
}

core::Json SkuBean::toJson() const
{
    core::Json json_ = core::Json::object();
    put(json_, "check", check);
    SKU_FIELDS(MODEL_WIRE_PUT)
    return json_;
}

namespace {
const std::optional<QString>& pick(int slot, const std::optional<QString>& a, const std::optional<QString>& b,
                                   const std::optional<QString>& c, const std::optional<QString>& d,
                                   const std::optional<QString>& e, const std::optional<QString>& f)
{
    static const std::optional<QString> none;
    switch (slot) {
    case 1: return a;
    case 2: return b;
    case 3: return c;
    case 4: return d;
    case 5: return e;
    case 6: return f;
    default: return none;
    }
}
} // namespace

const std::optional<QString>& SkuBean::propId(int s) const
{
    return pick(s, propId1, propId2, propId3, propId4, propId5, propId6);
}
const std::optional<QString>& SkuBean::propName(int s) const
{
    return pick(s, propName1, propName2, propName3, propName4, propName5, propName6);
}
const std::optional<QString>& SkuBean::propvalueId(int s) const
{
    return pick(s, propvalueId1, propvalueId2, propvalueId3, propvalueId4, propvalueId5, propvalueId6);
}
const std::optional<QString>& SkuBean::propvalueName(int s) const
{
    return pick(s, propvalueName1, propvalueName2, propvalueName3, propvalueName4, propvalueName5, propvalueName6);
}

UnitsBean UnitsBean::fromMap(const core::Json& map)
{
    UnitsBean rec_;
    if (map.is_null())
        return rec_;
    requireObject(map, "unit");
    const core::Json& map_ = map;
    UNITS_BEAN_FIELDS(MODEL_WIRE_GET)
    return rec_;
}

core::Json UnitsBean::toJson() const
{
    core::Json json_ = core::Json::object();
    UNITS_BEAN_FIELDS(MODEL_WIRE_PUT)
    return json_;
}

std::size_t UnitsBean::hashCode() const { return id ? qHash(*id) : 0; }

UnitBean UnitBean::fromMap(const core::Json& map)
{
    UnitBean rec_;
    if (map.is_null())
        return rec_;
    requireObject(map, "unit");
    const core::Json& map_ = map;
    UNIT_COMMON_HEAD(MODEL_WIRE_GET)
    return rec_;
}

core::Json UnitBean::toJson() const
{
    core::Json json_ = core::Json::object();
    UNIT_COMMON_HEAD(MODEL_WIRE_PUT)
    return json_;
}

PtypeUnitDto PtypeUnitDto::fromJson(const core::Json& map)
{
    requireObject(map, "unit");
    PtypeUnitDto u;
    u.id = reqText(map, "id");
    get(map, "profileId", u.profileId);
    get(map, "ptypeId", u.ptypeId);
    get(map, "unitCode", u.unitCode);
    u.unitName = textOr(map, "unitName", QString());
    get(map, "unitRate", u.unitRate);
    get(map, "barcode", u.barcode);
    get(map, "createTime", u.createTime);
    get(map, "updateTime", u.updateTime);
    return u;
}

core::Json PtypeUnitDto::toJson() const
{
    core::Json json_ = core::Json::object();
    PTYPE_UNIT_FIELDS(MODEL_WIRE_PUT)
    return json_;
}

Unit Unit::forNewGoods(const QString& name)
{
    Unit u;
    u.id = QStringLiteral("0");
    u.ptypeId = QStringLiteral("0");
    u.unitCode = 1;
    u.unitName = name;
    u.unitRate = 1;
    u.barcode = QString();
    return u;
}

core::Json Unit::toJson() const
{
    core::Json j = core::Json::object();
    j["id"] = text(id);
    j["profileId"] = nullptr;
    j["ptypeId"] = text(ptypeId);
    j["unitCode"] = integer(unitCode);
    j["unitName"] = text(unitName);
    j["unitRate"] = integer(unitRate);
    j["barcode"] = text(barcode);
    for (const char* k : {"createTime", "updateTime", "ptypeLength", "ptypeWidth", "ptypeHeight", "ptypeVolume",
                          "ptypeLengthUnit", "ptypeWeight", "ptypeWeightUnit"})
        j[k] = nullptr;
    return j;
}

PtypePriceDto PtypePriceDto::fromMap(const core::Json& map)
{
    requireObject(map, "price row");
    PtypePriceDto rec_;
    const core::Json& map_ = map;
    PTYPE_PRICE_FIELDS(MODEL_WIRE_GET)
    return rec_;
}

core::Json PtypePriceDto::toJson() const
{
    core::Json json_ = core::Json::object();
    PTYPE_PRICE_FIELDS(MODEL_WIRE_PUT)
    return json_;
}

PtypeFullbarcodeDto PtypeFullbarcodeDto::fromMap(const core::Json& map)
{
    PtypeFullbarcodeDto rec_;
    if (map.is_null())
        return rec_;
    requireObject(map, "full barcode");
    const core::Json& map_ = map;
    FULLBARCODE_FIELDS(MODEL_WIRE_GET)
    return rec_;
}

core::Json PtypeFullbarcodeDto::toJson() const
{
    core::Json json_ = core::Json::object();
    FULLBARCODE_FIELDS(MODEL_WIRE_PUT)
    return json_;
}

GoodsType GoodsType::fromMap(const core::Json& map)
{
    requireObject(map, "goods class");
    GoodsType t;
    t.fullname = reqText(map, "fullname");
    t.typeId = optText(map, "typeid");
    return t;
}

} // namespace model
