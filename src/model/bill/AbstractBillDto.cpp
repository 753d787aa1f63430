#include "model/bill/AbstractBillDto.h"

#include "core/MathUtil.h"
#include "model/json/Wire.h"
#include "model/support/TotalRounding.h"

namespace model {

using namespace wire;

std::optional<VipBillInfoBean> VipBillInfoBean::fromMap(const core::Json& map)
{
    if (map.is_null())
        return std::nullopt;
    requireObject(map, "vipBillInfo");
    VipBillInfoBean v;
    v.vipGrowthValue = optInt(map, "vipGrowthValue");
    v.phone = optText(map, "phone");
    v.name = optText(map, "name");
    v.vipScore = optInt(map, "vipScore");
    v.scoreTotal = optInt(map, "scoreTotal");
    v.saleScore = optInt(map, "saleScore");
    return v;
}

core::Json VipBillInfoBean::toJson() const
{
    core::Json j = core::Json::object();
    j["vipGrowthValue"] = integer(vipGrowthValue);
    j["phone"] = text(phone);
    j["name"] = text(name);
    j["vipScore"] = integer(vipScore);
    j["scoreTotal"] = integer(scoreTotal);
    j["saleScore"] = integer(saleScore);
    return j;
}

namespace {

// "vchtype": a text, or a whole-number code turned into its text; an unknown
// code fails the read.
QString readVchtype(const Obj& map)
{
    const core::Json* v = map.find("vchtype");
    if (!v || v->is_null())
        return QString();
    if (v->is_number_integer() || v->is_number_unsigned()) {
        const long long code = v->is_number_unsigned() ? static_cast<long long>(v->get<std::uint64_t>())
                                                       : v->get<std::int64_t>();
        auto t = billTypeTextOfCode(code);
        if (!t)
            throw core::JsonReadError("\"vchtype\": unknown bill kind code " + std::to_string(code));
        return *t;
    }
    return reqText(map, "vchtype");
}

// "businessType": a text, or a whole-number code (201, 300; others give none).
std::optional<QString> readBusinessType(const Obj& map)
{
    const core::Json* v = map.find("businessType");
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_number_integer() || v->is_number_unsigned())
        return billBusinessTypeTextOfCode(v->is_number_unsigned() ? static_cast<long long>(v->get<std::uint64_t>())
                                                                  : v->get<std::int64_t>());
    return optText(map, "businessType");
}

// A money amount that may come as any value; kept as its text.
std::optional<QString> readMoneyText(const Obj& map, std::string_view key)
{
    const core::Json* v = map.find(key);
    if (v && (v->is_object() || v->is_array()))
        throw core::JsonReadError("\"" + std::string(key) + "\": expected an amount, got " + v->type_name());
    return anyText(map, key);
}

template <typename T>
std::vector<T> readRecords(const Obj& map, std::string_view key)
{
    return optList<T>(map, key, [key](const core::Json& i) {
               requireObject(i, key, true);
               return T::fromMap(i);
           }).value_or(std::vector<T>());
}

} // namespace

AbstractBillDto AbstractBillDto::fromMap(const core::Json& map)
{
    AbstractBillDto b;
    b.readHead(map);
    return b;
}

void AbstractBillDto::readHead(const core::Json& mapJson)
{
    requireObject(mapJson, "bill");
    const Obj map(mapJson);
    // Reading defaults beyond the constructor's.
    billDiscount = Decimal(1);
    invoiceSign = QString();
    vipStoreBalance = Decimal();

    readBase(mapJson);

    pettyCash = textOr(map, "pettyCash", QStringLiteral("0"));
    get(map, "number", number);
    get(map, "date", date);
    vchtype = readVchtype(map);
    get(map, "vchcode", vchcode);
    get(map, "btypeId", btypeId);
    get(map, "storeManagerId", storeManagerId);
    get(map, "bfullname", bfullname);
    get(map, "balanceType", balanceType);
    get(map, "etypeId", etypeId);
    get(map, "efullname", efullname);
    get(map, "dtypeId", dtypeId);
    dfullname = textOr(map, "dfullname", QString());
    get(map, "shopId", shopId);
    get(map, "buyerId", buyerId);
    get(map, "senderId", senderId);
    get(map, "sfullname", sfullname);
    get(map, "atypeId", atypeId);
    get(map, "afullname", afullname);
    get(map, "otypeId", otypeId);
    get(map, "currencyAtypeTotal", currencyAtypeTotal);
    get(map, "summary", summary);
    memo = textOr(map, "memo", QString());
    currencyBillTotal = readMoneyText(map, "currencyBillTotal").value_or(QString());
    posCurrencyBillTotal = readMoneyText(map, "posCurrencyBillTotal").value_or(QString());
    sumInDetailGiveTotal = numOr(map, "sumInDetailGiveTotal", Decimal());
    sumInDetailTotal = numOr(map, "sumInDetailTotal", Decimal());
    sumPosInDetailTotal = numOr(map, "sumPosInDetailTotal", Decimal());
    createEtypeId = textOr(map, "createEtypeId", QStringLiteral("0"));
    get(map, "createEfullname", createEfullname);
    get(map, "createUserCode", createUserCode);
    get(map, "checkIndex", checkIndex);
    postState = textOr(map, "postState", QString());
    oldPostState = textOr(map, "oldPostState", QStringLiteral("UNCONFIRMED"));
    get(map, "currencyId", currencyId);
    get(map, "exchangeRate", exchangeRate);
    currencyOrderPreferentialAllotTotal = numOr(map, "currencyOrderPreferentialAllotTotal", dec("0.0"));
    currencyOrderOtherincomeTotal = readMoneyText(map, "currencyOrderOtherincomeTotal");
    get(map, "currencyOrderFeeAllotTotal", currencyOrderFeeAllotTotal);
    get(map, "postEtypeId", postEtypeId);
    get(map, "confirm", confirm);
    get(map, "orderCreate", orderCreate);
    get(map, "accountBillVchcode", accountBillVchcode);
    get(map, "validaterOrder", validaterOrder);
    get(map, "billType", billType);
    needCreateSku = boolOr(map, "needCreateSku", true);
    checkNumber = boolOr(map, "checkNumber", false);
    checkGroupId = textOr(map, "checkGroupId", QStringLiteral("0"));
    saveExceptions = readRecords<BillSaveExceptionDto>(map, "saveExceptions");
    {
        const core::Json* audit = optObject(map, "billAuditInfo");
        billAuditInfo = BillAuditInfoDTO::fromMap(audit ? *audit : core::Json(nullptr));
    }
    get(map, "balanceReverse", balanceReverse);
    customType = intOr(map, "customType", 1);
    businessType = readBusinessType(map);
    get(map, "freightBtypeId", freightBtypeId);
    get(map, "freightBtypeName", freightBtypeName);
    get(map, "ofullname", ofullname);
    get(map, "createType", createType);
    get(map, "displayNumber", displayNumber);
    get(map, "shareType", shareType);
    get(map, "freightShareType", freightShareType);
    billDiscount = numOr(map, "billDiscount", Decimal(1));
    {
        const core::Json* list = optArray(map, "uploadDetail");
        uploadDetail = list ? UploadBillEnclosureDto::enclosures(*list) : std::vector<UploadBillEnclosureDto>();
    }
    currencyAdvanceTotal = numOr(map, "currencyAdvanceTotal", Decimal());
    originCurrencyAdvanceTotal = numOr(map, "originCurrencyAdvanceTotal", Decimal());
    get(map, "vipCardId", vipCardId);
    orderSaleMode = textOr(map, "orderSaleMode", QStringLiteral("STORE_SALE"));
    saveModel = saveModelOf(optText(map, "saveModel"));
    get(map, "printCount", printCount);
    accountBillVchcodeList = optTextList(map, "accountBillVchcodeList");
    get(map, "auditOperation", auditOperation);
    get(map, "autoBillDate", autoBillDate);
    get(map, "bfullname2", bfullname2);
    get(map, "btypeId2", btypeId2);
    get(map, "billDeliverType", billDeliverType);
    get(map, "billEntity", billEntity);
    get(map, "billMode", billMode);
    get(map, "btypeInvoiceTax", btypeInvoiceTax);
    get(map, "busercode", busercode);
    get(map, "cancelSignIn", cancelSignIn);
    get(map, "checkStatus", checkStatus);
    get(map, "commissionBtypeId", commissionBtypeId);
    get(map, "createTime", createTime);
    get(map, "createTypeEnumName", createTypeEnumName);
    get(map, "currencyFeeTotal", currencyFeeTotal);
    get(map, "currencyFreightCollectTotal", currencyFreightCollectTotal);
    get(map, "currencyOrderWipeZeroTotal", currencyOrderWipeZeroTotal);
    get(map, "currencyOtherincomeTotal", currencyOtherincomeTotal);
    get(map, "currencyPreferentialTotal", currencyPreferentialTotal);
    get(map, "customHead01", customHead01);
    get(map, "customHead02", customHead02);
    get(map, "customHead03", customHead03);
    get(map, "customHead04", customHead04);
    get(map, "customHead05", customHead05);
    get(map, "customHead06", customHead06);
    get(map, "customHead07", customHead07);
    get(map, "customHead08", customHead08);
    get(map, "customHead09", customHead09);
    get(map, "customHead10", customHead10);
    get(map, "customHead11", customHead11);
    {
        const core::Json* list = optArray(map, "exceptionDetailList");
        exceptionDetailList = list ? *list : core::Json(nullptr);
    }
    get(map, "freightaTypeId", freightaTypeId);
    get(map, "freightAtypeName", freightAtypeName);
    get(map, "freightaTypeTotal", freightaTypeTotal);
    get(map, "freightBillNo", freightBillNo);
    get(map, "freightCollectType", freightCollectType);
    get(map, "freightFee", freightFee);
    get(map, "freightInfoId", freightInfoId);
    get(map, "freightPrintState", freightPrintState);
    get(map, "freightShareAccountBillVchcode", freightShareAccountBillVchcode);
    get(map, "freightTemplateId", freightTemplateId);
    get(map, "freightVchcode", freightVchcode);
    get(map, "intVchtype", intVchtype);
    get(map, "kfullname", kfullname);
    get(map, "ktypeId", ktypeId);
    get(map, "kusercode", kusercode);
    get(map, "LogCreateType", LogCreateType);
    get(map, "logMsg", logMsg);
    get(map, "needAmountFlag", needAmountFlag);
    get(map, "newNumber", newNumber);
    get(map, "numberDate", numberDate);
    get(map, "oldCustomType", oldCustomType);
    get(map, "onlyPost", onlyPost);
    get(map, "opCheckResultEnum", opCheckResultEnum);
    get(map, "orderOtherincomeTotal", orderOtherincomeTotal);
    get(map, "orderPreferenceFee", orderPreferenceFee);
    get(map, "orderPreferentialFee", orderPreferentialFee);
    get(map, "otherInfo", otherInfo);
    get(map, "ousercode", ousercode);
    get(map, "partialDateFields", partialDateFields);
    get(map, "paymentDate", paymentDate);
    get(map, "postBillFlag", postBillFlag);
    get(map, "postTime", postTime);
    get(map, "printData", printData);
    get(map, "processType", processType);
    get(map, "receiveAddressId", receiveAddressId);
    get(map, "receiveAddressType", receiveAddressType);
    get(map, "relationsEntity", relationsEntity);
    get(map, "scategory", scategory);
    get(map, "shareAccountBillVchcode", shareAccountBillVchcode);
    get(map, "sourceId", sourceId);
    get(map, "sourceNumber", sourceNumber);
    get(map, "stockState", stockState);
    get(map, "stockType", stockType);
    get(map, "streamNumber", streamNumber);
    get(map, "submitDelivery", submitDelivery);
    get(map, "submitWarehousing", submitWarehousing);
    get(map, "supplierId", supplierId);
    get(map, "supplierName", supplierName);
    get(map, "taskId", taskId);
    get(map, "updateTime", updateTime);
    get(map, "useBillSetting", useBillSetting);
    get(map, "vtaskCustomerDetailId", vtaskCustomerDetailId);
    get(map, "wmsRealityQty", wmsRealityQty);
    get(map, "whetherPost", whetherPost);
    tips = textOr(map, "tips", QString());
    payment = readRecords<PaymentDto>(map, "payment");
    invoiceSign = textOr(map, "invoiceSign", QString());
    {
        const core::Json* vip = optObject(map, "vipBillInfo");
        vipBillInfo = vip ? VipBillInfoBean::fromMap(*vip) : std::nullopt;
    }
}

core::Json AbstractBillDto::toJson() const
{
    core::Json j = BaseRequestDto::toJson();
    put(j, "pettyCash", pettyCash);
    put(j, "number", number);
    put(j, "date", date);
    put(j, "vchtype", vchtype);
    put(j, "vchcode", vchcode);
    put(j, "btypeId", btypeId);
    put(j, "storeManagerId", storeManagerId);
    put(j, "bfullname", bfullname);
    put(j, "balanceType", balanceType);
    put(j, "etypeId", etypeId);
    put(j, "efullname", efullname);
    put(j, "dtypeId", dtypeId);
    put(j, "dfullname", dfullname);
    put(j, "shopId", shopId);
    put(j, "buyerId", buyerId);
    put(j, "senderId", senderId);
    put(j, "sfullname", sfullname);
    put(j, "atypeId", atypeId);
    put(j, "afullname", afullname);
    put(j, "otypeId", otypeId);
    put(j, "currencyAtypeTotal", currencyAtypeTotal);
    put(j, "summary", summary);
    put(j, "memo", memo);
    put(j, "currencyBillTotal", currencyBillTotal);
    put(j, "posCurrencyBillTotal", posCurrencyBillTotal);
    put(j, "sumInDetailGiveTotal", sumInDetailGiveTotal);
    put(j, "sumInDetailTotal", sumInDetailTotal);
    put(j, "sumPosInDetailTotal", sumPosInDetailTotal);
    put(j, "createEtypeId", createEtypeId);
    put(j, "createEfullname", createEfullname);
    put(j, "createUserCode", createUserCode);
    put(j, "checkIndex", checkIndex);
    put(j, "postState", postState);
    put(j, "oldPostState", oldPostState);
    put(j, "currencyId", currencyId);
    put(j, "exchangeRate", exchangeRate);
    j["currencyOrderPreferentialAllotTotal"] = num(TotalRounding::fixedNumber(currencyOrderPreferentialAllotTotal));
    put(j, "currencyOrderOtherincomeTotal", currencyOrderOtherincomeTotal);
    put(j, "currencyOrderFeeAllotTotal", currencyOrderFeeAllotTotal);
    put(j, "postEtypeId", postEtypeId);
    put(j, "confirm", confirm);
    put(j, "orderCreate", orderCreate);
    put(j, "accountBillVchcode", accountBillVchcode);
    put(j, "validaterOrder", validaterOrder);
    put(j, "billType", billType);
    put(j, "needCreateSku", needCreateSku);
    put(j, "checkNumber", checkNumber);
    put(j, "checkGroupId", checkGroupId);
    j["saveExceptions"] = list(saveExceptions);
    j["billAuditInfo"] = billAuditInfo.toJson();
    put(j, "balanceReverse", balanceReverse);
    j["customType"] = integer(customType);
    put(j, "businessType", businessType);
    put(j, "freightBtypeId", freightBtypeId);
    put(j, "freightBtypeName", freightBtypeName);
    put(j, "ofullname", ofullname);
    put(j, "createType", createType);
    put(j, "displayNumber", displayNumber);
    put(j, "shareType", shareType);
    put(j, "freightShareType", freightShareType);
    put(j, "billDiscount", billDiscount);
    j["uploadDetail"] = list(uploadDetail);
    put(j, "currencyAdvanceTotal", currencyAdvanceTotal);
    put(j, "originCurrencyAdvanceTotal", originCurrencyAdvanceTotal);
    put(j, "vipCardId", vipCardId);
    put(j, "orderSaleMode", orderSaleMode);
    put(j, "saveModel", wireText(saveModel));
    put(j, "printCount", printCount);
    j["accountBillVchcodeList"] = textList(accountBillVchcodeList);
    put(j, "auditOperation", auditOperation);
    put(j, "autoBillDate", autoBillDate);
    put(j, "bfullname2", bfullname2);
    put(j, "btypeId2", btypeId2);
    put(j, "billDeliverType", billDeliverType);
    put(j, "billEntity", billEntity);
    put(j, "billMode", billMode);
    put(j, "btypeInvoiceTax", btypeInvoiceTax);
    put(j, "busercode", busercode);
    put(j, "cancelSignIn", cancelSignIn);
    put(j, "checkStatus", checkStatus);
    put(j, "commissionBtypeId", commissionBtypeId);
    put(j, "createTime", createTime);
    put(j, "createTypeEnumName", createTypeEnumName);
    put(j, "currencyFeeTotal", currencyFeeTotal);
    put(j, "currencyFreightCollectTotal", currencyFreightCollectTotal);
    put(j, "currencyOrderWipeZeroTotal", currencyOrderWipeZeroTotal);
    put(j, "currencyOtherincomeTotal", currencyOtherincomeTotal);
    put(j, "currencyPreferentialTotal", currencyPreferentialTotal);
    put(j, "customHead01", customHead01);
    put(j, "customHead02", customHead02);
    put(j, "customHead03", customHead03);
    put(j, "customHead04", customHead04);
    put(j, "customHead05", customHead05);
    put(j, "customHead06", customHead06);
    put(j, "customHead07", customHead07);
    put(j, "customHead08", customHead08);
    put(j, "customHead09", customHead09);
    put(j, "customHead10", customHead10);
    put(j, "customHead11", customHead11);
    put(j, "exceptionDetailList", exceptionDetailList);
    put(j, "freightaTypeId", freightaTypeId);
    put(j, "freightAtypeName", freightAtypeName);
    put(j, "freightaTypeTotal", freightaTypeTotal);
    put(j, "freightBillNo", freightBillNo);
    put(j, "freightCollectType", freightCollectType);
    put(j, "freightFee", freightFee);
    put(j, "freightInfoId", freightInfoId);
    put(j, "freightPrintState", freightPrintState);
    put(j, "freightShareAccountBillVchcode", freightShareAccountBillVchcode);
    put(j, "freightTemplateId", freightTemplateId);
    put(j, "freightVchcode", freightVchcode);
    put(j, "intVchtype", intVchtype);
    put(j, "kfullname", kfullname);
    put(j, "ktypeId", ktypeId);
    put(j, "kusercode", kusercode);
    put(j, "LogCreateType", LogCreateType);
    put(j, "logMsg", logMsg);
    put(j, "needAmountFlag", needAmountFlag);
    put(j, "newNumber", newNumber);
    put(j, "numberDate", numberDate);
    put(j, "oldCustomType", oldCustomType);
    put(j, "onlyPost", onlyPost);
    put(j, "opCheckResultEnum", opCheckResultEnum);
    put(j, "orderOtherincomeTotal", orderOtherincomeTotal);
    put(j, "orderPreferenceFee", orderPreferenceFee);
    put(j, "orderPreferentialFee", orderPreferentialFee);
    put(j, "otherInfo", otherInfo);
    put(j, "ousercode", ousercode);
    put(j, "partialDateFields", partialDateFields);
    put(j, "paymentDate", paymentDate);
    put(j, "postBillFlag", postBillFlag);
    put(j, "postTime", postTime);
    put(j, "printData", printData);
    put(j, "processType", processType);
    put(j, "receiveAddressId", receiveAddressId);
    put(j, "receiveAddressType", receiveAddressType);
    put(j, "relationsEntity", relationsEntity);
    put(j, "scategory", scategory);
    put(j, "shareAccountBillVchcode", shareAccountBillVchcode);
    put(j, "sourceId", sourceId);
    put(j, "sourceNumber", sourceNumber);
    put(j, "stockState", stockState);
    put(j, "stockType", stockType);
    put(j, "streamNumber", streamNumber);
    put(j, "submitDelivery", submitDelivery);
    put(j, "submitWarehousing", submitWarehousing);
    put(j, "supplierId", supplierId);
    put(j, "supplierName", supplierName);
    put(j, "taskId", taskId);
    put(j, "updateTime", updateTime);
    put(j, "useBillSetting", useBillSetting);
    put(j, "vtaskCustomerDetailId", vtaskCustomerDetailId);
    put(j, "wmsRealityQty", wmsRealityQty);
    put(j, "whetherPost", whetherPost);
    put(j, "tips", tips);
    j["payment"] = list(payment);
    put(j, "invoiceSign", invoiceSign);
    j["vipBillInfo"] = vipBillInfo ? vipBillInfo->toJson() : core::Json(nullptr);
    return j;
}

core::Decimal AbstractBillDto::currencyBillTotalValue() const { return core::MathUtil::parseToDecimal(currencyBillTotal); }
core::Decimal AbstractBillDto::posCurrencyBillTotalValue() const
{
    return core::MathUtil::parseToDecimal(posCurrencyBillTotal);
}
core::Decimal AbstractBillDto::pettyCashValue() const { return core::MathUtil::parseToDecimal(pettyCash); }

} // namespace model
