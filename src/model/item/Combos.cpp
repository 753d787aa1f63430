#include "model/item/Combos.h"

#include "core/BaseTypeUtil.h"
#include "model/goods/PropsHelper.h"
#include "model/item/DisplayFixed.h"
#include "model/json/Wire.h"

namespace model {

using core::Decimal;
using core::Json;
using namespace wire;

namespace {

void getField(const Json& m, const char* k, std::optional<QString>& f) { f = optText(m, k); }
void getField(const Json& m, const char* k, Json& f) { f = any(m, k); }
void getField(const Json& m, const char* k, std::optional<bool>& f) { f = optBool(m, k); }
void getField(const Json& m, const char* k, std::optional<long long>& f) { f = optInt(m, k); }
void getField(const Json& m, const char* k, std::optional<Decimal>& f) { f = optNum(m, k); }

} // namespace

#define COMBO_GET(kind, name) getField(map, #name, r.name);
#define COMBO_PUT(kind, name) put(j, #name, name);

PtypeComboBean PtypeComboBean::fromMap(const Json& map)
{
    PtypeComboBean r;
    if (map.is_null())
        return r;
    requireObject(map, "ptypeCombo");
    COMBO_PART_FIELDS(COMBO_GET)
    return r;
}

Json PtypeComboBean::toJson() const
{
    Json j = Json::object();
    COMBO_PART_FIELDS(COMBO_PUT)
    return j;
}

PtypeSuitUnit PtypeSuitUnit::fromMap(const Json& map)
{
    PtypeSuitUnit r;
    if (map.is_null())
        return r;
    requireObject(map, "unit");
    COMBO_UNIT_FIELDS(COMBO_GET)
    return r;
}

Json PtypeSuitUnit::toJson() const
{
    Json j = Json::object();
    COMBO_UNIT_FIELDS(COMBO_PUT)
    return j;
}

PtypePicBean PtypePicBean::fromMap(const Json& map)
{
    PtypePicBean r;
    if (map.is_null())
        return r;
    requireObject(map, "ptypePic");
    COMBO_PIC_FIELDS(COMBO_GET)
    return r;
}

Json PtypePicBean::toJson() const
{
    Json j = Json::object();
    COMBO_PIC_FIELDS(COMBO_PUT)
    return j;
}

BrandtypeBean BrandtypeBean::fromMap(const Json& map)
{
    BrandtypeBean r;
    if (map.is_null())
        return r;
    requireObject(map, "brandtype");
    COMBO_BRAND_FIELDS(COMBO_GET)
    return r;
}

Json BrandtypeBean::toJson() const
{
    Json j = Json::object();
    COMBO_BRAND_FIELDS(COMBO_PUT)
    return j;
}

PtypeBean PtypeBean::fromMap(const Json& map)
{
    PtypeBean r;
    if (map.is_null())
        return r;
    requireObject(map, "ptype");
    COMBO_PTYPE_FIELDS_1(COMBO_GET)
    r.typeid_ = any(map, "typeid");
    COMBO_PTYPE_FIELDS_2(COMBO_GET)
    r.barcode = any(map, "barcode");
    if (r.barcode.is_null())
        r.barcode = "";
    COMBO_PTYPE_FIELDS_3(COMBO_GET)
    return r;
}

Json PtypeBean::toJson() const
{
    Json j = Json::object();
    COMBO_PTYPE_FIELDS_1(COMBO_PUT)
    j["typeid"] = typeid_;
    COMBO_PTYPE_FIELDS_2(COMBO_PUT)
    j["barcode"] = barcode;
    COMBO_PTYPE_FIELDS_3(COMBO_PUT)
    return j;
}

PtypeSuitDetailModel PtypeSuitDetailModel::fromMap(const Json& map)
{
    PtypeSuitDetailModel r;
    if (map.is_null())
        return r;
    requireObject(map, "combo detail");
    COMBO_DETAIL_FIELDS_1(COMBO_GET)
    r.ptypeId = reqText(map, "ptypeId");
    r.skuId = reqText(map, "skuId");
    r.unitId = reqText(map, "unitId");
    COMBO_DETAIL_FIELDS_2(COMBO_GET)
    const Json* ptype = optObject(map, "ptype");
    if (!ptype)
        throw core::JsonReadError("ptype: required");
    r.ptype = PtypeBean::fromMap(*ptype);
    const Json* brand = optObject(map, "brandtype");
    if (!brand)
        throw core::JsonReadError("brandtype: required");
    r.brandtype = BrandtypeBean::fromMap(*brand);
    r.ptypePic = PtypePicBean::fromMap(any(map, "ptypePic"));
    r.sku = SkuBean::fromMap(any(map, "sku"));
    r.unit = UnitBean::fromMap(any(map, "unit"));
    COMBO_DETAIL_FIELDS_3(COMBO_GET)
    return r;
}

Json PtypeSuitDetailModel::toJson() const
{
    Json j = Json::object();
    COMBO_DETAIL_FIELDS_1(COMBO_PUT)
    put(j, "ptypeId", ptypeId);
    put(j, "skuId", skuId);
    put(j, "unitId", unitId);
    COMBO_DETAIL_FIELDS_2(COMBO_PUT)
    j["ptype"] = ptype ? ptype->toJson() : Json(nullptr);
    j["brandtype"] = brandtype ? brandtype->toJson() : Json(nullptr);
    j["ptypePic"] = ptypePic.toJson();
    j["sku"] = sku ? sku->toJson() : Json(nullptr);
    j["unit"] = unit.toJson();
    COMBO_DETAIL_FIELDS_3(COMBO_PUT)
    return j;
}

PtypeSuitModel PtypeSuitModel::fromMap(const Json& map)
{
    requireObject(map, "combo");
    PtypeSuitModel r;
    r.unitId = textOr(map, "unitId", QString());
    r.id = reqText(map, "id");
    COMBO_SUIT_FIELDS_1(COMBO_GET)
    r.typeid_ = optText(map, "typeid");
    COMBO_SUIT_FIELDS_2(COMBO_GET)
    r.ptypeCombo = PtypeComboBean::fromMap(any(map, "ptypeCombo"));
    r.picUrl = any(map, "picUrl");
    COMBO_SUIT_FLAT_FIELDS(COMBO_GET)
    r.unit = PtypeSuitUnit::fromMap(any(map, "unit"));
    const Json* details = optArray(map, "suitDetails");
    if (!details)
        throw core::JsonReadError("suitDetails: required");
    for (const Json& d : *details)
        r.suitDetails.push_back(PtypeSuitDetailModel::fromMap(d));
    r.count = 1;
    return r;
}

Json PtypeSuitModel::toJson() const
{
    Json j = Json::object();
    put(j, "unitId", unitId);
    put(j, "id", id);
    COMBO_SUIT_FIELDS_1(COMBO_PUT)
    put(j, "typeid", typeid_);
    COMBO_SUIT_FIELDS_2(COMBO_PUT)
    j["ptypeCombo"] = ptypeCombo.toJson();
    j["picUrl"] = picUrl;
    COMBO_SUIT_FLAT_FIELDS(COMBO_PUT)
    j["unit"] = unit.toJson();
    return j;
}

namespace {

// A value that must be text or none; anything else is taken as none.
std::optional<QString> textOrNone(const Json& v)
{
    return v.is_string() ? std::optional<QString>(core::qstr(v.get<std::string>())) : std::nullopt;
}

// A whole number, or 0.
long long integerOr0(const Json& v) { return v.is_number_integer() ? v.get<long long>() : 0; }

Decimal product(const std::optional<Decimal>& a, const Decimal& b) { return a.value_or(Decimal(0)) * b; }

} // namespace

GoodsDetailDto PtypeSuitModel::changeModel(const std::optional<QString>& ktypeId) const
{
    GoodsDetailDto line;
    const Decimal p = DisplayFixed::asReal(PriceRounding::priceFixed(ptypeCombo.total.value_or(Decimal(0))));
    line.costPrice = p;
    line.currencyPrice = p;
    line.currencyDisedTaxedPrice = p;
    line.currencyDisedPrice = p;
    const Decimal whole = p * Decimal(1);
    line.currencyDisedTaxedTotal = whole;
    line.currencyDisedTotal = whole;
    line.currencyTaxTotal = whole;
    line.currencyTotal = whole;
    line.currencyPreferentialTotal = Decimal(0);
    line.fullbarcode = barcode.value_or(QString());
    line.batchNo = QString();
    line.comboId = textOrNone(ptypeCombo.comboId).value_or(id);
    line.comboRowId = textOrNone(rowindex).value_or(QString());
    line.comboRowParId = QStringLiteral("0");
    line.comboRow = true;
    line.needPrintName = ptypeCombo.needPrintName;
    line.profileId = profileId;
    line.picUrl = textOrNone(picUrl).value_or(QString());
    line.discount = Decimal(1);
    line.pFullName = fullname.value_or(QString());
    line.pUserCode = usercode;
    line.ptypeId = id;
    line.unitId = unit.id.value_or(QString());
    line.unitName = unit.unitName.value_or(QString());
    line.unitRate = unit.unitRate;
    line.unitQty = Decimal(1);
    line.kfullname = QString();
    line.ktypeId = ktypeId;
    line.skuPrice = 0;
    line.costMode = integerOr0(costMode);
    line.pcategory = decimalOf(pcategory).value_or(Decimal(0));
    return line;
}

GoodsDetailDto PtypeSuitDetailModel::changeModel(long long count) const
{
    GoodsDetailDto line;
    const PtypeBean goods = ptype.value_or(PtypeBean());
    line.pcategory = goods.pcategory.value_or(Decimal(0));
    if (sku) {
        // Slots whose id is exactly "0" are unused; a missing id is not "0".
        std::vector<PtypePropDto> props;
        for (int slot = 1; slot <= 6; ++slot) {
            if (sku->propId(slot) == QStringLiteral("0"))
                continue;
            PtypePropDto prop;
            prop.propIndex = slot - 1;
            prop.propvalueId = sku->propvalueId(slot);
            prop.propvalueName = sku->propvalueName(slot);
            props.push_back(prop);
        }
        line.prop = std::move(props);
        PropsHelper::setPropValueString(line);
    }
    line.pUserCode = goods.usercode;
    line.standard = goods.standard.value_or(QString());
    line.ptypetype = goods.ptypeType.value_or(QString());
    line.protectDays = goods.protectDays;
    line.costMode = integerOr0(goods.costMode);
    line.comboRow = false;
    line.picUrl = ptypePic.picUrl.value_or(QString());
    line.snenabled = goods.snenabled.value_or(0);
    line.batchenabled = goods.batchenabled.value_or(false);
    line.comboId = comboId.value_or(QString());
    line.comboDetailId = id;
    line.profileId = profileId;
    line.skuId = skuId;
    line.unitId = unitId;
    const Decimal times(count);
    line.unitQty = product(qty, times);
    const Decimal unitPrice = price.value_or(Decimal(0));
    line.costPrice = unitPrice;
    line.currencyPrice = unitPrice;
    line.currencyDisedTaxedPrice = unitPrice;
    line.currencyDisedPrice = unitPrice;
    line.currencyTotal = product(total, times);
    line.currencyDisedTaxedTotal = line.currencyTotal;
    line.currencyDisedTotal = line.currencyTotal;
    line.propenabled = goods.propenabled.value_or(false);
    line.discount = Decimal(1);
    line.taxRate = goods.taxRate.value_or(Decimal(0));
    line.ptypeId = ptypeId;
    line.costTotal = total.value_or(Decimal(0));
    line.gift = gifted.value_or(false);
    line.pFullName = goods.fullname.value_or(QString());
    line.unitName = unit.unitName.value_or(QString());
    line.unitRate = unit.unitRate.value_or(Decimal(0));
    line.fullbarcode = sku && sku->fullbarcode ? *sku->fullbarcode : QString();
    line.comboQtyRate = qty ? num(*qty) : Json(nullptr);
    line.comboShareScale = scale.value_or(Decimal(0));
    line.weight = decimalOf(goods.weight);
    line.weightUnit = goods.weightUnit ? Json(*goods.weightUnit) : Json(nullptr);
    line.skuPrice = goods.skuPrice;
    return line;
}

} // namespace model
