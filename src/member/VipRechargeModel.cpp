/*
 * Sends the recharge calls to the back end and turns the replies into typed results. The queries
 * pass their reply through model::readReply with a small parser, and offline counts as a reply
 * without data. The two calls that change money, recharge and void, go through answerOf instead,
 * so their callers have to look at `done` as well as at the Result.
 */
#include "member/VipRechargeModel.h"

#include "backend/HttpUtil.h"
#include "model/json/ReadRecord.h"

namespace member::recharge {

using backend::HttpUtil;
using backend::NetMethod;
using backend::ResponseModel;
using backend::Result;
using core::Json;

namespace {

// Takes the body by value, so the coroutine owns it for the whole wait.
QCoro::Task<Result<ResponseModel>> postRecharge(QObject* context, const char* path, std::optional<Json> body)
{
    co_return co_await HttpUtil::request(context, QString::fromLatin1(path), NetMethod::POST, std::move(body));
}

// A money post's answer: an offline refusal is an answer that is not done
// (nothing was sent), other failures stay failures.
Result<RechargeAnswer> answerOf(const Result<ResponseModel>& r)
{
    if (!r) {
        // The refusal becomes a value with `done` false and no message, so a caller that checks
        // only for an error would miss it.
        if (r.isOfflineRefusal())
            return RechargeAnswer{};
        return r.error();
    }
    RechargeAnswer a;
    a.done = r.value().isSuccess();
    a.message = r.value().message.value_or(QString());
    // Data of another type, such as a number or an object, leaves dataText unset, which keeps it
    // apart from an empty text.
    if (const Json* data = r.value().dataOrNull(); data && data->is_string())
        a.dataText = QString::fromStdString(data->get<std::string>());
    return a;
}

} // namespace

QCoro::Task<Result<std::vector<RechargeStrategy>>> VipRechargeModel::getRechargeListByVip(QObject* context,
                                                                                        QString otypeId,
                                                                                        QString vipId,
                                                                                        QString vipLevelId)
{
    Json body = Json::object();
    body["vipId"] = core::sstr(vipId);
    body["vipLevelId"] = core::sstr(vipLevelId);
    body["otypeId"] = core::sstr(otypeId);
    auto r = co_await postRecharge(context, "member/vipRecharge/getRechargeListByVip", std::move(body));
    co_return model::readReply<std::vector<RechargeStrategy>>(
        r,
        [](const Json* data) {
            std::vector<RechargeStrategy> out;
            if (!data)
                return out;
            // Data of the wrong type goes to typeError and does not pass for an empty list.
            if (!data->is_array())
                core::strict::typeError("data", "array", *data);
            for (const Json& s : *data)
                out.push_back(RechargeStrategy::fromJson(s));
            return out;
        },
        model::Offline::AsEmpty);
}

// Uses the Options form of the request, since postRecharge has no place for the lost-answer and
// money-post marks.
QCoro::Task<Result<RechargeAnswer>> VipRechargeModel::recharge(QObject* context, Json body)
{
    // A lost answer is the member payment's to look into and tell.
    HttpUtil::Options o;
    o.data = std::move(body);
    o.callerTellsLostAnswer = true;
    o.callKind = backend::CallKind::MoneyPost;
    auto r = co_await HttpUtil::request(context, QStringLiteral("member/vipRecharge/recharge"), std::move(o));
    co_return answerOf(r);
}

// The result tells two kinds of nothing apart: no data at all gives an empty optional, while an
// object whose list is missing or null gives a page with zero rows.
QCoro::Task<Result<std::optional<std::vector<RechargeRecordDTO>>>> VipRechargeModel::getRechargeRecordList(
    QObject* context, GetRechargeRecordRequestDto request)
{
    using Page = std::optional<std::vector<RechargeRecordDTO>>;
    auto r = co_await postRecharge(context, "member/vipRecharge/getRechargeRecordList", request.toJson());
    co_return model::readReply<Page>(
        r,
        [](const Json* data) -> Page {
            // The lambda names its return type because it returns both nullopt and a vector, which
            // could not be deduced as one type.
            if (!data)
                return std::nullopt;
            core::strict::asObject(*data, "data");
            std::vector<RechargeRecordDTO> rows;
            const auto it = data->find("list");
            if (it == data->end() || it->is_null())
                return rows;
            if (!it->is_array())
                core::strict::typeError("list", "array", *it);
            for (const Json& row : *it)
                rows.push_back(RechargeRecordDTO::fromJson(row));
            return rows;
        },
        model::Offline::AsEmpty);
}

// No data gives an empty optional; any other data has to parse as a record.
QCoro::Task<Result<std::optional<RechargeRecordDetailDTO>>> VipRechargeModel::getRechargeRecordDetail(
    QObject* context, QString recordId)
{
    using One = std::optional<RechargeRecordDetailDTO>;
    auto r = co_await postRecharge(context, "member/vipRecharge/getRechargeRecordDetail", core::sstr(recordId));
    co_return model::readReply<One>(
        r,
        [](const Json* data) -> One {
            if (!data)
                return std::nullopt;
            return RechargeRecordDetailDTO::fromJson(*data);
        },
        model::Offline::AsEmpty);
}

// Shares answerOf with recharge, so being offline also comes back as a value that is not done, not
// as an error.
QCoro::Task<Result<RechargeAnswer>> VipRechargeModel::invalidateRechargeRecord(QObject* context,
                                                                              InvalidateRechargeRequest request)
{
    auto r = co_await postRecharge(context, "member/vipRecharge/invalidateRechargeRecord", request.toJson());
    co_return answerOf(r);
}

} // namespace member::recharge
