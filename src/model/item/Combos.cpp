/*
 * Holds the JSON tables of a combo product and of its parts, and turns a combo into bill lines.
 * Reading starts at PtypeSuitModel::fromMap, whose table leads to the combo part, the unit and the
 * details, which bring their own goods, brand and picture records. PtypeSuitModel::changeModel
 * then makes the head line, with comboRow true, and PtypeSuitDetailModel::changeModel makes the
 * line of one detail, with comboRow false. Neither calls the other, so the caller makes the lines
 * it needs and passes the number of combos to the details.
 */
#include "model/item/Combos.h"

#include "core/BaseTypeUtil.h"
#include "model/goods/GoodsFields.h"
#include "model/goods/PropsHelper.h"
#include "model/item/DisplayFixed.h"

namespace model {

using core::Decimal;
using core::Json;
namespace f = core::fields;

namespace {

// No key is required here. The total read into this part later serves as the price of one combo on
// the head line.
const auto& comboPartFields()
{
    static const auto table = f::table(
        f::field("comboId", &PtypeComboBean::comboId), f::field("profileId", &PtypeComboBean::profileId),
        f::field("total", &PtypeComboBean::total), f::field("needPrintName", &PtypeComboBean::needPrintName),
        f::field("comboType", &PtypeComboBean::comboType), f::field("singlePtype", &PtypeComboBean::singlePtype),
        f::field("needSplitDetail", &PtypeComboBean::needSplitDetail),
        f::field("uniqueMark", &PtypeComboBean::uniqueMark),
        f::field("logisticsPrintName", &PtypeComboBean::logisticsPrintName),
        f::field("goodsPrintName", &PtypeComboBean::goodsPrintName),
        f::field("createTime", &PtypeComboBean::createTime), f::field("updateTime", &PtypeComboBean::updateTime));
    return table;
}

// Of these fields the bill lines take the id, the name and the rate; the rest is kept for the
// round trip through JSON.
const auto& suitUnitFields()
{
    static const auto table = f::table(
        f::field("id", &PtypeSuitUnit::id), f::field("profileId", &PtypeSuitUnit::profileId),
        f::field("ptypeId", &PtypeSuitUnit::ptypeId), f::field("unitCode", &PtypeSuitUnit::unitCode),
        f::field("unitName", &PtypeSuitUnit::unitName), f::field("unitRate", &PtypeSuitUnit::unitRate),
        f::field("barcode", &PtypeSuitUnit::barcode), f::field("createTime", &PtypeSuitUnit::createTime),
        f::field("updateTime", &PtypeSuitUnit::updateTime));
    return table;
}

// Of the picture record a bill line uses just picUrl, and a missing one becomes an empty text
// there.
const auto& picFields()
{
    static const auto table = f::table(
        f::field("id", &PtypePicBean::id), f::field("ptypeId", &PtypePicBean::ptypeId),
        f::field("profileId", &PtypePicBean::profileId), f::field("picUrl", &PtypePicBean::picUrl),
        f::field("picName", &PtypePicBean::picName), f::field("rowindex", &PtypePicBean::rowindex),
        f::field("createTime", &PtypePicBean::createTime), f::field("updateTime", &PtypePicBean::updateTime));
    return table;
}

// The combo detail table requires a brand record, although changeModel takes nothing from it.
const auto& brandFields()
{
    static const auto table = f::table(
        f::field("id", &BrandtypeBean::id), f::field("profileId", &BrandtypeBean::profileId),
        f::field("brandName", &BrandtypeBean::brandName), f::field("stoped", &BrandtypeBean::stoped),
        f::field("createTime", &BrandtypeBean::createTime), f::field("updateTime", &BrandtypeBean::updateTime));
    return table;
}

// The key "typeid" is a C++ keyword, so the member has a trailing underscore while the JSON name
// stays as it is. The barcode falls back to a JSON empty text and not to null, because the member
// holds a JSON value.
const auto& ptypeFields()
{
    static const auto table = f::table(
        f::field("id", &PtypeBean::id), f::field("profileId", &PtypeBean::profileId),
        f::field("typeid", &PtypeBean::typeid_), f::field("partypeid", &PtypeBean::partypeid),
        f::field("usercode", &PtypeBean::usercode), f::field("fullname", &PtypeBean::fullname),
        f::field("shortname", &PtypeBean::shortname), f::field("namepy", &PtypeBean::namepy),
        f::field("classed", &PtypeBean::classed), f::field("stoped", &PtypeBean::stoped),
        f::field("deleted", &PtypeBean::deleted), f::field("rowindex", &PtypeBean::rowindex),
        f::field("barcode", &PtypeBean::barcode).orElse(Json("")), f::field("standard", &PtypeBean::standard),
        f::field("ptypeType", &PtypeBean::ptypeType), f::field("ptypeArea", &PtypeBean::ptypeArea),
        f::field("memo", &PtypeBean::memo), f::field("createType", &PtypeBean::createType),
        f::field("costMode", &PtypeBean::costMode), f::field("pcategory", &PtypeBean::pcategory),
        f::field("taxNumber", &PtypeBean::taxNumber), f::field("taxRate", &PtypeBean::taxRate),
        f::field("costPrice", &PtypeBean::costPrice), f::field("supplyInfo", &PtypeBean::supplyInfo),
        f::field("brandId", &PtypeBean::brandId), f::field("ktypeLimit", &PtypeBean::ktypeLimit),
        f::field("snenabled", &PtypeBean::snenabled), f::field("propenabled", &PtypeBean::propenabled),
        f::field("batchenabled", &PtypeBean::batchenabled), f::field("protectDays", &PtypeBean::protectDays),
        f::field("protectDaysUnit", &PtypeBean::protectDaysUnit),
        f::field("protectWarndays", &PtypeBean::protectWarndays),
        f::field("protectWarndaysUnit", &PtypeBean::protectWarndaysUnit), f::field("weight", &PtypeBean::weight),
        f::field("weightUnit", &PtypeBean::weightUnit), f::field("lithiumBattery", &PtypeBean::lithiumBattery),
        f::field("solid", &PtypeBean::solid), f::field("difficultyLevel", &PtypeBean::difficultyLevel),
        f::field("weighted", &PtypeBean::weighted), f::field("retailDefaultUnit", &PtypeBean::retailDefaultUnit),
        f::field("saleDefaultUnit", &PtypeBean::saleDefaultUnit),
        f::field("buyDefaultUnit", &PtypeBean::buyDefaultUnit),
        f::field("stockDefaultUnit", &PtypeBean::stockDefaultUnit), f::field("syncStock", &PtypeBean::syncStock),
        f::field("ptypeLength", &PtypeBean::ptypeLength), f::field("ptypeWidth", &PtypeBean::ptypeWidth),
        f::field("ptypeHeight", &PtypeBean::ptypeHeight), f::field("lengthUnit", &PtypeBean::lengthUnit),
        f::field("createTime", &PtypeBean::createTime), f::field("updateTime", &PtypeBean::updateTime),
        f::field("skuPrice", &PtypeBean::skuPrice));
    return table;
}

// The three ids, the goods record and the brand are required keys. A detail built in code may
// still lack its goods record, and changeModel allows for that.
const auto& comboDetailFields()
{
    static const auto table = f::table(
        f::field("id", &PtypeSuitDetailModel::id), f::field("comboId", &PtypeSuitDetailModel::comboId),
        f::field("profileId", &PtypeSuitDetailModel::profileId),
        f::field("ptypeId", &PtypeSuitDetailModel::ptypeId).required(),
        f::field("skuId", &PtypeSuitDetailModel::skuId).required(),
        f::field("unitId", &PtypeSuitDetailModel::unitId).required(), f::field("qty", &PtypeSuitDetailModel::qty),
        f::field("price", &PtypeSuitDetailModel::price), f::field("total", &PtypeSuitDetailModel::total),
        f::field("joinAdjustTotal", &PtypeSuitDetailModel::joinAdjustTotal),
        f::field("necessarySku", &PtypeSuitDetailModel::necessarySku),
        f::field("stoped", &PtypeSuitDetailModel::stoped), f::field("gifted", &PtypeSuitDetailModel::gifted),
        f::field("createTime", &PtypeSuitDetailModel::createTime),
        f::field("updateTime", &PtypeSuitDetailModel::updateTime),
        f::field("ptype", &PtypeSuitDetailModel::ptype).required(),
        f::field("brandtype", &PtypeSuitDetailModel::brandtype).required(),
        f::field("ptypePic", &PtypeSuitDetailModel::ptypePic), f::field("sku", &PtypeSuitDetailModel::sku),
        f::field("unit", &PtypeSuitDetailModel::unit), f::field("fullbarcode", &PtypeSuitDetailModel::fullbarcode),
        f::field("xcode", &PtypeSuitDetailModel::xcode), f::field("stockQty", &PtypeSuitDetailModel::stockQty),
        f::field("scale", &PtypeSuitDetailModel::scale));
    return table;
}

// The details are read, never written.
const auto& suitFields()
{
    // The details must be present on reading and are left out on writing, so the output of toJson
    // does not by itself meet the demands of fromMap. The id is required because changeModel uses
    // it as the ptypeId of the head line and as the fallback for its comboId.
    static const auto table = f::table(
        f::field("unitId", &PtypeSuitModel::unitId), f::field("id", &PtypeSuitModel::id).required(),
        f::field("profileId", &PtypeSuitModel::profileId), f::field("typeid", &PtypeSuitModel::typeid_),
        f::field("partypeid", &PtypeSuitModel::partypeid), f::field("usercode", &PtypeSuitModel::usercode),
        f::field("fullname", &PtypeSuitModel::fullname), f::field("shortname", &PtypeSuitModel::shortname),
        f::field("namepy", &PtypeSuitModel::namepy), f::field("classed", &PtypeSuitModel::classed),
        f::field("stoped", &PtypeSuitModel::stoped), f::field("deleted", &PtypeSuitModel::deleted),
        f::field("rowindex", &PtypeSuitModel::rowindex), f::field("barcode", &PtypeSuitModel::barcode),
        f::field("standard", &PtypeSuitModel::standard), f::field("ptypeType", &PtypeSuitModel::ptypeType),
        f::field("ptypeArea", &PtypeSuitModel::ptypeArea), f::field("memo", &PtypeSuitModel::memo),
        f::field("createType", &PtypeSuitModel::createType), f::field("costMode", &PtypeSuitModel::costMode),
        f::field("pcategory", &PtypeSuitModel::pcategory), f::field("taxNumber", &PtypeSuitModel::taxNumber),
        f::field("taxRate", &PtypeSuitModel::taxRate), f::field("costPrice", &PtypeSuitModel::costPrice),
        f::field("supplyInfo", &PtypeSuitModel::supplyInfo), f::field("brandId", &PtypeSuitModel::brandId),
        f::field("ktypeLimit", &PtypeSuitModel::ktypeLimit), f::field("snenabled", &PtypeSuitModel::snenabled),
        f::field("propenabled", &PtypeSuitModel::propenabled),
        f::field("batchenabled", &PtypeSuitModel::batchenabled),
        f::field("protectDays", &PtypeSuitModel::protectDays),
        f::field("protectDaysUnit", &PtypeSuitModel::protectDaysUnit),
        f::field("protectWarndays", &PtypeSuitModel::protectWarndays),
        f::field("protectWarndaysUnit", &PtypeSuitModel::protectWarndaysUnit),
        f::field("weight", &PtypeSuitModel::weight), f::field("weightUnit", &PtypeSuitModel::weightUnit),
        f::field("lithiumBattery", &PtypeSuitModel::lithiumBattery), f::field("solid", &PtypeSuitModel::solid),
        f::field("difficultyLevel", &PtypeSuitModel::difficultyLevel),
        f::field("weighted", &PtypeSuitModel::weighted),
        f::field("retailDefaultUnit", &PtypeSuitModel::retailDefaultUnit),
        f::field("saleDefaultUnit", &PtypeSuitModel::saleDefaultUnit),
        f::field("buyDefaultUnit", &PtypeSuitModel::buyDefaultUnit),
        f::field("stockDefaultUnit", &PtypeSuitModel::stockDefaultUnit),
        f::field("syncStock", &PtypeSuitModel::syncStock), f::field("ptypeLength", &PtypeSuitModel::ptypeLength),
        f::field("ptypeWidth", &PtypeSuitModel::ptypeWidth), f::field("ptypeHeight", &PtypeSuitModel::ptypeHeight),
        f::field("lengthUnit", &PtypeSuitModel::lengthUnit), f::field("createTime", &PtypeSuitModel::createTime),
        f::field("updateTime", &PtypeSuitModel::updateTime), f::field("parFullname", &PtypeSuitModel::parFullname),
        f::field("ptypeCombo", &PtypeSuitModel::ptypeCombo), f::field("picUrl", &PtypeSuitModel::picUrl),
        f::field("ptypeComboTotal", &PtypeSuitModel::ptypeComboTotal),
        f::field("ptypeComboNeedPrintName", &PtypeSuitModel::ptypeComboNeedPrintName),
        f::field("ptypeComboComboType", &PtypeSuitModel::ptypeComboComboType),
        f::field("ptypeComboSinglePtype", &PtypeSuitModel::ptypeComboSinglePtype),
        f::field("ptypeComboNeedSplitDetail", &PtypeSuitModel::ptypeComboNeedSplitDetail),
        f::field("ptypeComboLogisticsPrintName", &PtypeSuitModel::ptypeComboLogisticsPrintName),
        f::field("ptypeComboGoodsPrintName", &PtypeSuitModel::ptypeComboGoodsPrintName),
        f::field("unit", &PtypeSuitModel::unit),
        f::field("suitDetails", &PtypeSuitModel::suitDetails).required().readOnly());
    return table;
}

} // namespace

PtypeComboBean PtypeComboBean::fromMap(const Json& map)
{
    // The last argument lets null stand for a record with default values; the readers of the unit,
    // picture, brand, goods and detail records pass it as well.
    return f::readNew<PtypeComboBean>(comboPartFields(), map, "ptypeCombo", true);
}

Json PtypeComboBean::toJson() const { return f::write(comboPartFields(), *this); }

PtypeSuitUnit PtypeSuitUnit::fromMap(const Json& map)
{
    return f::readNew<PtypeSuitUnit>(suitUnitFields(), map, "unit", true);
}

Json PtypeSuitUnit::toJson() const { return f::write(suitUnitFields(), *this); }

PtypePicBean PtypePicBean::fromMap(const Json& map)
{
    return f::readNew<PtypePicBean>(picFields(), map, "ptypePic", true);
}

Json PtypePicBean::toJson() const { return f::write(picFields(), *this); }

BrandtypeBean BrandtypeBean::fromMap(const Json& map)
{
    return f::readNew<BrandtypeBean>(brandFields(), map, "brandtype", true);
}

Json BrandtypeBean::toJson() const { return f::write(brandFields(), *this); }

PtypeBean PtypeBean::fromMap(const Json& map) { return f::readNew<PtypeBean>(ptypeFields(), map, "ptype", true); }

Json PtypeBean::toJson() const { return f::write(ptypeFields(), *this); }

PtypeSuitDetailModel PtypeSuitDetailModel::fromMap(const Json& map)
{
    // Null is accepted as a default record, but a map must have the keys that the table marks as
    // required.
    return f::readNew<PtypeSuitDetailModel>(comboDetailFields(), map, "combo detail", true);
}

Json PtypeSuitDetailModel::toJson() const { return f::write(comboDetailFields(), *this); }

PtypeSuitModel PtypeSuitModel::fromMap(const Json& map)
{
    // Leaves out the flag for null that the other readers of this file pass, since a combo without
    // id and details is of no use to changeModel.
    return f::readNew<PtypeSuitModel>(suitFields(), map, "combo");
}

Json PtypeSuitModel::toJson() const { return f::write(suitFields(), *this); }

namespace {

// A value that must be text or none; anything else is taken as none.
std::optional<QString> textOrNone(const Json& v)
{
    // Numbers are not converted: 12 gives none and not "12", so the callers' fallbacks apply to
    // numeric ids too.
    return v.is_string() ? std::optional<QString>(core::qstr(v.get<std::string>())) : std::nullopt;
}

// A whole number, or 0.
long long integerOr0(const Json& v) { return v.is_number_integer() ? v.get<long long>() : 0; }

// A missing factor counts as 0 and makes the whole product 0: no qty times 3 gives 0.
Decimal product(const std::optional<Decimal>& a, const Decimal& b) { return a.value_or(Decimal(0)) * b; }

} // namespace

// Makes the head line for exactly one combo. The combo has no ktypeId of its own, so the caller's
// value is passed on as given, empty or not.
GoodsDetailDto PtypeSuitModel::changeModel(const std::optional<QString>& ktypeId) const
{
    GoodsDetailDto line;
    // A combo without a total is priced 0. The price is rounded once, here, and the same value
    // goes into all four price members, so they cannot differ by a rounding step.
    const Decimal p = DisplayFixed::asReal(PriceRounding::priceFixed(ptypeCombo.total.value_or(Decimal(0))));
    line.costPrice = p;
    line.currencyPrice = p;
    line.currencyDisedTaxedPrice = p;
    line.currencyDisedPrice = p;
    // The factor is the quantity of the line and has to agree with the unitQty of 1 set below;
    // changing one without the other would part the totals from price times quantity.
    const Decimal whole = p * Decimal(1);
    line.currencyDisedTaxedTotal = whole;
    line.currencyDisedTotal = whole;
    line.currencyTaxTotal = whole;
    line.currencyTotal = whole;
    line.currencyPreferentialTotal = Decimal(0);
    line.fullbarcode = barcode.value_or(QString());
    line.batchNo = QString();
    // The combo part's id is used if it is a text. A number or null there gives the product's own
    // id instead.
    line.comboId = textOrNone(ptypeCombo.comboId).value_or(id);
    // Follows the same rule: a rowindex that came as a number leaves the row id empty.
    line.comboRowId = textOrNone(rowindex).value_or(QString());
    line.comboRowParId = QStringLiteral("0");
    // Marks the head. GoodsBillDto::getPreferentialTotalUI leaves such lines out of its sum,
    // because the detail lines carry the amounts.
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
    // Copied as it is, without the fallback to 0 that the detail lines use.
    line.unitRate = unit.unitRate;
    line.unitQty = Decimal(1);
    line.kfullname = QString();
    line.ktypeId = ktypeId;
    line.skuPrice = 0;
    // The combo keeps this as a JSON value, and just a whole number is taken over: the text "1"
    // and the real number 1.5 both give 0.
    line.costMode = integerOr0(costMode);
    // The category is also a free JSON value here; one that yields no decimal becomes 0.
    line.pcategory = core::decimalOfKind(pcategory).value_or(Decimal(0));
    return line;
}

// Makes the line of one detail for count combos. Quantity and currency totals grow with count,
// while prices are per unit and stay as they are. The detail's qty and total are thus amounts for
// a single combo.
GoodsDetailDto PtypeSuitDetailModel::changeModel(long long count) const
{
    GoodsDetailDto line;
    // An absent goods record is replaced by an empty one, so the reads below need no test of their
    // own and end in their fallbacks.
    const PtypeBean goods = ptype.value_or(PtypeBean());
    line.pcategory = goods.pcategory.value_or(Decimal(0));
    // Without a sku the line's props keep their default and no prop text is made.
    if (sku) {
        // Slots whose id is exactly "0" are unused; a missing id is not "0".
        std::vector<PtypePropDto> props;
        // The sku numbers its slots from 1 and the line counts from 0, so slot 1 becomes propIndex
        // 0. A skipped slot leaves a gap instead of moving the later ones up: with slot 2 unused,
        // slots 1 and 3 give the indexes 0 and 2. A slot without an id still adds an entry.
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
        // Has to come after the props are stored, since the helper is given nothing but the line
        // to work from.
        PropsHelper::setPropValueString(line);
    }
    line.pUserCode = goods.usercode;
    line.standard = goods.standard.value_or(QString());
    line.ptypetype = goods.ptypeType.value_or(QString());
    line.protectDays = goods.protectDays;
    // The same rule as on the head line: a value that is no whole number gives 0.
    line.costMode = integerOr0(goods.costMode);
    line.comboRow = false;
    line.picUrl = ptypePic.picUrl.value_or(QString());
    // The serial number switch is a number with 0 as its fallback, while the batch switch next to
    // it is a boolean.
    line.snenabled = goods.snenabled.value_or(0);
    line.batchenabled = goods.batchenabled.value_or(false);
    line.comboId = comboId.value_or(QString());
    line.comboDetailId = id;
    line.profileId = profileId;
    // Both ids, like the ptypeId below, are required keys in the detail table, so they are passed
    // on without a fallback.
    line.skuId = skuId;
    line.unitId = unitId;
    const Decimal times(count);
    // With qty 2 in the combo and count 3 the line gets 6; a missing qty gives 0.
    line.unitQty = product(qty, times);
    // Taken without the rounding that the head line applies to its price.
    const Decimal unitPrice = price.value_or(Decimal(0));
    line.costPrice = unitPrice;
    line.currencyPrice = unitPrice;
    line.currencyDisedTaxedPrice = unitPrice;
    line.currencyDisedPrice = unitPrice;
    // Comes from the detail's total and not from price times quantity, so a share that does not
    // divide evenly is kept: qty 3, price 3.33, total 10 and count 2 give 20 and not 19.98.
    line.currencyTotal = product(total, times);
    // The two totals after discount start out equal to the plain one, which fits the discount of 1
    // set below. They copy currencyTotal, so it must be set first.
    line.currencyDisedTaxedTotal = line.currencyTotal;
    line.currencyDisedTotal = line.currencyTotal;
    line.propenabled = goods.propenabled.value_or(false);
    line.discount = Decimal(1);
    line.taxRate = goods.taxRate.value_or(Decimal(0));
    line.ptypeId = ptypeId;
    line.costTotal = total.value_or(Decimal(0));
    // A detail that does not say whether it is a gift is treated as none.
    line.gift = gifted.value_or(false);
    line.pFullName = goods.fullname.value_or(QString());
    line.unitName = unit.unitName.value_or(QString());
    line.unitRate = unit.unitRate.value_or(Decimal(0));
    // The barcode is the sku's and not the detail's own member of the same name. With no sku, or a
    // sku without a barcode, it is an empty text.
    line.fullbarcode = sku && sku->fullbarcode ? *sku->fullbarcode : QString();
    // Keeps the quantity per combo, before the multiplication: qty 2 with count 3 leaves 2 here
    // beside a unitQty of 6. A missing qty becomes JSON null, which sets it apart from a real 0.
    line.comboQtyRate = qty ? core::jsonOfKind(*qty) : Json(nullptr);
    line.comboShareScale = scale.value_or(Decimal(0));
    // No fallback to 0 is applied here, so a goods record without a usable weight can be told from
    // one that weighs nothing.
    line.weight = core::decimalOfKind(goods.weight);
    // The line holds the unit as a JSON value, so a missing one has to be given as an explicit
    // null.
    line.weightUnit = goods.weightUnit ? Json(*goods.weightUnit) : Json(nullptr);
    // Passes on the value from the goods record, where the head line puts 0.
    line.skuPrice = goods.skuPrice;
    return line;
}

} // namespace model
