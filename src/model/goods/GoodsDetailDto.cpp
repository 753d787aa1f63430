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
std::vector<T> recordsOf(const Obj& map, std::string_view key, Read read)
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

void GoodsDetailDto::readFields(const core::Json& mapJson, ReadMode mode)
{
    requireObject(mapJson, "goods line");
    const Obj map(mapJson);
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
    add(j, "ptypeId", ptypeId);
    add(j, "pid", pid);
    add(j, "pFullName", pFullName);
    add(j, "pUserCode", pUserCode);
    add(j, "ptypetype", ptypetype);
    add(j, "standard", standard);
    add(j, "ptypeGroup", ptypeGroup);
    add(j, "pcategory", pcategory);
    add(j, "picUrl", picUrl);
    add(j, "xcode", xcode);
    add(j, "position", position);
    add(j, "valueTypeName", valueTypeName);
    add(j, "profileId", profileId);
    add(j, "fullbarcode", fullbarcode);
    addJson(j, "fullbarcodes", list(fullbarcodes));
    add(j, "skuId", skuId);
    add(j, "skuName", skuName);
    add(j, "skuPrice", skuPrice);
    add(j, "propenabled", propenabled);
    addJson(j, "prop", list(prop));
    add(j, "propFormat", propFormat);
    add(j, "propValues", propValues);
    add(j, "unitId", unitId);
    add(j, "unitName", unitName);
    add(j, "unitCode", unitCode);
    add(j, "unitRate", unitRate);
    add(j, "orgUnitId", orgUnitId);
    addJson(j, "unitList", list(unitList));
    add(j, "retailDefaultUnit", retailDefaultUnit);
    add(j, "saleDefaultUnit", saleDefaultUnit);
    add(j, "buyDefaultUnit", buyDefaultUnit);
    add(j, "stockDefaultUnit", stockDefaultUnit);
    add(j, "weight", weight);
    add(j, "weightUnit", weightUnit);
    add(j, "ptypeLength", ptypeLength);
    add(j, "ptypeWidth", ptypeWidth);
    add(j, "ptypeHeight", ptypeHeight);
    add(j, "lengthUnit", lengthUnit);
    add(j, "needPrintName", needPrintName);

    add(j, "vchcode", vchcode);
    if (vchtype && vchtype->isEmpty())
        add(j, "vchtype", wireText(BillType::SaleBill));
    else
        add(j, "vchtype", vchtype);
    add(j, "detailId", detailId);
    add(j, "ktypeId", ktypeId);
    add(j, "kfullname", kfullname);
    add(j, "memo", memo);
    add(j, "inoutType", inoutType);
    add(j, "stockQty", stockQty);
    addJson(j, "costMode", integer(costMode));
    add(j, "costId", costId);
    add(j, "costPrice", costPrice);
    add(j, "costTotal", costTotal);
    add(j, "forecastCostPrice", forecastCostPrice);
    add(j, "forecastCostTotal", forecastCostTotal);
    add(j, "buyPrice", buyPrice);

    add(j, "unitQty", unitQty);
    add(j, "qty", qty);
    add(j, "subQty", subQty);
    add(j, "maxQty", maxQty);
    add(j, "originalMaxQty", originalMaxQty);
    add(j, "refundQty", refundQty);
    add(j, "refundSubQty", refundSubQty);
    add(j, "requestQty", requestQty);
    add(j, "requestUnitQty", requestUnitQty);
    add(j, "requestSubQty", requestSubQty);
    add(j, "requestBackQty", requestBackQty);
    add(j, "completedQty", completedQty);
    add(j, "completedSubQty", completedSubQty);
    add(j, "unitCompletedQty", unitCompletedQty);
    add(j, "completedTotal", completedTotal);
    add(j, "overQty", overQty);
    add(j, "overTotal", overTotal);
    add(j, "unOverQty", unOverQty);
    add(j, "unOverTotal", unOverTotal);
    add(j, "remainUnitQty", remainUnitQty);

    add(j, "currencyPrice", currencyPrice);
    add(j, "currencyTotal", currencyTotal);
    add(j, "discount", discount);
    add(j, "orgDiscount", orgDiscount);
    add(j, "discountTotal", discountTotal);
    add(j, "discountPrice", discountPrice);
    add(j, "preferentialDiscount", preferentialDiscount);
    add(j, "promotedPrice", promotedPrice);
    add(j, "promotedTotal", promotedTotal);
    add(j, "currencyPtypePreferentialTotal", currencyPtypePreferentialTotal);
    addJson(j, "currencyOrderPreferentialAllotTotal", num(TotalRounding::fixedNumber(currencyOrderPreferentialAllotTotal)));
    add(j, " currencyOrderFeeAllotTotal", currencyOrderFeeAllotTotal);
    add(j, "givePreferentialTotal", givePreferentialTotal);
    add(j, "currencyGivePreferentialTotal", currencyGivePreferentialTotal);
    add(j, "posCurrencyDisedTaxedPrice", posCurrencyDisedTaxedPrice);
    add(j, "posCurrencyDisedTaxedTotal", posCurrencyDisedTaxedTotal);
    add(j, "currencyDisedTaxedPrice", currencyDisedTaxedPrice);
    add(j, "currencyDisedTaxedTotal", currencyDisedTaxedTotal);
    add(j, "currencyDisedPrice", currencyDisedPrice);
    add(j, "currencyDisedTotal", currencyDisedTotal);
    add(j, "taxRate", taxRate);
    add(j, "currencyTaxTotal", currencyTaxTotal);
    add(j, "currencyPreferentialTotal", currencyPreferentialTotal);
    add(j, "lastDiscount", lastDiscount);
    add(j, "posGiftPrice", posGiftPrice);
    add(j, "saleOtypeVipPrice", saleOtypeVipPrice);
    add(j, "manualPrice", manualPrice);
    add(j, "remainCurrencyPreferentialShare", remainCurrencyPreferentialShare);

    add(j, "batchenabled", batchenabled);
    add(j, "batchId", getBatchId());
    add(j, "batchNo", batchNo);
    add(j, "batchPrice", batchPrice);
    add(j, "produceDate", produceDate);
    add(j, "expireDate", expireDate);
    add(j, "protectDays", protectDays);
    add(j, "expireDay", expireDay);
    addJson(j, "snenabled", integer(snenabled));
    addJson(j, "serialNoList", list(serialNoList));
    add(j, "snnoStrButton", snnoStrButton);

    add(j, "comboRow", comboRow);
    add(j, "comboRowId", comboRowId);
    add(j, "comboRowParId", comboRowParId);
    add(j, "comboId", comboId);
    add(j, "comboDetailId", comboDetailId);
    add(j, "comboQtyRate", comboQtyRate);
    add(j, "comboShareScale", comboShareScale);
    add(j, "isExpandCombo", isExpandCombo);
    add(j, "visible", visible);

    add(j, "promotionId", promotionId);
    addJson(j, "promotionType", integer(promotionType));
    addJson(j, "promotionHints", list(promotionHints));
    add(j, "promotionGift", promotionGift);
    add(j, "isSameGoodsGift", isSameGoodsGift);
    add(j, "promotionGiftSingle", promotionGiftSingle);
    add(j, "promotionParentPtypeId", promotionParentPtypeId);
    add(j, "promotionParentSkuid", promotionParentSkuid);
    add(j, "promotionParentUnitId", promotionParentUnitId);
    add(j, "gift", gift);
    add(j, "vipRights", vipRights);
    add(j, "calIntegral", calIntegral);
    add(j, "joinOrder", joinOrder);
    addJson(j, "preferentialHelp", preferentialHelp.toJson());

    add(j, "hasSource", hasSource);
    add(j, "sourceVchcode", sourceVchcode);
    add(j, "sourceVchtype", sourceVchtype);
    add(j, "sourceBusinessType", sourceBusinessType);
    add(j, "sourceDetailId", sourceDetailId);
    add(j, "sourceBillNumber", sourceBillNumber);
    add(j, "sourceBillDate", sourceBillDate);
    add(j, "sourceBtypeId", sourceBtypeId);
    add(j, "sourceBfullname", sourceBfullname);
    add(j, "sourceDtypeId", sourceDtypeId);
    add(j, "sourceDfullname", sourceDfullname);
    add(j, "sourceEtypeId", sourceEtypeId);
    add(j, "sourceEfullname", sourceEfullname);
    add(j, "sourceKtypeId", sourceKtypeId);
    add(j, "sourceKfullname", sourceKfullname);
    add(j, "sourceOtypeId", sourceOtypeId);
    add(j, "sourceOfullname", sourceOfullname);
    add(j, "sourceDetailPeriod", sourceDetailPeriod);
    addJson(j, "saleBackHelper", saleBackHelper.toJson());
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
