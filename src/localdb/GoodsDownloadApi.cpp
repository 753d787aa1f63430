/*
 * Asks the back end for pages of the goods tables and turns replies into rows or errors. A table's
 * endpoint, body and options are built in one place, then used by two routes: one hands back the
 * reply body unread, the other parses it into a GoodsPage here. The download takes the unread
 * route, so that its writer can parse on a worker thread; a failure found there comes back to be
 * reported after the request itself has ended. No state is kept between calls. A separate request
 * fetches the full details of chosen goods by id.
 */
#include "localdb/GoodsDownloadApi.h"

#include "localdb/GoodsDownload.h"

#include "backend/HttpUtil.h"
#include "model/page/PageInfo.h"

#include <exception>

namespace localdb {

namespace {

using backend::RequestError;
using backend::Result;
using core::Json;

// A page of records of kind R, written to rows by `writer`.
template <class R>
GoodsPage readRows(const Json& data, Json (R::*writer)() const)
{
    // Each row goes through the record type and back to JSON, so the stored fields are those the
    // record's writer emits, not whatever the back end sent. An exception from this conversion is
    // left to the caller to catch.
    const auto page = model::PageInfo<R>::fromMap(data, [](const Json& row) { return R::fromMap(row); });
    GoodsPage out;
    out.pageNum = page.pageNum;
    out.pages = page.pages;
    out.hasNextPage = page.hasNextPage;
    out.rows = toRows(page.list, writer);
    return out;
}

GoodsPage readPage(GoodsTable t, const Json& data)
{
    switch (t) {
    case GoodsTable::Ptype: return readRows(data, &PtypeDO::toJson);
    case GoodsTable::PtypePrice: return readRows(data, &PriceDO::toPtypePriceJson);
    case GoodsTable::OtypePrice: return readRows(data, &PriceDO::toOtypePriceJson);
    case GoodsTable::PtypeLimit: return readRows(data, &PtypeLimitDO::toJson);
    case GoodsTable::Stock: return readRows(data, &StockDO::toJson);
    case GoodsTable::Sku: return readRows(data, &SkuDO::toJson);
    case GoodsTable::Unit: return readRows(data, &UnitDO::toJson);
    case GoodsTable::ComboDetail: return readRows(data, &ComboDetailDO::toJson);
    case GoodsTable::FullBarcode: return readRows(data, &FullBarcodeDO::toJson);
    case GoodsTable::Xcode: return readRows(data, &XcodeDO::toJson);
    }
    // Reached only by a value outside the enumerators; a new table needs its case above, or its
    // pages come out as a default GoodsPage.
    return {};
}

RequestError formatError(const QString& message)
{
    RequestError e;
    e.kind = RequestError::Kind::Format;
    e.message = message;
    return e;
}

} // namespace

QString GoodsDownloadApi::endpoint(GoodsTable t)
{
    const char* name = "";
    switch (t) {
    case GoodsTable::Ptype: name = "getPtypeList"; break;
    case GoodsTable::PtypePrice:
    case GoodsTable::OtypePrice: name = "getPriceList"; break;
    case GoodsTable::PtypeLimit: name = "getPtypeLimitList"; break;
    case GoodsTable::Stock: name = "getStockList"; break;
    case GoodsTable::Sku: name = "getSkuList"; break;
    case GoodsTable::Unit: name = "getUnitList"; break;
    case GoodsTable::ComboDetail: name = "getComboDetailList"; break;
    case GoodsTable::FullBarcode: name = "getFullBarcodeList"; break;
    case GoodsTable::Xcode: name = "getPtypeXcodeList"; break;
    }
    return QStringLiteral("shopsale/posptype/") + QString::fromLatin1(name);
}

Json GoodsDownloadApi::pageBody(GoodsTable t, int pageIndex)
{
    Json body = Json::object();
    body["pageIndex"] = pageIndex;
    body["pageSize"] = GoodsDownload::kPageSize;
    // Both price tables share one endpoint and differ only in this type. Page 3 of PtypePrice
    // sends pageIndex 3, pageSize 2000 and queryParams {"type": 0}; OtypePrice sends type 1. The
    // numbers must stay matched to the row writers chosen in readPage.
    if (t == GoodsTable::PtypePrice || t == GoodsTable::OtypePrice) {
        Json params = Json::object();
        params["type"] = t == GoodsTable::PtypePrice ? 0 : 1;
        body["queryParams"] = std::move(params);
    }
    return body;
}

bool GoodsDownloadApi::failsQuietly(GoodsTable t)
{
    // The goods list; the dialog's text tells the cashier.
    return t == GoodsTable::Ptype;
}

backend::HttpUtil::Options GoodsDownloadApi::pageOptions(GoodsTable t, int pageIndex)
{
    backend::HttpUtil::Options o;
    o.data = pageBody(t, pageIndex);
    o.isLoading = false;
    o.autoHandleError = !failsQuietly(t);
    o.callKind = backend::CallKind::ListPage;
    return o;
}

QCoro::Task<Result<QByteArray>> GoodsDownloadApi::rawPage(QObject* context, GoodsTable t, int pageIndex)
{
    backend::HttpUtil::Options o = pageOptions(t, pageIndex);
    o.rawBody = true;
    auto r = co_await backend::HttpUtil::request(context, endpoint(t), std::move(o));
    if (!r)
        co_return r.error();
    // A success that carries no raw body becomes an empty array, so the caller still gets a value
    // and the reader of the body has to cope with it.
    co_return r.value().rawBody.value_or(QByteArray());
}

QCoro::Task<RequestError> GoodsDownloadApi::tellPageFailure(core::Alive screen, GoodsTable t, RequestError error,
                                                           bool quiet)
{
    // The envelope's failures come with the reply they were read from.
    if (!error.reply)
        co_return error;
    // With quiet false, a Stock failure is told and a Ptype failure is not; with quiet true, as
    // after a cancel, neither is.
    const bool told = !quiet && !failsQuietly(t);
    co_return co_await backend::HttpUtil::reportFailure(screen, std::move(error), told);
}

QCoro::Task<Result<GoodsPage>> GoodsDownloadApi::page(QObject* context, GoodsTable t, int pageIndex)
{
    auto r = co_await backend::HttpUtil::request(context, endpoint(t), pageOptions(t, pageIndex));
    if (!r)
        co_return r.error();
    const Json* data = r.value().dataOrNull();
    // Missing or non-object data is an error here, so it cannot pass for a page without rows.
    if (!data || !data->is_object())
        co_return formatError(QStringLiteral("返回数据格式有误"));
    try {
        co_return readPage(t, *data);
    } catch (const std::exception& e) {
        co_return RequestError::fromException(e);
    }
}

QCoro::Task<Result<std::optional<PtypeAllInfo>>> GoodsDownloadApi::getPtypeAllInfoByIds(QObject* context,
                                                                                        QStringList ptypeIds)
{
    Json ids = Json::array();
    // The body is the bare array of ids, with no object around it; an empty list still sends a
    // request.
    for (const QString& id : ptypeIds)
        ids.push_back(core::sstr(id));
    backend::HttpUtil::Options o;
    o.data = std::move(ids);
    o.isLoading = true;
    o.autoHandleError = false;
    auto r = co_await backend::HttpUtil::request(context, QStringLiteral("shopsale/posptype/getPtypeAllInfoByIds"),
                                                 std::move(o));
    if (!r)
        co_return r.error();
    const Json* data = r.value().dataOrNull();
    // Success without data gives an empty optional, so callers must check both the result and the
    // optional.
    if (!data)
        co_return std::optional<PtypeAllInfo>();
    try {
        co_return std::optional<PtypeAllInfo>(PtypeAllInfo::fromMap(*data));
    } catch (const std::exception& e) {
        co_return RequestError::fromException(e);
    }
}

} // namespace localdb
