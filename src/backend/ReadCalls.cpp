#include "backend/ReadCalls.h"

#include <QString>
#include <algorithm>
#include <array>

namespace backend {

namespace {

// Each entry is one call's path. The GETs (the store list, the rights, the
// version, the points rules) are reads by their method: Qt sends them again
// itself and they are not listed. A call belongs here only when
// it plainly changes nothing on the back end: a look-up, a list, a page, a
// check of a bill before it is saved. Not here, though they read: a check
// of a payment's state, which may book the bill it carries once it finds
// the payment made; a check of a password, which may count failures; the
// calls that hand out a number or set up a record as they answer.
constexpr std::array kReadCalls = {
    // Goods, prices and stock.
    "shopsale/bill/selectPtypeAndCombo",
    "shopsale/bill/getPosPtypePrice",
    "shopsale/bill/getPtypeAllRootType",
    "shopsale/bill/getComboById",
    "shopsale/bill/getGoodsBatchList",
    "shopsale/bill/getPtypeBatchQty",
    "shopsale/bill/getGoodsInfoBySnWithoutPrice",
    "shopsale/bill/getGoodsDetailsAndPreferential",
    "shopsale/bill/getBaseInfoClass",
    "shopsale/baseInfo/getOtypeList",
    "shopsale/baseInfo/getPtypeUnitList",
    "shopsale/baseInfo/ktype/list",
    "shopsale/baseinfo/selectOtypeWithKtypeInfo",
    "shopsale/analysiscloud/getNventoryGoodsDistList",
    // The goods download, page by page.
    "shopsale/posptype/getPtypeList",
    "shopsale/posptype/getPriceList",
    "shopsale/posptype/getPtypeLimitList",
    "shopsale/posptype/getStockList",
    "shopsale/posptype/getSkuList",
    "shopsale/posptype/getUnitList",
    "shopsale/posptype/getComboDetailList",
    "shopsale/posptype/getFullBarcodeList",
    "shopsale/posptype/getPtypeXcodeList",
    "shopsale/posptype/getPtypeAllInfoByIds",
    // Promotions and points.
    "shopsale/promotionExecute/getFullPromotionList",
    "shopsale/promotion/getPromotionAutomation",
    "shopsale/promotion/getPromtionCredits",
    // Bills: the check before a save, and the bills already kept.
    "shopsale/bill/validationGoodsBill",
    "shopsale/bill/getGoodsBill",
    "shopsale/bill/getVipBillByVchcode",
    "shopsale/bill/getBillVipScoreInfo",
    "shopsale/orderbill/getAllBillList",
    "shopsale/orderbill/getBill",
    "shopsale/orderbill/getTransferOrderList",
    // Members, their cards and recharges.
    "member/vip/getVipByCode",
    "member/vip/getVipWithRightsAndOtypeById",
    "member/vip/getAllTags",
    "member/vip/selectFeeRecordByVipId",
    "member/vipLevel/getVipLevelList",
    "member/card/getCardByVipId",
    "member/cardTemplate/getCardTemplateListByIds",
    "member/cardTemplate/getCardTemplateListGrant",
    "member/rightscard/getRightsCardList",
    "member/vipRecharge/getRechargeRecordList",
    "member/vipRecharge/getRechargeRecordDetail",
    "member/vipRecharge/getRechargeListByVip",
    // Stocktaking, shifts and channel orders.
    "shopsale/analysiscloud/getPtypes",
    "shopsale/analysiscloud/getCheckBillInfo",
    "shopsale/analysiscloud/getListStockCheckInfos",
    "shopsale/analysiscloud/getListStockCheckRecord",
    "shopsale/shiftchanges/getShiftChangeStatistics",
    "shopsale/shiftchanges/getPostTimeAndVchtypeList",
    "shopsale/shiftchanges/getShiftChangesSaleRecord",
    "shopsale/verificate/getStatus",
    "shopsale/verificate/queryVerificateHeaderInfo",
    "shopsale/verificate/queryVerificateBillInfo",
    "shopsale/verificate/queryBillInfoByNumber",
    // The store.
    "shopsale/store/getUsingFullStoreInfo",
    "shopsale/store/getPaymentListByOtypeIdMap",
};

} // namespace

bool isReadCall(QStringView path)
{
    return std::any_of(kReadCalls.begin(), kReadCalls.end(),
                       [path](const char* read) { return path == QLatin1StringView(read); });
}

} // namespace backend
