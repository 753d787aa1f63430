/*
 * Turns SKUs, units, price rows, full barcodes and goods classes into records and back to JSON,
 * and gives numbered access to the six property slots of a SKU. A record's readers and writers
 * share a field table that is built on first use and then only read. The two unit records with
 * prices start from one common key list, so a change there reaches both. Goods classes are only
 * read, and the unit of newly created goods is only written, key by key without a table.
 */
#include "model/goods/PtypePriceDto.h"
#include "model/goods/SkuBean.h"
#include "model/goods/UnitsBean.h"
#include "model/goods/GoodsFields.h"

#include <QHash>

namespace model {

namespace f = core::fields;

namespace {

using Sku = SkuBean;

const auto& skuFields()
{
    // The slots are flat numbered keys, not an array, so a further slot would need its members,
    // its four keys here, and another case in pick with its callers. costPrice stays raw JSON, so
    // no number conversion touches it between reading and writing.
    static const auto table = f::table(
        f::field("check", &Sku::check), f::field("costPrice", &Sku::costPrice),
        f::field("createTime", &Sku::createTime), f::field("deleted", &Sku::deleted), f::field("id", &Sku::id),
        f::field("memo", &Sku::memo), f::field("picUrl", &Sku::picUrl), f::field("profileId", &Sku::profileId),
        f::field("propId1", &Sku::propId1), f::field("propId2", &Sku::propId2), f::field("propId3", &Sku::propId3),
        f::field("propId4", &Sku::propId4), f::field("propId5", &Sku::propId5), f::field("propId6", &Sku::propId6),
        f::field("propName1", &Sku::propName1), f::field("propName2", &Sku::propName2),
        f::field("propName3", &Sku::propName3), f::field("propName4", &Sku::propName4),
        f::field("propName5", &Sku::propName5), f::field("propName6", &Sku::propName6),
        f::field("propNames", &Sku::propNames), f::field("propvalueId1", &Sku::propvalueId1),
        f::field("propvalueId2", &Sku::propvalueId2), f::field("propvalueId3", &Sku::propvalueId3),
        f::field("propvalueId4", &Sku::propvalueId4), f::field("propvalueId5", &Sku::propvalueId5),
        f::field("propvalueId6", &Sku::propvalueId6), f::field("propvalueName1", &Sku::propvalueName1),
        f::field("propvalueName2", &Sku::propvalueName2), f::field("propvalueName3", &Sku::propvalueName3),
        f::field("propvalueName4", &Sku::propvalueName4), f::field("propvalueName5", &Sku::propvalueName5),
        f::field("propvalueName6", &Sku::propvalueName6), f::field("propvalueNames", &Sku::propvalueNames),
        f::field("fullbarcode", &Sku::fullbarcode), f::field("ptypeId", &Sku::ptypeId),
        f::field("stoped", &Sku::stoped), f::field("updateTime", &Sku::updateTime));
    return table;
}

} // namespace

std::optional<SkuBean> SkuBean::fromMap(const core::Json& map)
{
    // Null is caught before the table is used, so that "no SKU" stays distinct from a SKU whose
    // fields are all unset. The unit readers differ: for them null gives an empty record.
    if (map.is_null())
        return std::nullopt;
    return f::readNew<SkuBean>(skuFields(), map, "sku");
}

core::Json SkuBean::toJson() const { return f::write(skuFields(), *this); }

namespace {
// Chooses one of six fields by its slot, counted from 1: slot 2 returns b. It hands back a
// reference to the argument itself, so callers must pass members that outlive the call, not
// temporaries.
const std::optional<QString>& pick(int slot, const std::optional<QString>& a, const std::optional<QString>& b,
                                   const std::optional<QString>& c, const std::optional<QString>& d,
                                   const std::optional<QString>& e, const std::optional<QString>& f)
{
    // Static because a reference to it is returned; a local object would be gone by the time the
    // caller reads it.
    static const std::optional<QString> none;
    switch (slot) {
    case 1: return a;
    case 2: return b;
    case 3: return c;
    case 4: return d;
    case 5: return e;
    case 6: return f;
    // Slots such as 0 or 7 read as an unset field instead of failing, so a caller that counts from
    // 0 gets no error, only an empty first result and the others shifted by one.
    default: return none;
    }
}
} // namespace

// This and the three accessors below return references into the SKU: they are valid only while it
// lives and show later changes to the field. Copy the value if the SKU may go away first.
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

namespace {

// The keys both unit records share, in their order: UnitsBean holds the
// prices as numbers, a combo row's UnitBean as texts.
template <class U>
auto unitHead()
{
    // The member types of U decide how each key is held: buyPrice becomes a Decimal in UnitsBean
    // and a text in UnitBean. Both classes must therefore have members with all 22 of these names,
    // or the template does not compile.
    return f::table(
        f::field("barcode", &U::barcode), f::field("buyPrice", &U::buyPrice), f::field("createTime", &U::createTime),
        f::field("id", &U::id), f::field("minSalePrice", &U::minSalePrice), f::field("preprice1", &U::preprice1),
        f::field("preprice10", &U::preprice10), f::field("preprice2", &U::preprice2),
        f::field("preprice3", &U::preprice3), f::field("preprice4", &U::preprice4),
        f::field("preprice5", &U::preprice5), f::field("preprice6", &U::preprice6),
        f::field("preprice7", &U::preprice7), f::field("preprice8", &U::preprice8),
        f::field("preprice9", &U::preprice9), f::field("profileId", &U::profileId), f::field("ptypeId", &U::ptypeId),
        f::field("retailPrice", &U::retailPrice), f::field("unitCode", &U::unitCode),
        f::field("unitName", &U::unitName), f::field("unitRate", &U::unitRate), f::field("updateTime", &U::updateTime));
}

const auto& unitsFields()
{
    // The weight exists only in UnitsBean, so it is joined on after the shared keys: 22 and 1 make
    // 23. Put into unitHead, it would also be demanded of UnitBean.
    static const auto table =
        std::tuple_cat(unitHead<UnitsBean>(), f::table(f::field("ptypeWeight", &UnitsBean::ptypeWeight)));
    return table;
}

const auto& unitFields()
{
    static const auto table = unitHead<UnitBean>();
    return table;
}

using Pu = PtypeUnitDto;

const auto& ptypeUnitFields()
{
    // Only the id is required. The unit name is a plain text and not an optional, so a missing
    // name can't be told from an empty one after reading.
    static const auto table = f::table(
        f::field("id", &Pu::id).required(), f::field("profileId", &Pu::profileId), f::field("ptypeId", &Pu::ptypeId),
        f::field("unitCode", &Pu::unitCode), f::field("unitName", &Pu::unitName), f::field("unitRate", &Pu::unitRate),
        f::field("barcode", &Pu::barcode), f::field("createTime", &Pu::createTime),
        f::field("updateTime", &Pu::updateTime));
    return table;
}

} // namespace

// The last argument accepts null and gives a unit with all fields unset. Such units have no id and
// so compare equal to each other.
UnitsBean UnitsBean::fromMap(const core::Json& map) { return f::readNew<UnitsBean>(unitsFields(), map, "unit", true); }

core::Json UnitsBean::toJson() const { return core::fields::write(unitsFields(), *this); }

// Follows operator==, which looks at the id alone: units with the same id but different prices are
// equal and must hash alike, and units without an id share the hash 0.
std::size_t UnitsBean::hashCode() const { return id ? qHash(*id) : 0; }

UnitBean UnitBean::fromMap(const core::Json& map) { return f::readNew<UnitBean>(unitFields(), map, "unit", true); }

core::Json UnitBean::toJson() const { return f::write(unitFields(), *this); }

PtypeUnitDto PtypeUnitDto::fromJson(const core::Json& map)
{
    // The null option is not passed here: the id is required, so there is no valid empty unit to
    // give back.
    return f::readNew<PtypeUnitDto>(ptypeUnitFields(), map, "unit");
}

core::Json PtypeUnitDto::toJson() const { return f::write(ptypeUnitFields(), *this); }

Unit Unit::forNewGoods(const QString& name)
{
    Unit u;
    // The goods have no ids yet, so both are the text "0", set and not left out.
    u.id = QStringLiteral("0");
    u.ptypeId = QStringLiteral("0");
    // Code 1 marks the base unit, and with rate 1 one such unit counts as exactly one base unit.
    u.unitCode = 1;
    u.unitName = name;
    u.unitRate = 1;
    // Sets an empty text, which is not the same as leaving the optional unset.
    u.barcode = QString();
    return u;
}

core::Json Unit::toJson() const
{
    // Built by hand because ten of the 16 keys have no member: profileId here and the nine names
    // in the loop below. They are written as null so that the object has the same keys for every
    // unit.
    core::Json j = core::Json::object();
    j["id"] = core::jsonOf(id);
    j["profileId"] = nullptr;
    j["ptypeId"] = core::jsonOf(ptypeId);
    j["unitCode"] = core::jsonOf(unitCode);
    j["unitName"] = core::jsonOf(unitName);
    j["unitRate"] = core::jsonOf(unitRate);
    j["barcode"] = core::jsonOf(barcode);
    for (const char* k : {"createTime", "updateTime", "ptypeLength", "ptypeWidth", "ptypeHeight", "ptypeVolume",
                          "ptypeLengthUnit", "ptypeWeight", "ptypeWeightUnit"})
        j[k] = nullptr;
    return j;
}

namespace {

using Pp = PtypePriceDto;

const auto& priceFields()
{
    // Prices are optional, so a price that was not given stays distinct from a price of 0; test
    // for a value before calculating. skuPrice is a whole number, the other three are Decimals.
    static const auto table = f::table(
        f::field("ptypeId", &Pp::ptypeId), f::field("skuId", &Pp::skuId), f::field("unitId", &Pp::unitId),
        f::field("skuPrice", &Pp::skuPrice), f::field("retailPrice", &Pp::retailPrice),
        f::field("otypePrice", &Pp::otypePrice), f::field("vipPrice", &Pp::vipPrice));
    return table;
}

// Its ids are JSON integers.
using Fb = PtypeFullbarcodeDto;

const auto& fullbarcodeFields()
{
    // These ids are held as integers, while SKUs, units and price rows hold theirs as texts, so
    // one side must be converted before they are compared.
    static const auto table = f::table(
        f::field("createTime", &Fb::createTime), f::field("defaulted", &Fb::defaulted),
        f::field("fullbarcode", &Fb::fullbarcode), f::field("id", &Fb::id), f::field("profileId", &Fb::profileId),
        f::field("ptypeId", &Fb::ptypeId), f::field("skuId", &Fb::skuId), f::field("unitId", &Fb::unitId),
        f::field("updateTime", &Fb::updateTime));
    return table;
}

using Gt = GoodsType;

// Only read.
const auto& goodsTypeFields()
{
    // An object without "fullname" is refused, while one without "typeid" leaves typeId unset.
    static const auto table =
        f::table(f::field("fullname", &Gt::fullname).required(), f::field("typeid", &Gt::typeId));
    return table;
}

} // namespace

PtypePriceDto PtypePriceDto::fromMap(const core::Json& map)
{
    return f::readNew<PtypePriceDto>(priceFields(), map, "price row");
}

core::Json PtypePriceDto::toJson() const { return f::write(priceFields(), *this); }

PtypeFullbarcodeDto PtypeFullbarcodeDto::fromMap(const core::Json& map)
{
    // Null is accepted and gives the same result as an empty object: every field unset. A caller
    // that must tell the two apart has to test the JSON first.
    return f::readNew<PtypeFullbarcodeDto>(fullbarcodeFields(), map, "full barcode", true);
}

core::Json PtypeFullbarcodeDto::toJson() const
{
    return core::fields::write(fullbarcodeFields(), *this);
}

GoodsType GoodsType::fromMap(const core::Json& map)
{
    return f::readNew<GoodsType>(goodsTypeFields(), map, "goods class");
}

} // namespace model
