#pragma once

#include "backend/RequestError.h"
#include "backend/ResponseModel.h"
#include "core/Json.h"
#include "core/ZeltoTreeNodeDto.h"
#include "model/bill/BillSaveResultDto.h"
#include "model/calls/PaymentGoodsBillDto.h"
#include "model/goods/PtypeBatchDto.h"
#include "model/goodsbill/BillSaleBillDetailDto.h"
#include "model/item/Combos.h"
#include "model/item/PtypeListModel.h"
#include "model/order/OrderBillDTO.h"
#include "model/order/OrderBillList.h"
#include "model/page/SmallRequests.h"
#include "model/pay/PayResult.h"
#include "model/report/StockStatisticsDto.h"
#include "settings/ScoreConfiguration.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace model {

// The back-end calls of the data model beside the bill calls: batches and
// goods classes, store payment ways, the promotion switch, points rules, the
// cash drawer, member SMS, warehouses and stock, and the order bills
// (requisitions and transfers). Every call goes through the request entry
// (POST unless said), shows its failure there unless said, and completes with
// the value or the failure. A reply that cannot be read as its records ends
// the call with a failure of kind Format carrying the reader's message.
// Offline nothing is sent (the person has been told): a call that has an
// outcome for a reply without data ([], none, "", the empty record, the
// engine on, false) gives it; a call that fails without data fails with the
// offline refusal (RequestError::Kind::Offline).
// `context` is the calling screen (may be null).
class BillModelOther {
public:
    template <class T>
    using Result = backend::Result<T>;

    // ---- goods, batches and goods classes ----

    // Batch stock of the query lines in a warehouse; [] without data.
    static QCoro::Task<Result<std::vector<PtypeBatchDto>>> getPtypeBatch(
        QObject* context, QString ktypeId, std::vector<PtypeBatchParamQtyDetailDto> lines);
    // The batch rows of a goods item (one page of 99999 rows); [] without data.
    static QCoro::Task<Result<std::vector<GoodsBatchDto>>> getGoodsBatchList(
        QObject* context, long long costMode, QString ktypeId, QString ptypeId, QString skuId);
    // The goods line of a serial number for a sale or exchange, in the
    // store's warehouse (the saved store information must be there; without
    // it the call fails with kNoStoreMessage and sends nothing). None when
    // the reply has no data (also offline). The line takes its batch number
    // from its first serial number.
    static QCoro::Task<Result<std::optional<GoodsDetailDto>>> getGoodsWithoutPriceBySn(
        QObject* context, BillType billType, QString billDate, QString serialNo);
    static constexpr const char* kNoStoreMessage = "未获取到门店信息，请重新登录";
    // A combo by its id (sent as bare text); none without data.
    static QCoro::Task<Result<std::optional<PtypeSuitModel>>> getComboById(QObject* context, QString comboId);
    // The goods classes; a reply without a list fails.
    static QCoro::Task<Result<std::vector<core::ZeltoTreeNodeDto>>> getBaseInfoClass(QObject* context);
    // Saves a goods item made at the till; the envelope as it came.
    static QCoro::Task<Result<backend::ResponseModel>> saveBaseInfoPtype(QObject* context, core::Json goods);
    // A sold bill with its preferential records and earlier returns, for a
    // return or an exchange (the bill key is sent as bare text). A reply
    // without data gives the empty record. A refusal with the code "202"
    // also shows kNoTransferDetailRightMessage.
    static QCoro::Task<Result<BillSaleBillDetailDto>> getGoodsDetailsAndPreferential(QObject* context,
                                                                                    QString vchcode);
    static constexpr const char* kNoTransferDetailRightMessage = "没有调拨单据明细查看权限";

    // ---- store, settlement and member ----

    // The store's payment ways for a bill; a reply without data fails.
    static QCoro::Task<Result<PaymentGoodsBillDto>> getPaymentListByOtypeId(
        QObject* context, QString otypeId, QString vchcode, QString vchtype, QString businessType);
    // The promotion engine's switch: false only when data is the text "1".
    // No loading indicator.
    static QCoro::Task<Result<bool>> getPromotionAutomation(QObject* context);
    // The company's points rules (GET, no loading indicator); none without data.
    static QCoro::Task<Result<std::optional<settings::ScoreConfiguration>>> getScoreConfiguration(QObject* context);
    // Books a movement of the cash drawer. Money taken out (type 1) and paid
    // out on a return (type 3) are sent negative. The caller's record is not
    // touched, so sending it again sends the same amount. True only when the
    // back end answers true; every failure gives false (after its message).
    static QCoro::Task<bool> uploadCashBoxPayment(QObject* context, const CashBoxPaymentRequestDto& payment);
    // Asks the back end to send a member an SMS code; the SMS service's
    // answer as text ("" without data).
    static QCoro::Task<Result<QString>> sendMsg(QObject* context, QString phone, QString code);

    // ---- warehouses and stock ----

    // The warehouses for a query (the inventory dialog sends
    // {"queryParams": {"stoped": false}}); [] without data.
    static QCoro::Task<Result<std::vector<KtypeItemDto>>> getKtypeList(QObject* context, core::Json query);
    // The stock rows of goods matching the filter in the given warehouses
    // (null: every warehouse), one page of 10000 rows, each with the map as
    // the back end sent it in sourceMap (its "<ktypeId>_inventoryQty"
    // quantities). A reply without a list fails.
    static QCoro::Task<Result<std::vector<StockStatisticsDto>>> getNventoryGoodsDistList(
        QObject* context, QString filterValue, QString skuId, std::optional<QStringList> ktypeIds);

    // ---- order bills ----

    // Submits a requisition; none without data.
    static QCoro::Task<Result<std::optional<BillSaveResultDto>>> submitOrderBill(QObject* context,
                                                                                 const OrderBillDTO& bill);
    // Loads an order bill (or the template of a new one); none without data.
    static QCoro::Task<Result<std::optional<OrderBillDTO>>> getOrderBill(QObject* context,
                                                                        const BillLoadRequest& request);
    // One page of 20 rows of the requisition management list; [] without data.
    static QCoro::Task<Result<std::vector<TransferOrderDTO>>> getTransferOrderList(
        QObject* context, std::optional<QString> billNumber, core::Json deliveryState, std::optional<QString> endTime,
        std::optional<QString> ktypeId, std::optional<QString> ktypeId2, long long pageIndex,
        std::optional<std::vector<long long>> postStateList, std::optional<QString> startTime);
    // One page of the bill list. A query that asks for no bill kind (a user
    // who may view neither sale nor return bills) is not sent and gives [].
    static QCoro::Task<Result<std::vector<OrderBillItem>>> orderBillAllList(QObject* context,
                                                                           const BillListQuery& query);
    static QCoro::Task<Result<std::vector<OrderBillItem>>> orderBillAllList(QObject* context, core::Json query);
    // Makes the transfer bill from chosen order lines; none without data.
    static QCoro::Task<Result<std::optional<CreteBillResponse>>> selectDetailCreateBill(
        QObject* context, const SelectDetailCreateBillRequest& request);
    // Checks chosen order lines before shipping. Not shown automatically: a
    // refusal's envelope (its code and message) is the result, so the caller
    // goes on only with code 200; other failures reach the caller.
    static QCoro::Task<Result<backend::ResponseModel>> checkBillByDetail(QObject* context,
                                                                        const CheckDetailBillRequest& request);
    // Deletes an order bill; none without data.
    static QCoro::Task<Result<std::optional<OperationBillResponse>>> deleteOrderBill(QObject* context, QString vchcode);
    // Receives a transfer (its lines under "details"); none without data.
    static QCoro::Task<Result<std::optional<BillSaveResultDto>>> goodsTransInStock(QObject* context, core::Json transfer);
};

} // namespace model
