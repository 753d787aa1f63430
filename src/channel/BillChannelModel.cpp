/*
 * Sends the calls on channel orders to the verification service and turns the replies into orders,
 * filter data or a yes/no answer. The request types write their own bodies and postChannel() sends
 * them; queries are then read through model::readReply, actions through judged(). Calls that act
 * on one task pass missingTask() first. The detail query regroups its goods rows for display and
 * keeps the flat ones, which rowsToSend() hands out again.
 */
#include "channel/BillChannelModel.h"

#include "backend/HttpUtil.h"
#include "backend/RequestUi.h"
#include "core/Alive.h"
#include "model/json/ReadRecord.h"

namespace channel {

using backend::HttpUtil;
using backend::NetMethod;
using backend::RequestError;
using backend::ResponseModel;
using backend::Result;
using core::Json;

namespace {

// An empty choice goes out as null, not as an empty array: {} gives null, {"3","7"} gives
// ["3","7"].
Json textsOrNull(const QStringList& list)
{
    if (list.isEmpty())
        return nullptr;
    Json out = Json::array();
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

// Only a text of length zero becomes null; blanks are sent as they stand.
Json textOrNullWhenEmpty(const QString& s) { return s.isEmpty() ? Json(nullptr) : core::jsonOf(s); }

// The body's one-element task list.
Json taskList(const QString& warehouseTaskId)
{
    Json out = Json::array();
    out.push_back(warehouseTaskId.toStdString());
    return out;
}

// The path is a bare pointer held across the suspension, so pass a string literal as the callers
// here do. "getStatus" is sent to "shopsale/verificate/getStatus".
QCoro::Task<Result<ResponseModel>> postChannel(QObject* context, const char* path, Json body)
{
    co_return co_await HttpUtil::request(context, QStringLiteral("shopsale/verificate/") + QString::fromLatin1(path),
                                         NetMethod::POST, std::move(body));
}


// Each order of a JSON list, in order.
std::vector<BillChannelDetailDto> ordersOf(const Json& list, std::string_view key)
{
    // Called for its check alone. Without it, an object in place of the list would be walked too,
    // with its member values taken for orders.
    core::strict::asArray(list, key);
    std::vector<BillChannelDetailDto> out;
    out.reserve(list.size());
    // fromJson throws on a value of the wrong kind, so one unreadable order fails the whole list
    // instead of being left out.
    for (const Json& item : list)
        out.push_back(BillChannelDetailDto::fromJson(item));
    return out;
}

// The text under "errMsg" of the data; none when there is no such text.
std::optional<QString> errMsgOf(const Json* data)
{
    if (!data || !data->is_object())
        return std::nullopt;
    const auto it = data->find("errMsg");
    if (it == data->end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Shows the text whether or not the calling page still exists; without a registered request UI
// nothing is shown.
void showAlways(const QString& text)
{
    if (auto* ui = backend::requestUi())
        ui->showToast(text);
}

// With onlyWhile the toast is tied to the life of that context; with null it goes through
// showAlways(). A missing or empty message shows nothing.
void showErrMsg(const Json* data, const core::Alive* onlyWhile)
{
    const auto msg = errMsgOf(data);
    if (!msg || msg->isEmpty())
        return;
    if (onlyWhile)
        backend::toastFor(*onlyWhile, *msg);
    else
        showAlways(*msg);
}

// True when "data.success" is exactly true; otherwise the refusal's errMsg
// is shown and the answer is false.
Result<bool> judged(const Result<ResponseModel>& r, const core::Alive* onlyWhile = nullptr)
{
    // A failed request stays an error, so callers can tell it from false, which means that the
    // service answered but did not accept.
    if (!r)
        return r.error();
    const Json* data = r.value().dataOrNull();
    // Both the reply's own success and the flag inside its data are needed. The flag must be a
    // JSON boolean: 1 or "true" counts as a refusal, and the kind is checked before get<bool>()
    // because that throws on another kind.
    if (r.value().isSuccess() && data && data->is_object()) {
        const auto it = data->find("success");
        if (it != data->end() && it->is_boolean() && it->get<bool>())
            return true;
    }
    showErrMsg(data, onlyWhile);
    return false;
}

// A call naming no task is refused before anything is sent.
bool missingTask(const QString& warehouseTaskId)
{
    // An id of blanks alone counts as missing. Trimming is for this test only; the id is sent
    // untrimmed.
    if (!warehouseTaskId.trimmed().isEmpty())
        return false;
    showAlways(QString::fromUtf8(kMissingTaskMessage));
    return true;
}

// Shared by doVerificate() and verifyWithOrder(), whose requests differ only in the path.
Json verificationBody(const QString& code, const QString& warehouseTaskId)
{
    Json body = Json::object();
    body["verificateNumber"] = code.toStdString();
    body["sendFlag"] = true;
    body["warehouseTaskId"] = taskList(warehouseTaskId);
    return body;
}

} // namespace

// Each key is written, with null for those this query does not use and for empty texts and lists.
// No chosen shops thus gives "orgId": null, one shop "5" gives "orgId": ["5"].
Json BillChannelRequest::toJson() const
{
    Json out = Json::object();
    out["vchcode"] = nullptr;
    out["warehouseTaskId"] = nullptr;
    out["eshopId"] = nullptr;
    out["beginTime"] = core::jsonOf(beginTime);
    out["endTime"] = core::jsonOf(endTime);
    out["verificateNumber"] = nullptr;
    out["billNumber"] = textOrNullWhenEmpty(billNumber);
    out["ktypeId"] = core::jsonOf(ktypeId);
    out["stateEnums"] = nullptr;
    out["stateEnum"] = core::jsonOf(stateEnum);
    out["sendFlag"] = true;
    out["selfDeliveryModeEnum"] = textOrNullWhenEmpty(selfDeliveryModeEnum);
    out["eshopType"] = textsOrNull(eshopType);
    out["orgId"] = textsOrNull(orgId);
    return out;
}

Json BillChannelRequestPage::toJson() const
{
    Json out = Json::object();
    out["pageIndex"] = pageIndex;
    out["pageSize"] = pageSize;
    out["queryParams"] = queryParams.toJson();
    return out;
}

// Without rows, taskDetails is an empty array, not null as for the lists of the list query.
Json BillChannelDetailRequest::toJson() const
{
    Json out = Json::object();
    out["taskId"] = taskId.toStdString();
    Json rows = Json::array();
    for (const auto& row : taskDetails)
        rows.push_back(row.toJson());
    out["taskDetails"] = std::move(rows);
    return out;
}

// Once regrouped, deliverDetail holds combos with nested parts, so the flat rows are preferred.
// They are empty when the order was never regrouped, as from getChannelInfoForCode(), and
// deliverDetail is then still flat. The shown rows are copies, so a change made to them alone is
// not in this result.
std::vector<BillChannelTaskDetail> rowsToSend(const BillChannelDetailDto& order)
{
    return order.flatDeliverDetail.empty() ? order.deliverDetail : order.flatDeliverDetail;
}

// Rows A (comboId "0", comboRowParId "0"), B (comboId "9", comboRowId "7") and C (comboId "0",
// comboRowParId "7"), none of them with comboRow set except possibly B, become A and B with C as
// its child. Run it once per order: a second run would keep the grouped rows as the flat ones.
void regroupDeliverDetail(BillChannelDetailDto& order)
{
    const QString zero = QStringLiteral("0");
    std::vector<BillChannelTaskDetail> shown;
    for (const BillChannelTaskDetail& row : order.deliverDetail) {
        if (row.comboId == zero && !row.comboRow) {
            // A row that names a parent is left out at the top level, since its header collects it
            // below. If no header matches, it remains only in flatDeliverDetail.
            if (row.comboRowParId == zero)
                shown.push_back(row);
            continue;
        }
        BillChannelTaskDetail header = row;
        // Drops children the copied row may already carry, so that no part is listed twice.
        header.comboChildList.clear();
        // Searches the whole list for each header, so parts may stand before or after it in the
        // reply.
        for (const BillChannelTaskDetail& part : order.deliverDetail)
            if (part.comboRowParId == row.comboRowId)
                header.comboChildList.emplace_back(part.clone());
        shown.push_back(std::move(header));
    }
    // The rows are moved away only now, after the loops have finished reading them; the grouped
    // list then takes their place.
    order.flatDeliverDetail = std::move(order.deliverDetail);
    order.deliverDetail = std::move(shown);
}

QCoro::Task<Result<BillChannelFilterEntity>> BillChannelModel::getStatus(QObject* context)
{
    Json body = Json::object();
    body["pageName"] = "VazediDev";
    auto r = co_await postChannel(context, "getStatus", std::move(body));
    // A reply without data gives an empty filter entity, not an error.
    co_return model::readReply<BillChannelFilterEntity>(r, [](const Json* data) {
        if (data)
            return BillChannelFilterEntity::fromJson(*data);
        showErrMsg(data, nullptr);
        return BillChannelFilterEntity{};
    });
}

QCoro::Task<Result<std::vector<BillChannelDetailDto>>> BillChannelModel::getChannelInfoList(QObject* context,
                                                                                          BillChannelRequestPage page)
{
    auto r = co_await postChannel(context, "queryVerificateHeaderInfo", page.toJson());
    co_return model::readReply<std::vector<BillChannelDetailDto>>(r, [](const Json* data) {
        // Missing data and a missing or null "list" mean an empty page; a "list" of another kind
        // than array is a read failure.
        if (!data || !data->is_object())
            return std::vector<BillChannelDetailDto>{};
        const auto list = data->find("list");
        if (list == data->end() || list->is_null())
            return std::vector<BillChannelDetailDto>{};
        return ordersOf(*list, "list");
    });
}

QCoro::Task<Result<BillChannelDetailDto>> BillChannelModel::getChannelInfoDetail(QObject* context,
                                                                                QString warehouseTaskId,
                                                                                long long pageSize)
{
    // The refusal comes back as a plain empty order and not as an error, so callers must look at
    // the order's fields to notice it.
    if (missingTask(warehouseTaskId))
        co_return BillChannelDetailDto{};
    Json query = Json::object();
    query["warehouseTaskId"] = taskList(warehouseTaskId);
    Json body = Json::object();
    body["pageIndex"] = 1;
    body["pageSize"] = pageSize;
    body["queryParams"] = std::move(query);
    auto r = co_await postChannel(context, "queryVerificateBillInfo", std::move(body));
    co_return model::readReply<BillChannelDetailDto>(r, [](const Json* data) {
        if (!data)
            return BillChannelDetailDto{};
        // Here the data itself is the array of orders, unlike the list query, where it lies under
        // "list".
        auto orders = ordersOf(*data, "data");
        if (orders.empty())
            return BillChannelDetailDto{};
        for (auto& order : orders)
            regroupDeliverDetail(order);
        // The query named a single task, so the first order is the answer and further ones are
        // dropped.
        return std::move(orders.front());
    });
}

QCoro::Task<Result<BillChannelDetailDto>> BillChannelModel::getChannelInfoForCode(QObject* context,
                                                                                 QString verificateNumber)
{
    Json body = Json::object();
    body["verificateNumber"] = verificateNumber.toStdString();
    auto r = co_await postChannel(context, "queryBillInfoByNumber", std::move(body));
    co_return model::readReply<BillChannelDetailDto>(r, [](const Json* data) {
        // No data and an empty array are treated alike: the cashier gets the miss message and the
        // caller an empty order. A found order keeps its rows ungrouped.
        auto orders = data ? ordersOf(*data, "data") : std::vector<BillChannelDetailDto>{};
        if (orders.empty()) {
            showAlways(QString::fromUtf8(kPickupCodeMissMessage));
            return BillChannelDetailDto{};
        }
        return std::move(orders.front());
    });
}

QCoro::Task<Result<bool>> BillChannelModel::doVerificate(QObject* context, QString verificateNumber,
                                                        QString warehouseTaskId)
{
    if (missingTask(warehouseTaskId))
        co_return false;
    auto r = co_await postChannel(context, "doVerificate", verificationBody(verificateNumber, warehouseTaskId));
    // Judged without a context, so a refusal is shown even if the page has closed meanwhile.
    co_return judged(r);
}

QCoro::Task<Result<bool>> BillChannelModel::verifyWithOrder(QObject* context, QString verificateNumber,
                                                           QString warehouseTaskId)
{
    if (missingTask(warehouseTaskId))
        co_return false;
    // Must be made before the wait, while context is known to exist. It lets judged() drop the
    // refusal text once the page is gone, while the result is still returned.
    const core::Alive alive(context);
    auto r = co_await postChannel(context, "verifyWithOrder", verificationBody(verificateNumber, warehouseTaskId));
    co_return judged(r, &alive);
}

QCoro::Task<Result<bool>> BillChannelModel::doCorviLocalSend(QObject* context, QString warehouseTaskId)
{
    if (missingTask(warehouseTaskId))
        co_return false;
    Json body = Json::object();
    body["warehouseTaskId"] = taskList(warehouseTaskId);
    auto r = co_await postChannel(context, "doCorviLocalSend", std::move(body));
    // False stands for a refusal by the service or a missing task id; a failed request comes back
    // as an error.
    co_return judged(r);
}

QCoro::Task<Result<bool>> BillChannelModel::updateTaskDetails(QObject* context, BillChannelDetailRequest request)
{
    // The id is checked inside the request, which is held by value and so stays valid through the
    // wait.
    if (missingTask(request.taskId))
        co_return false;
    auto r = co_await postChannel(context, "updateTaskDetails", request.toJson());
    co_return judged(r);
}

} // namespace channel
