// The switch to a new goods generation gives the old file's disk back by the
// time the download completes: nothing in the till still holds the deleted
// file open (the search worker's connection included), so its last close
// never falls on a later open or close of any connection. Until the switch
// the screen reads the generation in use untouched.
#include "LocalDbSimFixture.h"

#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsDownload.h"
#include "localdb/GoodsSearchWorker.h"
#include "localdb/PtypeDbManager.h"

#include "model/page/SmallRequests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>

namespace {

// The files this process holds open that were deleted meanwhile and are
// goods files of a generation.
QStringList deletedGoodsFilesHeldOpen()
{
    QStringList held;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = fd.symLinkTarget();
        if (target.contains(QStringLiteral("_goods_")) && target.endsWith(QStringLiteral(" (deleted)")))
            held << target;
    }
    return held;
}

// A text search on the worker, as a screen asks it, on the generation the
// configuration names.
localdb::GoodsSearchAnswer searchOnTheWorker(const QString& text)
{
    localdb::GoodsSearchAsk ask;
    ask.config = localdb::DatabaseConfig::load();
    ask.file = localdb::goodsSearchFile(ask.config.ptypeTableTimestamp);
    ask.isAdmin = true;
    ask.request.filterValue = text;
    return testsupport::waitFor(localdb::GoodsSearchWorker::instance().search(std::move(ask)));
}

} // namespace

class GoodsSwitchTest : public LocalDbSimTest {
protected:
    void TearDown() override
    {
        localdb::GoodsSearchWorker::instance().close();
        LocalDbSimTest::TearDown();
    }
};

TEST_F(GoodsSwitchTest, TheOldGenerationIsLetGoEverywhereBeforeTheDownloadCompletes)
{
    ASSERT_TRUE(testsupport::waitFor(localdb::GoodsDownload::startSync({}, {})).ok());
    const qint64 first = localdb::DatabaseConfig::load().ptypeTableTimestamp;
    // The screen and the search worker both read the first generation.
    ASSERT_TRUE(localdb::PtypeDbManager::currentGeneration().has_value());
    ASSERT_EQ(searchOnTheWorker(QStringLiteral("可乐")).outcome, localdb::GoodsSearchAnswer::Outcome::Found);

    ASSERT_TRUE(testsupport::waitFor(localdb::GoodsDownload::startSync({}, {})).ok());

    EXPECT_NE(localdb::DatabaseConfig::load().ptypeTableTimestamp, first);
    EXPECT_FALSE(QFileInfo::exists(localdb::DatabaseHelper::goodsFilePath(QStringLiteral("100001"), first)));
    EXPECT_EQ(deletedGoodsFilesHeldOpen(), QStringList());
    // The worker searches the new generation.
    EXPECT_EQ(searchOnTheWorker(QStringLiteral("可乐")).outcome, localdb::GoodsSearchAnswer::Outcome::Found);
}

// A second download while the screen reads the generation in use: the
// screen holds that file's write lock for the whole download (as a bill's
// stock change would, were it that long) and scans it at every report. The
// download never waits for the screen, never writes the file in use or its
// log, and switches only once it is complete; a download that wrote into the
// generation in use would wait for the lock and fail, or change its bytes.
TEST_F(GoodsSwitchTest, ADownloadWhileTheScreenReadsTheGenerationInUseSharesNoFileLockOrLog)
{
    ASSERT_TRUE(testsupport::waitFor(localdb::GoodsDownload::startSync({}, {})).ok());
    const qint64 first = localdb::DatabaseConfig::load().ptypeTableTimestamp;
    const QString inUsePath = localdb::DatabaseHelper::goodsFilePath(QStringLiteral("100001"), first);
    // The screen's connection (the switch closes it: no handle is kept).
    const QString screen = localdb::DatabaseHelper::instance().goodsDatabase(first).connectionName();
    ASSERT_TRUE(QSqlQuery(QSqlDatabase::database(screen, false)).exec(QStringLiteral("BEGIN IMMEDIATE")));
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    const QByteArray fileBefore = bytesOf(inUsePath);
    const QByteArray logBefore = bytesOf(inUsePath + QStringLiteral("-wal"));

    int scans = 0;
    QStringList seen;
    const auto watch = [&](double, const QString&) {
        // Until the switch: the configuration still names the generation.
        if (localdb::DatabaseConfig::load().ptypeTableTimestamp != first)
            return;
        const auto g = localdb::PtypeDbManager::currentGeneration();
        if (!g || g->db.connectionName() != screen)
            seen << QStringLiteral("the screen reads another file");
        model::BillPtypeRequest scan;
        scan.fullBarCode = true;
        scan.filterValue = QStringLiteral("6900000000028");
        if (g && localdb::PtypeDbManager::searchUnitSku(*g, true, 1, 40, std::nullopt, scan).empty())
            seen << QStringLiteral("the scan found nothing");
        if (bytesOf(inUsePath) != fileBefore)
            seen << QStringLiteral("the file in use changed");
        if (bytesOf(inUsePath + QStringLiteral("-wal")) != logBefore)
            seen << QStringLiteral("its log changed");
        ++scans;
    };
    const auto result = testsupport::waitFor(localdb::GoodsDownload::startSync(watch, {}));

    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_GT(scans, 10);
    EXPECT_EQ(seen, QStringList());
    EXPECT_NE(localdb::DatabaseConfig::load().ptypeTableTimestamp, first);
}
