// The hourly stock refresh: its one timer, and what a run writes, against
// the simulator.
#include "LocalDbSimFixture.h"
#include "backendsim/Store.h"

#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsDownload.h"
#include "localdb/PtypeDbManager.h"
#include "localdb/StockRefresh.h"

#include <QPointer>
#include <QSqlQuery>
#include <QTimer>

using localdb::DatabaseConfig;
using localdb::GoodsTable;
using localdb::PtypeDbManager;
using localdb::StockSyncTimer;

namespace {

const char* const kStockPath = "/sale/shopsale/posptype/getStockList";

// Debug lines of the local database, while it lives.
class StockLogLines {
public:
    StockLogLines()
    {
        // Qt's handler is a plain function pointer, so the lambda can capture nothing and reaches
        // the object through current_. That is set before the handler is installed. Messages of
        // other categories are dropped while the object lives.
        current_ = this;
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (current_ && QByteArray(context.category) == "till.localdb")
                current_->lines << text;
        });
    }
    ~StockLogLines()
    {
        // Takes the handler out before clearing the pointer it uses.
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    QStringList lines;

private:
    static inline StockLogLines* current_ = nullptr;
    QtMessageHandler previous_;
};

class StockRefreshTest : public LocalDbSimTest {
protected:
    // Timer and context source are static and would outlive the test. They are reset before the
    // base class takes down the database and simulator a tick would need.
    void TearDown() override
    {
        StockSyncTimer::stop();
        StockSyncTimer::setContextSource({});
        LocalDbSimTest::TearDown();
    }

    // A complete download: the local stock table holds the simulator's rows.
    qint64 downloaded()
    {
        const auto r = run(localdb::GoodsDownload::startSync({}, {}));
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        // Forgets the download's own requests, so that a test counts only those of the refresh.
        // The returned stamp names the generation whose stock table localQty() reads.
        sim().clearRequests();
        return DatabaseConfig::load().stockTableTimestamp;
    }

    // No value means that there is no such row, which a quantity of 0 could not express. The table
    // name is put into the text because SQL can bind values only.
    static std::optional<double> localQty(qint64 stamp, const QString& id)
    {
        // Where the generation is: its own file.
        QSqlQuery q(localdb::DatabaseHelper::instance().goodsDatabase(stamp));
        q.prepare(QStringLiteral("SELECT qty FROM \"%1\" WHERE id = ?")
                      .arg(PtypeDbManager::getTimeSpanTableName(GoodsTable::Stock, stamp)));
        q.addBindValue(id);
        EXPECT_TRUE(q.exec());
        if (!q.next())
            return std::nullopt;
        return q.value(0).toDouble();
    }

    // Takes the id from the simulator's store, so the tests need not know its demo data.
    std::string firstSimStockId()
    {
        std::string id;
        sim().withStore([&](backendsim::Store& s) {
            id = s.queryOne("SELECT id FROM sim_goods_row WHERE profile_id = '100001' AND kind = 'stock' ORDER BY seq")
                     ->at("id")
                     .get<std::string>();
        });
        return id;
    }
};

} // namespace

TEST_F(StockRefreshTest, startingTwiceLeavesOneTimerThatTicksAnHourAfterTheSecondStart)
{
    StockSyncTimer::stop(); // nothing running: nothing happens
    EXPECT_FALSE(StockSyncTimer::isRunning());

    StockSyncTimer::start();
    // A QPointer turns null when its object is deleted, so the check after the second start proves
    // that the first timer is gone and not merely stopped.
    const QPointer<const QTimer> first = StockSyncTimer::timer();
    StockSyncTimer::start();
    EXPECT_TRUE(first.isNull());
    const QTimer* timer = StockSyncTimer::timer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 3600 * 1000);
    // Allows 5 seconds for a slow machine: at least 3595000 of the 3600000 ms must remain.
    EXPECT_GT(timer->remainingTime(), 3600 * 1000 - 5000);

    StockSyncTimer::stop();
    EXPECT_FALSE(StockSyncTimer::isRunning());
    EXPECT_EQ(StockSyncTimer::timer(), nullptr);
}

TEST_F(StockRefreshTest, aRunSetsTheQuantitiesOfKnownRowsOnly)
{
    const qint64 stamp = downloaded();
    const std::string id = firstSimStockId();
    // Changes the simulator after the download, so 7.5 can reach the local table only through the
    // refresh. The insert below copies the last stock row under a new id.
    sim().exec("UPDATE sim_goods_row SET row = json_set(row, '$.qty', 7.5) WHERE kind = 'stock' AND id = '" + id + "'");
    // A stock row the local table lacks.
    sim().exec("INSERT INTO sim_goods_row(profile_id, kind, seq, id, ptype_id, row) "
               "SELECT profile_id, kind, MAX(seq) + 1, 'new-stock', ptype_id, json_set(row, '$.id', 'new-stock') "
               "FROM sim_goods_row WHERE profile_id = '100001' AND kind = 'stock'");

    QString error;
    EXPECT_TRUE(run(StockSyncTimer::syncStock(&error)));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    EXPECT_EQ(localQty(stamp, QString::fromStdString(id)), 7.5);
    // The refresh updates rows by id and adds none; new goods are left to a full download.
    EXPECT_EQ(localQty(stamp, QStringLiteral("new-stock")), std::nullopt);
    const auto sent = sim().requestsTo(kStockPath);
    // The simulator's rows fit into one page of 2000, so no second request follows.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().json().dump(), R"({"pageIndex":1,"pageSize":2000})");
}

TEST_F(StockRefreshTest, noRequestWithoutGoodsDataOrWithoutAScreen)
{
    // No download has run yet, so there is no generation to update and the run ends before asking
    // the server.
    EXPECT_FALSE(run(StockSyncTimer::syncStock()));
    EXPECT_TRUE(sim().requests().empty());

    downloaded();
    // A source that returns null stands for having no screen. Goods data is there by now, so this
    // alone stops the run.
    StockSyncTimer::setContextSource([] { return static_cast<QObject*>(nullptr); });
    QString error;
    EXPECT_FALSE(run(StockSyncTimer::syncStock(&error)));
    // A skipped run returns false like a failed one; the empty error text tells them apart.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(sim().requests().empty());
}

TEST_F(StockRefreshTest, aFailedRunIsLoggedAndTheTimerGoesOn)
{
    downloaded();
    backendsim::Fault fault;
    fault.status = 500;
    fault.body = R"({"code":500,"message":"库存查询失败"})";
    sim().setFault(kStockPath, fault);
    // Must exist before the tick, as it catches only lines written during its life.
    StockLogLines log;

    StockSyncTimer::start();
    // What an hour's tick does.
    ASSERT_TRUE(QMetaObject::invokeMethod(const_cast<QTimer*>(StockSyncTimer::timer()), "timeout"));
    // The run continues after the signal returns, so the test waits for its log line before
    // counting requests.
    ASSERT_TRUE(waitUntil([&] { return !log.lines.filter(QStringLiteral("库存同步失败: ")).isEmpty(); }));
    // One request: the failure is not retried at once but left to the next tick of the timer,
    // which keeps running.
    EXPECT_EQ(sim().requestsTo(kStockPath).size(), 1u);
    EXPECT_TRUE(StockSyncTimer::isRunning());
    EXPECT_TRUE(StockSyncTimer::timer()->isActive());
}
