// The goods search worker: searches run on its thread while the event loop
// turns, answer the rows the screen's own connection gives, and the newest
// search of a lane wins over older ones, however late their answers come.
#include "LocalDbFixture.h"

#include "localdb/GoodsSearchWorker.h"
#include "localdb/PtypeDbManager.h"
#include "model/item/PtypeListModel.h"
#include "model/page/SmallRequests.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <optional>

using localdb::GoodsSearchAnswer;
using localdb::GoodsSearchAsk;
using localdb::GoodsSearchWorker;
using localdb::GoodsTable;
using localdb::PtypeDbManager;
using Outcome = localdb::GoodsSearchAnswer::Outcome;

namespace {

constexpr qint64 kStamp = 1700000000000;
constexpr int kGoods = 5000;

// What a finished search left: its answer and how often the event loop
// turned (a zero-interval timer ticked) before it came.
struct Arrived {
    std::optional<GoodsSearchAnswer> answer;
    int ticksBefore = -1;
};

QCoro::Task<void> arrive(QCoro::Task<GoodsSearchAnswer> searching, const int& ticks, Arrived& arrived)
{
    arrived.answer = co_await std::move(searching);
    arrived.ticksBefore = ticks;
}

std::vector<std::string> jsonOf(const std::vector<model::PtypeListModel>& records)
{
    std::vector<std::string> out;
    for (const auto& r : records)
        out.push_back(r.toJson().dump());
    return out;
}

} // namespace

// A generated catalogue of kGoods goods, each with one SKU, one unit and one
// barcode, in class "001"; every tenth also in class "002". Filled by SQL
// and indexed as a download indexes it.
class GoodsSearchWorkerTest : public LocalDbTest {
protected:
    void SetUp() override
    {
        LocalDbTest::SetUp();
        db_ = localdb::DatabaseHelper::instance().database();
        for (GoodsTable t : localdb::kGoodsTables)
            PtypeDbManager::createTable(db_, t, kStamp, false);
        const auto name = [](GoodsTable t) { return localdb::DatabaseHelper::quoteIdentifier(PtypeDbManager::getTimeSpanTableName(t, kStamp)); };
        const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(kGoods);
        for (const QString& sql : {
                 QStringLiteral("INSERT INTO %1 (id, typeid, fullname, usercode, classed, pcategory, sku_price) %2"
                                "SELECT 'p' || i, CASE WHEN i % 10 = 0 THEN '002' ELSE '001' END, '商品' || i || '号', 'SP' || i, 0, 0, 0 FROM n")
                     .arg(name(GoodsTable::Ptype), n),
                 QStringLiteral("INSERT INTO %1 (id, ptype_id) %2 SELECT 'k' || i, 'p' || i FROM n").arg(name(GoodsTable::Sku), n),
                 QStringLiteral("INSERT INTO %1 (id, ptype_id, unit_code, unit_name, unit_rate) %2 SELECT 'u' || i, 'p' || i, 1, '个', 1 FROM n")
                     .arg(name(GoodsTable::Unit), n),
                 QStringLiteral("INSERT INTO %1 (id, ptype_id, sku_id, unit_id, fullbarcode) %2 "
                                "SELECT 'b' || i, 'p' || i, 'k' || i, 'u' || i, '69' || (100000 + i) FROM n")
                     .arg(name(GoodsTable::FullBarcode), n),
             }) {
            QSqlQuery q(db_);
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        }
        PtypeDbManager::finishGeneration(db_, kStamp);
        useGeneration(kStamp);
        ticks_ = 0;
        tick_.setInterval(0);
        QObject::connect(&tick_, &QTimer::timeout, [this] { ++ticks_; });
        tick_.start();
    }
    void TearDown() override
    {
        tick_.stop();
        GoodsSearchWorker::instance().close();
        db_ = QSqlDatabase();
        LocalDbTest::TearDown();
    }

    static GoodsSearchAsk ask(const QString& text, const QString& typeId = QString(), int pageIndex = 1)
    {
        GoodsSearchAsk a;
        a.config = localdb::DatabaseConfig::load();
        a.file = localdb::goodsSearchFile(a.config.ptypeTableTimestamp);
        a.isAdmin = true;
        a.pageIndex = pageIndex;
        a.pageSize = 40;
        a.request.filterValue = text;
        if (!typeId.isEmpty())
            a.request.typeId = typeId;
        return a;
    }
    // A search that walks every goods item: each has "商品" in its name,
    // none is of the class asked.
    static GoodsSearchAsk slowAsk() { return ask(QStringLiteral("商品"), QStringLiteral("zzz")); }

    Arrived search(GoodsSearchAsk a, quintptr lane = 0)
    {
        Arrived arrived;
        testsupport::waitFor(arrive(GoodsSearchWorker::instance().search(std::move(a), lane), ticks_, arrived));
        return arrived;
    }

    QSqlDatabase db_;
    QTimer tick_;
    int ticks_ = 0;
};

TEST_F(GoodsSearchWorkerTest, SearchesRunWhileTheEventLoopTurnsAndGiveTheScreensRows)
{
    const int before = ticks_;
    const Arrived slow = search(slowAsk());
    ASSERT_TRUE(slow.answer);
    EXPECT_EQ(slow.answer->outcome, Outcome::Found) << slow.answer->error.toStdString();
    EXPECT_TRUE(slow.answer->records.empty());
    // The loop went on while the whole catalogue was looked through.
    EXPECT_GT(slow.ticksBefore, before);

    // The very records, in the very order, of the search on the screen's
    // connection: both forms, several pages, texts short and long.
    const auto g = PtypeDbManager::currentGeneration();
    ASSERT_TRUE(g);
    for (const QString& text : {QStringLiteral("商品1"), QStringLiteral("SP2"), QStringLiteral("69100"),
                                QStringLiteral("")}) {
        for (bool byGoods : {false, true}) {
            for (int page : {1, 3}) {
                SCOPED_TRACE(text.toStdString() + (byGoods ? " goods" : " units") + " page " + std::to_string(page));
                GoodsSearchAsk a = ask(text, QString(), page);
                a.request.searchByPtype = byGoods;
                const auto onScreen = byGoods ? PtypeDbManager::searchPtype(*g, true, page, 40, 1, a.request)
                                              : PtypeDbManager::searchUnitSku(*g, true, page, 40, 1, a.request);
                const Arrived got = search(a);
                ASSERT_EQ(got.answer->outcome, Outcome::Found) << got.answer->error.toStdString();
                EXPECT_EQ(jsonOf(got.answer->records), jsonOf(onScreen));
            }
        }
    }
}

// A slower search asked first, a second one while it runs: whether the
// second makes the first one's answer stale depends on its lane and on
// whether it supersedes (a first page does, a further page does not).
TEST_F(GoodsSearchWorkerTest, TheNewestSearchOfALaneWinsOverALateOlderOne)
{
    struct Case {
        const char* what;
        quintptr firstLane, secondLane;
        bool supersedes;
        Outcome first;
    };
    const Case cases[] = {
        {"a new search of the same screen", 7, 7, true, Outcome::Superseded},
        {"a further page of the same screen", 7, 7, false, Outcome::Found},
        {"a search of another screen", 7, 8, true, Outcome::Found},
        {"searches of no screen", 0, 0, true, Outcome::Found},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arrived first, second;
        auto firstDone = arrive(GoodsSearchWorker::instance().search(slowAsk(), c.firstLane), ticks_, first);
        // The first one is on its way (the loop turned since) when the
        // second is asked.
        const int started = ticks_;
        ASSERT_TRUE(testsupport::waitUntil([&] { return ticks_ != started; }, 5000)) << "the event loop never turned";
        ASSERT_FALSE(first.answer);
        auto secondDone = arrive(GoodsSearchWorker::instance().search(ask(QStringLiteral("商品12号")), c.secondLane, c.supersedes),
                                 ticks_, second);
        testsupport::waitFor(std::move(secondDone));
        testsupport::waitFor(std::move(firstDone));
        ASSERT_TRUE(first.answer && second.answer);
        EXPECT_EQ(first.answer->outcome, c.first);
        if (c.first == Outcome::Superseded) {
            EXPECT_TRUE(first.answer->records.empty());
        }
        ASSERT_EQ(second.answer->outcome, Outcome::Found) << second.answer->error.toStdString();
        ASSERT_EQ(second.answer->records.size(), 1u);
        EXPECT_EQ(second.answer->records[0].id, "p12");
    }
}

// What cannot be read is reported, never thrown; the worker reads nothing
// it was not given and makes no file.
TEST_F(GoodsSearchWorkerTest, FailuresAreAnsweredAndNothingIsWritten)
{
    const QString missing = QFileInfo(localdb::goodsSearchFile(kStamp)).dir().filePath(QStringLiteral("missing.db"));
    struct Case {
        const char* what;
        std::function<void(GoodsSearchAsk&)> change;
    };
    const Case cases[] = {
        {"a file that is not there", [&](GoodsSearchAsk& a) { a.file = missing; }},
        {"no file", [](GoodsSearchAsk& a) { a.file.clear(); }},
        {"a generation whose tables are gone", [](GoodsSearchAsk& a) { a.config.setPtypeTimestamp(kStamp + 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoodsSearchAsk a = ask(QStringLiteral("商品1"));
        c.change(a);
        const Arrived got = search(a);
        EXPECT_EQ(got.answer->outcome, Outcome::Failed);
        EXPECT_FALSE(got.answer->error.isEmpty());
        EXPECT_TRUE(got.answer->records.empty());
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    // The worker goes on with the next search on the real file.
    const Arrived got = search(ask(QStringLiteral("商品12号")));
    ASSERT_EQ(got.answer->outcome, Outcome::Found) << got.answer->error.toStdString();
    EXPECT_EQ(got.answer->records.size(), 1u);
}
