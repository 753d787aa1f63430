// Where a goods generation is read and written: its own file, or the
// profile's file for a generation an earlier version kept there; and the
// goods files that go when another generation is in use.
#include "LocalDbFixture.h"

#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsRows.h"
#include "localdb/PtypeDbManager.h"

#include <QFile>
#include <QSqlQuery>

using localdb::DatabaseError;
using localdb::DatabaseHelper;
using localdb::GoodsTable;
using localdb::PtypeDbManager;

namespace {

const QString kFilesProfile = QStringLiteral("100001");

// A generation in a file of its own, as a download leaves it.
void makeGoodsFile(qint64 stamp)
{
    const QString connection = QStringLiteral("goods-file-test");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(DatabaseHelper::goodsFilePath(kFilesProfile, stamp));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        PtypeDbManager::createGeneration(db, stamp);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// The goods rows of the stamp's goods table in a file, read on a connection
// of the test's own.
long long goodsIn(const QString& path, qint64 stamp)
{
    const QString connection = QStringLiteral("goods-file-count");
    long long n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"")
                           .arg(PtypeDbManager::getTimeSpanTableName(GoodsTable::Ptype, stamp)))
                && q.next())
                n = q.value(0).toLongLong();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return n;
}

QList<QVariantMap> oneGoods(const char* id)
{
    localdb::PtypeDO g;
    g.id = QString::fromLatin1(id);
    g.fullname = QStringLiteral("可乐");
    return {localdb::toRow(g.toJson())};
}

class GoodsFilesTest : public LocalDbTest {};

} // namespace

TEST(GoodsFileName, NamesAFilePerProfileAndStamp)
{
    EXPECT_EQ(DatabaseHelper::goodsFileName(QStringLiteral("100001"), 1700000000000),
              QStringLiteral(" BrelmontPondix_100001_goods_1700000000000.db"));
    EXPECT_THROW(DatabaseHelper::goodsFileName(QStringLiteral("../x"), 1), DatabaseError);
    EXPECT_THROW(DatabaseHelper::goodsFileName(QStringLiteral("100001"), -1), DatabaseError);
}

// A generation is read and written in its own file when it has one, else in
// the profile's (a till updated with an earlier version's goods keeps
// selling): goods made at the till, the stock refresh and the searches all
// go where the generation is.
TEST_F(GoodsFilesTest, AGenerationIsReadAndWrittenWhereItIs)
{
    const qint64 earlier = 5, own = 7;
    QSqlDatabase profile = DatabaseHelper::instance().database();
    PtypeDbManager::createGeneration(profile, earlier);
    profile = QSqlDatabase();
    makeGoodsFile(own);
    const QString profilePath = DatabaseHelper::filePath(kFilesProfile);
    const QString ownPath = DatabaseHelper::goodsFilePath(kFilesProfile, own);

    const struct {
        const char* name;
        qint64 stamp;
        QString path;
    } cases[] = {{"an earlier version's generation", earlier, profilePath}, {"a generation's own file", own, ownPath}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DatabaseHelper::instance().goodsFileOf(c.stamp), c.path);
        EXPECT_EQ(DatabaseHelper::instance().goodsDatabase(c.stamp).databaseName(), c.path);
        useGeneration(c.stamp);
        EXPECT_EQ(PtypeDbManager::currentGeneration()->db.databaseName(), c.path);

        PtypeDbManager::insertPtype(oneGoods("made-here"), c.stamp);
        EXPECT_EQ(goodsIn(c.path, c.stamp), 1);
        localdb::StockDO stock;
        stock.id = QStringLiteral("s1");
        stock.ptypeId = QStringLiteral("made-here");
        stock.skuId = QStringLiteral("0");
        stock.ktypeId = QStringLiteral("w1");
        stock.qty = core::Decimal(3);
        PtypeDbManager::insertPtypeStock({localdb::toRow(stock.toJson())}, c.stamp);
        QVariantMap refreshed = localdb::toRow(stock.toJson());
        refreshed[QStringLiteral("qty")] = 9.0;
        PtypeDbManager::updatePtypeStock({refreshed}, c.stamp);
        QSqlQuery q(PtypeDbManager::currentGeneration()->db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT qty FROM \"%1\"")
                               .arg(PtypeDbManager::getTimeSpanTableName(GoodsTable::Stock, c.stamp)))
                    && q.next());
        EXPECT_EQ(q.value(0).toDouble(), 9.0);
    }
    // Neither wrote into the other's file.
    EXPECT_EQ(goodsIn(profilePath, own), -1);
    EXPECT_EQ(goodsIn(ownPath, earlier), -1);
}

// The goods files of other stamps go with their logs, the held one closed
// first; the file of the stamp kept and the profile's file stay.
TEST_F(GoodsFilesTest, OtherGenerationsFilesAreDeleted)
{
    for (qint64 stamp : {7, 9, 11})
        makeGoodsFile(stamp);
    // Something else in the folder that only looks like a goods file.
    const QString lookalike = DatabaseHelper::goodsFilePath(kFilesProfile, 1) + QStringLiteral(".bak");
    {
        QFile f(lookalike);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    DatabaseHelper::instance().database();
    QSqlDatabase held = DatabaseHelper::instance().goodsDatabase(7);
    ASSERT_TRUE(QSqlQuery(held).exec(QStringLiteral("CREATE TABLE x (y)"))); // a log beside it
    ASSERT_TRUE(QFile::exists(DatabaseHelper::goodsFilePath(kFilesProfile, 7) + QStringLiteral("-wal")));
    const QString heldConnection = held.connectionName();
    held = QSqlDatabase();
    ASSERT_EQ(DatabaseHelper::goodsFileStamps(kFilesProfile), (QList<qint64>{7, 9, 11}));

    EXPECT_EQ(DatabaseHelper::instance().removeGoodsFiles(kFilesProfile, 9), 2);

    EXPECT_EQ(DatabaseHelper::goodsFileStamps(kFilesProfile), QList<qint64>{9});
    EXPECT_FALSE(QSqlDatabase::contains(heldConnection));
    for (const char* side : {"", "-wal", "-shm"})
        EXPECT_FALSE(QFile::exists(DatabaseHelper::goodsFilePath(kFilesProfile, 7) + QLatin1String(side))) << side;
    EXPECT_TRUE(QFile::exists(lookalike));
    EXPECT_TRUE(QFile::exists(DatabaseHelper::filePath(kFilesProfile)));
}
