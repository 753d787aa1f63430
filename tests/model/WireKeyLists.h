/*
 * Holds two ordered lists of JSON key names as reference data for tests, one for the bill head and
 * one for a goods line. Both are inline constants, so every source file that includes this header
 * shares one copy of each vector. The order of the entries is part of the data, so sorting or
 * regrouping them would change what the lists say.
 */
#pragma once

#include <string>
#include <vector>

// The wire's key order of the bill head's own keys and of a goods line.
namespace modeltest {

// Keep the comma after every entry: C++ joins neighbouring string literals, so "number" and "date"
// without one would silently become the single key "numberdate" and the list would be one entry
// shorter. Case matters as well, as in LogCreateType with its capital L, or freightaTypeId beside
// freightAtypeName. The list covers the head alone: neither outDetail nor inDetail, the two line
// lists of a goods bill, is in it, and neither is preferentialHelp. A new key belongs at its place
// in the wire order, not simply at the end.
inline const std::vector<std::string> kHeadKeys{
    "pettyCash", "number", "date", "vchtype", "vchcode", "btypeId", "storeManagerId", "bfullname", "balanceType",
    "etypeId", "efullname", "dtypeId", "dfullname", "shopId", "buyerId", "senderId", "sfullname", "atypeId",
    "afullname", "otypeId", "currencyAtypeTotal", "summary", "memo", "currencyBillTotal", "posCurrencyBillTotal",
    "sumInDetailGiveTotal", "sumInDetailTotal", "sumPosInDetailTotal", "createEtypeId", "createEfullname",
    "createUserCode", "checkIndex", "postState", "oldPostState", "currencyId", "exchangeRate",
    "currencyOrderPreferentialAllotTotal", "currencyOrderOtherincomeTotal", "currencyOrderFeeAllotTotal",
    "postEtypeId", "confirm", "orderCreate", "accountBillVchcode", "validaterOrder", "billType", "needCreateSku",
    "checkNumber", "checkGroupId", "saveExceptions", "billAuditInfo", "balanceReverse", "customType",
    "businessType", "freightBtypeId", "freightBtypeName", "ofullname", "createType", "displayNumber", "shareType",
    "freightShareType", "billDiscount", "uploadDetail", "currencyAdvanceTotal", "originCurrencyAdvanceTotal",
    "vipCardId", "orderSaleMode", "saveModel", "printCount", "accountBillVchcodeList", "auditOperation",
    "autoBillDate", "bfullname2", "btypeId2", "billDeliverType", "billEntity", "billMode", "btypeInvoiceTax",
    "busercode", "cancelSignIn", "checkStatus", "commissionBtypeId", "createTime", "createTypeEnumName",
    "currencyFeeTotal", "currencyFreightCollectTotal", "currencyOrderWipeZeroTotal", "currencyOtherincomeTotal",
    "currencyPreferentialTotal", "customHead01", "customHead02", "customHead03", "customHead04", "customHead05",
    "customHead06", "customHead07", "customHead08", "customHead09", "customHead10", "customHead11",
    "exceptionDetailList", "freightaTypeId", "freightAtypeName", "freightaTypeTotal", "freightBillNo",
    "freightCollectType", "freightFee", "freightInfoId", "freightPrintState", "freightShareAccountBillVchcode",
    "freightTemplateId", "freightVchcode", "intVchtype", "kfullname", "ktypeId", "kusercode", "LogCreateType",
    "logMsg", "needAmountFlag", "newNumber", "numberDate", "oldCustomType", "onlyPost", "opCheckResultEnum",
    "orderOtherincomeTotal", "orderPreferenceFee", "orderPreferentialFee", "otherInfo", "ousercode",
    "partialDateFields", "paymentDate", "postBillFlag", "postTime", "printData", "processType", "receiveAddressId",
    "receiveAddressType", "relationsEntity", "scategory", "shareAccountBillVchcode", "sourceId", "sourceNumber",
    "stockState", "stockType", "streamNumber", "submitDelivery", "submitWarehousing", "supplierId", "supplierName",
    "taskId", "updateTime", "useBillSetting", "vtaskCustomerDetailId", "wmsRealityQty", "whetherPost", "tips",
    "payment", "invoiceSign", "vipBillInfo",
};

// Some names also occur in the head list, among them vchcode, vchtype, memo, ktypeId, kfullname
// and currencyOrderPreferentialAllotTotal, so a key found in one list does not tell which object
// it came from. Near matches within this list are separate keys: fullbarcode and fullbarcodes,
// discount and orgDiscount, or currencyDisedTotal, currencyDisedTaxedTotal and
// posCurrencyDisedTaxedTotal. Spelling differs between related keys too, as in
// promotionParentPtypeId and promotionParentSkuid, so copy a name letter for letter instead of
// deriving it from its neighbour. Unlike the head list, this one does contain preferentialHelp,
// where a line keeps its share of each reduction.
inline const std::vector<std::string> kGoodsLineKeys{
    "ptypeId", "pid", "pFullName", "pUserCode", "ptypetype", "standard", "ptypeGroup", "pcategory", "picUrl",
    "xcode", "position", "valueTypeName", "profileId", "fullbarcode", "fullbarcodes", "skuId", "skuName",
    "skuPrice", "propenabled", "prop", "propFormat", "propValues", "unitId", "unitName", "unitCode", "unitRate",
    "orgUnitId", "unitList", "retailDefaultUnit", "saleDefaultUnit", "buyDefaultUnit", "stockDefaultUnit", "weight",
    "weightUnit", "ptypeLength", "ptypeWidth", "ptypeHeight", "lengthUnit", "needPrintName", "vchcode", "vchtype",
    "detailId", "ktypeId", "kfullname", "memo", "inoutType", "stockQty", "costMode", "costId", "costPrice",
    "costTotal", "forecastCostPrice", "forecastCostTotal", "buyPrice", "unitQty", "qty", "subQty", "maxQty",
    "originalMaxQty", "refundQty", "refundSubQty", "requestQty", "requestUnitQty", "requestSubQty",
    "requestBackQty", "completedQty", "completedSubQty", "unitCompletedQty", "completedTotal", "overQty",
    "overTotal", "unOverQty", "unOverTotal", "remainUnitQty", "currencyPrice", "currencyTotal", "discount",
    "orgDiscount", "discountTotal", "discountPrice", "preferentialDiscount", "promotedPrice", "promotedTotal",
    "currencyPtypePreferentialTotal", "currencyOrderPreferentialAllotTotal", " currencyOrderFeeAllotTotal",
    "givePreferentialTotal", "currencyGivePreferentialTotal", "posCurrencyDisedTaxedPrice",
    "posCurrencyDisedTaxedTotal", "currencyDisedTaxedPrice", "currencyDisedTaxedTotal", "currencyDisedPrice",
    "currencyDisedTotal", "taxRate", "currencyTaxTotal", "currencyPreferentialTotal", "lastDiscount",
    "posGiftPrice", "saleOtypeVipPrice", "manualPrice", "remainCurrencyPreferentialShare", "batchenabled",
    "batchId", "batchNo", "batchPrice", "produceDate", "expireDate", "protectDays", "expireDay", "snenabled",
    "serialNoList", "snnoStrButton", "comboRow", "comboRowId", "comboRowParId", "comboId", "comboDetailId",
    "comboQtyRate", "comboShareScale", "isExpandCombo", "visible", "promotionId", "promotionType", "promotionHints",
    "promotionGift", "isSameGoodsGift", "promotionGiftSingle", "promotionParentPtypeId", "promotionParentSkuid",
    "promotionParentUnitId", "gift", "vipRights", "calIntegral", "joinOrder", "preferentialHelp", "hasSource",
    "sourceVchcode", "sourceVchtype", "sourceBusinessType", "sourceDetailId", "sourceBillNumber", "sourceBillDate",
    "sourceBtypeId", "sourceBfullname", "sourceDtypeId", "sourceDfullname", "sourceEtypeId", "sourceEfullname",
    "sourceKtypeId", "sourceKfullname", "sourceOtypeId", "sourceOfullname", "sourceDetailPeriod", "saleBackHelper",
};

} // namespace modeltest
