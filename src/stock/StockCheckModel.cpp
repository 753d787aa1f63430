/*
 * Sends the stocktaking requests as POSTs and turns each reply into a typed result. The calls go
 * through postStockCheck; those that read data hand model::readReply a reader built on the strict
 * helpers, which throw core::JsonReadError when the shape is wrong. Calls that need only a yes or
 * no use accepted, and the two saves share postSave, which also shows the outcome. Nothing is kept
 * between calls, so the caller carries the stocktaking id from createCheck into the later ones.
 */
#include "stock/StockCheckModel.h"

#include "backend/HttpUtil.h"
#include "backend/RequestUi.h"
#include "core/Alive.h"
#include "model/json/ReadRecord.h"
#include "settings/SpTool.h"

namespace stock {

using backend::HttpUtil;
using backend::NetMethod;
using backend::RequestError;
using backend::ResponseModel;
using backend::Result;
using core::Json;

namespace {

const QString kStockCheckPath = QStringLiteral("shopsale/analysiscloud/");

// The one place where the path prefix and the method are set. std::nullopt sends no body, which
// differs from a body of JSON null.
QCoro::Task<Result<ResponseModel>> postStockCheck(QObject* context, const char* path, std::optional<Json> body)
{
    registerJsonConvertRecords();
    co_return co_await HttpUtil::request(
        context, kStockCheckPath + QString::fromLatin1(path), NetMethod::POST, std::move(body));
}


// Returns a reference into the reply, so it must be used while the reply is alive. The throw is
// meant to happen inside a reader run by readReply.
const Json& requiredData(const Json* data)
{
    if (!data)
        throw core::JsonReadError("\"data\": required value missing");
    return *data;
}

template <class T>
T dataRecord(const Json* data)
{
    return T::fromJson(core::strict::asObject(requiredData(data), "data"));
}

// All or nothing: one element that is not an object throws and the rows read so far are lost.
// `key` only names the place in the error.
template <class T>
std::vector<T> rowsOf(const Json& list, std::string_view key)
{
    core::strict::asArray(list, key);
    std::vector<T> out;
    out.reserve(list.size());
    for (const Json& item : list)
        out.push_back(T::fromJson(core::strict::asObject(item, key)));
    return out;
}

// A missing or null list throws, while an empty array gives an empty vector. A page without rows
// is therefore a success, distinct from a reply of the wrong shape.
template <class T>
std::vector<T> listUnderData(const Json* data)
{
    const Json& d = core::strict::asObject(requiredData(data), "data");
    const Json* list = core::find(d, "list");
    if (!list || list->is_null())
        throw core::JsonReadError("\"list\": required value missing");
    return rowsOf<T>(*list, "list");
}

// Keeps the error as it is and drops the reply, whose data is not looked at.
Result<bool> accepted(const Result<ResponseModel>& r)
{
    if (!r)
        return r.error();
    return true;
}

// A save or a finish: data carries the message of success. An answer
// without data is a failure, and says so: its envelope message is usually
// the envelope's own "成功", which must not reach the cashier as the outcome.
QCoro::Task<Result<QString>> postSave(QObject* context, const char* path, StockCheckSaveEntity request,
                                      QString failure)
{
    // Made before the wait, since the screen may be destroyed while the request is running; the
    // toasts below go through this guard, not the bare pointer.
    const core::Alive screen(context);
    auto r = co_await postStockCheck(context, path, request.toJson());
    if (!r)
        co_return r.error();
    const Json* data = r.value().dataOrNull();
    if (!data) {
        RequestError e;
        e.kind = RequestError::Kind::Format;
        e.message = failure;
        backend::toastFor(screen, failure);
        // The toast has just been shown, so the error is marked to keep callers from showing it a
        // second time.
        e.reported = true;
        co_return e;
    }
    // Stays empty when data is not an object or has no usable message. The save still counts as
    // done then, with an empty value and no toast.
    QString message;
    if (data->is_object())
        if (const Json* m = core::find(*data, "message"); m && !m->is_null())
            message = model::convertValue<QString>(*m).value_or(QString());
    if (!message.isEmpty())
        backend::toastFor(screen, message);
    co_return message;
}

} // namespace

QCoro::Task<Result<StockCheckCreateEntity>> StockCheckModel::createCheck(QObject* context, StockCreateEntity request)
{
    auto r = co_await postStockCheck(context, "createCheck", request.toJson());
    co_return model::readReply<StockCheckCreateEntity>(r, dataRecord<StockCheckCreateEntity>);
}

QCoro::Task<Result<StockCheckResultEntity>> StockCheckModel::insertCheckDetail(
    QObject* context, StockCreateEntity request)
{
    auto r = co_await postStockCheck(context, "insertCheckDetail", request.toJson());
    co_return model::readReply<StockCheckResultEntity>(r, dataRecord<StockCheckResultEntity>);
}

QCoro::Task<Result<bool>> StockCheckModel::updateCheckDetail(QObject* context, StockCheckInfoEntity row)
{
    co_return accepted(co_await postStockCheck(context, "updateCheckDetail", row.toJson()));
}

// Works on its own copy, so the caller's row is unchanged. snenabled and snEnabled are separate
// fields, and the first is overwritten by the second; call this before updateCheckDetail.
StockCheckInfoEntity StockCheckModel::rowForUpdate(StockCheckInfoEntity row, const QString& checkId)
{
    row.stockCheckId = checkId;
    row.snenabled = row.snEnabled;
    return row;
}

QCoro::Task<Result<bool>> StockCheckModel::deleteDetail(QObject* context, QString detailId)
{
    co_return accepted(co_await postStockCheck(context, "deleteDetail", core::jsonOf(detailId)));
}

QCoro::Task<Result<bool>> StockCheckModel::deleteDetailByCheckId(QObject* context, QString checkId)
{
    co_return accepted(co_await postStockCheck(context, "deleteDetailByCheckId", core::jsonOf(checkId)));
}

// Differs from saveInout only in the path and the failure text.
QCoro::Task<Result<QString>> StockCheckModel::saveCheck(QObject* context, StockCheckSaveEntity request)
{
    co_return co_await postSave(context, "saveCheck", std::move(request), QStringLiteral("保存盘点记录失败，请重试"));
}

QCoro::Task<Result<QString>> StockCheckModel::saveInout(QObject* context, StockCheckSaveEntity request)
{
    co_return co_await postSave(context, "saveInout", std::move(request), QStringLiteral("完成盘点失败，请重试"));
}

// The checker's id goes out as etypeId. `finish` changes only the memo; whether the stocktaking is
// finished depends on passing the result to saveInout instead of saveCheck.
StockCheckSaveEntity StockCheckModel::saveRequest(const QString& checkId, const QString& checkerId, bool finish)
{
    StockCheckSaveEntity s;
    s.stockCheckId = checkId;
    s.memo = finish ? QString() : QStringLiteral("新增盘点，保存盘点");
    s.etypeId = checkerId;
    return s;
}

QCoro::Task<Result<StockCheckModel::Rows>> StockCheckModel::searchPtypeByScan(QObject* context, QString scanned)
{
    // Blank text counts as empty, and the result is a successful empty list, not a failure.
    // Trimming serves this test only: " 69 " is sent with its spaces.
    if (scanned.trimmed().isEmpty())
        co_return Rows();
    Json body = Json::object();
    body["filterValue"] = core::sstr(scanned);
    const auto store = settings::SpTool::getStoreInfo();
    // Without a store or its warehouse id the key is still sent, as JSON null.
    body["ktypeId"] = store && store->ktypeId ? core::jsonOf(*store->ktypeId) : Json(nullptr);
    auto r = co_await postStockCheck(context, "searchPtypeByScan", std::move(body));
    // Here data is itself the array, unlike the paged calls, where the rows sit under data.list.
    co_return model::readReply<Rows>(
        r, [](const Json* data) { return rowsOf<StockCheckInfoEntity>(requiredData(data), "data"); });
}

QCoro::Task<Result<StockCheckModel::Rows>> StockCheckModel::getPtypes(QObject* context, StockCheckBillQueryEntity query)
{
    auto r = co_await postStockCheck(context, "getPtypes", query.toJson());
    co_return model::readReply<Rows>(
        r, [](const Json* data) { return rowsOf<StockCheckInfoEntity>(requiredData(data), "data"); });
}

QCoro::Task<Result<QString>> StockCheckModel::getBillNumber(QObject* context)
{
    auto r = co_await postStockCheck(context, "getDefaultNumber", std::nullopt);
    // The number is data itself, a bare string rather than a field of an object.
    co_return model::readReply<QString>(
        r, [](const Json* data) { return core::strict::asString(requiredData(data), "data"); });
}

QCoro::Task<Result<StockCreateEntity>> StockCheckModel::getCheckBillInfo(QObject* context, QString checkId)
{
    auto r = co_await postStockCheck(context, "getCheckBillInfo", core::jsonOf(checkId));
    co_return model::readReply<StockCreateEntity>(r, dataRecord<StockCreateEntity>);
}

// The toast appears only after the back end has accepted the change; a failure goes back to the
// caller unchanged.
QCoro::Task<Result<bool>> StockCheckModel::updateCheckModel(QObject* context, QString checkId, QString checkerId)
{
    const core::Alive screen(context);
    Json body = Json::object();
    body["checkEtypeId"] = core::sstr(checkerId);
    body["checkId"] = core::sstr(checkId);
    auto r = accepted(co_await postStockCheck(context, "updateCheckModel", std::move(body)));
    if (r)
        backend::toastFor(screen, QStringLiteral("盘点人修改成功"));
    co_return r;
}

QCoro::Task<Result<StockCheckModel::Rows>> StockCheckModel::getListStockCheckInfos(
    QObject* context, StockCheckInfosRequestEntity request)
{
    auto r = co_await postStockCheck(context, "getListStockCheckInfos", request.toJson());
    co_return model::readReply<Rows>(r, [](const Json* data) {
        Rows rows = listUnderData<StockCheckInfoEntity>(data);
        // The text is worked out here for each page. A checked row with a quantity gets
        // countTextOf of it; an unchecked row gets an empty text even if it carries a quantity,
        // and so does a checked row without one.
        for (StockCheckInfoEntity& row : rows)
            row.countText = row.checked && row.checkQty ? countTextOf(*row.checkQty) : QString();
        return rows;
    });
}

QCoro::Task<Result<std::vector<StockCheckRecordEntity>>> StockCheckModel::getListStockCheckRecord(
    QObject* context, StockCheckRecordRequestEntity request)
{
    // A permission that is not set counts as refused. The error starts from
    // RequestError::handled() because the toast has already told the user.
    if (!settings::SpTool::getPermission().analysiscloudStockCheckRecordview.value_or(false)) {
        backend::toastFor(core::Alive(context), QStringLiteral("没有盘点记录查看权限"));
        RequestError e = RequestError::handled();
        e.message = QStringLiteral("没有盘点记录查看权限");
        co_return e;
    }
    auto r = co_await postStockCheck(context, "getListStockCheckRecord", request.toJson());
    co_return model::readReply<std::vector<StockCheckRecordEntity>>(r, listUnderData<StockCheckRecordEntity>);
}

// Two conditions must hold for 1: the request gave a reply, and the reply's own status is success.
// The reason for a 0 is not passed on to the caller.
QCoro::Task<int> StockCheckModel::deleteCheck(QObject* context, StockCheckRecordEntity record)
{
    auto r = co_await postStockCheck(context, "deleteCheck", record.toJson());
    co_return r&& r.value().isSuccess() ? 1 : 0;
}

} // namespace stock
