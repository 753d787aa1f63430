#include "model/item/PtypeListModel.h"

#include "core/BaseTypeUtil.h"
#include "model/goods/PropsHelper.h"
#include "model/item/DisplayFixed.h"
#include "model/json/Wire.h"

namespace model {

using core::Decimal;
using core::Json;
using namespace wire;

namespace {

std::optional<bool> loose(const Json& map, const char* key, std::optional<bool> fallback = std::nullopt)
{
    const Json* v = core::find(map, key);
    if (!v || v->is_null())
        return fallback;
    return core::BaseTypeUtil::toBoolean(*v, fallback);
}

QString textOrNullWord(const Json& map, const char* key) { return anyText(map, key).value_or(QStringLiteral("null")); }

std::vector<PtypeListModel> items(const Json& map, const char* key)
{
    std::vector<PtypeListModel> out;
    if (const Json* a = optArray(map, key))
        for (const Json& item : *a) {
            requireObject(item, key);
            out.push_back(PtypeListModel::fromMap(item));
        }
    return out;
}

Json itemList(const std::vector<PtypeListModel>& list)
{
    Json a = Json::array();
    for (const PtypeListModel& i : list)
        a.push_back(i.toJson());
    return a;
}

Decimal or0(const std::optional<Decimal>& v) { return v.value_or(Decimal(0)); }

} // namespace

PtypeListModel PtypeListModel::fromMap(const Json& map)
{
    PtypeListModel m;
    if (map.is_null())
        return m;
    requireObject(map, "goods item");
    m.id = reqText(map, "id");
    m.profileId = optText(map, "profileId");
    m.saleOtypeVipPrice = anyText(map, "saleOtypeVipPrice");
    m.typeid_ = optText(map, "typeid");
    m.partypeid = optText(map, "partypeid");
    m.usercode = optText(map, "usercode");
    m.fullname = reqText(map, "fullname");
    m.shortname = optText(map, "shortname");
    m.namepy = optText(map, "namepy");
    m.classed = loose(map, "classed");
    m.stoped = optBool(map, "stoped");
    m.deleted = optBool(map, "deleted");
    m.rowindex = optText(map, "rowindex");
    m.barcode = optText(map, "barcode");
    m.fullbarcode = textOr(map, "fullbarcode", QString());
    m.standard = optText(map, "standard");
    m.ptypeType = optText(map, "ptypeType");
    m.ptypeArea = optText(map, "ptypeArea");
    m.memo = optText(map, "memo");
    m.createType = optInt(map, "createType");
    m.costMode = optInt(map, "costMode");
    m.discount = optNum(map, "discount");
    m.pcategory = optInt(map, "pcategory");
    m.taxnumber = optText(map, "taxnumber");
    m.taxRate = optNum(map, "taxRate");
    m.costPrice = any(map, "costPrice");
    m.supplyInfo = optText(map, "supplyInfo");
    m.brandId = optText(map, "brandId");
    m.ktypeLimit = loose(map, "ktypeLimit");
    m.snenabled = optInt(map, "snenabled");
    m.propenabled = loose(map, "propenabled");
    m.batchenabled = loose(map, "batchenabled");
    m.protectDays = optInt(map, "protectDays");
    m.protectDaysUnit = optInt(map, "protectDaysUnit");
    m.protectDaysView = optInt(map, "protectDaysView");
    m.protectWarndays = optInt(map, "protectWarndays");
    m.protectWarndaysUnit = optInt(map, "protectWarndaysUnit");
    m.weight = numOr(map, "weight", Decimal(0));
    m.weightUnit = optInt(map, "weightUnit");
    m.lithiumBattery = optBool(map, "lithiumBattery");
    m.solid = optBool(map, "solid");
    m.difficultyLevel = textOrNullWord(map, "difficultyLevel");
    m.weighted = optBool(map, "weighted");
    m.retailDefaultUnit = optText(map, "retailDefaultUnit");
    m.saleDefaultUnit = optText(map, "saleDefaultUnit");
    m.buyDefaultUnit = optText(map, "buyDefaultUnit");
    m.stockDefaultUnit = optText(map, "stockDefaultUnit");
    m.syncStock = any(map, "syncStock");
    m.ptypeLength = textOrNullWord(map, "ptypeLength");
    m.ptypeWidth = textOrNullWord(map, "ptypeWidth");
    m.ptypeHeight = textOrNullWord(map, "ptypeHeight");
    m.lengthUnit = any(map, "lengthUnit");
    m.createTime = optText(map, "createTime");
    m.updateTime = optText(map, "updateTime");
    m.picUrl = optText(map, "picUrl");
    m.brandName = any(map, "brandName");
    m.parId = optText(map, "parId");
    m.parFullname = optText(map, "parFullname");
    m.unit = UnitsBean::fromMap(any(map, "unit"));
    m.qty = textOrNullWord(map, "qty");
    m.subQty = textOrNullWord(map, "subQty");
    m.total = optNum(map, "total");
    m.serialNoList.clear();
    if (const Json* a = optArray(map, "serialNoList"))
        for (const Json& item : *a)
            m.serialNoList.push_back(PtypeSerialNoDto::fromMap(item));
    m.sku = SkuBean::fromMap(any(map, "sku"));
    if (const Json* a = optArray(map, "unitList"))
        for (const Json& item : *a)
            m.unitList.push_back(UnitsBean::fromMap(item));
    m.batchNo = optText(map, "batchNo");
    m.batchPrice = optNum(map, "batchPrice");
    m.expireDate = optText(map, "expireDate");
    m.produceDate = optText(map, "produceDate");
    m.skuPrice = optInt(map, "skuPrice");
    m.count = optNum(map, "count");
    m.currencyPrice = optNum(map, "currencyPrice");
    m.comboRow = loose(map, "comboRow", false).value_or(false);
    m.comboId = optText(map, "comboId");
    m.scale = optNum(map, "scale");
    m.gift = boolOr(map, "gift", false);
    m.comboDetails = items(map, "comboDetails");
    m.costId = optText(map, "costId");
    m.onlyPtype = boolOr(map, "onlyPtype", false);
    m.unitSkuPtypeList = items(map, "unitSkuPtypeList");
    m.xcode = optText(map, "xcode");
    m.stockQty = optNum(map, "stockQty");
    return m;
}

Json PtypeListModel::toJson() const
{
    Json j = Json::object();
    put(j, "id", id);
    put(j, "profileId", profileId);
    put(j, "saleOtypeVipPrice", saleOtypeVipPrice);
    put(j, "typeid", typeid_);
    put(j, "partypeid", partypeid);
    put(j, "usercode", usercode);
    put(j, "fullname", fullname);
    put(j, "shortname", shortname);
    put(j, "namepy", namepy);
    put(j, "classed", classed);
    put(j, "stoped", stoped);
    put(j, "deleted", deleted);
    put(j, "rowindex", rowindex);
    put(j, "barcode", barcode);
    put(j, "fullbarcode", fullbarcode);
    put(j, "standard", standard);
    put(j, "ptypeType", ptypeType);
    put(j, "ptypeArea", ptypeArea);
    put(j, "memo", memo);
    put(j, "createType", createType);
    put(j, "costMode", costMode);
    put(j, "discount", discount);
    put(j, "pcategory", pcategory);
    put(j, "taxnumber", taxnumber);
    put(j, "taxRate", taxRate);
    put(j, "costPrice", costPrice);
    put(j, "supplyInfo", supplyInfo);
    put(j, "brandId", brandId);
    put(j, "ktypeLimit", ktypeLimit);
    put(j, "snenabled", snenabled);
    put(j, "propenabled", propenabled);
    put(j, "batchenabled", batchenabled);
    put(j, "protectDays", protectDays);
    put(j, "protectDaysUnit", protectDaysUnit);
    put(j, "protectDaysView", protectDaysView);
    put(j, "protectWarndays", protectWarndays);
    put(j, "protectWarndaysUnit", protectWarndaysUnit);
    put(j, "weight", weight);
    put(j, "weightUnit", weightUnit);
    put(j, "lithiumBattery", lithiumBattery);
    put(j, "solid", solid);
    put(j, "difficultyLevel", difficultyLevel);
    put(j, "weighted", weighted);
    put(j, "retailDefaultUnit", retailDefaultUnit);
    put(j, "saleDefaultUnit", saleDefaultUnit);
    put(j, "buyDefaultUnit", buyDefaultUnit);
    put(j, "stockDefaultUnit", stockDefaultUnit);
    put(j, "syncStock", syncStock);
    put(j, "ptypeLength", ptypeLength);
    put(j, "ptypeWidth", ptypeWidth);
    put(j, "ptypeHeight", ptypeHeight);
    put(j, "lengthUnit", lengthUnit);
    put(j, "createTime", createTime);
    put(j, "updateTime", updateTime);
    put(j, "picUrl", picUrl);
    put(j, "brandName", brandName);
    put(j, "parId", parId);
    put(j, "parFullname", parFullname);
    j["unit"] = unit ? unit->toJson() : Json(nullptr);
    put(j, "qty", qty);
    put(j, "subQty", subQty);
    put(j, "total", total);
    j["serialNoList"] = list(serialNoList);
    j["sku"] = sku ? sku->toJson() : Json(nullptr);
    j["unitList"] = list(unitList);
    put(j, "batchNo", batchNo);
    put(j, "batchPrice", batchPrice);
    put(j, "expireDate", expireDate);
    put(j, "produceDate", produceDate);
    put(j, "skuPrice", skuPrice);
    put(j, "count", count);
    put(j, "currencyPrice", currencyPrice);
    put(j, "comboRow", comboRow);
    put(j, "comboId", comboId);
    put(j, "scale", scale);
    put(j, "gift", gift);
    j["comboDetails"] = itemList(comboDetails);
    put(j, "costId", costId);
    put(j, "onlyPtype", onlyPtype);
    j["unitSkuPtypeList"] = itemList(unitSkuPtypeList);
    put(j, "xcode", xcode);
    return j;
}

GoodsDetailDto PtypeListModel::changeModel(const std::optional<QString>& vchtype) const
{
    GoodsDetailDto line;
    // 1-4: goods, tax, serial/property/batch switches, batch data.
    line.saleOtypeVipPrice = saleOtypeVipPrice;
    line.ptypeId = id;
    line.pUserCode = usercode;
    line.pFullName = fullname;
    line.stockQty = stockQty;
    line.fullbarcode = fullbarcode;
    line.ptypetype = ptypeType.value_or(QString());
    line.standard = standard.value_or(QString());
    line.taxRate = or0(taxRate);
    line.snenabled = snenabled.value_or(0);
    line.propenabled = propenabled.value_or(false);
    line.batchenabled = batchenabled.value_or(false);
    line.produceDate = produceDate.value_or(QString());
    line.expireDate = expireDate;
    line.batchNo = batchNo.value_or(QString());
    line.batchPrice = or0(batchPrice);
    line.costId = costId;
    line.protectDays = protectDays ? std::optional<Decimal>(Decimal(*protectDays)) : std::nullopt;
    line.costMode = costMode.value_or(0);

    // 5: the SKU's picture first.
    if (sku && sku->picUrl && !sku->picUrl->isEmpty())
        line.picUrl = sku->picUrl;
    else
        line.picUrl = picUrl.value_or(QString());

    // 6-8: quantity, price, total; weight and unit.
    line.unitQty = or0(count);
    line.currencyPrice = or0(currencyPrice);
    line.currencyTotal = DisplayFixed::total(or0(count) * or0(currencyPrice));
    line.weight = weight;
    line.weightUnit = weightUnit ? Json(*weightUnit) : Json(nullptr);
    if (unit) {
        line.unitId = unit->id.value_or(QStringLiteral("null"));
        line.unitCode = unit->unitCode.value_or(0);
        line.unitName = unit->unitName.value_or(QString());
        line.unitRate = unit->unitRate;
        line.weight = or0(weight) * or0(unit->unitRate);
    }

    // 9: cost.
    const std::optional<Decimal> cost = decimalOf(costPrice) ? decimalOf(costPrice)
                                        : costPrice.is_string()   ? Decimal::parse(core::qstr(costPrice.get<std::string>()))
                                                                  : std::nullopt;
    line.costPrice = cost.value_or(Decimal(0));
    line.costTotal = DisplayFixed::total(line.costPrice * line.unitQty);

    // 10-12: bill kind, discount and the discounted price chain.
    line.vchcode.reset();
    line.vchtype = vchtype.value_or(QStringLiteral("SaleBill"));
    line.discount = discount.value_or(Decimal(1));
    line.currencyDisedPrice = DisplayFixed::price(line.currencyPrice * line.discount);
    line.currencyDisedTotal = DisplayFixed::price(line.currencyDisedPrice * line.unitQty);
    line.currencyTaxTotal = Decimal(0);
    line.currencyDisedTaxedTotal = line.currencyDisedTotal;
    line.currencyDisedTaxedPrice = line.currencyDisedPrice;

    // 13-14: serial numbers (the first one names warehouse, batch and dates
    // of a strictly serial-numbered goods) and units.
    line.serialNoList = serialNoList;
    if (line.snenabled == 1 && !line.serialNoList.empty()) {
        const PtypeSerialNoDto& first = line.serialNoList.front();
        line.kfullname = first.kfullname;
        line.ktypeId = first.ktypeId;
        line.batchNo = first.batchNo.value_or(QString());
        line.expireDate = first.expireDate;
        line.produceDate = first.produceDate.value_or(QString());
    }
    line.unitList = unitList;

    // 15-16: SKU and its property values (not for a combo).
    if (sku && !comboRow) {
        line.skuId = sku->id;
        line.prop = PropsHelper::getPropListBySkuProps(sku);
        line.skuName = PropsHelper::buildGoodsPropertyString(*line.prop);
    }
    PropsHelper::setPropValueString(line);

    // 17-18: combo marks.
    line.skuPrice = skuPrice;
    line.pcategory = Decimal(pcategory.value_or(0));
    line.comboRow = comboRow;
    line.comboId = comboId.value_or(QString());
    line.comboShareScale = or0(scale);
    line.gift = gift;
    line.comboQtyRate = count ? num(*count) : Json(nullptr);
    line.xcode = xcode;
    if (!line.skuId && comboRow)
        line.skuId = QStringLiteral("0");
    return line;
}

} // namespace model
