// A till killed (kill -9) in the middle of a goods download: the generation
// in use before stays the current one and reads as before, and the
// half-written one is never named by the configuration. This test binary
// is started again as the till, running the disabled download below against
// this test's simulator, and is killed at different points of it.
#include "ChildTest.h"
#include "LocalDbSimFixture.h"

#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsDownload.h"
#include "localdb/GoodsRows.h"
#include "localdb/PtypeDbManager.h"
#include "model/item/PtypeListModel.h"
#include "model/page/SmallRequests.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <cstdio>

using localdb::DatabaseConfig;
using localdb::GoodsDownload;
using localdb::GoodsTable;
using localdb::PtypeDbManager;

namespace {

const char* const kChildVar = "TILL_GOODS_DOWNLOAD_CHILD";

QStringList goodsTableNames(QSqlDatabase db)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'ptype%'")));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    names.sort();
    return names;
}

long long countOf(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table))) << table.toStdString();
    return q.next() ? q.value(0).toLongLong() : -1;
}

QString integrityOf(QSqlDatabase db)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")));
    return q.next() ? q.value(0).toString() : QString();
}

// The goods a search for the text finds in the current generation.
std::size_t searched(const QString& text)
{
    const auto generation = PtypeDbManager::currentGeneration();
    EXPECT_TRUE(generation.has_value());
    if (!generation)
        return 0;
    model::BillPtypeRequest request;
    request.filterValue = text;
    return PtypeDbManager::searchPtype(*generation, true, 1, 40, 0, request).size();
}

} // namespace

// Run only as the child of the test below: the whole download, against the
// simulator and in the application support folder of its parent, saying
// after each report how many tables are complete and the progress.
TEST(GoodsDownloadKillChild, DISABLED_DownloadsUntilKilled)
{
    if (qEnvironmentVariableIsEmpty(kChildVar))
        GTEST_SKIP() << "run by GoodsDownloadKillTest only";
    // As the till starts: the preferences, then the login's token.
    settings::SpCustomUtil::open();
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::loadCredentials()));
    backend::OfflineMode::setOffline(false);
    backend::HttpUtil::getInstance();
    const auto result = testsupport::waitFor(GoodsDownload::startSync(
        [](double progress, const QString& text) {
            std::printf("tables %lld progress %.2f\n", static_cast<long long>(text.count(QStringLiteral("同步完成"))),
                        progress);
            std::fflush(stdout);
        },
        {}));
    std::printf("ended %s\n", result.ok() ? "complete" : qPrintable(result.error));
    std::fflush(stdout);
    settings::SpCustomUtil::close();
}

class GoodsDownloadKillTest : public LocalDbSimTest {};

TEST_F(GoodsDownloadKillTest, AKilledDownloadLeavesTheOldGenerationInUse)
{
    // The generation in use, with goods of its own, in the profile's own
    // file as an earlier version kept it.
    const qint64 old = 1000;
    QSqlDatabase db = localdb::DatabaseHelper::instance().database();
    PtypeDbManager::createGeneration(db, old);
    QList<QVariantMap> oldGoods;
    for (const char* name : {"旧可乐 330ml", "旧雪碧 330ml", "旧可乐 1L"}) {
        localdb::PtypeDO g;
        g.id = QStringLiteral("old%1").arg(oldGoods.size());
        g.fullname = QString::fromUtf8(name);
        oldGoods << localdb::toRow(g.toJson());
    }
    PtypeDbManager::insert(db, GoodsTable::Ptype, oldGoods, old);
    DatabaseConfig config = DatabaseConfig::load();
    config.setPtypeTimestamp(old);
    config.hasPtypeData = true;
    ASSERT_TRUE(run(config.save()));
    const core::Json configBefore = DatabaseConfig::load().toJson();
    const QStringList oldTables = goodsTableNames(db);
    ASSERT_EQ(searched(QStringLiteral("旧可乐")), 2u);
    db = QSqlDatabase();
    // Two pages of goods, and an index build that takes a while.
    sim().seedGoods(2100);

    // Where the kill lands: between the goods pages, in the middle of the
    // tables, after the last page (the indexes being built, or, should the
    // kill come that late, the switch made).
    const struct {
        const char* where;
        const char* line;
    } kills[] = {
        {"between the goods pages", R"(^tables 0 progress 0\.[1-9])"},
        {"in the middle of the tables", R"(^tables 5 )"},
        {"after the last page", R"(^tables 10 )"},
    };
    int killedBeforeTheSwitch = 0;
    for (const auto& k : kills) {
        SCOPED_TRACE(k.where);
        // The child reads the preferences and the database itself.
        localdb::DatabaseHelper::instance().close();
        settings::SpCustomUtil::close();

        QProcess child;
        ASSERT_NO_FATAL_FAILURE(testsupport::startChildTest(child, kChildVar, QStringLiteral("1"),
                                                             QStringLiteral("GoodsDownloadKillChild.DISABLED_DownloadsUntilKilled")));
        const QRegularExpression wanted(QString::fromLatin1(k.line), QRegularExpression::MultilineOption);
        QString out;
        // A child that runs on without reaching the line is stopped by the bound.
        const QDeadlineTimer bound(60000);
        while (!out.contains(wanted) && child.state() == QProcess::Running && !bound.hasExpired())
            if (child.waitForReadyRead(500))
                out += QString::fromUtf8(child.readAllStandardOutput());
        const bool reached = out.contains(wanted);
        if (child.state() == QProcess::Running) {
            child.kill(); // SIGKILL: no chance to finish, roll back or close
            ASSERT_TRUE(child.waitForFinished(10000));
        }
        out += QString::fromUtf8(child.readAllStandardOutput());
        settings::SpCustomUtil::open();
        ASSERT_TRUE(reached) << "waited 60 s for a line matching " << k.line << "; the child wrote:\n"
                             << out.toStdString() << child.readAllStandardError().toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_FALSE(out.contains(QStringLiteral("ended"))) << out.toStdString();

        db = localdb::DatabaseHelper::instance().database();
        EXPECT_EQ(integrityOf(db), QStringLiteral("ok"));
        const DatabaseConfig now = DatabaseConfig::load();
        if (now.toJson() == configBefore) {
            // The old generation is in use and reads as before; what the
            // killed download wrote is in a file of its own, never named.
            ++killedBeforeTheSwitch;
            EXPECT_EQ(goodsTableNames(db), oldTables);
            EXPECT_EQ(countOf(db, PtypeDbManager::getTimeSpanTableName(GoodsTable::Ptype, old)), oldGoods.size());
            EXPECT_EQ(searched(QStringLiteral("旧可乐")), 2u);
            EXPECT_FALSE(localdb::DatabaseHelper::goodsFileStamps(QStringLiteral("100001")).isEmpty());
        } else {
            // Killed after the switch: the configuration names the new
            // generation only once its file was complete.
            EXPECT_TRUE(now.hasPtypeData);
            QSqlDatabase goods = localdb::DatabaseHelper::instance().goodsDatabase(now.ptypeTableTimestamp);
            EXPECT_EQ(goods.databaseName(),
                      localdb::DatabaseHelper::goodsFilePath(QStringLiteral("100001"), now.ptypeTableTimestamp));
            EXPECT_EQ(integrityOf(goods), QStringLiteral("ok"));
            const QStringList tables = goodsTableNames(goods);
            for (GoodsTable t : localdb::kGoodsTables)
                EXPECT_TRUE(tables.contains(PtypeDbManager::getTimeSpanTableName(t, now.ptypeTableTimestamp)));
            // The search index is built after the last page.
            EXPECT_GT(countOf(goods, PtypeDbManager::searchTableName(now.ptypeTableTimestamp)), 2000);
            EXPECT_EQ(searched(QStringLiteral("旧可乐")), 0u);
        }
        db = QSqlDatabase();
    }
    // The kills among the pages come long before any switch.
    EXPECT_GE(killedBeforeTheSwitch, 2);

    // The next download completes: what the killed ones left is deleted, and
    // the profile's file gives the old generation's pages back.
    const auto next = run(GoodsDownload::startSync({}, {}));
    ASSERT_TRUE(next.ok()) << next.error.toStdString();
    const qint64 stamp = DatabaseConfig::load().ptypeTableTimestamp;
    EXPECT_EQ(localdb::DatabaseHelper::goodsFileStamps(QStringLiteral("100001")), QList<qint64>{stamp});
    db = localdb::DatabaseHelper::instance().database();
    EXPECT_TRUE(goodsTableNames(db).isEmpty());
    QSqlQuery free(db);
    ASSERT_TRUE(free.exec(QStringLiteral("PRAGMA freelist_count")) && free.next());
    EXPECT_EQ(free.value(0).toLongLong(), 0);
    free.finish();
    db = QSqlDatabase();
    EXPECT_EQ(searched(QStringLiteral("旧可乐")), 0u);
}
