#pragma once

#include "localdb/GoodsRows.h"
#include "localdb/PtypeDbManager.h"

#include "backend/HttpUtil.h"
#include "core/Alive.h"
#include "backend/RequestError.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace localdb {

// One downloaded page: its head and its rows ready to insert (snake_case
// columns).
struct GoodsPage {
    long long pageNum = 0;
    long long pages = 0;
    bool hasNextPage = false;
    QList<QVariantMap> rows;
};

// The back end's calls that feed the local goods tables. Each page request
// posts {"pageIndex": n, "pageSize": 2000} (the price tables add
// "queryParams": {"type": 0 or 1}) without the loading indicator. The goods
// list handles its own failures (no automatic message); the others let the
// request entry show the server's message. A reply whose data is not an
// object, or a row of the wrong shape, fails the page.
class GoodsDownloadApi {
public:
    // "shopsale/posptype/getPtypeList", ... ; both price tables share
    // "shopsale/posptype/getPriceList".
    static QString endpoint(GoodsTable t);
    // The body of page n of the table.
    static core::Json pageBody(GoodsTable t, int pageIndex);

    static QCoro::Task<backend::Result<GoodsPage>> page(QObject* context, GoodsTable t, int pageIndex);
    // The same request, its reply body handed back unread (the download
    // reads it on its worker, GoodsPageReader).
    static QCoro::Task<backend::Result<QByteArray>> rawPage(QObject* context, GoodsTable t, int pageIndex);
    // Tells the failure of a page's body (rawPage) as the request entry
    // tells every call's (HttpUtil::reportFailure): an envelope that refused
    // or cannot be read gets the cashier's text, shown while the screen
    // exists unless the table fails quietly (the goods list) or `quiet`. A
    // failure of the rows or of the database comes back as it is: the
    // download's text tells it.
    static QCoro::Task<backend::RequestError> tellPageFailure(core::Alive screen, GoodsTable t,
                                                              backend::RequestError error, bool quiet);

    // Every row of the given goods ("shopsale/posptype/getPtypeAllInfoByIds",
    // the body is the list of ids); none when the reply's data is null.
    static QCoro::Task<backend::Result<std::optional<PtypeAllInfo>>> getPtypeAllInfoByIds(QObject* context,
                                                                                          QStringList ptypeIds);

private:
    static bool failsQuietly(GoodsTable t);
    static backend::HttpUtilOptions pageOptions(GoodsTable t, int pageIndex);
};

} // namespace localdb
