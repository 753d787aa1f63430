/*
 * Builds the request bodies for goods, batch, store, member, cash box, stock and order bill calls,
 * sends them through HttpUtil::request and turns the reply's data into typed results. The helpers
 * post and postRecord carry the common case: send, wait, then hand the data to a reader. Calls
 * that read through readOtherReply give their own empty outcome when there is no data, offline
 * too, while the goods class, payment list and stock calls fail with missingData instead. A few
 * others settle the offline case themselves with a plain value. No state is kept between calls;
 * the serial number look-up alone depends on the stored store settings.
 */
#include "model/calls/BillModelOther.h"
#include "model/json/ReadRecord.h"
#include "backend/HttpUtil.h"
#include "backend/RequestUi.h"
#include "core/Fields.h"
#include "settings/SpTool.h"

#include <exception>

namespace model {

using backend::HttpUtil;
using backend::NetMethod;
using backend::RequestError;
using backend::ResponseModel;
using core::Json;

template <class T>
using Result = backend::Result<T>;

namespace {

// A reply without the data the call cannot do without.
RequestError missingData()
{
    // Shares the Format kind with data of the wrong shape, so a caller that looks at the kind sees
    // an unusable reply and not an offline refusal.
    RequestError err;
    err.kind = RequestError::Kind::Format;
    err.message = QStringLiteral("返回数据为空");
    return err;
}

const Json* dataOf(const ResponseModel& r) { return r.dataOrNull(); }


// Offline these calls have no data, as for a reply without data: the call's
// own empty outcome.
template <class T, class Read>
Result<T> readOtherReply(const Result<ResponseModel>& r, Read read)
{
    return readReply<T>(r, read, Offline::AsEmpty);
}

// The items of the list under "list" of the data, each read by `readItem`;
// nullopt when there is no data or no such list.
template <class T, class ReadItem>
std::optional<std::vector<T>> listOf(const Json* data, ReadItem readItem)
{
    // No data and no "list" both give nullopt, while a list that is present but empty gives an
    // empty vector. The stock call relies on that difference to fail on a missing list; the other
    // users flatten both to an empty vector.
    if (!data)
        return std::nullopt;
    // Called for its check alone; the result is dropped. It has to come before the look-up of
    // "list", which needs an object.
    core::strict::asObject(*data, "data");
    const Json* list = core::strict::array(*data, "list");
    if (!list)
        return std::nullopt;
    std::vector<T> out;
    out.reserve(list->size());
    // The back end's order is kept. If readItem throws on one item the exception leaves the loop,
    // so the whole list is given up and never returned short.
    for (const Json& item : *list)
        out.push_back(readItem(item));
    return out;
}

// Sends a POST and returns the envelope unread, so each caller decides what missing data means.
// Without a body argument the request carries none, which is different from sending a JSON null.
QCoro::Task<Result<ResponseModel>> post(QObject* context, const char* path, std::optional<Json> body = {},
                                        bool isLoading = true)
{
    co_return co_await HttpUtil::request(context, QString::fromLatin1(path), NetMethod::POST, std::move(body), isLoading);
}

// Posts and reads the reply's data as one T record; no data gives nullopt.
template <class T>
QCoro::Task<Result<std::optional<T>>> postRecord(QObject* context, const char* path, Json body)
{
    auto r = co_await post(context, path, std::move(body));
    co_return readOtherReply<std::optional<T>>(r, [](const Json* data) -> std::optional<T> {
        // Tested before fromMap, because the reader is also run for a reply without data and would
        // otherwise dereference null.
        if (!data)
            return std::nullopt;
        return T::fromMap(*data);
    });
}

} // namespace

// ---- goods, batches and goods classes ----

QCoro::Task<Result<std::vector<PtypeBatchDto>>> BillModelOther::getPtypeBatch(
    QObject* context, QString ktypeId, std::vector<PtypeBatchParamQtyDetailDto> lines)
{
    // The warehouse key goes once at the top and the goods lines go under "ptypeList" in the
    // caller's order; an empty vector still sends an empty array, not null.
    Json body = Json::object();
    body["ktypeId"] = core::sstr(ktypeId);
    body["ktypePointId"] = 0;
    body["ktypePointType"] = 0;
    Json list = Json::array();
    for (const auto& line : lines)
        list.push_back(line.toJson());
    body["ptypeList"] = std::move(list);
    auto r = co_await post(context, "shopsale/bill/getPtypeBatchQty", std::move(body));
    co_return readOtherReply<std::vector<PtypeBatchDto>>(r, [](const Json* data) {
        std::vector<PtypeBatchDto> out;
        if (!data)
            return out;
        // Here the data itself must be the array, unlike the calls that use listOf and expect it
        // under "list". No data is an empty result, but data of another type is an error.
        if (!data->is_array())
            throw core::JsonReadError("data: expected a list of batches");
        for (const Json& item : *data)
            out.push_back(PtypeBatchDto::fromJson(item));
        return out;
    });
}

QCoro::Task<Result<std::vector<GoodsBatchDto>>> BillModelOther::getGoodsBatchList(
    QObject* context, long long costMode, QString ktypeId, QString ptypeId, QString skuId)
{
    Json body = Json::object();
    body["ktypeId"] = core::sstr(ktypeId);
    body["ptypeId"] = core::sstr(ptypeId);
    body["skuId"] = core::sstr(skuId);
    body["costMode"] = costMode;
    // Follows from the cost mode: 1 sends true, while 0, 2 or any other value sends false.
    body["searchInventryBatch"] = costMode == 1;
    body["showZone"] = false;
    // Asks for a single page of up to 99999 rows and never for a second one, so the caller gets
    // the batches in one list.
    body["pageIndex"] = 1;
    body["pageSize"] = 99999;
    body["searchOut"] = true;
    auto r = co_await post(context, "shopsale/bill/getGoodsBatchList", std::move(body));
    co_return readOtherReply<std::vector<GoodsBatchDto>>(r, [](const Json* data) {
        return listOf<GoodsBatchDto>(data, [](const Json& i) { return GoodsBatchDto::fromJson(i); })
            .value_or(std::vector<GoodsBatchDto>{});
    });
}

// Looks up one goods line by its serial number, using the warehouse and btypeId of the current
// store. Without a stored store it fails before anything is sent, with a message the caller can
// show.
QCoro::Task<Result<std::optional<GoodsDetailDto>>> BillModelOther::getGoodsWithoutPriceBySn(
    QObject* context, BillType billType, QString billDate, QString serialNo)
{
    const std::optional<settings::StoreInfo> store = settings::SpTool::getStoreInfo();
    if (!store) {
        RequestError e;
        e.message = QString::fromUtf8(kNoStoreMessage);
        co_return e;
    }
    Json body = Json::object();
    body["ktypeId"] = core::sstr(store->ktypeId.value_or(QString()));
    body["code"] = core::sstr(serialNo);
    body["priceTypeEnum"] = core::sstr(wireText(PriceTypeEnum::SALE));
    body["btypeId"] = core::sstr(store->btypeId.value_or(QString()));
    body["billDate"] = core::sstr(billDate);
    auto r = co_await post(context, "shopsale/bill/getGoodsInfoBySnWithoutPrice", std::move(body));
    // Worked out after the wait and captured by reference below; the reader runs within this call,
    // while the text is still alive.
    const QString kind = wireText(billType);
    co_return readOtherReply<std::optional<GoodsDetailDto>>(r, [&](const Json* data) -> std::optional<GoodsDetailDto> {
        if (!data)
            return std::nullopt;
        GoodsDetailDto line = PtypeListModel::fromMap(*data).changeModel(kind);
        // The first serial number decides the batch of the line and replaces whatever changeModel
        // set. With serials from batches A and B the line gets A; if the first serial has no batch
        // the line's batch becomes empty text. Without serials the batch stays as it was.
        if (!line.serialNoList.empty())
            line.batchNo = line.serialNoList.front().batchNo.value_or(QString());
        return line;
    });
}

// The combo key is sent as a bare JSON text, not as a map; the result is none when the reply has
// no data.
QCoro::Task<Result<std::optional<PtypeSuitModel>>> BillModelOther::getComboById(QObject* context, QString comboId)
{
    co_return co_await postRecord<PtypeSuitModel>(context, "shopsale/bill/getComboById", Json(core::sstr(comboId)));
}

QCoro::Task<Result<std::vector<core::ZeltoTreeNodeDto>>> BillModelOther::getBaseInfoClass(QObject* context)
{
    auto r = co_await post(context, "shopsale/bill/getBaseInfoClass");
    if (!r)
        co_return r.error();
    // Checked before the reader runs, which lets the lambda below use data without a null test.
    // Removing this check would make that dereference unsafe.
    if (!dataOf(r.value()))
        co_return missingData();
    co_return readReply<std::vector<core::ZeltoTreeNodeDto>>(r, [](const Json* data) {
        if (!data->is_array())
            throw core::JsonReadError("data: expected a list of goods classes");
        std::vector<core::ZeltoTreeNodeDto> out;
        for (const Json& item : *data)
            out.push_back(core::ZeltoTreeNodeDto::fromJson(item));
        return out;
    });
}

// The caller gets the whole envelope, not just its data, and has to read the code and message
// itself.
QCoro::Task<Result<ResponseModel>> BillModelOther::saveBaseInfoPtype(QObject* context, Json goods)
{
    co_return co_await post(context, "shopsale/bill/saveBaseInfoPtype", std::move(goods));
}

QCoro::Task<Result<BillSaleBillDetailDto>> BillModelOther::getGoodsDetailsAndPreferential(QObject* context,
                                                                                         QString vchcode)
{
    HttpUtil::Options o;
    o.data = Json(core::sstr(vchcode));
    // Runs on an error reply before the usual handling. The code has to be the text "202" to show
    // the toast; a numeric 202 does not match. The toast also needs a registered RequestUi.
    o.onErrorCallBack = [](const Json& body) {
        const Json* code = body.is_object() ? core::find(body, "code") : nullptr;
        if (code && code->is_string() && code->get_ref<const std::string&>() == "202")
            if (backend::RequestUi* ui = backend::requestUi())
                ui->showToast(QString::fromUtf8(kNoTransferDetailRightMessage));
        return false; // the automatic message and the failure follow
    };
    auto r = co_await HttpUtil::request(context, QStringLiteral("shopsale/bill/getGoodsDetailsAndPreferential"),
                                        std::move(o));
    co_return readOtherReply<BillSaleBillDetailDto>(r, [](const Json* data) {
        // Missing data is passed on as a JSON null, so fromMap decides what the detail looks like
        // in that case.
        return BillSaleBillDetailDto::fromMap(data ? *data : Json(nullptr));
    });
}

// ---- store, settlement and member ----

QCoro::Task<Result<PaymentGoodsBillDto>> BillModelOther::getPaymentListByOtypeId(
    QObject* context, QString otypeId, QString vchcode, QString vchtype, QString businessType)
{
    Json body = Json::object();
    body["otypeId"] = core::sstr(otypeId);
    body["vchcode"] = core::sstr(vchcode);
    body["vchtype"] = core::sstr(vchtype);
    body["businessType"] = core::sstr(businessType);
    body["orderSaleMode"] = orderBillModelCode(OrderBillModel::STORE_SALE);
    body["customType"] = 0;
    auto r = co_await post(context, "shopsale/store/getPaymentListByOtypeIdMap", std::move(body));
    if (!r)
        co_return r.error();
    // The settlement data is required: the reader dereferences data at once, so a reply without it
    // must end here.
    if (!dataOf(r.value()))
        co_return missingData();
    co_return readReply<PaymentGoodsBillDto>(r, [](const Json* data) { return PaymentGoodsBillDto::fromJson(*data); });
}

QCoro::Task<Result<bool>> BillModelOther::getPromotionAutomation(QObject* context)
{
    // Sent without a body and without the loading dialog.
    auto r = co_await post(context, "shopsale/promotion/getPromotionAutomation", std::nullopt, false);
    // Must stand before the general failure test, or being offline would be handed on as an error.
    // Offline thus answers true, the same as a reply without data; other failures still reach the
    // caller.
    if (r.isOfflineRefusal())
        co_return true;
    if (!r)
        co_return r.error();
    const Json* data = dataOf(r.value());
    // The text "1" switches the engine off; the number 1 does not.
    co_return !(data && data->is_string() && data->get_ref<const std::string&>() == "1");
}

QCoro::Task<Result<std::optional<settings::ScoreConfiguration>>> BillModelOther::getScoreConfiguration(QObject* context)
{
    // Uses HttpUtil directly because this is a GET, while post is fixed to POST. No loading dialog
    // is shown.
    auto r = co_await HttpUtil::request(context, QStringLiteral("member/scoreConfiguration/getScoreConfiguration"),
                                        NetMethod::GET, std::nullopt, false);
    co_return readOtherReply<std::optional<settings::ScoreConfiguration>>(
        r, [](const Json* data) -> std::optional<settings::ScoreConfiguration> {
            if (!data)
                return std::nullopt;
            return settings::ScoreConfiguration::read(*data);
        });
}

QCoro::Task<bool> BillModelOther::uploadCashBoxPayment(QObject* context, const CashBoxPaymentRequestDto& payment)
{
    // Signed on a copy: a second press of the same record must not flip the
    // sign back and book money taken out as money put in.
    CashBoxPaymentRequestDto sent = payment;
    // Types 1 and 3 are booked with the opposite sign: an amount of 50 goes out as -50. Other
    // types keep the amount as entered.
    if (sent.paymentType == 1 || sent.paymentType == 3)
        sent.amount = -sent.amount;
    auto r = co_await post(context, "shopsale/cashbox/insertPayment", sent.toJson());
    if (!r)
        co_return false;
    const Json* data = dataOf(r.value());
    // Success needs a JSON true. Missing data, false, the text "true" or the number 1 all give
    // false, and so does a failed request, so the caller cannot tell these cases apart.
    co_return data && data->is_boolean() && data->get<bool>();
}

QCoro::Task<Result<QString>> BillModelOther::sendMsg(QObject* context, QString phone, QString code)
{
    Json body = Json::object();
    body["phone"] = core::sstr(phone);
    body["code"] = core::sstr(code);
    auto r = co_await post(context, "shopsale/bill/sendSMS", std::move(body));
    // Offline gives empty text, just as a reply without data does, so an empty result does not
    // prove that the message was sent.
    if (r.isOfflineRefusal())
        co_return QString();
    if (!r)
        co_return r.error();
    const Json* data = dataOf(r.value());
    if (!data)
        co_return QString();
    if (data->is_string())
        co_return core::qstr(data->get<std::string>());
    // Data that is not text is returned as its JSON form: the number 5 becomes "5" and true
    // becomes "true".
    co_return core::qstr(data->dump());
}

// ---- warehouses and stock ----

QCoro::Task<Result<std::vector<KtypeItemDto>>> BillModelOther::getKtypeList(QObject* context, Json query)
{
    auto r = co_await post(context, "shopsale/baseInfo/ktype/list", std::move(query));
    co_return readOtherReply<std::vector<KtypeItemDto>>(r, [](const Json* data) {
        if (!data)
            return std::vector<KtypeItemDto>{};
        // A reply whose "list" is absent counts as no warehouses, not as a failure.
        return KtypeListDto::fromMap(*data).list.value_or(std::vector<KtypeItemDto>{});
    });
}

QCoro::Task<Result<std::vector<StockStatisticsDto>>> BillModelOther::getNventoryGoodsDistList(
    QObject* context, QString filterValue, QString skuId, std::optional<QStringList> ktypeIds)
{
    Json params = Json::object();
    params["filterValue"] = core::sstr(filterValue);
    params["filterKey"] = "quick";
    params["partypeid"] = "";
    params["stopType"] = 1;
    params["showSkuStop"] = 0;
    params["priceType"] = 13;
    params["isPC"] = "true";
    // No warehouse filter sends an explicit null; the key is present either way.
    params["ktypeIds"] = ktypeIds ? core::fields::Codec<QStringList>::write(*ktypeIds, {}) : Json(nullptr);
    params["stockColumnsShowtype"] = Json::array({0, 2, 1, 3});
    params["showStockPtype"] = false;
    params["skuId"] = core::sstr(skuId);
    Json body = Json::object();
    body["pageIndex"] = 1;
    body["pageSize"] = 10000;
    body["queryParams"] = std::move(params);
    auto r = co_await post(context, "shopsale/analysiscloud/getNventoryGoodsDistList", std::move(body));
    if (!r)
        co_return r.error();
    if (!dataOf(r.value()))
        co_return missingData();
    co_return readReply<std::vector<StockStatisticsDto>>(r, [](const Json* data) {
        auto rows = listOf<StockStatisticsDto>(data, [](const Json& row) {
            StockStatisticsDto dto = StockStatisticsDto::fromMap(core::strict::asObject(row, "stock row"));
            // Keeps the raw row beside the typed fields, so values the record does not read remain
            // available to the caller.
            dto.sourceMap = row;
            return dto;
        });
        // Unlike the other list calls, a missing "list" is an error here, so it cannot pass for an
        // empty stock. An empty array still gives an empty result.
        if (!rows)
            throw core::JsonReadError("\"list\": required value missing");
        return *rows;
    });
}

// ---- order bills ----

QCoro::Task<Result<std::optional<BillSaveResultDto>>> BillModelOther::submitOrderBill(QObject* context,
                                                                                     const OrderBillDTO& bill)
{
    // The bill is turned into JSON before the first wait, so the referenced object is not read
    // again once the request is under way.
    co_return co_await postRecord<BillSaveResultDto>(context, "shopsale/orderbill/submitBill", bill.toJson());
}

QCoro::Task<Result<std::optional<OrderBillDTO>>> BillModelOther::getOrderBill(QObject* context,
                                                                            const BillLoadRequest& request)
{
    co_return co_await postRecord<OrderBillDTO>(context, "shopsale/orderbill/getBill", request.toJson());
}

QCoro::Task<Result<std::vector<TransferOrderDTO>>> BillModelOther::getTransferOrderList(
    QObject* context, std::optional<QString> billNumber, Json deliveryState, std::optional<QString> endTime,
    std::optional<QString> ktypeId, std::optional<QString> ktypeId2, long long pageIndex,
    std::optional<std::vector<long long>> postStateList, std::optional<QString> startTime)
{
    Json params = Json::object();
    params["startTime"] = core::jsonOf(startTime);
    params["endTime"] = core::jsonOf(endTime);
    params["billNumber"] = core::jsonOf(billNumber);
    params["ktypeId"] = core::jsonOf(ktypeId);
    params["ktypeId2"] = core::jsonOf(ktypeId2);
    // No filter sends null, and an empty vector sends an empty array. States 1 and 2 are sent as
    // [1, 2].
    if (postStateList) {
        Json states = Json::array();
        for (long long s : *postStateList)
            states.push_back(s);
        params["postStateList"] = std::move(states);
    } else {
        params["postStateList"] = nullptr;
    }
    params["deliveryState"] = std::move(deliveryState);
    Json body = Json::object();
    // Pages hold 20 rows. The caller asks for further pages through pageIndex, and an empty result
    // also stands for no data or offline.
    body["pageSize"] = 20;
    body["pageIndex"] = pageIndex;
    body["queryParams"] = std::move(params);
    auto r = co_await post(context, "shopsale/orderbill/getTransferOrderList", std::move(body));
    co_return readOtherReply<std::vector<TransferOrderDTO>>(r, [](const Json* data) {
        return listOf<TransferOrderDTO>(data, [](const Json& i) { return TransferOrderDTO::fromMap(i); })
            .value_or(std::vector<TransferOrderDTO>{});
    });
}

QCoro::Task<Result<std::vector<OrderBillItem>>> BillModelOther::orderBillAllList(QObject* context,
                                                                               const BillListQuery& query)
{
    // Hands over to the JSON overload so that the check for an empty kind list covers both ways
    // in.
    co_return co_await orderBillAllList(context, query.toJson());
}

QCoro::Task<Result<std::vector<OrderBillItem>>> BillModelOther::orderBillAllList(QObject* context, Json query)
{
    // An empty kind list would be read by the back end as no filter at all
    // and list every kind: a user who may view no bill kind sees nothing.
    if (query.is_object()) {
        const Json* params = core::find(query, "queryParams");
        const Json* kinds = params && params->is_object() ? core::find(*params, "vchtypes") : nullptr;
        // Only a "vchtypes" array that is present and empty stops the call. A missing key, a null
        // or a value of another type is posted unchanged.
        if (kinds && kinds->is_array() && kinds->empty())
            co_return std::vector<OrderBillItem>{};
    }
    auto r = co_await post(context, "shopsale/orderbill/getAllBillList", std::move(query));
    co_return readOtherReply<std::vector<OrderBillItem>>(r, [](const Json* data) {
        return OrderBillQueryListDto::fromModel(data ? *data : Json(nullptr)).list;
    });
}

QCoro::Task<Result<std::optional<CreteBillResponse>>> BillModelOther::selectDetailCreateBill(
    QObject* context, const SelectDetailCreateBillRequest& request)
{
    co_return co_await postRecord<CreteBillResponse>(context, "shopsale/orderbill/selectDetailCreateBill",
                                                     request.toJson());
}

// Returns the envelope even when the back end refused, so a successful result does not mean the
// check passed: the caller must look at the code inside it.
QCoro::Task<Result<ResponseModel>> BillModelOther::checkBillByDetail(QObject* context,
                                                                    const CheckDetailBillRequest& request)
{
    HttpUtil::Options o;
    o.data = request.toJson();
    // Turns off the automatic message, because a refusal is an answer that the caller evaluates
    // here.
    o.autoHandleError = false;
    auto r = co_await HttpUtil::request(context, QStringLiteral("shopsale/orderbill/checkBillByDetail"), std::move(o));
    if (r)
        co_return r;
    const RequestError& e = r.error();
    // A failure without a reply body, such as no answer at all, has nothing to read and stays a
    // failure.
    if (e.reply && !e.reply->body.isEmpty()) {
        const auto body = core::parseJson(e.reply->body);
        if (body && body->is_object()) {
            try {
                co_return ResponseModel::fromJson(*body);
            } catch (const core::JsonReadError&) {
                // not an envelope: the failure as it was
            }
        }
    }
    co_return r;
}

QCoro::Task<Result<std::optional<OperationBillResponse>>> BillModelOther::deleteOrderBill(QObject* context,
                                                                                        QString vchcode)
{
    // The key travels inside a map here, whereas getComboById sends its key as bare text.
    Json body = Json::object();
    body["vchcode"] = core::sstr(vchcode);
    co_return co_await postRecord<OperationBillResponse>(context, "shopsale/orderbill/delete", std::move(body));
}

QCoro::Task<Result<std::optional<BillSaveResultDto>>> BillModelOther::goodsTransInStock(QObject* context, Json transfer)
{
    // The transfer is posted as the caller built it; nothing is added or checked on the way.
    co_return co_await postRecord<BillSaveResultDto>(context, "shopsale/bill/goodsTrans/in", std::move(transfer));
}

} // namespace model
