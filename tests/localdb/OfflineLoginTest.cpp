/*
 * Checks the copy of a login kept in login_user, from which a user can later be let in offline by
 * company, user name and password. The fixture opens a SQLite file of its own; tests write through
 * insert() or keep() and read back through select(), which asks the manager under test, or rows(),
 * which shows the raw columns. The OfflineCopyTest cases run twice, writing on the open connection
 * and by file path. The OfflineLoginFile tests do without the fixture: they hand the manager a
 * path and inspect the result through a FileConnection, of which one at a time may live.
 */
#include "TestSupport.h"
#include "backend/EncryptionTool.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/LoginUserDBManager.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

using localdb::LoginUserDBManager;

namespace {

// Passed wherever a test does not need the full cost of hashing, to keep the suite quick. The
// count becomes part of the stored verifier, which is why tests look for the prefix
// "pbkdf2-sha256$1000$".
constexpr int kFewRounds = 1000;

// A database file of its own with the login table, opened again on demand as
// a till restarting would.
class OfflineLoginTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    void TearDown() override { close(); }

    // The ASSERTs return from this helper only, before db_ is set. It also runs on a file that
    // already has the table, when a test reopens it, so creating the table must leave existing
    // rows alone.
    void open()
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
            db.setDatabaseName(path());
            ASSERT_TRUE(db.open());
            ASSERT_TRUE(LoginUserDBManager::createLoginUserTable(db));
        }
        db_ = QSqlDatabase::database(kConnection);
    }

    void close()
    {
        // The member handle has to go first: Qt wants no handle or query in use when a connection
        // is removed, otherwise it warns and leaks. rows() and exec() keep their queries local for
        // the same reason.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(kConnection);
    }

    // Password, authorization, session id and redis key are filled with recognizable values so
    // that a test can search the stored row for them. The model's password stays "demo123" even
    // when keep() is given another one; the verifier is made from the separate argument.
    static settings::LoginUserModel account(const QString& company, const QString& user)
    {
        settings::LoginUserModel m;
        m.company = company;
        m.user = user;
        m.profileId = QStringLiteral("100001");
        m.employeeId = QStringLiteral("200001");
        m.pwd = QStringLiteral("demo123");
        m.authorization = QStringLiteral("secret-token");
        m.qxrSessionId = QStringLiteral("session-7");
        m.redisKey = QStringLiteral("redis-9");
        return m;
    }

    // The copy as an account login keeps it: on the open connection, or
    // (viaFile) in the same file from a worker's connection of its own while
    // this one stays open.
    backend::Result<qint64> keep(const QString& company, const QString& password, const QString& user)
    {
        // Both overloads take the same arguments after the first one, so a test body needs no
        // knowledge of the way it runs. The file variant gets only the path and cannot use db_.
        return testsupport::waitFor(viaFile ? LoginUserDBManager::insertLoginUser(path(), company, account(company, user), password,
                                                                            user, kFewRounds)
                                      : LoginUserDBManager::insertLoginUser(db_, company, account(company, user), password,
                                                                            user, kFewRounds));
    }

    // Returns the manager's count or id for a write that must succeed, or -1 after recording the
    // failure. Tests that expect a refusal call keep() instead, since this helper would mark them
    // failed.
    qint64 insert(const QString& company, const QString& password, const QString& user)
    {
        const auto r = keep(company, password, user);
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : qPrintable(r.error().message));
        return r.ok() ? r.value() : -1;
    }

    QString path() const { return dir.filePath(QStringLiteral("login.db")); }

    std::vector<settings::LoginUserModel> select(const QString& company, const QString& password, const QString& user)
    {
        // Reads on db_ even when the copy was written by path, so the file variant also proves
        // that a worker's write is seen by the connection that stayed open.
        auto r = testsupport::waitFor(LoginUserDBManager::selectLoginUser(db_, company, password, user, kFewRounds));
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : qPrintable(r.error().message));
        return r.ok() ? r.value() : std::vector<settings::LoginUserModel>{};
    }

    struct Row {
        QString company, user, pwd, json;
    };
    // Bypasses the manager so that tests see what really lies in the columns. Sorting by id keeps
    // the index steady: at(0) is the row with the lowest id.
    std::vector<Row> rows()
    {
        QSqlQuery q(db_);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT company, user, pwd, json FROM login_user ORDER BY id")));
        std::vector<Row> out;
        while (q.next())
            out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
        return out;
    }

    // Binds the values to the question marks in list order; an empty list suits a statement
    // without any. It returns void because ASSERT_TRUE can only be used in such a function.
    void exec(const QString& sql, const QVariantList& values)
    {
        QSqlQuery q(db_);
        ASSERT_TRUE(q.prepare(sql));
        for (const auto& v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec());
    }

    // Qt keeps connections in one registry for the process, so every test shares this name and
    // depends on TearDown having removed it before the next open().
    inline static const QString kConnection = QStringLiteral("offline-login");
    // Deletes the folder with the database when the fixture is destroyed, which is after TearDown
    // has closed the connection.
    QTemporaryDir dir;
    QSqlDatabase db_;
    // Stays false for the plain TEST_F cases, which thus write on db_; OfflineCopyTest sets it
    // from its parameter.
    bool viaFile = false;
};

// What holds for the copy whichever way it is written.
class OfflineCopyTest : public OfflineLoginTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        viaFile = GetParam();
        OfflineLoginTest::SetUp();
    }
};

} // namespace

TEST_P(OfflineCopyTest, KeepsOnlyTheVerifierAndFindsTheUserByItsPassword)
{
    EXPECT_GT(insert("演示超市", "demo123", "zhangsan"), 0);

    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    // The verifier has four parts separated by '$': scheme, rounds, salt and hash. The rounds in
    // it are those passed by keep().
    EXPECT_TRUE(stored[0].pwd.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    EXPECT_LE(stored[0].pwd.size(), 200);
    // Each secret is looked for in both columns, because a model written to json unchanged would
    // carry them all, even with a well-made verifier beside it.
    for (const char* secret : {"demo123", "secret-token", "session-7", "redis-9"}) {
        EXPECT_FALSE(stored[0].json.contains(QString::fromUtf8(secret))) << secret;
        EXPECT_FALSE(stored[0].pwd.contains(QString::fromUtf8(secret))) << secret;
    }

    const auto found = select("演示超市", "demo123", "zhangsan");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].profileId, QStringLiteral("100001"));
    // The model read back comes from the stored json, so what was left out when writing has no
    // value here rather than an empty one.
    EXPECT_FALSE(found[0].pwd.has_value());
    EXPECT_FALSE(found[0].authorization.has_value());

    struct Miss {
        const char* company;
        const char* pwd;
        const char* user;
    };
    // Each case differs from the stored login in one respect: a changed digit in the password, no
    // password, another company, another user, another letter case of the user name. A miss is a
    // successful read with no rows, as select() itself expects ok().
    for (const auto& m : {Miss{"演示超市", "demo124", "zhangsan"}, Miss{"演示超市", "", "zhangsan"},
                          Miss{"演示便利店", "demo123", "zhangsan"}, Miss{"演示超市", "demo123", "lisi"},
                          Miss{"演示超市", "demo123", "ZhangSan"}})
        EXPECT_TRUE(select(QString::fromUtf8(m.company), QString::fromUtf8(m.pwd), QString::fromUtf8(m.user)).empty())
            << m.company << " " << m.pwd << " " << m.user;
}

TEST_P(OfflineCopyTest, RefusesAnEmptyPassword)
{
    EXPECT_FALSE(keep("演示超市", "", "zhangsan").ok());
    // The refusal must come before the write; a row left behind would be a copy with an empty
    // password.
    EXPECT_TRUE(rows().empty());
}

TEST_P(OfflineCopyTest, ALaterLoginUpdatesTheOneRowWithAFreshSalt)
{
    insert("演示超市", "old", "zhangsan");
    // Taken before the second insert, which overwrites this column in place.
    const QString first = rows().at(0).pwd;
    EXPECT_EQ(insert("演示超市", "new", "zhangsan"), 1); // rows updated
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    // Section 2, counted from 0, is the salt: in "pbkdf2-sha256$1000$c2FsdA==$aGFzaA==" that is
    // "c2FsdA==". Comparing the whole verifier would prove nothing here, since the new password
    // alone changes the hash.
    EXPECT_NE(stored[0].pwd.section(u'$', 2, 2), first.section(u'$', 2, 2));
    EXPECT_TRUE(select("演示超市", "old", "zhangsan").empty());
    EXPECT_EQ(select("演示超市", "new", "zhangsan").size(), 1u);

    // Even the same password gets a new salt.
    insert("演示超市", "new", "zhangsan");
    // Company, user, password and rounds are the same as for the previous write, so only a
    // different salt can make the two verifiers differ.
    EXPECT_NE(rows().at(0).pwd, stored[0].pwd);
}

TEST_P(OfflineCopyTest, TheSameUserInTwoCompaniesHasTwoRowsThatSurviveARestart)
{
    // The passwords differ so that a lookup ignoring the company would show: "p2" must open the
    // second company's copy and fail for the first.
    insert("演示超市", "p1", "zhangsan");
    insert("演示便利店", "p2", "zhangsan");
    // Dropping the connection and opening the file again makes the following reads depend on what
    // reached the disk.
    close();
    open();

    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(select("演示超市", "p1", "zhangsan").size(), 1u);
    EXPECT_EQ(select("演示便利店", "p2", "zhangsan").size(), 1u);
    EXPECT_TRUE(select("演示超市", "p2", "zhangsan").empty());
    const auto all = LoginUserDBManager::selectLoginUserAll(db_);
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all->size(), 2u);
    // Index 1 is the company inserted last, so the full list is expected in the order of
    // insertion.
    EXPECT_EQ(all.value()[1].company, QStringLiteral("演示便利店"));
}

TEST_F(OfflineLoginTest, AnOlderUnsaltedRowLetsItsUserInOnceAndIsRewrittenAtOnce)
{
    // The older form is a plain MD5 over company, password and user joined without separators,
    // here "演示超市" + "demo123" + "zhangsan".
    const QString md5 = backend::EncryptionTool::md5FromString(QStringLiteral("演示超市demo123zhangsan"));
    ASSERT_TRUE(LoginUserDBManager::isLegacyVerifier(md5));
    // Written by SQL because the manager itself makes only the salted form. The json holds just
    // the fields needed to recognize the account afterwards.
    exec(QStringLiteral("INSERT INTO login_user (company, user, pwd, json) VALUES (?, ?, ?, ?)"),
         {QStringLiteral("演示超市"), QStringLiteral("zhangsan"), md5,
          QStringLiteral(R"({"company":"演示超市","user":"zhangsan","profileId":"100001"})")});

    // A wrong password neither lets anyone in nor touches the row.
    EXPECT_TRUE(select("演示超市", "demo124", "zhangsan").empty());
    EXPECT_EQ(rows().at(0).pwd, md5);

    const auto found = select("演示超市", "demo123", "zhangsan");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].profileId, QStringLiteral("100001"));
    // The successful select() above had the password at hand, so it could replace the MD5 with a
    // salted verifier, using the rounds it was given.
    const QString rewritten = rows().at(0).pwd;
    EXPECT_TRUE(rewritten.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    EXPECT_EQ(select("演示超市", "demo123", "zhangsan").size(), 1u);
    // Only an unsalted row is rewritten. A login against the new form reads without writing, so
    // the salt stays the same, unlike after insert().
    EXPECT_EQ(rows().at(0).pwd, rewritten);
}

// Bool() yields false and true; the lambda turns them into readable names, as in
// "OnTheConnectionOrInTheFile/OfflineCopyTest.RefusesAnEmptyPassword/InTheFile".
INSTANTIATE_TEST_SUITE_P(OnTheConnectionOrInTheFile, OfflineCopyTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "InTheFile" : "OnTheConnection"; });

TEST(OfflineLoginVerifier, OnlyThirtyTwoLowerCaseHexDigitsAreTheOlderForm)
{
    struct Case {
        const char* verifier;
        bool legacy;
    };
    // In order: 32 valid digits, upper-case letters among them, 31 digits, 33 digits, 32
    // characters ending in 'g', nothing, and the salted form. The exact match matters because an
    // accepted value is treated as an MD5.
    for (const auto& c : {Case{"0123456789abcdef0123456789abcdef", true}, Case{"0123456789ABCDEF0123456789abcdef", false},
                          Case{"0123456789abcdef0123456789abcde", false}, Case{"0123456789abcdef0123456789abcdef0", false},
                          Case{"0123456789abcdef0123456789abcdeg", false}, Case{"", false},
                          Case{"pbkdf2-sha256$1000$c2FsdA==$aGFzaA==", false}})
        EXPECT_EQ(LoginUserDBManager::isLegacyVerifier(QString::fromUtf8(c.verifier)), c.legacy) << c.verifier;
}

TEST_F(OfflineLoginTest, AStoredValueThatIsNoLoginUserFailsTheRead)
{
    insert("演示超市", "demo123", "zhangsan");
    for (const char* json : {"[1, 2]", "not json", R"({"company": 5})"}) {
        // Without a WHERE clause this hits every row, here the single one. The verifier stays
        // intact, so the password still matches and the failure comes from the json: an array, no
        // JSON, and a company that is a number.
        exec(QStringLiteral("UPDATE login_user SET json = ?"), {QString::fromUtf8(json)});
        EXPECT_FALSE(testsupport::waitFor(LoginUserDBManager::selectLoginUser(db_, "演示超市", "demo123", "zhangsan", kFewRounds)).ok())
            << json;
        EXPECT_FALSE(LoginUserDBManager::selectLoginUserAll(db_).ok()) << json;
    }
}

TEST_F(OfflineLoginTest, AMissingTableIsAFailureNotAnEmptyAnswer)
{
    // An empty answer would read as "no such user" or "wrong password", so a broken database has
    // to come back as an error from the write and from both reads.
    exec(QStringLiteral("DROP TABLE login_user"), {});
    EXPECT_FALSE(testsupport::waitFor(LoginUserDBManager::insertLoginUser(db_, "c", account("c", "u"), "p", "u", kFewRounds)).ok());
    EXPECT_FALSE(testsupport::waitFor(LoginUserDBManager::selectLoginUser(db_, "c", "p", "u", kFewRounds)).ok());
    EXPECT_FALSE(LoginUserDBManager::selectLoginUserAll(db_).ok());
}

TEST_F(OfflineLoginTest, TheFullRoundsAreTheDefaultAndRunBesideTheEventLoop)
{
    // The full rounds take long: the verifier is made on a worker while the
    // event loop goes on (a queued call runs before it is ready).
    auto insert = LoginUserDBManager::insertLoginUser(db_, "演示超市", account("演示超市", "zhangsan"), "demo123", "zhangsan");
    // The insert above passes no round count, which is what selects the default.
    bool loopRan = false;
    // A queued call runs only when the event loop turns. If the hashing blocked this thread, the
    // task would already be ready at the next check.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { loopRan = true; }, Qt::QueuedConnection);
    EXPECT_FALSE(insert.isReady());
    ASSERT_TRUE(testsupport::waitFor(insert).ok());
    EXPECT_TRUE(loopRan);
    // Confirms that the default is 600000 rounds, so the test did measure the slow path.
    EXPECT_TRUE(rows().at(0).pwd.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));

    // So is the check at an offline login.
    auto check = LoginUserDBManager::selectLoginUser(db_, "演示超市", "demo123", "zhangsan");
    // Reset because the first half left it true; otherwise the last check would pass without the
    // loop having run.
    loopRan = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { loopRan = true; }, Qt::QueuedConnection);
    EXPECT_FALSE(check.isReady());
    const auto found = testsupport::waitFor(check);
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found->size(), 1u);
    EXPECT_TRUE(loopRan);
}

namespace {

// The schema of a file: its objects' SQL, in name order.
QStringList schemaOf(QSqlDatabase& db)
{
    QSqlQuery q(db);
    // Sorting by name makes two files comparable whatever the order their objects were created in.
    // The SQL text is part of each line, so a differing column or index definition shows up as
    // well.
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name")));
    QStringList out;
    while (q.next())
        out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
    return out;
}

// A connection to a file for the length of a test step.
class FileConnection {
public:
    // The connection name is fixed, so a second instance would replace the first. Tests put
    // short-lived ones into a block of their own for that reason.
    explicit FileConnection(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    // Handles from db() and queries on them must be gone by now. Declaring them after the
    // FileConnection ensures it, as locals are destroyed in reverse order.
    ~FileConnection() { QSqlDatabase::removeDatabase(kName); }
    QSqlDatabase db() const { return QSqlDatabase::database(kName); }

private:
    inline static const QString kName = QStringLiteral("offline-login-file");
};

// The tests use an empty list as proof that a write by path has removed the connections registered
// under this prefix, after success as well as after failure.
QStringList loginCopyConnections()
{
    QStringList names = QSqlDatabase::connectionNames();
    names.removeIf([](const QString& n) { return !n.startsWith(QStringLiteral("login-copy")); });
    return names;
}

settings::LoginUserModel demoAccount()
{
    settings::LoginUserModel m;
    m.company = QStringLiteral("演示超市");
    m.user = QStringLiteral("zhangsan");
    m.profileId = QStringLiteral("100001");
    return m;
}

} // namespace

TEST(OfflineLoginFile, ANewFileIsMadeAsEveryOpenOfTheProfilesFileMakesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.db"));
    const auto kept = testsupport::waitFor(
        LoginUserDBManager::insertLoginUser(path, "演示超市", demoAccount(), "demo123", "zhangsan", kFewRounds));
    ASSERT_TRUE(kept.ok()) << qPrintable(kept.error().message);
    EXPECT_EQ(kept.value(), 1);
    EXPECT_TRUE(loginCopyConnections().isEmpty());

    QStringList reference;
    {
        // A second file prepared by DatabaseHelper directly serves as the model, so the test need
        // not repeat the schema and follows it when it changes.
        FileConnection made(dir.filePath(QStringLiteral("reference.db")));
        QSqlDatabase db = made.db();
        localdb::DatabaseHelper::prepareFile(db);
        reference = schemaOf(db);
    }
    FileConnection file(path);
    QSqlDatabase db = file.db();
    EXPECT_EQ(schemaOf(db), reference);
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("wal"));
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), localdb::DatabaseHelper::kSchemaVersion);
    }
    // The screen's first open finds the file done: it writes nothing.
    localdb::DatabaseHelper::prepareFile(db);
    // In WAL mode a write first lands in the "-wal" file, so size 0 means that prepareFile()
    // changed nothing. QFileInfo also reports 0 for a file that does not exist.
    EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
    const auto found = testsupport::waitFor(LoginUserDBManager::selectLoginUser(db, "演示超市", "demo123", "zhangsan", kFewRounds));
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found->size(), 1u);
}

TEST(OfflineLoginFile, AFileThatCannotBeUsedFailsTheCallAndLeavesNoConnection)
{
    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("junk.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes without SQLite's header. SQLite opens files lazily, so such a file is typically
    // rejected only by the first statement, a later failure than for the other two cases.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.db")));
    struct Case {
        const char* name;
        QString path;
    };
    // SQLite creates a missing file but no missing folder, and it cannot open a folder as a file.
    for (const Case& c : {Case{"no folder", dir.filePath(QStringLiteral("missing/profile.db"))},
                          Case{"a folder", dir.filePath(QStringLiteral("folder.db"))},
                          Case{"no database", junk.fileName()}}) {
        SCOPED_TRACE(c.name);
        const auto kept = testsupport::waitFor(
            LoginUserDBManager::insertLoginUser(c.path, "演示超市", demoAccount(), "demo123", "zhangsan", kFewRounds));
        ASSERT_FALSE(kept.ok());
        EXPECT_EQ(kept.error().kind, backend::RequestError::Kind::Other);
        EXPECT_TRUE(kept.error().message.startsWith(QStringLiteral("本地数据库"))) << qPrintable(kept.error().message);
        // Checked inside the loop so that a connection left by one kind of failure is blamed on
        // its own case.
        EXPECT_TRUE(loginCopyConnections().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

// What an offline sale needs is kept with the copy, in a column a file of an
// earlier version lacks: such a file takes it at its first write and keeps
// its copies as they were. Values go only to a copy that is there: no row,
// no file, is nothing made.
TEST(OfflineLoginFile, TheValuesForSellingOfflineGoToTheCopyOfAFileOfAnyVersion)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.db"));
    // Kept outside the block, which ends the earlier file's connection before the manager opens
    // the same path.
    QString verifier;
    {
        // The file an earlier version made: the login table without the
        // column, a copy in it.
        FileConnection earlier(path);
        QSqlDatabase db = earlier.db();
        ASSERT_TRUE(LoginUserDBManager::createLoginUserTable(db));
        ASSERT_TRUE(testsupport::waitFor(
                        LoginUserDBManager::insertLoginUser(db, "演示超市", demoAccount(), "demo123", "zhangsan", kFewRounds))
                        .ok());
        QSqlQuery q(db);
        // Marks the file as version 1, so that the next write by path has to bring it up to date
        // before it can store the values.
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version = 1")));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT pwd FROM login_user")) && q.next());
        verifier = q.value(0).toString();
    }
    const core::Json values{{"profileId", "100001"}, {"employeeId", "200001"}, {"values", {{"CASHIER_INFO", {{"id", "400001"}}}}}};
    struct Case {
        const char* name;
        QString path;
        const char* user;
        qint64 kept;
    };
    // The first case upgrades the file and finds its copy; the second finds the file upgraded but
    // no row for "lisi"; the third has no file. The last two succeed with 0, since nothing to keep
    // is no error.
    for (const Case& c : {Case{"its own copy", path, "zhangsan", 1}, Case{"no copy of the account", path, "lisi", 0},
                          Case{"no file", dir.filePath(QStringLiteral("other.db")), "zhangsan", 0}}) {
        SCOPED_TRACE(c.name);
        const auto kept = testsupport::waitFor(
            LoginUserDBManager::keepSellingValues(c.path, "演示超市", QString::fromUtf8(c.user), values));
        ASSERT_TRUE(kept.ok()) << qPrintable(kept.error().message);
        EXPECT_EQ(kept.value(), c.kept);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("other.db"))));

    FileConnection file(path);
    QSqlDatabase db = file.db();
    for (const char* user : {"zhangsan", "lisi"}) {
        const auto read = LoginUserDBManager::selectSellingValues(db, "演示超市", QString::fromUtf8(user));
        ASSERT_TRUE(read.ok());
        // The user without a copy reads as a null Json, not as a failure. The std::string makes
        // this a comparison of text instead of pointers.
        EXPECT_EQ(read.value(), std::string(user) == "zhangsan" ? values : core::Json()) << user;
    }
    QSqlQuery q(db);
    // One row shows that nothing was added for "lisi"; with a single row MAX(pwd) is simply its
    // verifier, which the upgrade must not have touched.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*), MAX(pwd) FROM login_user")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toString(), verifier);
    const auto found = testsupport::waitFor(LoginUserDBManager::selectLoginUser(db, "演示超市", "demo123", "zhangsan", kFewRounds));
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found->size(), 1u);
}
