// The switch to a new goods generation gives the old file's disk back by the
// time the download completes: nothing in the till still holds the deleted
// file open (the search worker's connection included), so its last close
// never falls on a later open or close of any connection.
#include "LocalDbSimFixture.h"

#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsDownload.h"
#include "localdb/GoodsSearchWorker.h"
#include "localdb/PtypeDbManager.h"

#include <QDir>
#include <QFileInfo>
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
    return QCoro::waitFor(localdb::GoodsSearchWorker::instance().search(std::move(ask)));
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
    ASSERT_TRUE(QCoro::waitFor(localdb::GoodsDownload::startSync({}, {})).ok());
    const qint64 first = localdb::DatabaseConfig::load().ptypeTableTimestamp;
    // The screen and the search worker both read the first generation.
    ASSERT_TRUE(localdb::PtypeDbManager::currentGeneration().has_value());
    ASSERT_EQ(searchOnTheWorker(QStringLiteral("可乐")).outcome, localdb::GoodsSearchAnswer::Outcome::Found);

    ASSERT_TRUE(QCoro::waitFor(localdb::GoodsDownload::startSync({}, {})).ok());

    EXPECT_NE(localdb::DatabaseConfig::load().ptypeTableTimestamp, first);
    EXPECT_FALSE(QFileInfo::exists(localdb::DatabaseHelper::goodsFilePath(QStringLiteral("100001"), first)));
    EXPECT_EQ(deletedGoodsFilesHeldOpen(), QStringList());
    // The worker searches the new generation.
    EXPECT_EQ(searchOnTheWorker(QStringLiteral("可乐")).outcome, localdb::GoodsSearchAnswer::Outcome::Found);
}
