/*
 * Reads a goods item from JSON, writes it back and converts it into a goods line. One field table
 * drives both reading and writing, so the two directions share their keys. The conversion copies
 * the item's fields, then works out amounts, discounted prices and SKU data from values it has
 * already put on the line, which makes the order of its steps matter.
 */
#include "model/item/PtypeListModel.h"

#include "core/BaseTypeUtil.h"
#include "model/goods/GoodsFields.h"
#include "model/goods/PropsHelper.h"
#include "model/item/DisplayFixed.h"

namespace model {

using core::Decimal;
using core::Json;
namespace f = core::fields;
namespace gf = goodsfields;

namespace {

using M = PtypeListModel;

// A flag as the local database may send it: true/false, 1/0, "1"/"0",
// "true"/"false"; anything else counts as absent.
std::optional<bool> looseFlag(const Json& v) { return core::BaseTypeUtil::toBoolean(v, std::nullopt); }

// Any value as its text; an object or array as its JSON text.
std::optional<QString> anyText(const Json& v)
{
    // Simple values have a text of their own; what textOf can't express falls through to the JSON
    // dump, so the result holds a text either way.
    if (auto text = core::lenient::textOf(v))
        return text;
    return core::qstr(v.dump());
}

const auto& ptypeListFields()
{
    static const QString nullWord = QStringLiteral("null"); // what a missing text-of-anything reads as
    // Built on the first call and shared afterwards. Entries with looseFlag take the loose flag
    // forms; the other flags, such as stoped and gift, are read without that conversion. Where
    // nullWord is the fallback, a missing value becomes the four-letter word and not an empty
    // optional, so has_value() doesn't reveal that the key was absent.
    static const auto table = f::table(
        f::field("id", &M::id).required(), f::field("profileId", &M::profileId),
        f::field("saleOtypeVipPrice", &M::saleOtypeVipPrice).convertedBy(anyText), f::field("typeid", &M::typeid_),
        f::field("partypeid", &M::partypeid), f::field("usercode", &M::usercode),
        f::field("fullname", &M::fullname).required(), f::field("shortname", &M::shortname),
        f::field("namepy", &M::namepy), f::field("classed", &M::classed).convertedBy(looseFlag),
        f::field("stoped", &M::stoped), f::field("deleted", &M::deleted), f::field("rowindex", &M::rowindex),
        f::field("barcode", &M::barcode), f::field("fullbarcode", &M::fullbarcode), f::field("standard", &M::standard),
        f::field("ptypeType", &M::ptypeType), f::field("ptypeArea", &M::ptypeArea), f::field("memo", &M::memo),
        f::field("createType", &M::createType), f::field("costMode", &M::costMode), f::field("discount", &M::discount),
        f::field("pcategory", &M::pcategory), f::field("taxnumber", &M::taxnumber), f::field("taxRate", &M::taxRate),
        f::field("costPrice", &M::costPrice), f::field("supplyInfo", &M::supplyInfo), f::field("brandId", &M::brandId),
        f::field("ktypeLimit", &M::ktypeLimit).convertedBy(looseFlag), f::field("snenabled", &M::snenabled),
        f::field("propenabled", &M::propenabled).convertedBy(looseFlag),
        f::field("batchenabled", &M::batchenabled).convertedBy(looseFlag),
        f::field("protectDays", &M::protectDays), f::field("protectDaysUnit", &M::protectDaysUnit),
        f::field("protectDaysView", &M::protectDaysView), f::field("protectWarndays", &M::protectWarndays),
        f::field("protectWarndaysUnit", &M::protectWarndaysUnit), f::field("weight", &M::weight).orElse(Decimal(0)),
        f::field("weightUnit", &M::weightUnit), f::field("lithiumBattery", &M::lithiumBattery),
        f::field("solid", &M::solid),
        f::field("difficultyLevel", &M::difficultyLevel).orElse(nullWord).convertedBy(anyText),
        f::field("weighted", &M::weighted), f::field("retailDefaultUnit", &M::retailDefaultUnit),
        f::field("saleDefaultUnit", &M::saleDefaultUnit), f::field("buyDefaultUnit", &M::buyDefaultUnit),
        f::field("stockDefaultUnit", &M::stockDefaultUnit), f::field("syncStock", &M::syncStock),
        f::field("ptypeLength", &M::ptypeLength).orElse(nullWord).convertedBy(anyText),
        f::field("ptypeWidth", &M::ptypeWidth).orElse(nullWord).convertedBy(anyText),
        f::field("ptypeHeight", &M::ptypeHeight).orElse(nullWord).convertedBy(anyText),
        f::field("lengthUnit", &M::lengthUnit), f::field("createTime", &M::createTime),
        f::field("updateTime", &M::updateTime), f::field("picUrl", &M::picUrl), f::field("brandName", &M::brandName),
        f::field("parId", &M::parId), f::field("parFullname", &M::parFullname),
        f::field("unit", &M::unit).orElse(UnitsBean()),
        f::field("qty", &M::qty).orElse(nullWord).convertedBy(anyText),
        f::field("subQty", &M::subQty).orElse(nullWord).convertedBy(anyText), f::field("total", &M::total),
        f::field("serialNoList", &M::serialNoList), f::field("sku", &M::sku), f::field("unitList", &M::unitList),
        f::field("batchNo", &M::batchNo), f::field("batchPrice", &M::batchPrice),
        f::field("expireDate", &M::expireDate), f::field("produceDate", &M::produceDate),
        f::field("skuPrice", &M::skuPrice), f::field("count", &M::count), f::field("currencyPrice", &M::currencyPrice),
        f::field("comboRow", &M::comboRow).convertedBy(looseFlag), f::field("comboId", &M::comboId),
        f::field("scale", &M::scale), f::field("gift", &M::gift),
        f::field("comboDetails", &M::comboDetails).with(f::objectRecords<PtypeListModel, false>, nullptr),
        f::field("costId", &M::costId), f::field("onlyPtype", &M::onlyPtype),
        f::field("unitSkuPtypeList", &M::unitSkuPtypeList).with(f::objectRecords<PtypeListModel, false>, nullptr),
        f::field("xcode", &M::xcode), f::field("stockQty", &M::stockQty).readOnly());
    return table;
}

// Lets the products below run without checks: an absent factor makes the result 0.
Decimal or0(const std::optional<Decimal>& v) { return v.value_or(Decimal(0)); }

} // namespace

PtypeListModel PtypeListModel::fromMap(const Json& map)
{
    return f::readNew<PtypeListModel>(ptypeListFields(), map, "goods item", true);
}

// An item written and read again comes back without its stockQty, because that entry is only read.
Json PtypeListModel::toJson() const { return f::write(ptypeListFields(), *this); }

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
    // An absent switch becomes 0, which keeps the serial-number step further down from applying.
    line.snenabled = snenabled.value_or(0);
    line.propenabled = propenabled.value_or(false);
    line.batchenabled = batchenabled.value_or(false);
    line.produceDate = produceDate.value_or(QString());
    line.expireDate = expireDate;
    line.batchNo = batchNo.value_or(QString());
    line.batchPrice = or0(batchPrice);
    line.costId = costId;
    // Unlike the neighbouring fields, absence is kept here, so no value stays distinct from 0
    // days.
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
    // With count 3 and price 2.50 the product is 7.50, which reads back as 7.5 if totals have two
    // places. An absent count or price gives 0.
    line.currencyTotal = DisplayFixed::total(or0(count) * or0(currencyPrice));
    // Holds only for an item without a unit; the block below replaces it with the weight of the
    // whole unit.
    line.weight = weight;
    line.weightUnit = weightUnit ? Json(*weightUnit) : Json(nullptr);
    // Also entered for items read from JSON without a unit, since the table then supplies an empty
    // one.
    if (unit) {
        // A unit without an id yields the word "null", so a check for an empty id doesn't catch
        // it.
        line.unitId = unit->id.value_or(QStringLiteral("null"));
        line.unitCode = unit->unitCode.value_or(0);
        line.unitName = unit->unitName.value_or(QString());
        line.unitRate = unit->unitRate;
        // A weight of 0.5 and a rate of 12 give 6 for the unit. A unit without a rate gives weight
        // 0, not the item's own weight.
        line.weight = or0(weight) * or0(unit->unitRate);
    }

    // 9: cost.
    const std::optional<Decimal> cost = core::decimalOfKind(costPrice) ? core::decimalOfKind(costPrice)
                                        : costPrice.is_string()   ? Decimal::parse(core::qstr(costPrice.get<std::string>()))
                                                                  : std::nullopt;
    // The cost may arrive as a number or as numeric text; other kinds and unreadable text end up
    // as 0 here.
    line.costPrice = cost.value_or(Decimal(0));
    line.costTotal = DisplayFixed::total(line.costPrice * line.unitQty);

    // 10-12: bill kind, discount and the discounted price chain.
    line.vchcode.reset();
    line.vchtype = vchtype.value_or(QStringLiteral("SaleBill"));
    // Absent means full price, hence 1; falling back to 0 as elsewhere would wipe out the
    // discounted price.
    line.discount = discount.value_or(Decimal(1));
    // The unit price is rounded before it is multiplied by the quantity. At two price places, 1.25
    // with discount 0.9 is 1.125, fixed to 1.13, so ten units come to 11.3 and not 11.25.
    line.currencyDisedPrice = DisplayFixed::price(line.currencyPrice * line.discount);
    line.currencyDisedTotal = DisplayFixed::price(line.currencyDisedPrice * line.unitQty);
    line.currencyTaxTotal = Decimal(0);
    // With the tax at 0, the taxed figures start out equal to the discounted ones, even if the
    // line has a tax rate.
    line.currencyDisedTaxedTotal = line.currencyDisedTotal;
    line.currencyDisedTaxedPrice = line.currencyDisedPrice;

    // 13-14: serial numbers (the first one names warehouse, batch and dates
    // of a strictly serial-numbered goods) and units.
    line.serialNoList = serialNoList;
    // Must follow the batch and date assignments above, because it overwrites them. The emptiness
    // test also guards front(). Other values of snenabled keep the item's own batch and dates.
    if (line.snenabled == 1 && !line.serialNoList.empty()) {
        const PtypeSerialNoDto& first = line.serialNoList.front();
        line.kfullname = first.kfullname;
        line.ktypeId = first.ktypeId;
        // A serial number without a batch clears the item's batch number; it does not fall back to
        // it.
        line.batchNo = first.batchNo.value_or(QString());
        line.expireDate = first.expireDate;
        line.produceDate = first.produceDate.value_or(QString());
    }
    line.unitList = unitList;

    // 15-16: SKU and its property values (not for a combo).
    if (sku && !comboRow) {
        line.skuId = sku->id;
        line.prop = PropsHelper::getPropListBySkuProps(sku);
        // Built from the property list stored just above, so that assignment has to come first.
        line.skuName = PropsHelper::buildGoodsPropertyString(*line.prop);
    }
    // Runs for lines without a SKU too, and receives the whole line, so it belongs after the
    // property list is set.
    PropsHelper::setPropValueString(line);

    // 17-18: combo marks.
    line.skuPrice = skuPrice;
    // An absent category becomes 0, which differs from the 2 that marks a combo.
    line.pcategory = Decimal(pcategory.value_or(0));
    line.comboRow = comboRow;
    line.comboId = comboId.value_or(QString());
    line.comboShareScale = or0(scale);
    line.gift = gift;
    // Keeps an absent count as JSON null, whereas unitQty turned the same absence into 0.
    line.comboQtyRate = count ? core::jsonOfKind(*count) : Json(nullptr);
    line.xcode = xcode;
    // The SKU step skips combos, so they get the id "0" here; an ordinary item without a SKU id
    // stays without one.
    if (!line.skuId && comboRow)
        line.skuId = QStringLiteral("0");
    return line;
}

} // namespace model
