/*
 * Sends the till's bill requests to the back end and turns the replies into typed results. A call
 * builds a JSON body, wraps it in options, awaits the send and then sorts the reply: offline
 * refusal, other failure, no data, data of the wrong shape, or a record. What an offline refusal
 * gives differs from call to call, from an empty success to an error, so look at the method before
 * relying on it. Successful scan payments can also be spoken through one voice shared by the
 * program.
 */
#include "model/calls/BillModel.h"

#include "backend/HttpUtil.h"
#include "backend/RequestUi.h"
#include "core/Alive.h"
#include "core/BaseTypeUtil.h"
#include "core/Seams.h"
#include "model/calls/PaymentVoice.h"
#include "model/json/ReadRecord.h"
#include "settings/SpTool.h"


namespace model {

using backend::HttpUtil;
using backend::RequestError;
using backend::ResponseModel;
using core::Json;

namespace {

// The reference lets setPaymentVoice and paymentVoice work on the same pointer, which is null
// until a voice is set. Nothing here deletes the voice, so its owner must set null before
// destroying it.
PaymentVoice*& voiceSlot()
{
    static PaymentVoice* v = nullptr;
    return v;
}
TILL_SEAM("model::setPaymentVoice", voiceSlot());

// For data of the wrong shape found by a plain check, where there is no exception to carry along;
// the overload below serves the failed reads.
RequestError badData()
{
    RequestError e;
    e.kind = RequestError::Kind::Format;
    e.message = QString::fromUtf8(BillModel::kBadDataMessage);
    return e;
}

RequestError badData(const std::exception& e)
{
    return RequestError::fromException(e, RequestError::Kind::Format, QString::fromUtf8(BillModel::kBadDataMessage));
}

// Keeps "not given" apart from "none": an absent list becomes null, an empty one [].
// validaGoodsBill passes a plain list and therefore sends an array even when it is empty.
Json textList(const std::optional<QStringList>& ids)
{
    if (!ids)
        return nullptr;
    Json a = Json::array();
    for (const QString& id : *ids)
        a.push_back(id.toStdString());
    return a;
}

Json cashierId()
{
    return core::jsonOf(settings::SpTool::getCashierInfo().id);
}

// The save result of a reply's data (the empty one without data); a read
// failure becomes the call's failure.
backend::Result<BillSaveResultDto> saveResultOf(const Json* data)
{
    try {
        return BillSaveResultDto::fromMap(data ? *data : Json(nullptr));
    } catch (const std::exception& e) {
        return badData(e);
    }
}

// A reply's save result, or the failure of the call. Offline the save gives
// the empty save result, as for a reply without data.
backend::Result<BillSaveResultDto> saveResultOf(const backend::Result<ResponseModel>& reply)
{
    // An offline refusal is also a failed reply, so it has to be tested before the general failure
    // or it would be returned as an error.
    if (reply.isOfflineRefusal())
        return saveResultOf(nullptr);
    if (!reply)
        return reply.error();
    return saveResultOf(reply.value().dataOrNull());
}

// Speaks when four things hold: the status is "1" after trimming, speech is switched on, a voice
// is set, and the bill has a scan payment. A missing status counts as unpaid; " 1 " passes, "01"
// does not.
void speakIfPaid(const std::optional<QString>& status, const GoodsBillDto& bill)
{
    if (status.value_or(QString()).trimmed() != QLatin1String("1"))
        return;
    if (!settings::SpTool::getSetting().openTTS)
        return;
    PaymentVoice* voice = paymentVoice();
    if (!voice)
        return;
    if (auto text = BillModel::scanPaySpeech(bill))
        voice->speak(*text);
}

HttpUtil::Options postOptions(Json body, bool isLoading = true)
{
    HttpUtil::Options o;
    o.data = std::move(body);
    o.isLoading = isLoading;
    return o;
}

// Sends a request and hands the reply on (failures unchanged).
QCoro::Task<backend::Result<ResponseModel>> send(QObject* context, const char* path, HttpUtil::Options options)
{
    co_return co_await HttpUtil::request(context, QString::fromLatin1(path), std::move(options));
}

} // namespace

void setPaymentVoice(PaymentVoice* voice) { voiceSlot() = voice; }
PaymentVoice* paymentVoice() { return voiceSlot(); }

// Takes the first payment whose paywayType is 2 and ignores later ones; a payment without a type
// is skipped. The amount goes in as its stored text, so "12.50" is spoken as 12.50 without
// rounding. No such payment gives no text.
std::optional<QString> BillModel::scanPaySpeech(const GoodsBillDto& bill)
{
    for (const PaymentDto& p : bill.payment)
        if (p.paywayType && *p.paywayType == 2)
            return QStringLiteral("扫码支付成功收款") + p.currencyAtypeTotal + QStringLiteral("元");
    return std::nullopt;
}

// Not a coroutine itself: the body is put together during the call, so the reference parameters
// need not outlive it. Just the finished body goes on into the coroutine at the end.
QCoro::Task<backend::Result<BillSaveResultDto>> BillModel::validaGoodsBill(QObject* context, Json& billMap,
                                                                          const QStringList& cardDetailIds,
                                                                          const QString& payMoney, long long scoreDiscount,
                                                                          const std::optional<QString>& vipId,
                                                                          ValidateExtras extras)
{
    // The caller's map is marked before anything is sent.
    billMap["sourceTag"] = "POS";
    Json body = Json::object();
    body["storedValue"] = core::jsonOf(extras.storedValue);
    body["giveStoredValue"] = core::jsonOf(extras.giveStoredValue);
    body["VipAsserts"] = extras.vipAssertsBillDtoBean ? extras.vipAssertsBillDtoBean->toJson() : Json(nullptr);
    body["cashierId"] = cashierId();
    body["vipId"] = core::jsonOf(vipId);
    body["scoreDiscount"] = scoreDiscount;
    body["payMoney"] = payMoney.toStdString();
    body["giveScoreMoney"] = 0;
    body["cardDetailIds"] = textList(cardDetailIds);
    // A copy, so the caller keeps its map, now carrying the source tag.
    body["goodsBill"] = billMap;
    // The lambda captures nothing on purpose. The closure is a temporary that is gone once this
    // statement ends, while the coroutine may still be waiting; parameters are kept in the
    // coroutine's own frame, captures would dangle.
    return [](QObject* ctx, Json b) -> QCoro::Task<backend::Result<BillSaveResultDto>> {
        auto reply = co_await send(ctx, "shopsale/bill/validationGoodsBill", postOptions(std::move(b)));
        co_return saveResultOf(reply);
    }(context, std::move(body));
}

// Saves a bill, with or without a payment by scan, and answers with a PayResult in each mode. A
// COMMON reply is a bare save result that gets wrapped; the other two modes return a PayResult of
// their own. The parameters are taken by value because the coroutine still needs them after it has
// been suspended.
QCoro::Task<backend::Result<PayResult>> BillModel::saveGoodsBill(QObject* context, GoodsBillDto bill, PaySaveBillEnum mode,
                                                                 SaveExtras extras)
{
    Json billMap = bill.toJson();
    billMap["sourceTag"] = "POS";
    const std::optional<settings::StoreInfo> store = settings::SpTool::getStoreInfo();
    // A missing store or a store without owner sends an empty text, not null.
    billMap["storeManagerId"] = store && store->ownerId ? store->ownerId->toStdString() : std::string();

    // The last address is the fallback: a mode that is neither COMMON nor SCANPAY is posted as a
    // refund.
    const char* path = mode == PaySaveBillEnum::COMMON    ? "shopsale/bill/submitGoodsBill"
                       : mode == PaySaveBillEnum::SCANPAY ? "shopsale/bill/payOrderAndSaveBill"
                                                          : "shopsale/bill/payRefundAndSaveBill";
    Json body = Json::object();
    body["storedValue"] = core::jsonOf(extras.storedValue);
    body["giveStoredValue"] = core::jsonOf(extras.giveStoredValue);
    body["VipAsserts"] = extras.vipAssertsBillDtoBean ? extras.vipAssertsBillDtoBean->toJson() : Json(nullptr);
    body["cashierId"] = cashierId();
    body["scoreDiscount"] = core::jsonOf(extras.scoreDiscount);
    body["giveScoreMoney"] = core::jsonOfKind(extras.giveScoreMoney);
    body["cardDetailIds"] = textList(extras.cardDetailIds);
    // The pointer leads into billMap, so the gift list must be copied before billMap is moved into
    // the body. The list travels twice, inside "goodsBill" and beside it.
    const Json* gifts = core::find(billMap, "giftCouponList");
    Json giftCouponList = gifts ? *gifts : Json(nullptr);
    body["goodsBill"] = std::move(billMap);
    body["giftCouponList"] = std::move(giftCouponList);
    body["payInfo"] = extras.payInfo ? *extras.payInfo : Json(nullptr);
    body["printTimes"] = core::jsonOf(extras.printTimes);

    HttpUtil::Options o = postOptions(std::move(body));
    o.autoHandleError = false;
    // A scan payment or refund whose answer was lost is asked about by its
    // trade number, and its caller tells how it ended.
    o.callerTellsLostAnswer = mode != PaySaveBillEnum::COMMON;
    o.callKind = backend::CallKind::MoneyPost;
    auto reply = co_await send(context, path, std::move(o));
    // Fills resultDTO alone and leaves the rest of the PayResult at its defaults. Because of
    // saveResultOf, an offline refusal comes out here as a success with an empty save result,
    // whereas the scan modes below return it as an error.
    if (mode == PaySaveBillEnum::COMMON) {
        auto saved = saveResultOf(reply);
        if (!saved)
            co_return saved.error();
        PayResult r;
        r.resultDTO = saved.value();
        co_return r;
    }
    if (!reply)
        co_return reply.error();
    const Json* data = reply.value().dataOrNull();
    // A scan reply without data is a failure: nothing in it would tell whether money moved, and an
    // empty result could be taken for an answer.
    if (!data || !data->is_object())
        co_return badData();
    PayResult result;
    try {
        result = PayResult::fromJson(*data);
    } catch (const std::exception& e) {
        co_return badData(e);
    }
    // Refunds stay silent, both by mode and for a "SaleBackBill" sent in scan mode. The bill is
    // still intact here because only its JSON copy was moved into the request.
    if (mode == PaySaveBillEnum::SCANPAY && bill.vchtype != QLatin1String("SaleBackBill"))
        speakIfPaid(result.status, bill);
    co_return result;
}

// Starts a payment and hands back the reply's data as it came. There are three outcomes: an
// object, an error, or a success holding nothing, which stands for an offline refusal or a reply
// without data. Callers must test the optional before reading it.
QCoro::Task<backend::Result<std::optional<Json>>> BillModel::payOrder(QObject* context, Json payment)
{
    HttpUtil::Options o = postOptions(std::move(payment));
    // A lost answer is asked about by the trade number; the caller tells it.
    o.callerTellsLostAnswer = true;
    o.callKind = backend::CallKind::MoneyPost;
    // The caller's hook declines every envelope error: the automatic path
    // shows it.
    o.onErrorCallBack = [](const Json&) { return false; };
    auto reply = co_await send(context, "shopsale/bill/payOrder", std::move(o));
    if (reply.isOfflineRefusal())
        co_return std::optional<Json>();
    if (!reply)
        co_return reply.error();
    const Json* data = reply.value().dataOrNull();
    if (!data)
        co_return std::optional<Json>();
    if (!data->is_object())
        co_return badData();
    co_return std::optional<Json>(*data);
}

// For callers that already know the payment went through, which is why "1" is passed as the
// status. The setting is tested first to spare reading the bill when speech is off.
void BillModel::speakPaidScan(const Json& billMap)
{
    if (!settings::SpTool::getSetting().openTTS)
        return;
    // The bill as the caller holds it; one that cannot be read is not
    // spoken about, the payment itself stays good.
    auto bill = readRecord<GoodsBillDto>(billMap);
    if (bill)
        speakIfPaid(QStringLiteral("1"), bill.value());
}

// Asks how a payment ended, by its trade number. With quiet set, both the loading sign and the
// automatic error handling are off, which suits repeated asking; the failure still comes back in
// the result. Offline is an error here, so it cannot be mistaken for an unpaid status.
QCoro::Task<backend::Result<PayResultDtoEntity>> BillModel::queryPayStatus(QObject* context, QString outNo,
                                                                           QString paywayId, Json billMap, bool quiet,
                                                                           bool speakPaid)
{
    Json body = Json::object();
    body["paywayId"] = paywayId.toStdString();
    body["outNo"] = outNo.toStdString();
    // Copied and not moved, since the bill may be needed again below for the speech.
    body["requestParams"] = Json{{"goodsBill", billMap}};
    HttpUtil::Options options = postOptions(std::move(body), !quiet);
    options.autoHandleError = !quiet;
    auto reply = co_await send(context, "shopsale/bill/queryPayStatus", std::move(options));
    if (!reply)
        co_return reply.error();
    const Json* data = reply.value().dataOrNull();
    if (!data || !data->is_object())
        co_return badData();
    PayResultDtoEntity entity = PayResultDtoEntity::fromJson(*data);
    // "tradeResult" is a text with content of its own, so it is read in a second step. Missing or
    // null skips that step; another kind, or a text that cannot be read, fails the whole query.
    if (const Json* trade = core::find(*data, "tradeResult"); trade && !trade->is_null()) {
        try {
            if (!trade->is_string())
                throw core::JsonReadError("tradeResult: a text is required");
            entity.tradeResult = PayResultDtoTradeResult::fromText(core::qstr(trade->get<std::string>()));
        } catch (const std::exception& e) {
            co_return badData(e);
        }
    }
    // Stands after the trade result, so a reply that fails to read is not announced as paid.
    if (speakPaid && entity.status.trimmed() == QLatin1String("1"))
        speakPaidScan(billMap);
    co_return entity;
}

QCoro::Task<backend::Result<BillModel::Done>> BillModel::updateBillPayState(QObject* context, GoodsBillDto bill)
{
    auto reply = co_await send(context, "shopsale/bill/updateBillPayState", postOptions(bill.toJson()));
    // Offline nothing was posted: the refusal is handed on, never taken
    // for a bill marked paid.
    if (!reply)
        co_return reply.error();
    co_return Done{true};
}

// The body is the bare vchcode as a JSON text, not an object. An offline refusal also gives Done,
// so Done means that no failure has to be reported, not that the back end has deleted the bill.
QCoro::Task<backend::Result<BillModel::Done>> BillModel::logicalDeleteBill(QObject* context, QString vchcode)
{
    auto reply = co_await send(context, "shopsale/bill/logicalDeleteBill", postOptions(Json(vchcode.toStdString())));
    if (reply.isOfflineRefusal())
        co_return Done{true};
    if (!reply)
        co_return reply.error();
    co_return Done{true};
}

QCoro::Task<backend::Result<OperationBillResponse>> BillModel::deleteBill(QObject* context, DeleteBillRequest request)
{
    auto reply = co_await send(context, "shopsale/billcore/check/deleteBill", postOptions(request.toJson()));
    // Lets the offline refusal pass this check; the line that picks the data must then test reply
    // again before touching its value.
    if (!reply && !reply.isOfflineRefusal())
        co_return reply.error();
    // Offline: the empty response, as for a reply without data.
    const Json* data = reply ? reply.value().dataOrNull() : nullptr;
    try {
        co_return OperationBillResponse::fromMap(data ? *data : Json(nullptr));
    } catch (const std::exception& e) {
        co_return badData(e);
    }
}

// Reports a print count without showing the loading sign. Without a vchcode nothing is sent, and
// the empty result for that case looks the same as the one for an offline refusal.
QCoro::Task<backend::Result<std::optional<ResponseModel>>> BillModel::writeBatchPrintCount(
    QObject* context, std::optional<QString> vchcode, QString vchtype, long long printTimes)
{
    if (!vchcode)
        co_return std::optional<ResponseModel>();
    Json body = Json::object();
    body["clientParams"] = Json{{"vchcode", vchcode->toStdString()}, {"vchtype", vchtype.toStdString()}};
    body["printTimes"] = printTimes;
    auto reply = co_await send(context, "shopsale/bill/writePrintCount", postOptions(std::move(body), false));
    if (reply.isOfflineRefusal())
        co_return std::optional<ResponseModel>();
    if (!reply)
        co_return reply.error();
    co_return std::optional<ResponseModel>(reply.value());
}

// Fetches a bill for a screen and reduces each failure to nullopt, so the caller cannot tell
// offline, refused and unreadable apart; findGoodsBill keeps them apart. A blank vchtype sends
// nothing and gives a default bill, which is a value and not nullopt.
QCoro::Task<std::optional<GoodsBillDto>> BillModel::getGoodsBill(QObject* context, QString vchcode, QString vchtype,
                                                                 QString businessType, long long customType)
{
    if (settings::SpTool::isEmptyText(vchtype.trimmed()))
        co_return GoodsBillDto();
    Json body = Json::object();
    body["vchcode"] = vchcode.toStdString();
    body["businessType"] = businessType.toStdString();
    body["vchtype"] = vchtype.toStdString();
    body["orderSaleMode"] = 6; // the store sale
    body["customType"] = customType;

    HttpUtil::Options o = postOptions(std::move(body));
    // Copied into the hook below, which tests it before showing a toast, because the screen may be
    // closed while the reply is under way.
    const core::Alive screen(context);
    o.onErrorCallBack = [screen](const Json& reply) {
        const Json* code = core::find(reply, "code");
        // Comparing as text lets a code match whether it came as the number 500 or the text "500".
        const QString text = code ? core::BaseTypeUtil::textOf(*code) : QString();
        const char* message = text == QLatin1String("202")   ? kNoRightMessage
                              : text == QLatin1String("500") ? kNoBillMessage
                                                             : nullptr;
        if (message && screen)
            if (backend::RequestUi* ui = backend::requestUi())
                ui->showToast(QString::fromUtf8(message));
        // Claims the error, where payOrder's hook returns false to leave it to the automatic path.
        // A code other than 202 or 500 thus shows no toast from here.
        return true;
    };
    auto reply = co_await send(context, "shopsale/bill/getGoodsBill", std::move(o));
    if (!reply)
        co_return std::nullopt;
    const Json* data = reply.value().dataOrNull();
    if (!data)
        co_return std::nullopt;
    auto bill = readRecord<GoodsBillDto>(*data);
    if (!bill)
        co_return std::nullopt;
    // Overrides what the reply carried, so a bill asked for as SaleNormal is held as one.
    if (businessType == QLatin1String("SaleNormal"))
        bill.value().businessType = QStringLiteral("SaleNormal");
    co_return std::move(bill.value());
}

// Asks the same address as getGoodsBill, but without loading sign or automatic error handling, and
// keeps the outcomes apart: a bill, no bill, or an error with its cause.
QCoro::Task<backend::Result<std::optional<GoodsBillDto>>> BillModel::findGoodsBill(QObject* context, QString vchcode,
                                                                                   QString vchtype, QString businessType)
{
    Json body = Json::object();
    body["vchcode"] = vchcode.toStdString();
    body["businessType"] = businessType.toStdString();
    body["vchtype"] = vchtype.toStdString();
    body["orderSaleMode"] = 6; // the store sale
    body["customType"] = 0;
    HttpUtil::Options o = postOptions(std::move(body), false);
    o.autoHandleError = false;
    auto reply = co_await send(context, "shopsale/bill/getGoodsBill", std::move(o));
    if (!reply) {
        // The envelope's refusal "500" comes for a missing bill and for a
        // busy back end alike: no bill, not proof of absence. Anything else
        // (no answer, offline, no right) is an error.
        const RequestError& e = reply.error();
        // Status 200 means that the envelope itself arrived. A transport status of 500 must not
        // count as the envelope's code "500", so it falls through and is returned as an error.
        if (e.reply && e.reply->status == 200) {
            const std::optional<Json> envelope = core::parseJson(e.reply->body);
            const Json* code = envelope ? core::find(*envelope, "code") : nullptr;
            if (code && core::BaseTypeUtil::textOf(*code) == QLatin1String("500"))
                co_return std::optional<GoodsBillDto>();
        }
        co_return e;
    }
    const Json* data = reply.value().dataOrNull();
    if (!data)
        co_return std::optional<GoodsBillDto>();
    auto bill = readRecord<GoodsBillDto>(*data);
    if (!bill)
        co_return bill.error();
    co_return std::optional<GoodsBillDto>(std::move(bill.value()));
}

// Gives the "assertTotal" of a bill. Offline, no data and a missing or null total all give 0, so 0
// does not prove that the back end reported zero; data that is no object, or a total that is no
// decimal, is an error.
QCoro::Task<backend::Result<core::Decimal>> BillModel::getVipBillStoreByVchcode(QObject* context, QString vchcode)
{
    auto reply = co_await send(context, "shopsale/bill/getVipBillByVchcode", postOptions(Json(vchcode.toStdString())));
    if (reply.isOfflineRefusal())
        co_return core::Decimal(0);
    if (!reply)
        co_return reply.error();
    const Json* data = reply.value().dataOrNull();
    if (!data)
        co_return core::Decimal(0);
    if (!data->is_object())
        co_return badData();
    const Json* total = core::find(*data, "assertTotal");
    if (!total || total->is_null())
        co_return core::Decimal(0);
    auto value = core::decimalOfKind(*total);
    if (!value)
        co_return badData();
    co_return *value;
}

// Returns the score data unread, as an object in each successful case: offline or without data it
// is {}, so callers can look up keys without a null check but must expect them to be missing.
QCoro::Task<backend::Result<Json>> BillModel::getBillVipScoreInfo(QObject* context, QString vchcode,
                                                                  std::optional<QString> vipId)
{
    Json body = Json::object();
    body["vchcode"] = vchcode.toStdString();
    body["vipId"] = core::jsonOf(vipId);
    auto reply = co_await send(context, "shopsale/bill/getBillVipScoreInfo", postOptions(std::move(body)));
    if (reply.isOfflineRefusal())
        co_return Json::object();
    if (!reply)
        co_return reply.error();
    const Json* data = reply.value().dataOrNull();
    if (!data)
        co_return Json::object();
    if (!data->is_object())
        co_return badData();
    co_return *data;
}

// Posts several bills at once and returns the reply's items as texts, in the order they came. An
// offline refusal is an error here, and so is a reply without an array, so an empty list arises
// just from an empty array.
QCoro::Task<backend::Result<QStringList>> BillModel::saveGoodsBillList(QObject* context, Json bills)
{
    auto reply = co_await send(context, "shopsale/bill/submitGoodsBillList", postOptions(std::move(bills)));
    if (!reply)
        co_return reply.error();
    const Json* data = reply.value().dataOrNull();
    if (!data || !data->is_array())
        co_return badData();
    QStringList keys;
    for (const Json& item : *data)
        keys << core::BaseTypeUtil::textOf(item);
    co_return keys;
}

// Shares saveResultOf with the other saves: an offline refusal or a reply without data is a
// success with an empty save result, so callers have to look at the result's fields before taking
// the bill as saved.
QCoro::Task<backend::Result<BillSaveResultDto>> BillModel::jxcSaveGoodsBill(QObject* context, GoodsBillDto bill)
{
    auto reply = co_await send(context, "shopsale/bill/jxcSubmitGoodsBill", postOptions(bill.toJson()));
    co_return saveResultOf(reply);
}

} // namespace model
