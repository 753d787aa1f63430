#include "model/goods/GoodsDetailDto.h"

#include "model/enums/BillEnums.h"
#include "model/json/Wire.h"
#include "model/support/TotalRounding.h"

#include <charconv>

namespace model {

using namespace wire;

namespace {

const QString kZero = QStringLiteral("0");

template <typename T, typename Read>
std::vector<T> recordsOf(const core::Json& map, std::string_view key, Read read)
{
    return optList<T>(map, key, read).value_or(std::vector<T>());
}

// A text of a decimal integer ("201", "-3") as a JSON integer; anything
// else fails the read.
core::Json integerOfText(const std::string& s, std::string_view key)
{
    long long v = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if (b != e && *b == '+')
        ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    if (b == e || ec != std::errc() || p != e)
        throw core::JsonReadError("\"" + std::string(key) + "\": \"" + s + "\" is no integer");
    return core::Json(static_cast<std::int64_t>(v));
}

} // namespace

GoodsDetailDto GoodsDetailDto::fromMap(const core::Json& map)
{
    GoodsDetailDto line;
    line.readFields(map, ReadMode::FromMap);
    return line;
}

void GoodsDetailDto::buildFromMap(const core::Json& map)
{
    GoodsDetailDto read;
    read.readFields(map, ReadMode::Build);
    // Commit only after the whole map was read.
    const std::optional<core::Decimal> keptInventory = batchInventoryQty;
    const std::optional<QString> newBatchId = read.batchId_;
    static_cast<GoodsDetailDto&>(*this) = std::move(read);
    batchInventoryQty = keptInventory;
    setBatchId(newBatchId);
}

void GoodsDetailDto::readFields(const core::Json& map, ReadMode mode)
{
    requireObject(map, "goods line");
    const bool build = mode == ReadMode::Build;
    const auto textReq = [&](std::string_view k) { return build ? textOr(map, k, QString()) : reqText(map, k); };
    const auto numReq = [&](std::string_view k) { return build ? numOr(map, k, core::Decimal()) : reqNum(map, k); };
    const auto num0 = [&](std::string_view k) { return numOr(map, k, core::Decimal()); };

    ptypeId = reqText(map, "ptypeId");
    pid = textOr(map, "pid", QString());
    get(map, "pFullName", pFullName);
    get(map, "pUserCode", pUserCode);
    ptypetype = textOr(map, "ptypetype", QString());
    standard = textOr(map, "standard", QString());
    ptypeGroup = numOr(map, "ptypeGroup", core::Decimal(1));
    pcategory = num0("pcategory");
    get(map, "picUrl", picUrl);
    get(map, "xcode", xcode);
    get(map, "position", position);
    get(map, "valueTypeName", valueTypeName);
    get(map, "profileId", profileId);
    fullbarcode = textOr(map, "fullbarcode", QString());
    fullbarcodes = optList<PtypeFullbarcodeDto>(map, "fullbarcodes", [](const core::Json& i) {
        requireObject(i, "fullbarcodes", true);
        return PtypeFullbarcodeDto::fromMap(i);
    });
    // comboRow decides the fallback of skuId.
    comboRow = boolOr(map, "comboRow", false);
    skuId = optText(map, "skuId");
    if (!skuId && comboRow)
        skuId = kZero;
    get(map, "skuName", skuName);
    get(map, "skuPrice", skuPrice);
    propenabled = build ? boolOr(map, "propenabled", false) : reqBool(map, "propenabled");
    prop = optList<PtypePropDto>(map, "prop", [](const core::Json& i) {
        requireObject(i, "prop", true);
        return PtypePropDto::fromMap(i);
    });
    get(map, "propFormat", propFormat);
    get(map, "propValues", propValues);
    unitId = reqText(map, "unitId");
    unitName = textReq("unitName");
    get(map, "unitCode", unitCode);
    get(map, "unitRate", unitRate);
    orgUnitId = optText(map, "orgUnitId");
    if (!orgUnitId || orgUnitId->isEmpty())
        orgUnitId = unitId;
    unitList = recordsOf<UnitsBean>(map, "unitList", [](const core::Json& i) {
        requireObject(i, "unitList", true);
        return UnitsBean::fromMap(i);
    });
    get(map, "retailDefaultUnit", retailDefaultUnit);
    get(map, "saleDefaultUnit", saleDefaultUnit);
    get(map, "buyDefaultUnit", buyDefaultUnit);
    get(map, "stockDefaultUnit", stockDefaultUnit);
    get(map, "weight", weight);
    get(map, "weightUnit", weightUnit);
    get(map, "ptypeLength", ptypeLength);
    get(map, "ptypeWidth", ptypeWidth);
    get(map, "ptypeHeight", ptypeHeight);
    get(map, "lengthUnit", lengthUnit);
    get(map, "needPrintName", needPrintName);

    get(map, "vchcode", vchcode);
    get(map, "vchtype", vchtype);
    get(map, "detailId", detailId);
    get(map, "ktypeId", ktypeId);
    get(map, "kfullname", kfullname);
    memo = textReq("memo");
    get(map, "inoutType", inoutType);
    get(map, "stockQty", stockQty);
    costMode = intOr(map, "costMode", 0);
    get(map, "costId", costId);
    costPrice = num0("costPrice");
    get(map, "costTotal", costTotal);
    get(map, "forecastCostPrice", forecastCostPrice);
    get(map, "forecastCostTotal", forecastCostTotal);
    get(map, "buyPrice", buyPrice);

    unitQty = num0("unitQty");
    get(map, "qty", qty);
    get(map, "subQty", subQty);
    maxQty = numOr(map, "maxQty", dec("0.0"));
    originalMaxQty = num0("originalMaxQty");
    refundQty = num0("refundQty");
    refundSubQty = num0("refundSubQty");
    get(map, "requestQty", requestQty);
    get(map, "requestUnitQty", requestUnitQty);
    get(map, "requestSubQty", requestSubQty);
    get(map, "requestBackQty", requestBackQty);
    completedQty = numOr(map, "completedQty", dec("0.0"));
    get(map, "completedSubQty", completedSubQty);
    get(map, "unitCompletedQty", unitCompletedQty);
    get(map, "completedTotal", completedTotal);
    get(map, "overQty", overQty);
    get(map, "overTotal", overTotal);
    get(map, "unOverQty", unOverQty);
    get(map, "unOverTotal", unOverTotal);
    get(map, "remainUnitQty", remainUnitQty);

    currencyPrice = num0("currencyPrice");
    currencyTotal = numReq("currencyTotal");
    discount = numReq("discount");
    orgDiscount = build ? std::optional<core::Decimal>(num0("orgDiscount")) : optNum(map, "orgDiscount");
    discountTotal = num0("discountTotal");
    discountPrice = num0("discountPrice");
    preferentialDiscount = num0("preferentialDiscount");
    promotedPrice = num0("promotedPrice");
    promotedTotal = num0("promotedTotal");
    currencyPtypePreferentialTotal = num0("currencyPtypePreferentialTotal");
    currencyOrderPreferentialAllotTotal = num0("currencyOrderPreferentialAllotTotal");
    get(map, " currencyOrderFeeAllotTotal", currencyOrderFeeAllotTotal);
    givePreferentialTotal = num0("givePreferentialTotal");
    currencyGivePreferentialTotal = num0("currencyGivePreferentialTotal");
    posCurrencyDisedTaxedPrice = num0("posCurrencyDisedTaxedPrice");
    posCurrencyDisedTaxedTotal = num0("posCurrencyDisedTaxedTotal");
    currencyDisedTaxedPrice = numReq("currencyDisedTaxedPrice");
    currencyDisedTaxedTotal = numReq("currencyDisedTaxedTotal");
    currencyDisedPrice = numReq("currencyDisedPrice");
    currencyDisedTotal = numReq("currencyDisedTotal");
    taxRate = num0("taxRate");
    currencyTaxTotal = numReq("currencyTaxTotal");
    currencyPreferentialTotal = num0("currencyPreferentialTotal");
    lastDiscount = numOr(map, "lastDiscount", core::Decimal(1));
    posGiftPrice = num0("posGiftPrice");
    get(map, "saleOtypeVipPrice", saleOtypeVipPrice);
    manualPrice = boolOr(map, "manualPrice", false);
    get(map, "remainCurrencyPreferentialShare", remainCurrencyPreferentialShare);

    batchenabled = boolOr(map, "batchenabled", false);
    batchId_ = optText(map, "batchId");
    batchNo = textReq("batchNo");
    batchPrice = num0("batchPrice");
    if (build && batchPrice.scale() < 1)
        batchPrice = batchPrice.setScale(1); // the refill holds it as a fractional number
    get(map, "produceDate", produceDate);
    get(map, "expireDate", expireDate);
    get(map, "protectDays", protectDays);
    get(map, "expireDay", expireDay);
    snenabled = build ? intOr(map, "snenabled", 0) : reqInt(map, "snenabled");
    serialNoList = recordsOf<PtypeSerialNoDto>(map, "serialNoList", [](const core::Json& i) {
        requireObject(i, "serialNoList", true);
        return PtypeSerialNoDto::fromMap(i);
    });
    get(map, "snnoStrButton", snnoStrButton);

    comboRowId = textReq("comboRowId");
    comboRowParId = textReq("comboRowParId");
    comboId = textOr(map, "comboId", build ? kZero : QString());
    get(map, "comboDetailId", comboDetailId);
    get(map, "comboQtyRate", comboQtyRate);
    comboShareScale = num0("comboShareScale");
    isExpandCombo = boolOr(map, "isExpandCombo", false);
    visible = boolOr(map, "visible", false);

    promotionId = textOr(map, "promotionId", kZero);
    promotionType = intOr(map, "promotionType", -1);
    promotionHints = optList<PromotionHints>(map, "promotionHints", [](const core::Json& i) {
        return PromotionHints::fromMap(i);
    });
    promotionGift = boolOr(map, "promotionGift", false);
    isSameGoodsGift = boolOr(map, "isSameGoodsGift", false);
    promotionGiftSingle = boolOr(map, "promotionGiftSingle", false);
    get(map, "promotionParentPtypeId", promotionParentPtypeId);
    get(map, "promotionParentSkuid", promotionParentSkuid);
    get(map, "promotionParentUnitId", promotionParentUnitId);
    gift = reqBool(map, "gift");
    vipRights = boolOr(map, "vipRights", true);
    calIntegral = boolOr(map, "calIntegral", true);
    joinOrder = boolOr(map, "joinOrder", true);
    {
        const core::Json* help = optObject(map, "preferentialHelp");
        preferentialHelp = help ? PreferentialMap::fromMap(*help) : PreferentialMap();
    }

    hasSource = boolOr(map, "hasSource", false);
    get(map, "sourceVchcode", sourceVchcode);
    get(map, "sourceVchtype", sourceVchtype);
    sourceBusinessType = any(map, "sourceBusinessType");
    if (!build && sourceBusinessType.is_string())
        sourceBusinessType = integerOfText(sourceBusinessType.get<std::string>(), "sourceBusinessType");
    sourceDetailId = textOr(map, "sourceDetailId", QString());
    get(map, "sourceBillNumber", sourceBillNumber);
    get(map, "sourceBillDate", sourceBillDate);
    get(map, "sourceBtypeId", sourceBtypeId);
    get(map, "sourceBfullname", sourceBfullname);
    get(map, "sourceDtypeId", sourceDtypeId);
    get(map, "sourceDfullname", sourceDfullname);
    get(map, "sourceEtypeId", sourceEtypeId);
    get(map, "sourceEfullname", sourceEfullname);
    get(map, "sourceKtypeId", sourceKtypeId);
    get(map, "sourceKfullname", sourceKfullname);
    get(map, "sourceOtypeId", sourceOtypeId);
    get(map, "sourceOfullname", sourceOfullname);
    get(map, "sourceDetailPeriod", sourceDetailPeriod);
    {
        const core::Json* helper = optObject(map, "saleBackHelper");
        saleBackHelper = GoodsSaleBackHelper::fromMap(helper ? *helper : core::Json(nullptr));
    }
}

core::Json GoodsDetailDto::toJson() const
{
    core::Json j = core::Json::object();
    j.get_ref<core::Json::object_t&>().reserve(160);
    put(j, "ptypeId", ptypeId);
    put(j, "pid", pid);
    put(j, "pFullName", pFullName);
    put(j, "pUserCode", pUserCode);
    put(j, "ptypetype", ptypetype);
    put(j, "standard", standard);
    put(j, "ptypeGroup", ptypeGroup);
    put(j, "pcategory", pcategory);
    put(j, "picUrl", picUrl);
    put(j, "xcode", xcode);
    put(j, "position", position);
    put(j, "valueTypeName", valueTypeName);
    put(j, "profileId", profileId);
    put(j, "fullbarcode", fullbarcode);
    j["fullbarcodes"] = list(fullbarcodes);
    put(j, "skuId", skuId);
    put(j, "skuName", skuName);
    put(j, "skuPrice", skuPrice);
    put(j, "propenabled", propenabled);
    j["prop"] = list(prop);
    put(j, "propFormat", propFormat);
    put(j, "propValues", propValues);
    put(j, "unitId", unitId);
    put(j, "unitName", unitName);
    put(j, "unitCode", unitCode);
    put(j, "unitRate", unitRate);
    put(j, "orgUnitId", orgUnitId);
    j["unitList"] = list(unitList);
    put(j, "retailDefaultUnit", retailDefaultUnit);
    put(j, "saleDefaultUnit", saleDefaultUnit);
    put(j, "buyDefaultUnit", buyDefaultUnit);
    put(j, "stockDefaultUnit", stockDefaultUnit);
    put(j, "weight", weight);
    put(j, "weightUnit", weightUnit);
    put(j, "ptypeLength", ptypeLength);
    put(j, "ptypeWidth", ptypeWidth);
    put(j, "ptypeHeight", ptypeHeight);
    put(j, "lengthUnit", lengthUnit);
    put(j, "needPrintName", needPrintName);

    put(j, "vchcode", vchcode);
    if (vchtype && vchtype->isEmpty())
        put(j, "vchtype", wireText(BillType::SaleBill));
    else
        put(j, "vchtype", vchtype);
    put(j, "detailId", detailId);
    put(j, "ktypeId", ktypeId);
    put(j, "kfullname", kfullname);
    put(j, "memo", memo);
    put(j, "inoutType", inoutType);
    put(j, "stockQty", stockQty);
    j["costMode"] = integer(costMode);
    put(j, "costId", costId);
    put(j, "costPrice", costPrice);
    put(j, "costTotal", costTotal);
    put(j, "forecastCostPrice", forecastCostPrice);
    put(j, "forecastCostTotal", forecastCostTotal);
    put(j, "buyPrice", buyPrice);

    put(j, "unitQty", unitQty);
    put(j, "qty", qty);
    put(j, "subQty", subQty);
    put(j, "maxQty", maxQty);
    put(j, "originalMaxQty", originalMaxQty);
    put(j, "refundQty", refundQty);
    put(j, "refundSubQty", refundSubQty);
    put(j, "requestQty", requestQty);
    put(j, "requestUnitQty", requestUnitQty);
    put(j, "requestSubQty", requestSubQty);
    put(j, "requestBackQty", requestBackQty);
    put(j, "completedQty", completedQty);
    put(j, "completedSubQty", completedSubQty);
    put(j, "unitCompletedQty", unitCompletedQty);
    put(j, "completedTotal", completedTotal);
    put(j, "overQty", overQty);
    put(j, "overTotal", overTotal);
    put(j, "unOverQty", unOverQty);
    put(j, "unOverTotal", unOverTotal);
    put(j, "remainUnitQty", remainUnitQty);

    put(j, "currencyPrice", currencyPrice);
    put(j, "currencyTotal", currencyTotal);
    put(j, "discount", discount);
    put(j, "orgDiscount", orgDiscount);
    put(j, "discountTotal", discountTotal);
    put(j, "discountPrice", discountPrice);
    put(j, "preferentialDiscount", preferentialDiscount);
    put(j, "promotedPrice", promotedPrice);
    put(j, "promotedTotal", promotedTotal);
    put(j, "currencyPtypePreferentialTotal", currencyPtypePreferentialTotal);
    j["currencyOrderPreferentialAllotTotal"] = num(TotalRounding::fixedNumber(currencyOrderPreferentialAllotTotal));
    put(j, " currencyOrderFeeAllotTotal", currencyOrderFeeAllotTotal);
    put(j, "givePreferentialTotal", givePreferentialTotal);
    put(j, "currencyGivePreferentialTotal", currencyGivePreferentialTotal);
    put(j, "posCurrencyDisedTaxedPrice", posCurrencyDisedTaxedPrice);
    put(j, "posCurrencyDisedTaxedTotal", posCurrencyDisedTaxedTotal);
    put(j, "currencyDisedTaxedPrice", currencyDisedTaxedPrice);
    put(j, "currencyDisedTaxedTotal", currencyDisedTaxedTotal);
    put(j, "currencyDisedPrice", currencyDisedPrice);
    put(j, "currencyDisedTotal", currencyDisedTotal);
    put(j, "taxRate", taxRate);
    put(j, "currencyTaxTotal", currencyTaxTotal);
    put(j, "currencyPreferentialTotal", currencyPreferentialTotal);
    put(j, "lastDiscount", lastDiscount);
    put(j, "posGiftPrice", posGiftPrice);
    put(j, "saleOtypeVipPrice", saleOtypeVipPrice);
    put(j, "manualPrice", manualPrice);
    put(j, "remainCurrencyPreferentialShare", remainCurrencyPreferentialShare);

    put(j, "batchenabled", batchenabled);
    put(j, "batchId", getBatchId());
    put(j, "batchNo", batchNo);
    put(j, "batchPrice", batchPrice);
    put(j, "produceDate", produceDate);
    put(j, "expireDate", expireDate);
    put(j, "protectDays", protectDays);
    put(j, "expireDay", expireDay);
    j["snenabled"] = integer(snenabled);
    j["serialNoList"] = list(serialNoList);
    put(j, "snnoStrButton", snnoStrButton);

    put(j, "comboRow", comboRow);
    put(j, "comboRowId", comboRowId);
    put(j, "comboRowParId", comboRowParId);
    put(j, "comboId", comboId);
    put(j, "comboDetailId", comboDetailId);
    put(j, "comboQtyRate", comboQtyRate);
    put(j, "comboShareScale", comboShareScale);
    put(j, "isExpandCombo", isExpandCombo);
    put(j, "visible", visible);

    put(j, "promotionId", promotionId);
    j["promotionType"] = integer(promotionType);
    j["promotionHints"] = list(promotionHints);
    put(j, "promotionGift", promotionGift);
    put(j, "isSameGoodsGift", isSameGoodsGift);
    put(j, "promotionGiftSingle", promotionGiftSingle);
    put(j, "promotionParentPtypeId", promotionParentPtypeId);
    put(j, "promotionParentSkuid", promotionParentSkuid);
    put(j, "promotionParentUnitId", promotionParentUnitId);
    put(j, "gift", gift);
    put(j, "vipRights", vipRights);
    put(j, "calIntegral", calIntegral);
    put(j, "joinOrder", joinOrder);
    j["preferentialHelp"] = preferentialHelp.toJson();

    put(j, "hasSource", hasSource);
    put(j, "sourceVchcode", sourceVchcode);
    put(j, "sourceVchtype", sourceVchtype);
    put(j, "sourceBusinessType", sourceBusinessType);
    put(j, "sourceDetailId", sourceDetailId);
    put(j, "sourceBillNumber", sourceBillNumber);
    put(j, "sourceBillDate", sourceBillDate);
    put(j, "sourceBtypeId", sourceBtypeId);
    put(j, "sourceBfullname", sourceBfullname);
    put(j, "sourceDtypeId", sourceDtypeId);
    put(j, "sourceDfullname", sourceDfullname);
    put(j, "sourceEtypeId", sourceEtypeId);
    put(j, "sourceEfullname", sourceEfullname);
    put(j, "sourceKtypeId", sourceKtypeId);
    put(j, "sourceKfullname", sourceKfullname);
    put(j, "sourceOtypeId", sourceOtypeId);
    put(j, "sourceOfullname", sourceOfullname);
    put(j, "sourceDetailPeriod", sourceDetailPeriod);
    j["saleBackHelper"] = saleBackHelper.toJson();
    return j;
}

GoodsDetailDto GoodsDetailDto::copyOf(const GoodsDetailDto& line) { return fromMap(line.toJson()); }

bool GoodsDetailDto::isComboRow() const { return comboRow || pcategory == core::Decimal(2); }

bool GoodsDetailDto::isComboDetailOf(const GoodsDetailDto& row) const
{
    return !comboRow && comboRowParId != kZero && comboRowParId == row.comboRowId && comboDetailId != kZero;
}

bool GoodsDetailDto::isCouponGiftLine() const
{
    return gift && !manualPrice && !promotionGift && preferentialHelp.contains(wireText(Preferential::giftCoupon));
}

} // namespace model
