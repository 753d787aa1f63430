// The goods download against the simulator: the ten tables into a new
// generation, its text and progress, and what a failure, a cancel or a
// second start leave behind.
#include "LocalDbSimFixture.h"
#include "backendsim/Store.h"

#include "localdb/BillDBManager.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsDownload.h"
#include "localdb/GoodsDownloadApi.h"
#include "localdb/GoodsWriter.h"
#include "localdb/LocalSql.h"
#include "localdb/PtypeDbManager.h"

#include <QDateTime>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <sqlite3.h>
#include <QRegularExpression>
#include <QSqlQuery>
#include <utility>
#include <vector>

using localdb::DatabaseConfig;
using localdb::DownloadCancel;
using localdb::GoodsDownload;
using localdb::GoodsDownloadResult;
using localdb::GoodsTable;
using localdb::PtypeDbManager;
using Status = localdb::GoodsDownloadResult::Status;

namespace {

const char* const kPaths[] = {
    "/sale/shopsale/posptype/getPtypeList",     "/sale/shopsale/posptype/getPriceList",
    "/sale/shopsale/posptype/getPriceList",     "/sale/shopsale/posptype/getPtypeLimitList",
    "/sale/shopsale/posptype/getStockList",     "/sale/shopsale/posptype/getSkuList",
    "/sale/shopsale/posptype/getUnitList",      "/sale/shopsale/posptype/getComboDetailList",
    "/sale/shopsale/posptype/getFullBarcodeList", "/sale/shopsale/posptype/getPtypeXcodeList"};

const char* const kHeaders[] = {"同步商品",     "同步商品价格", "同步门店价格本", "同步商品权限", "同步商品库存",
                                "同步商品SKU",  "同步商品单位", "同步套餐",       "同步商品条码", "同步商品编码"};

const char* const kLimitPath = "/sale/shopsale/posptype/getPtypeLimitList";

// The text of a download whose ten tables each came in one page.
QString completeText()
{
    QString text = QStringLiteral("开始同步商品信息\n\n");
    for (const char* header : kHeaders)
        text += QString::fromUtf8(header) + QStringLiteral("\n开始同步\n同步完成\n\n");
    return text + QStringLiteral("删除过期数据\n商品信息同步完成 \n\n\n");
}

const QString kDownloadProfile = QStringLiteral("100001");

// The tables of the profile's own file.
QStringList tableNames(QSqlDatabase db = localdb::DatabaseHelper::instance().database())
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// The file of the generation in use.
QSqlDatabase goodsDb()
{
    return localdb::DatabaseHelper::instance().goodsDatabase(DatabaseConfig::load().ptypeTableTimestamp);
}

long long rowCount(const QString& table)
{
    QSqlQuery q(goodsDb());
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table))) << table.toStdString();
    return q.next() ? q.value(0).toLongLong() : -1;
}

// The names of the ten tables of a stamp.
QStringList generation(qint64 stamp)
{
    QStringList names;
    for (GoodsTable t : localdb::kGoodsTables)
        names << PtypeDbManager::getTimeSpanTableName(t, stamp);
    return names;
}

// The tables of a stamp's search index (the text index's own included).
QStringList searchIndex(qint64 stamp)
{
    const QString text = PtypeDbManager::textIndexName(stamp);
    QStringList names{PtypeDbManager::searchTableName(stamp), PtypeDbManager::chunkTableName(stamp), text};
    for (const char* own : {"_config", "_data", "_docsize", "_idx"})
        names << text + QLatin1String(own);
    return names;
}

QStringList indexNames(QSqlDatabase db)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'")));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    names.sort();
    return names;
}

struct Reports {
    std::vector<std::pair<double, QString>> calls;
    localdb::DownloadProgress callback()
    {
        return [this](double p, const QString& text) { calls.emplace_back(p, text); };
    }
};

// The goods lists the download asks for, each with its kind of rows in the
// simulator (the price lists share a path and differ by their type).
struct GoodsList {
    const char* path;
    int type; // queryParams.type; -1: none
    const char* kind;
    GoodsTable table;
};
const GoodsList kLists[] = {
    {"/sale/shopsale/posptype/getPtypeList", -1, "ptype", GoodsTable::Ptype},
    {"/sale/shopsale/posptype/getPriceList", 0, "price", GoodsTable::PtypePrice},
    {"/sale/shopsale/posptype/getPriceList", 1, "otypePrice", GoodsTable::OtypePrice},
    {"/sale/shopsale/posptype/getPtypeLimitList", -1, "limit", GoodsTable::PtypeLimit},
    {"/sale/shopsale/posptype/getStockList", -1, "stock", GoodsTable::Stock},
    {"/sale/shopsale/posptype/getSkuList", -1, "sku", GoodsTable::Sku},
    {"/sale/shopsale/posptype/getUnitList", -1, "unit", GoodsTable::Unit},
    {"/sale/shopsale/posptype/getComboDetailList", -1, "combo", GoodsTable::ComboDetail},
    {"/sale/shopsale/posptype/getFullBarcodeList", -1, "fullbarcode", GoodsTable::FullBarcode},
    {"/sale/shopsale/posptype/getPtypeXcodeList", -1, "xcode", GoodsTable::Xcode},
};

// The page indexes asked for of a list, in the order they were asked.
std::vector<int> pagesAsked(backendsim::Simulator& sim, const GoodsList& list)
{
    std::vector<int> pages;
    for (const auto& r : sim.requestsTo(list.path)) {
        const backendsim::Json body = r.json();
        const int type = body.contains("queryParams") ? body["queryParams"].value("type", -1) : -1;
        if (type == list.type)
            pages.push_back(body.value("pageIndex", 0));
    }
    return pages;
}

// The same in page order (pages asked for together reach the back end in
// either order).
std::vector<int> sortedPagesAsked(backendsim::Simulator& sim, const GoodsList& list)
{
    std::vector<int> pages = pagesAsked(sim, list);
    std::sort(pages.begin(), pages.end());
    return pages;
}

// Requests the till sent whose answer (or failure) it has not logged.
long long requestsOut(const QStringList& log)
{
    long long out = 0;
    for (const QString& line : log) {
        if (line.contains(QStringLiteral("= 请求数据 =")))
            ++out;
        else if (line.contains(QStringLiteral("= 响应数据开始 =")) || line.contains(QStringLiteral("错误响应数据")))
            --out;
    }
    return out;
}

class GoodsDownloadTest : public LocalDbSimTest {
protected:
    GoodsDownloadResult download(Reports& reports, DownloadCancel cancel = {})
    {
        return run(GoodsDownload::startSync(reports.callback(), cancel));
    }

    // A complete earlier download (stamp 1000) that the cashier's switches
    // were set on.
    void previousGeneration()
    {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database();
        PtypeDbManager::createGeneration(db, 1000);
        DatabaseConfig config = DatabaseConfig::load();
        config.setPtypeTimestamp(1000);
        config.hasPtypeData = true;
        config.enableLocalPtype = true;
        config.autoSyncStock = false;
        ASSERT_TRUE(run(config.save()));
    }

    // The pages the simulator holds of a kind of rows (a kind without rows
    // still answers one page).
    int simPages(const char* kind)
    {
        qint64 last = 0;
        sim().withStore([&](backendsim::Store& s) {
            const auto n = s.queryOne("SELECT MAX(seq) AS n FROM sim_goods_row WHERE profile_id = '100001' AND kind = ?",
                                      {kind})
                               ->at("n");
            last = n.is_number_integer() ? n.get<qint64>() : 0;
        });
        return static_cast<int>(std::max<qint64>(1, (last + GoodsDownload::kPageSize - 1) / GoodsDownload::kPageSize));
    }

    qint64 simRows(const char* kind)
    {
        qint64 n = 0;
        sim().withStore([&](backendsim::Store& s) {
            n = s.queryOne("SELECT COUNT(*) AS n FROM sim_goods_row WHERE profile_id = '100001' AND kind = ?", {kind})
                    ->at("n")
                    .get<qint64>();
        });
        return n;
    }
};

} // namespace

TEST_F(GoodsDownloadTest, completeDownloadFillsANewGenerationAndSwitchesToIt)
{
    // The generation in use is one an earlier version kept in the profile's
    // own file, beside a leftover of a download that never completed and a
    // table that only looks like a goods table.
    previousGeneration();
    QSqlDatabase db = localdb::DatabaseHelper::instance().database();
    PtypeDbManager::createTable(db, GoodsTable::Unit, 2000);
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE ptype_notes (x TEXT)")));
    // A file a killed download left.
    {
        QFile left(localdb::DatabaseHelper::goodsFilePath(kDownloadProfile, 3000));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("half a generation");
    }
    // The combo table has no rows: it is still made, empty.
    sim().exec("DELETE FROM sim_goods_row WHERE kind = 'combo'");

    Reports reports;
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const GoodsDownloadResult result = download(reports);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    ASSERT_EQ(result.status, Status::Complete) << result.error.toStdString();
    ASSERT_FALSE(reports.calls.empty());
    EXPECT_EQ(reports.calls.back().second, completeText());
    EXPECT_EQ(reports.calls.back().first, 1.0);
    // One page a table: 0 and 1 for each, never a value in between.
    for (const auto& [progress, text] : reports.calls)
        EXPECT_TRUE(progress == 0.0 || progress == 1.0) << progress;

    // The new stamps, the switches kept as the cashier set them.
    const DatabaseConfig config = DatabaseConfig::load();
    const qint64 stamp = config.ptypeTableTimestamp;
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    DatabaseConfig expected = config;
    expected.setPtypeTimestamp(stamp);
    EXPECT_EQ(config.toJson(), expected.toJson());
    EXPECT_TRUE(config.hasPtypeData);
    EXPECT_TRUE(config.enableLocalPtype);
    EXPECT_FALSE(config.autoSyncStock);

    // The new generation in a file of its own; the profile's file holds the
    // fixed tables only, and the generation in use before and the leftovers
    // are gone from the disk.
    EXPECT_EQ(localdb::DatabaseHelper::goodsFileStamps(kDownloadProfile), QList<qint64>{stamp});
    EXPECT_EQ(localdb::DatabaseHelper::instance().goodsFileOf(stamp),
              localdb::DatabaseHelper::goodsFilePath(kDownloadProfile, stamp));
    QStringList expectedTables = generation(stamp) + searchIndex(stamp);
    QStringList tables = tableNames(goodsDb());
    tables.sort();
    expectedTables.sort();
    EXPECT_EQ(tables, expectedTables);
    const QStringList fixed{QStringLiteral("login_user"), QStringLiteral("offline_sale_bill"),
                            QStringLiteral("payment_in_flight"), QStringLiteral("permission_config"),
                            QStringLiteral("ptype_notes"), QStringLiteral("sqlite_sequence")};
    EXPECT_EQ(tableNames(), fixed);
    // Readers of the file share it with the screen's writes.
    QSqlQuery mode(goodsDb());
    ASSERT_TRUE(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
    EXPECT_EQ(mode.value(0).toString(), QStringLiteral("wal"));
    mode.finish();

    EXPECT_EQ(rowCount(PtypeDbManager::getTimeSpanTableName(GoodsTable::Ptype, stamp)), simRows("ptype"));
    EXPECT_EQ(rowCount(PtypeDbManager::getTimeSpanTableName(GoodsTable::Stock, stamp)), simRows("stock"));
    EXPECT_EQ(rowCount(PtypeDbManager::getTimeSpanTableName(GoodsTable::OtypePrice, stamp)), simRows("otypePrice"));
    EXPECT_EQ(rowCount(PtypeDbManager::getTimeSpanTableName(GoodsTable::ComboDetail, stamp)), 0);
    EXPECT_GT(simRows("otypePrice"), 0);
    // The indexes were built after the last page: each table has its own.
    QStringList expectedIndexes;
    for (GoodsTable t : localdb::kGoodsTables)
        expectedIndexes += PtypeDbManager::indexNames(t, stamp);
    expectedIndexes.sort();
    EXPECT_EQ(indexNames(goodsDb()), expectedIndexes);
    // The search index holds every goods row.
    EXPECT_EQ(rowCount(PtypeDbManager::searchTableName(stamp)), simRows("ptype"));
}

TEST_F(GoodsDownloadTest, eachTableIsAskedForInOrderWithItsPageBody)
{
    Reports reports;
    ASSERT_TRUE(download(reports).ok());

    std::vector<std::pair<std::string, std::string>> sent;
    for (const auto& r : sim().requests())
        if (r.path.rfind("/sale/shopsale/posptype/", 0) == 0)
            sent.emplace_back(r.path, r.body);
    ASSERT_EQ(sent.size(), std::size(kPaths));
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].first, kPaths[i]);
        std::string body = R"({"pageIndex":1,"pageSize":2000})";
        if (i == 1)
            body = R"({"pageIndex":1,"pageSize":2000,"queryParams":{"type":0}})";
        if (i == 2)
            body = R"({"pageIndex":1,"pageSize":2000,"queryParams":{"type":1}})";
        EXPECT_EQ(backendsim::Json::parse(sent[i].second).dump(), body) << sent[i].first;
    }
}

TEST_F(GoodsDownloadTest, pagesAreFollowedAndReportedPerPage)
{
    // 4,100 generated goods and the demo's: three pages of goods.
    sim().seedGoods(4100);
    ASSERT_EQ((simRows("ptype") + 1999) / 2000, 3);
    // A unit page without "hasNextPage" is the last one, whatever its pages.
    backendsim::Fault lastPage;
    lastPage.status = 200;
    lastPage.body = R"({"code":200,"message":"","data":{"list":[],"pageNum":1,"pages":5}})";
    lastPage.times = 1;
    sim().setFault("/sale/shopsale/posptype/getUnitList", lastPage);

    Reports reports;
    const GoodsDownloadResult result = download(reports);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();

    // The goods table's reports: 0, then after pages 1 and 2, then 1.
    std::vector<double> goods;
    for (const auto& [progress, text] : reports.calls) {
        if (text.contains(QStringLiteral("同步商品价格")))
            break;
        if (text.contains(QStringLiteral("同步商品\n")))
            goods.push_back(progress);
    }
    EXPECT_EQ(goods, (std::vector<double>{0, 0.33, 0.67, 1}));

    EXPECT_EQ(sortedPagesAsked(sim(), kLists[0]), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/posptype/getUnitList").size(), 1u);

    const qint64 stamp = DatabaseConfig::load().ptypeTableTimestamp;
    EXPECT_EQ(rowCount(PtypeDbManager::getTimeSpanTableName(GoodsTable::Ptype, stamp)), simRows("ptype"));
    EXPECT_EQ(rowCount(PtypeDbManager::getTimeSpanTableName(GoodsTable::Unit, stamp)), 0);

    // Pages of megabytes are logged by their size, not written out.
    EXPECT_FALSE(logLines.filter(QRegularExpression(QStringLiteral("^data = <\\d+ bytes, not shown>$"))).isEmpty());
    for (const QString& line : logLines)
        EXPECT_LT(line.size(), 70 * 1024);
}

// A back end that announces a next page forever: the table ends at a page
// without rows, or at the page whose index reaches the head's page count (a
// back end that answers every index with its first page), and the download
// completes with what came.
TEST_F(GoodsDownloadTest, pagingEndsAtAnEmptyPageOrAtThePageCount)
{
    const char* const unitPath = "/sale/shopsale/posptype/getUnitList";
    const struct {
        const char* name;
        const char* body;
        long long rows;
    } cases[] = {
        {"empty pages with a count", R"({"code":200,"data":{"list":[],"pageNum":1,"pages":5,"hasNextPage":true}})", 0},
        {"empty pages without a count", R"({"code":200,"data":{"list":[],"hasNextPage":true}})", 0},
        {"the first page for every index",
         R"({"code":200,"data":{"list":[{"id":"u1","ptypeId":"p1"}],"pageNum":1,"pages":1,"hasNextPage":true}})", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backendsim::Fault endless;
        endless.status = 200;
        endless.body = c.body;
        sim().setFault(unitPath, endless);

        // Stopped by hand should the paging not end by itself.
        DownloadCancel giveUp;
        Reports reports;
        auto callback = reports.callback();
        const auto result = run(GoodsDownload::startSync(
            [&](double p, const QString& text) {
                callback(p, text);
                if (reports.calls.size() > 200)
                    giveUp.cancel();
            },
            giveUp));
        sim().clearFaults();

        EXPECT_EQ(result.status, Status::Complete) << result.error.toStdString();
        EXPECT_EQ(sim().requestsTo(unitPath).size(), 1u);
        sim().clearRequests();
        const qint64 stamp = DatabaseConfig::load().ptypeTableTimestamp;
        EXPECT_EQ(rowCount(PtypeDbManager::getTimeSpanTableName(GoodsTable::Unit, stamp)), c.rows);
        EXPECT_EQ(reports.calls.back().second, completeText());
    }
}

// A failing page: every kind of failure leaves the configuration, the
// current generation and the text as they were. What the cashier reads of a
// reply is the request entry's text for any call: shown for the store's
// permissions (the fourth table), the download's failure alone for the goods
// list (the first), which fails quietly. A failure of the rows is the
// download's own and is not shown.
TEST_F(GoodsDownloadTest, aFailingPageChangesNothingAndIsToldAsAnyCall)
{
    const QString longMessage = QString(250, QChar(u'错'));
    struct Case {
        const char* name;
        int status;
        std::string body;
        QString told; // what the cashier reads; empty: nothing is shown
    };
    const Case cases[] = {
        {"server error", 500, R"({"code":500,"message":"服务器错误"})", QStringLiteral("服务器错误（HTTP 500）")},
        {"refused in the envelope", 200, R"({"code":500,"message":"查询失败","data":null})", QStringLiteral("查询失败")},
        {"refused claiming success", 200, R"({"code":500,"message":"成功"})", QStringLiteral("未知错误")},
        {"refused with a blank message", 200, R"({"code":500,"message":"  "})", QStringLiteral("未知错误")},
        {"refused without a message", 200, R"({"code":401})", QStringLiteral("未知错误")},
        {"refused with a long message", 200, R"({"code":500,"message":")" + longMessage.toStdString() + R"("})",
         longMessage.left(200) + QStringLiteral("…")},
        {"an HTML page", 200, "<html><body>502 Bad Gateway</body></html>", QStringLiteral("服务器返回异常（HTTP 200）")},
        {"a fractional code", 200, R"({"code":500.0,"message":"服务器错误"})", QStringLiteral("服务器错误（HTTP 200）")},
        {"data not an object", 200, R"({"code":200,"message":"","data":[1,2]})", {}},
        {"a row of the wrong shape", 200, R"({"code":200,"message":"","data":{"list":[{"id":7}],"pageNum":1,"pages":1}})", {}},
    };
    const struct {
        GoodsTable table;
        const char* path;
        const char* next; // the table after it, never asked for
        bool shown;
    } tables[] = {
        {GoodsTable::PtypeLimit, kLimitPath, "/sale/shopsale/posptype/getStockList", true},
        {GoodsTable::Ptype, "/sale/shopsale/posptype/getPtypeList", "/sale/shopsale/posptype/getPriceList", false},
    };
    previousGeneration();
    const core::Json configBefore = DatabaseConfig::load().toJson();
    for (const auto& t : tables) {
        const QString header = GoodsDownload::headerLine(t.table);
        for (const Case& c : cases) {
            SCOPED_TRACE(header.toStdString() + ": " + c.name);
            backendsim::Fault fault;
            fault.status = c.status;
            fault.body = c.body;
            fault.contentType = c.body.front() == '<' ? "text/html" : "application/json;charset=UTF-8";
            sim().setFault(t.path, fault);
            ui_.ui.toasts.clear();
            const QStringList before = tableNames();

            Reports reports;
            const GoodsDownloadResult result = download(reports);
            sim().clearFaults();

            EXPECT_EQ(result.status, Status::Failed);
            EXPECT_FALSE(result.error.isEmpty());
            if (!c.told.isEmpty()) {
                EXPECT_EQ(result.error, c.told);
            }
            if (t.shown && !c.told.isEmpty())
                EXPECT_EQ(ui_.ui.toasts, QStringList{c.told});
            else
                EXPECT_TRUE(ui_.ui.toasts.isEmpty()) << ui_.ui.toasts.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(DatabaseConfig::load().toJson(), configBefore);
            // Nothing after the failing table was asked for.
            EXPECT_TRUE(sim().requestsTo(t.next).empty());
            sim().clearRequests();
            ASSERT_FALSE(reports.calls.empty());
            EXPECT_TRUE(reports.calls.back().second.endsWith(header + QStringLiteral("\n开始同步\n")));

            // The generation in use stays, and the partial one leaves no file.
            EXPECT_EQ(tableNames(), before);
            for (const QString& name : generation(1000))
                EXPECT_TRUE(before.contains(name)) << name.toStdString();
            EXPECT_TRUE(localdb::DatabaseHelper::goodsFileStamps(kDownloadProfile).isEmpty());
        }
    }
}

TEST_F(GoodsDownloadTest, cancellingStopsBeforeTheNextRequestAndSwitchesNothing)
{
    previousGeneration();
    const core::Json configBefore = DatabaseConfig::load().toJson();
    DownloadCancel cancel;
    std::size_t callsAtCancel = 0;
    Reports reports;
    auto callback = reports.callback();
    const auto result = run(GoodsDownload::startSync(
        [&](double p, const QString& text) {
            callback(p, text);
            if (!cancel.isCancelled() && text.contains(QStringLiteral("同步商品库存"))) {
                cancel.cancel();
                callsAtCancel = reports.calls.size();
            }
        },
        cancel));

    EXPECT_EQ(result.status, Status::Stopped);
    EXPECT_EQ(reports.calls.size(), callsAtCancel); // nothing reported to a closed screen
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/posptype/getStockList").empty());
    EXPECT_EQ(DatabaseConfig::load().toJson(), configBefore);
    for (const QString& t : generation(1000))
        EXPECT_TRUE(tableNames().contains(t)) << t.toStdString();
    EXPECT_TRUE(localdb::DatabaseHelper::goodsFileStamps(kDownloadProfile).isEmpty());
}

// The pages are stored in the new generation's own file while the till
// goes on: bills kept offline all through a download (its pages and its
// index build) are saved on a connection that never waits for a lock, and
// the download completes.
TEST_F(GoodsDownloadTest, aBillKeptOfflineDuringADownloadIsSavedWithoutWaiting)
{
    sim().seedGoods(2500); // two pages of goods, and an index build to match
    QSqlDatabase db = localdb::DatabaseHelper::instance().database();
    // A save that would have to wait fails at once instead.
    sqlite3_busy_timeout(localdb::sqliteHandleOf(db), 0);
    int saved = 0;
    QStringList failures;
    QTimer keep;
    keep.setInterval(10);
    QObject::connect(&keep, &QTimer::timeout, [&] {
        model::GoodsBillDto bill;
        bill.vchcode = QStringLiteral("OFF%1").arg(saved + failures.size());
        const auto kept = localdb::BillDBManager::insertSaleBill(db, bill, kDownloadProfile);
        if (kept.ok())
            ++saved;
        else
            failures << kept.error().message;
    });
    keep.start();
    Reports reports;
    const auto result = download(reports);
    keep.stop();
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_TRUE(failures.isEmpty()) << failures.first().toStdString();
    EXPECT_GT(saved, 0);
    const auto bills = localdb::BillDBManager::selectSaleBill(db, kDownloadProfile);
    ASSERT_TRUE(bills.ok());
    EXPECT_EQ(bills.value().size(), static_cast<std::size_t>(saved));
}

// A back end without a page count that sends a page again: the download
// fails with what the back end did, and changes nothing.
TEST_F(GoodsDownloadTest, aRepeatedPageEndsTheDownloadSayingSo)
{
    previousGeneration();
    const core::Json configBefore = DatabaseConfig::load().toJson();
    backendsim::Fault repeated;
    repeated.status = 200;
    repeated.body = R"({"code":200,"data":{"list":[{"id":"u1","ptypeId":"p1"},{"id":"u2","ptypeId":"p1"}],)"
                    R"("pageNum":1,"hasNextPage":true}})";
    sim().setFault("/sale/shopsale/posptype/getUnitList", repeated);

    Reports reports;
    const GoodsDownloadResult result = download(reports);
    sim().clearFaults();

    EXPECT_EQ(result.status, Status::Failed);
    EXPECT_EQ(result.error.toStdString(), QString::fromUtf8(localdb::kRepeatedRowsMessage).arg(2).toStdString());
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/posptype/getUnitList").size(), 2u);
    EXPECT_EQ(DatabaseConfig::load().toJson(), configBefore);
    EXPECT_TRUE(localdb::DatabaseHelper::goodsFileStamps(kDownloadProfile).isEmpty());
}

// The pages of a list are asked for ahead of the page being stored, within
// the count the pages before announced. Whatever the pages then say, each
// page goes out once, none beyond the count, and a page asked for that the
// table ended before is not stored.
TEST_F(GoodsDownloadTest, eachPageIsAskedForOnceAndNoneBeyondTheCount)
{
    sim().seedGoods(4100); // three pages of goods, more of the other lists
    const char* const goodsPath = "/sale/shopsale/posptype/getPtypeList";
    const struct {
        const char* name;
        int page;         // the goods page replaced
        std::string body; // the goods page then; empty: no fault
        int lastGoodsPage;
        long long goodsRows;
    } cases[] = {
        {"as the back end pages them", 0, "", 3, -1},
        // Page 3 was asked for while page 2 was stored, and is dropped.
        {"an empty page before the count", 2,
         R"({"code":200,"data":{"list":[],"pageNum":2,"pages":3,"hasNextPage":true}})", 3, 2000},
        // The next list's first page was asked for while page 3 was stored;
        // page 4 comes (empty) before it, which is still taken as asked.
        {"the last page announces one more", 3,
         R"({"code":200,"data":{"list":[{"ptypeId":"extra","fullname":"多一个"}],"pageNum":3,"pages":4,"hasNextPage":true}})",
         4, 4001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.body.empty()) {
            backendsim::Fault page;
            page.status = 200;
            page.body = c.body;
            page.whenBodyHas = "\"pageIndex\":" + std::to_string(c.page);
            sim().setFault(goodsPath, page);
        }
        Reports reports;
        const GoodsDownloadResult result = download(reports);
        sim().clearFaults();
        ASSERT_EQ(result.status, Status::Complete) << result.error.toStdString();

        const qint64 stamp = DatabaseConfig::load().ptypeTableTimestamp;
        for (const GoodsList& list : kLists) {
            SCOPED_TRACE(list.kind);
            const int last = list.table == GoodsTable::Ptype ? c.lastGoodsPage : simPages(list.kind);
            std::vector<int> expected;
            for (int n = 1; n <= last; ++n)
                expected.push_back(n);
            EXPECT_EQ(sortedPagesAsked(sim(), list), expected);
            const long long rows = list.table == GoodsTable::Ptype && c.goodsRows >= 0 ? c.goodsRows : simRows(list.kind);
            EXPECT_EQ(rowCount(PtypeDbManager::getTimeSpanTableName(list.table, stamp)), rows);
        }
        EXPECT_EQ(requestsOut(logLines), 0);
        sim().clearRequests();
    }
}

// While the writer stores a page, the next one is out: at the report of
// goods page 2 (of 3), page 3 has reached the back end already.
TEST_F(GoodsDownloadTest, theNextPageIsAskedForWhileAPageIsStored)
{
    sim().seedGoods(4100);
    const GoodsList& goods = kLists[0];
    bool checked = false;
    bool pageThreeOut = false;
    Reports reports;
    auto callback = reports.callback();
    const auto result = run(GoodsDownload::startSync(
        [&](double p, const QString& text) {
            callback(p, text);
            if (!checked && p == 0.67 && !text.contains(QStringLiteral("同步商品价格"))) {
                checked = true;
                pageThreeOut = testsupport::waitUntil([&] { return pagesAsked(sim(), goods).size() == 3; }, 5000);
            }
        },
        {}));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_TRUE(checked);
    EXPECT_TRUE(pageThreeOut);
    EXPECT_EQ(sortedPagesAsked(sim(), goods), (std::vector<int>{1, 2, 3}));
}

// A page that fails while the page before it is stored: the download ends
// with that page's failure, told as any call's (shown once for the stock
// list, the goods list fails quietly), and changes nothing. Of what was
// asked for ahead (the page after it, or the next list's first page)
// nothing is stored, each went out once, and nothing beyond it was asked.
TEST_F(GoodsDownloadTest, aPageFailingWhileTheOneBeforeIsStoredEndsTheDownload)
{
    sim().seedGoods(4100);
    previousGeneration();
    const core::Json configBefore = DatabaseConfig::load().toJson();
    const struct {
        const GoodsList& list;
        std::vector<int> asked;    // its pages asked for
        const GoodsList& next;     // the list after it
        std::vector<int> nextMost; // the most of its pages asked for
        bool shown;
    } cases[] = {
        {kLists[0], {1, 2, 3}, kLists[1], {1}, false},
        {kLists[4], {1, 2, 3, 4}, kLists[5], {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.kind);
        ASSERT_GE(simPages(c.list.kind), static_cast<int>(c.asked.size()));
        backendsim::Fault third;
        third.status = 500;
        third.body = R"({"code":500,"message":"第三页出错"})";
        third.whenBodyHas = R"("pageIndex":3)";
        sim().setFault(c.list.path, third);
        ui_.ui.toasts.clear();

        Reports reports;
        const GoodsDownloadResult result = download(reports);
        sim().clearFaults();

        EXPECT_EQ(result.status, Status::Failed);
        EXPECT_EQ(result.error, QStringLiteral("第三页出错（HTTP 500）"));
        if (c.shown)
            EXPECT_EQ(ui_.ui.toasts, QStringList{result.error});
        else
            EXPECT_TRUE(ui_.ui.toasts.isEmpty()) << ui_.ui.toasts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(sortedPagesAsked(sim(), c.list), c.asked);
        const std::vector<int> nextAsked = sortedPagesAsked(sim(), c.next);
        EXPECT_TRUE(nextAsked.empty() || nextAsked == c.nextMost) << nextAsked.size();
        EXPECT_EQ(requestsOut(logLines), 0);
        EXPECT_EQ(DatabaseConfig::load().toJson(), configBefore);
        EXPECT_TRUE(localdb::DatabaseHelper::goodsFileStamps(kDownloadProfile).isEmpty());
        ASSERT_FALSE(reports.calls.empty());
        EXPECT_TRUE(reports.calls.back().second.endsWith(GoodsDownload::headerLine(c.list.table)
                                                         + QStringLiteral("\n开始同步\n")));
        sim().clearRequests();
    }
}

// The download is cancelled while a page is out (its answer comes late),
// by its screen closing or by the cancel alone: it stops asking, waits for
// that page and returns with nothing of its own still running, having
// switched nothing. (Under AddressSanitizer a step left behind would touch
// the freed writer or screen.)
TEST_F(GoodsDownloadTest, aCancelWhileAPageIsOutLeavesNothingRunning)
{
    sim().seedGoods(4100);
    previousGeneration();
    const core::Json configBefore = DatabaseConfig::load().toJson();
    const GoodsList& goods = kLists[0];
    for (const bool closeScreen : {true, false}) {
        SCOPED_TRACE(closeScreen ? "the screen closes" : "the cancel alone");
        backendsim::Fault late;
        late.answerLate = true;
        late.delayMs = 300;
        late.whenBodyHas = R"("pageIndex":3)";
        sim().setFault(goods.path, late);

        auto* screen = new QObject;
        const DownloadCancel cancel = DownloadCancel::whenDestroyed(screen);
        std::size_t callsAtCancel = 0;
        Reports reports;
        auto callback = reports.callback();
        const auto result = run(GoodsDownload::startSync(
            [&](double p, const QString& text) {
                callback(p, text);
                if (!cancel.isCancelled() && p == 0.67) {
                    if (closeScreen) {
                        delete screen;
                        screen = nullptr;
                    } else {
                        cancel.cancel();
                    }
                    callsAtCancel = reports.calls.size();
                }
            },
            cancel, screen));
        sim().clearFaults();
        delete screen;

        EXPECT_EQ(result.status, Status::Stopped);
        EXPECT_EQ(reports.calls.size(), callsAtCancel);
        EXPECT_EQ(sortedPagesAsked(sim(), goods), (std::vector<int>{1, 2, 3}));
        EXPECT_TRUE(sim().requestsTo("/sale/shopsale/posptype/getPriceList").empty());
        EXPECT_EQ(requestsOut(logLines), 0);
        EXPECT_EQ(DatabaseConfig::load().toJson(), configBefore);
        EXPECT_TRUE(localdb::DatabaseHelper::goodsFileStamps(kDownloadProfile).isEmpty());
        sim().clearRequests();
        logLines.clear();
    }
}

TEST_F(GoodsDownloadTest, aDestroyedOwnerCancelsItsToken)
{
    auto* owner = new QObject;
    const DownloadCancel token = DownloadCancel::whenDestroyed(owner);
    const DownloadCancel copy = token;
    EXPECT_FALSE(copy.isCancelled());
    delete owner;
    EXPECT_TRUE(copy.isCancelled());
    EXPECT_FALSE(DownloadCancel::whenDestroyed(nullptr).isCancelled());
}

TEST_F(GoodsDownloadTest, aSecondDownloadWhileOneRunsIsRefused)
{
    Reports first, second;
    auto running = GoodsDownload::startSync(first.callback(), {});
    EXPECT_TRUE(GoodsDownload::isRunning());
    const GoodsDownloadResult refused = run(GoodsDownload::startSync(second.callback(), {}));
    EXPECT_EQ(refused.status, Status::Failed);
    EXPECT_EQ(refused.error, QString::fromUtf8(localdb::kDownloadRunningMessage));
    EXPECT_TRUE(second.calls.empty());

    EXPECT_TRUE(run(std::move(running)).ok());
    EXPECT_FALSE(GoodsDownload::isRunning());
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/posptype/getPtypeList").size(), 1u);
}

TEST_F(GoodsDownloadTest, offlineTheFirstPageFailsAndNothingIsSent)
{
    backend::OfflineMode::setOffline(true);
    Reports reports;
    const GoodsDownloadResult result = download(reports);
    EXPECT_EQ(result.status, Status::Failed);
    EXPECT_TRUE(sim().requests().empty());
    EXPECT_FALSE(DatabaseConfig::load().hasPtypeData);
    for (const QString& t : tableNames())
        EXPECT_FALSE(t.startsWith(QStringLiteral("ptype"))) << t.toStdString();
    EXPECT_TRUE(localdb::DatabaseHelper::goodsFileStamps(kDownloadProfile).isEmpty());
}

TEST_F(GoodsDownloadTest, aDatabaseThatCannotOpenEndsTheTextAtOne)
{
    // A profile id that cannot name a file.
    settings::LoginUserModel user = settings::SpTool::getLoginUser();
    user.profileId = QStringLiteral("../x");
    run(settings::SpTool::saveLoginUser(user));

    Reports reports;
    const GoodsDownloadResult result = download(reports);
    EXPECT_EQ(result.status, Status::Failed);
    ASSERT_EQ(reports.calls.size(), 2u);
    EXPECT_EQ(reports.calls.back().first, 1.0);
    EXPECT_EQ(reports.calls.back().second,
              QStringLiteral("开始同步商品信息\n\n数据库加载失败\n") + result.error + QLatin1Char('\n'));
    EXPECT_TRUE(sim().requests().empty());
}

TEST_F(GoodsDownloadTest, goodsByIdsAnswersTheirRowsOrNothing)
{
    const auto known = run(localdb::GoodsDownloadApi::getPtypeAllInfoByIds(nullptr, {QStringLiteral("500001")}));
    ASSERT_TRUE(known.ok());
    ASSERT_TRUE(known.value().has_value());
    ASSERT_TRUE(known.value()->ptypeList.has_value());
    ASSERT_EQ(known.value()->ptypeList->size(), 1u);
    EXPECT_EQ(known.value()->ptypeList->front().fullname, QStringLiteral("可乐 500ml"));
    EXPECT_FALSE(known.value()->stockList->empty());
    EXPECT_EQ(testsupport::requestTo(sim(), "/sale/shopsale/posptype/getPtypeAllInfoByIds", 0).body, R"(["500001"])");

    const auto unknown = run(localdb::GoodsDownloadApi::getPtypeAllInfoByIds(nullptr, {QStringLiteral("999")}));
    ASSERT_TRUE(unknown.ok());
    EXPECT_FALSE(unknown.value().has_value());
}

TEST(GoodsDownloadProgress, pageProgressRoundsHalvesAwayFromZero)
{
    const struct {
        long long pageNum, pages;
        double expected;
    } cases[] = {{1, 3, 0.33}, {2, 3, 0.67}, {1, 8, 0.13}, {5, 8, 0.63}, {1, 2, 0.5}, {3, 3, 1}, {1, 0, 0}, {1, 200, 0.01}};
    for (const auto& c : cases)
        EXPECT_EQ(GoodsDownload::pageProgress(c.pageNum, c.pages), c.expected) << c.pageNum << "/" << c.pages;
}
