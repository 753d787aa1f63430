/*
 * Exercises the helper that names, opens and holds the SQLite file of a profile, together with its
 * static functions for batch inserts, SQL text and row keys. The tests that open files share one
 * process-wide helper, so each works in a temporary data home and closes the helper at its end.
 * Debug lines captured into a global list show whether a call created a file, opened it or reused
 * the held handle.
 */
#include "localdb/DatabaseHelper.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

using localdb::DatabaseError;
using localdb::DatabaseHelper;

namespace {

// Global because a Qt message handler is a plain function pointer and carries no object to write
// to. It is appended to without a lock, so captured code should log from one thread.
QStringList g_log;

// While installed it swallows messages of other categories too: nothing is passed on to the
// previous handler.
void collect(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (QByteArray(context.category) == "till.localdb")
        g_log << message;
}

// Captures the local database's debug lines while alive.
class LogCapture {
public:
    // Starts from an empty list, so a test reads only lines logged since this capture began.
    // Captures must not overlap, as a second one would clear the first one's lines.
    LogCapture()
    {
        g_log.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("till.localdb.debug=true"));
        previous_ = qInstallMessageHandler(collect);
    }
    // Drops the filter rules altogether; rules set by code before the capture do not come back.
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
    }

private:
    QtMessageHandler previous_ = nullptr;
};

// Gives the first column of the first row, or -1 when there is no row or the statement failed, so
// a failure can't pass for a count of 0.
long long scalarOf(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    return q.next() ? q.value(0).toLongLong() : -1;
}

// TearDown runs before the members are destroyed, so the database is closed while its temporary
// folder still exists.
class DatabaseHelperTest : public ::testing::Test {
protected:
    void TearDown() override { DatabaseHelper::instance().close(); }
    testsupport::TempDataHome home_;
};

} // namespace

// Letters, digits, underscore and hyphen pass, and the leading space belongs to the file name. The
// id ending in a newline matters because a pattern closed with $ would let it through.
TEST(DatabaseFileName, NamesTheFileOnlyForSafeProfileIds)
{
    EXPECT_EQ(DatabaseHelper::fileName(QStringLiteral("100001")), QStringLiteral(" BrelmontPondix_100001.db"));
    EXPECT_EQ(DatabaseHelper::fileName(QStringLiteral("Ab_9-x")), QStringLiteral(" BrelmontPondix_Ab_9-x.db"));
    for (const char* bad : {"", "../x", "a/b", "a\\b", "a b", "a.db", "公司", "x\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DatabaseHelper::isValidProfileId(QString::fromUtf8(bad)));
        EXPECT_THROW(DatabaseHelper::fileName(QString::fromUtf8(bad)), DatabaseError);
    }
}

TEST_F(DatabaseHelperTest, FirstOpenCreatesTheFileWithTheFixedTablesAndReopeningKeepsRows)
{
    auto& helper = DatabaseHelper::instance();
    {
        LogCapture log;
        QSqlDatabase db = helper.database(QStringLiteral("100001"));
        ASSERT_TRUE(db.isOpen());
        EXPECT_EQ(g_log, (QStringList{QStringLiteral("_onCreate database"), QStringLiteral("open database")}));
        const QFileInfo file(db.databaseName());
        EXPECT_EQ(file.fileName(), QStringLiteral(" BrelmontPondix_100001.db"));
        EXPECT_TRUE(file.absoluteFilePath().startsWith(QFileInfo(home_.path()).absoluteFilePath()));
        // SQLite gives a new file the user_version 0, so 1 shows that the schema step ran and
        // recorded itself.
        EXPECT_EQ(scalarOf(db, QStringLiteral("PRAGMA user_version")), 1);
        for (const char* table : {"login_user", "permission_config", "offline_sale_bill"})
            EXPECT_TRUE(db.tables().contains(QString::fromLatin1(table))) << table;
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO offline_sale_bill (profile_id, vchcode, json) VALUES ('100001', '1', '{}')")));
    }
    // The query and the handle copy ended with the block above, so neither still holds the
    // connection when it is closed.
    helper.close();
    {
        LogCapture log;
        QSqlDatabase db = helper.database(QStringLiteral("100001"));
        EXPECT_EQ(g_log, QStringList{QStringLiteral("open database")});
        EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM offline_sale_bill")), 1);
    }
}

// The file keeps a write-ahead log, a file an earlier version left with a
// rollback journal too: the screen's connection reads on while another
// connection (the goods download's) holds a write transaction, and sees
// only what that one committed.
TEST_F(DatabaseHelperTest, TheFileKeepsAWriteAheadLogSoAReaderNeverWaitsForTheWriter)
{
    // The file is made without the helper, to stand for one that already exists with a rollback
    // journal. SQLite creates a missing file but not a missing folder, hence the mkpath.
    const QString path = DatabaseHelper::filePath(QStringLiteral("100001"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QString writerName = QStringLiteral("wal-test-writer");
    {
        QSqlDatabase old = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writerName);
        old.setDatabaseName(path);
        ASSERT_TRUE(old.open());
        QSqlQuery q(old);
        for (const char* sql : {"PRAGMA journal_mode = DELETE", "CREATE TABLE notes (x INTEGER)", "INSERT INTO notes VALUES (1)"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        old.close();
    }

    QSqlDatabase db = DatabaseHelper::instance().database(QStringLiteral("100001"));
    QSqlQuery mode(db);
    ASSERT_TRUE(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
    EXPECT_EQ(mode.value(0).toString(), QStringLiteral("wal"));
    mode.finish();
    // A read that would have to wait fails at once instead.
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = 0")));

    {
        QSqlDatabase writer = QSqlDatabase::database(writerName, false);
        ASSERT_TRUE(writer.open());
        QSqlQuery w(writer);
        // With a rollback journal this lock would shut readers out, and with a busy timeout of 0
        // the read below would fail. With a write-ahead log readers go on from the last commit.
        ASSERT_TRUE(w.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        ASSERT_TRUE(w.exec(QStringLiteral("INSERT INTO notes VALUES (2)")));

        QSqlQuery read(db);
        EXPECT_TRUE(read.exec(QStringLiteral("SELECT COUNT(*) FROM notes"))) << read.lastError().text().toStdString();
        // The row with 2 is not committed yet, so the reader still counts only the first one.
        EXPECT_TRUE(read.next() && read.value(0).toInt() == 1);
        // An unfinished SELECT would keep its snapshot open on this connection, and the count
        // after the commit could still be 1.
        read.finish();

        ASSERT_TRUE(w.exec(QStringLiteral("COMMIT")));
        EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM notes")), 2);
        writer.close();
    }
    // Qt wants no handle or query left on a connection that is removed; those of the writer lived
    // in the blocks above.
    QSqlDatabase::removeDatabase(writerName);
}

TEST_F(DatabaseHelperTest, TheHandleIsKeptAndFollowsTheProfile)
{
    auto& helper = DatabaseHelper::instance();
    QSqlDatabase first = helper.database(QStringLiteral("p1"));
    {
        // This row marks the file of p1: p2 must count 0 rows, and p1 must count 1 when it is
        // opened again at the end.
        QSqlQuery q(first);
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO login_user (company, user) VALUES ('c', 'u')")));
    }
    {
        LogCapture log;
        EXPECT_EQ(helper.database(QStringLiteral("p1")).connectionName(), first.connectionName());
        EXPECT_TRUE(g_log.isEmpty()) << "the held handle is reused, not opened again";
    }

    QSqlDatabase second = helper.database(QStringLiteral("p2"));
    EXPECT_EQ(helper.openProfileId(), QStringLiteral("p2"));
    EXPECT_TRUE(second.databaseName().endsWith(QStringLiteral(" BrelmontPondix_p2.db")));
    EXPECT_EQ(scalarOf(second, QStringLiteral("SELECT COUNT(*) FROM login_user")), 0);

    // A handle found closed is opened again.
    second.close();
    EXPECT_TRUE(helper.database(QStringLiteral("p2")).isOpen());
    EXPECT_EQ(scalarOf(helper.database(QStringLiteral("p1")), QStringLiteral("SELECT COUNT(*) FROM login_user")), 1);
}

TEST_F(DatabaseHelperTest, ABadProfileIdOrNoLoginOpensNothing)
{
    auto& helper = DatabaseHelper::instance();
    // The id becomes part of a path, so it has to be refused before a file or folder is touched.
    EXPECT_THROW(helper.database(QStringLiteral("../../etc/x")), DatabaseError);
    EXPECT_THROW(helper.database(), DatabaseError); // nobody logged in
    EXPECT_TRUE(helper.openProfileId().isEmpty());
    EXPECT_TRUE(QDir(home_.path()).entryList(QStringList{QStringLiteral("*.db")}, QDir::Files, QDir::NoSort).isEmpty());
    // An empty batch needs no database at all.
    EXPECT_NO_THROW(helper.batchInsert(QStringLiteral("ptype"), {}));
}

TEST_F(DatabaseHelperTest, ABatchIsKeptWholeOrNotAtAll)
{
    QSqlDatabase db = DatabaseHelper::instance().database(QStringLiteral("100001"));
    QSqlQuery q(db);
    // The columns besides id may be null, so the short rows below fail only for the reason their
    // case names. The primary key provides the duplicate.
    ASSERT_TRUE(q.exec(QStringLiteral(R"(CREATE TABLE "t" (id TEXT PRIMARY KEY, "order" INTEGER, name TEXT))")));

    // Keyword column names and nulls go in as they are.
    DatabaseHelper::batchInsert(db, QStringLiteral("t"),
                                {{{"id", "1"}, {"order", 3}, {"name", QVariant()}},
                                 {{"id", "2"}, {"order", 4}, {"name", "a'b"}}});
    EXPECT_EQ(scalarOf(db, QStringLiteral(R"(SELECT COUNT(*) FROM t WHERE name IS NULL AND "order" = 3)")), 1);
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM t WHERE name = 'a''b'")), 1);

    // In the first two cases a good row comes before the bad one: key 3 goes in before the
    // duplicate 1, key 5 before the unknown column. The count staying at 2 therefore proves a
    // rollback. In the third, a table name put into the SQL unescaped would add a row 'x' and make
    // the count 3.
    const struct {
        const char* what;
        QString table;
        QList<QVariantMap> rows;
    } failing[] = {
        {"an existing key in the middle", QStringLiteral("t"), {{{"id", "3"}}, {{"id", "1"}}, {{"id", "4"}}}},
        {"an unknown column", QStringLiteral("t"), {{{"id", "5"}}, {{"id", "6"}, {"nope", 1}}}},
        {"a table name that tries to end the statement", QStringLiteral("t\" (id) VALUES ('x'); --"), {{{"id", "7"}}}},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(DatabaseHelper::batchInsert(db, c.table, c.rows), DatabaseError);
        EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM t")), 2);
    }
    // The connection is usable after a failed batch.
    DatabaseHelper::batchInsert(db, QStringLiteral("t"), {{{"id", "3"}}});
    // Key 3 goes in now because the failed batch that also held it was undone: 2 + 1 = 3.
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM t")), 3);
}

TEST(SqlText, RemoveEndCutsOnlyTrailingWords)
{
    // Trailing spaces go first, then the word as often as it ends the text, then one space is
    // added. "a,b,  " becomes "a,b," then "a,b" then "a,b ". In "a, ," the space left after the
    // first cut stops the next one. Text that doesn't end in the word, or an empty word, leaves
    // the buffer as it was, spaces included.
    const struct {
        const char* in;
        const char* word;
        const char* out;
    } cases[] = {
        {"SELECT a,b,  ", ",", "SELECT a,b "},
        {"WHERE a=? OR b=? OR ", "OR", "WHERE a=? OR b=?  "},
        {"SELECT a, ,", ",", "SELECT a,  "}, // the cut text is not trimmed again
        {"SELECT a,,", ",", "SELECT a "},
        {"SELECT a  ", ",", "SELECT a  "},
        {"SELECT a,", "", "SELECT a,"},
        {"", ",", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        QString buffer = QString::fromLatin1(c.in);
        DatabaseHelper::removeEnd(buffer, QString::fromLatin1(c.word));
        EXPECT_EQ(buffer, QString::fromLatin1(c.out));
    }
}

TEST(SqlText, SearchLimitCountsPagesFromOne)
{
    // The offset is (page - 1) * size, so page 3 of 20 skips 40 rows. Pages below 1 read as page
    // 1, which keeps the offset from going negative.
    const struct {
        int page, size;
        const char* out;
    } cases[] = {
        {1, 20, "x LIMIT 20 OFFSET 0"},
        {3, 20, "x LIMIT 20 OFFSET 40"},
        {0, 20, "x LIMIT 20 OFFSET 0"},
        {-2, 40, "x LIMIT 40 OFFSET 0"},
    };
    for (const auto& c : cases) {
        QString buffer = QStringLiteral("x");
        QString& same = DatabaseHelper::addSearchLimit(c.page, c.size, buffer);
        // The clause is appended in place and the same buffer comes back, so calls can be chained.
        EXPECT_EQ(&same, &buffer);
        EXPECT_EQ(buffer, QString::fromLatin1(c.out)) << c.page;
    }
}

TEST(RowKeys, ConvertKeyByKeyAndKeepValues)
{
    // A digit gets no underscore of its own: propvalueName3 goes back to propvalue_name3, not to
    // propvalue_name_3. Without that the keys would not survive the way there and back. Null
    // values stay in the map under their new key.
    const QVariantMap snake{{"propvalue_name3", "red"}, {"sku_pic_url", 1}, {"prop_id1", QVariant()}, {"qty", 2.5}};
    const QVariantMap camel{{"propvalueName3", "red"}, {"skuPicUrl", 1}, {"propId1", QVariant()}, {"qty", 2.5}};
    EXPECT_EQ(DatabaseHelper::changeUnderscoreCaseMapToCamelCaseMap(snake), camel);
    EXPECT_EQ(DatabaseHelper::changeCamelCaseMapToUnderscoreCaseMap(camel),
              (QVariantMap{{"propvalue_name3", "red"}, {"sku_pic_url", 1}, {"prop_id1", QVariant()}, {"qty", 2.5}}));
    EXPECT_EQ(DatabaseHelper::changeCamelCaseMapToUnderscoreCaseMap({{"saleOtypeVipPrice", 1}}),
              (QVariantMap{{"sale_otype_vip_price", 1}}));
}
