/*
 * Sends the four shift calls to the back end and turns each reply into typed records or an error.
 * All go through one POST helper that builds the path and awaits the request. The two list calls
 * then share a parser that yields either the complete list or an error, while the statistics and
 * save calls read a single record. Nothing is kept between calls, so they need no order among
 * themselves.
 */
#include "checkout/ShiftChangesModel.h"

#include "backend/HttpUtil.h"
#include "core/Json.h"

namespace checkout {

using backend::RequestError;
using core::Json;

namespace {

// Joins `name` to the shared prefix, so "getShiftChangeStatistics" is posted to
// "shopsale/shiftchanges/getShiftChangeStatistics". The name is read as Latin-1, so keep it plain
// ASCII.
QCoro::Task<backend::Result<backend::ResponseModel>> shiftPost(QObject* context, const char* name, Json body)
{
    backend::HttpUtil::Options o;
    o.data = std::move(body);
    const QString path = QStringLiteral("shopsale/shiftchanges/") + QLatin1String(name);
    co_return co_await backend::HttpUtil::request(context, path, std::move(o));
}

// Keeps three outcomes apart: a failed request passes its error on, a reply without data gives an
// empty list, and data that can't be read becomes an error.
template <class T, class Read>
backend::Result<std::vector<T>> shiftList(const backend::Result<backend::ResponseModel>& r, Read read)
{
    if (!r)
        return r.error();
    const Json* data = r.value().dataOrNull();
    if (!data)
        return std::vector<T>();
    // An exception on the third of five rows discards the two already read, so callers never see a
    // partial list.
    try {
        const Json& list = core::strict::asArray(*data, "data");
        std::vector<T> out;
        out.reserve(list.size());
        for (const Json& e : list)
            out.push_back(read(e));
        return out;
    } catch (const std::exception& e) {
        return RequestError::fromException(e);
    }
}

} // namespace

QCoro::Task<backend::Result<ShiftChangesDto>> ShiftChangesModel::getShiftChangeStatistics(QObject* context, Json body)
{
    auto r = co_await shiftPost(context, "getShiftChangeStatistics", std::move(body));
    if (!r)
        co_return r.error();
    co_return ShiftChangesDto::fromJson(r.value().dataOrNull());
}

QCoro::Task<backend::Result<std::vector<ShiftChangesNewDto>>> ShiftChangesModel::getPostTimeAndVchtypeList(
    QObject* context, Json body)
{
    auto r = co_await shiftPost(context, "getPostTimeAndVchtypeList", std::move(body));
    co_return shiftList<ShiftChangesNewDto>(r, [](const Json& e) { return ShiftChangesNewDto::fromJson(e); });
}

QCoro::Task<backend::Result<ShiftChangesRequset>> ShiftChangesModel::saveShiftChangesRecord(QObject* context,
                                                                                           ShiftChangesRequset record)
{
    // The endpoint name differs from the method's.
    auto r = co_await shiftPost(context, "insertShiftChangesRecord", record.toJson());
    if (!r)
        co_return r.error();
    const Json* data = r.value().dataOrNull();
    // A missing record and an unreadable one leave through the same catch.
    try {
        if (!data)
            core::strict::missing("data");
        co_return ShiftChangesRequset::fromJson(*data);
    } catch (const std::exception& e) {
        co_return RequestError::fromException(e);
    }
}

QCoro::Task<backend::Result<std::vector<ShiftChangesSaleRecord>>> ShiftChangesModel::getShiftChangesSaleRecord(
    QObject* context, Json body)
{
    auto r = co_await shiftPost(context, "getShiftChangesSaleRecord", std::move(body));
    co_return shiftList<ShiftChangesSaleRecord>(r, [](const Json& e) { return ShiftChangesSaleRecord::fromJson(e); });
}

} // namespace checkout
