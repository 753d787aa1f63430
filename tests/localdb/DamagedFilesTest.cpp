// Local files damaged on the disk (random bytes over them, cut short, a page
// gone bad), as the local database meets them. A goods file is found at its
// open by a cheap look, or by the read that meets a bad page, and marked
// once: it is not opened again and its notice is given once. A damaged
// profile database is mended: what can be read is taken over into a new
// file, the damaged one is kept aside byte for byte, and nothing is deleted.
#include "DamagedFile.h"
#include "LocalDbSimFixture.h"

#include "localdb/BillDBManager.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsDownload.h"
#include "localdb/GoodsSearchWorker.h"
#include "localdb/LocalFilesMend.h"
#include "localdb/PaymentsInFlight.h"
#include "localdb/ProfileRescue.h"
#include "localdb/PtypeDbManager.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

using localdb::DamageNotices;
using localdb::DatabaseConfig;
using localdb::DatabaseError;
using localdb::DatabaseHelper;
using localdb::FlightState;
using localdb::GoodsSearchAnswer;
using localdb::LocalFilesMend;
using localdb::PaymentInFlight;
using localdb::PaymentsInFlight;
using localdb::ProfileRescue;
using localdb::ProfileRescueReport;
using testsupport::Damage;

namespace {

const QString kDamagedProfile = QStringLiteral("100001");

// A text search on the worker, as "选择商品" asks it, on the generation in use.
GoodsSearchAnswer searchOnWorker(const QString& text)
{
    localdb::GoodsSearchAsk ask;
    ask.config = DatabaseConfig::load();
    ask.file = localdb::goodsSearchFile(ask.config.ptypeTableTimestamp);
    ask.isAdmin = true;
    ask.request.filterValue = text;
    return testsupport::waitFor(localdb::GoodsSearchWorker::instance().search(std::move(ask)));
}

// Whether opening the generation fails as damaged.
bool openFailsAsDamaged(qint64 stamp)
{
    try {
        DatabaseHelper::instance().goodsDatabase(stamp);
        return false;
    } catch (const DatabaseError& e) {
        return e.damaged();
    }
}

// The page number of the first leaf of a table (its first rows), read with
// SQLite's page statistics on a connection of the test's own.
qint64 firstLeafOf(const QString& path, const QString& table)
{
    const QString connection = QStringLiteral("damage-pages");
    qint64 page = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path LIMIT 1"));
            q.addBindValue(table);
            if (q.exec() && q.next())
                page = q.value(0).toLongLong();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return page;
}

// The notices given, as the screens would hear them.
struct Notices {
    Notices()
    {
        QObject::connect(&DamageNotices::instance(), &DamageNotices::goodsDamaged, &receiver,
                         [this](const QString& profileId, qint64 stamp) { goods.emplace_back(profileId, stamp); });
        QObject::connect(&DamageNotices::instance(), &DamageNotices::profileDamaged, &receiver,
                         [this](const QString& profileId) { profiles << profileId; });
    }
    QObject receiver;
    std::vector<std::pair<QString, qint64>> goods;
    QStringList profiles;
};

// What the mend of damaged files tells the cashier, in order.
struct ToldTexts : localdb::LocalFilesUi {
    QStringList texts;
    void tell(const QString& text) override { texts << text; }
    void tellFailure(const QString& text) override { texts << text; }
    QCoro::Task<void> showReport(const QString&, const QString& text) override
    {
        texts << text;
        co_return;
    }
};

} // namespace

class DamagedGoodsFileTest : public LocalDbSimTest {
protected:
    void SetUp() override
    {
        LocalDbSimTest::SetUp();
        // Enough goods for the goods table to span many pages.
        sim().seedGoods(600);
        ASSERT_TRUE(testsupport::waitFor(localdb::GoodsDownload::startSync({}, {})).ok());
        stamp = DatabaseConfig::load().ptypeTableTimestamp;
        path = DatabaseHelper::goodsFilePath(kDamagedProfile, stamp);
        localdb::GoodsSearchWorker::instance().close();
        DatabaseHelper::instance().close();
        sound = testsupport::fileBytes(path);
        ASSERT_FALSE(sound.isEmpty());
    }
    void TearDown() override
    {
        localdb::GoodsSearchWorker::instance().close();
        LocalDbSimTest::TearDown();
    }
    // The sound file again, nothing held open, no mark.
    void restore()
    {
        localdb::GoodsSearchWorker::instance().close();
        DatabaseHelper::instance().close();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(sound), sound.size());
    }

    qint64 stamp = 0;
    QString path;
    QByteArray sound;
};

TEST_F(DamagedGoodsFileTest, IsFoundAtItsOpenMarkedAndToldOnce)
{
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"random bytes over it", [&] { testsupport::damageFile(path, Damage::RandomBytes); }},
        {"cut to half", [&] { testsupport::damageFile(path, Damage::Truncated); }},
        {"cut to nothing", [&] { testsupport::damageFile(path, Damage::Truncated, 0); }},
        {"its first page overwritten", [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_EQ(f.write(QByteArray(4096, '\x5a')), 4096);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restore();
        ASSERT_FALSE(HasFatalFailure());
        c.damage();
        ASSERT_FALSE(HasFatalFailure());
        Notices told;

        // The search worker's own open takes the same look.
        const GoodsSearchAnswer searched = searchOnWorker(QStringLiteral("可乐"));
        EXPECT_EQ(searched.outcome, GoodsSearchAnswer::Outcome::Failed);
        EXPECT_TRUE(searched.damaged) << searched.error.toStdString();

        EXPECT_FALSE(DatabaseHelper::instance().isGoodsDamaged(stamp));
        EXPECT_TRUE(openFailsAsDamaged(stamp));
        EXPECT_TRUE(DatabaseHelper::instance().isGoodsDamaged(stamp));
        // Asked again, it is refused without a second notice.
        EXPECT_TRUE(openFailsAsDamaged(stamp));
        EXPECT_THROW(localdb::PtypeDbManager::currentGeneration(), DatabaseError);
        QCoreApplication::processEvents();
        EXPECT_EQ(told.goods, (std::vector<std::pair<QString, qint64>>{{kDamagedProfile, stamp}}));
    }
    // The sound file opens.
    restore();
    EXPECT_FALSE(openFailsAsDamaged(stamp));
}

// The look at the open reads the schema and each table's last rows, no
// more: a page gone bad among the first goods opens, and the search that
// meets it fails as damaged (no shorter list, no goods not found).
TEST_F(DamagedGoodsFileTest, APageTheOpenDoesNotReadIsFoundByTheReadThatMeetsIt)
{
    const qint64 page = firstLeafOf(path, localdb::PtypeDbManager::getTimeSpanTableName(localdb::GoodsTable::Ptype, stamp));
    ASSERT_GT(page, 1);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((page - 1) * 4096));
        ASSERT_EQ(f.write(QByteArray(4096, '\x5a')), 4096);
    }
    EXPECT_FALSE(openFailsAsDamaged(stamp));
    const GoodsSearchAnswer searched = searchOnWorker(QStringLiteral("雪碧"));
    EXPECT_EQ(searched.outcome, GoodsSearchAnswer::Outcome::Failed);
    EXPECT_TRUE(searched.damaged) << searched.error.toStdString();
}

// A generation found damaged while no mend listened (a read while the home
// frame was being built, or under a frame gone since) gave its notice to
// nobody: the next home frame's mend still tells the cashier and downloads
// a new generation.
TEST_F(DamagedGoodsFileTest, AGenerationMarkedBeforeTheMendListenedIsMendedAtTheStart)
{
    DatabaseConfig config = DatabaseConfig::load();
    config.enableLocalPtype = true;
    ASSERT_TRUE(testsupport::waitFor(config.save()));
    testsupport::damageFile(path, Damage::RandomBytes);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(openFailsAsDamaged(stamp));
    QCoreApplication::processEvents();

    ToldTexts told;
    QObject home;
    auto* mend = new LocalFilesMend(told, &home);
    testsupport::waitFor(mend->atStart());
    EXPECT_TRUE(waitUntil([&] { return told.texts.contains(LocalFilesMend::kGoodsRepaired); }))
        << told.texts.join(u'|').toStdString();
    EXPECT_EQ(told.texts.value(0), LocalFilesMend::kGoodsDamaged);
    EXPECT_NE(DatabaseConfig::load().ptypeTableTimestamp, stamp);
    EXPECT_FALSE(QFile::exists(path));
}

// ---- the profile's database

class DamagedProfileTest : public LocalDbSimTest {
protected:
    // Records kept in the profile's file, as the till keeps them: two
    // payments still in flight, an ended one, two offline bills; with
    // `large`, a large ended record last, whose pages lie at the file's end.
    void keepRecords(bool large)
    {
        writeRecords(large);
        DatabaseHelper::instance().close();
        path = DatabaseHelper::filePath(kDamagedProfile);
        ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    }
    void writeRecords(bool large)
    {
        QSqlDatabase db = DatabaseHelper::instance().database();
        for (const char* code : {"OPEN-1", "OPEN-2", "ENDED-1"}) {
            PaymentInFlight r;
            r.code = QString::fromLatin1(code);
            r.wayName = QStringLiteral("扫码支付");
            r.amount = core::Decimal::parseOr0(QStringLiteral("6.5"));
            const auto id = PaymentsInFlight::begin(r);
            ASSERT_TRUE(id.ok());
            if (r.code == QStringLiteral("ENDED-1")) {
                ASSERT_TRUE(PaymentsInFlight::resolve(id.value(), FlightState::Saved, QStringLiteral("saved")).ok());
            }
        }
        for (const char* code : {"OFF-1", "OFF-2"}) {
            model::GoodsBillDto bill;
            bill.vchcode = QString::fromLatin1(code);
            ASSERT_TRUE(localdb::BillDBManager::insertSaleBill(db, bill, kDamagedProfile).ok());
        }
        if (large) {
            PaymentInFlight r;
            r.code = QStringLiteral("LARGE");
            r.payload = core::Json{{"memo", std::string(400 * 1024, 'x')}};
            const auto id = PaymentsInFlight::begin(r);
            ASSERT_TRUE(id.ok());
            ASSERT_TRUE(PaymentsInFlight::resolve(id.value(), FlightState::Saved, QStringLiteral("saved")).ok());
        }
    }
    // A read finds the damage and marks the file; the mend follows, after
    // `meanwhile`.
    ProfileRescueReport mend(const std::function<void()>& meanwhile = {})
    {
        try {
            DatabaseHelper::instance().database();
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.damaged()) << e.message().toStdString();
        }
        EXPECT_TRUE(DatabaseHelper::instance().isProfileDamaged(kDamagedProfile));
        if (meanwhile)
            meanwhile();
        return testsupport::waitFor(ProfileRescue::run(kDamagedProfile));
    }
    QStringList openCodes()
    {
        const auto open = PaymentsInFlight::openRecords();
        EXPECT_TRUE(open.ok()) << open.error().message.toStdString();
        QStringList codes;
        for (const auto& r : open.ok() ? open.value() : std::vector<PaymentInFlight>{})
            codes << r.code;
        return codes;
    }
    QStringList offlineBills()
    {
        QSqlDatabase db = DatabaseHelper::instance().database();
        const auto bills = localdb::BillDBManager::selectSaleBill(db, kDamagedProfile);
        EXPECT_TRUE(bills.ok()) << bills.error().message.toStdString();
        QStringList codes;
        for (const auto& b : bills.ok() ? bills.value() : std::vector<model::GoodsBillDto>{})
            codes << b.vchcode.value_or(QString());
        return codes;
    }

    QString path;
};

TEST_F(DamagedProfileTest, APaymentOnADamagedFileIsRefusedInPlainWordsUntilItIsMended)
{
    keepRecords(false);
    ASSERT_FALSE(HasFatalFailure());
    testsupport::damageFile(path, Damage::RandomBytes);
    Notices told;

    PaymentInFlight r;
    r.code = QStringLiteral("NEW");
    const auto refused = PaymentsInFlight::begin(r);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, QString::fromUtf8(localdb::kProfileDamagedMessage));
    EXPECT_FALSE(PaymentsInFlight::openRecords().ok());
    QCoreApplication::processEvents();
    EXPECT_EQ(told.profiles, QStringList{kDamagedProfile});

    const ProfileRescueReport report = mend();
    ASSERT_TRUE(report.renewed) << report.error.toStdString();
    EXPECT_TRUE(PaymentsInFlight::begin(r).ok());
    EXPECT_EQ(openCodes(), QStringList{QStringLiteral("NEW")});
}

// Cut short: the rows on the pages left are taken over with their ids (the
// payments in flight still open, the ended ones, the offline bills); the
// large record whose pages were cut is not, and the report says so.
TEST_F(DamagedProfileTest, ACutFileIsMendedWithWhatCanBeRead)
{
    keepRecords(true);
    ASSERT_FALSE(HasFatalFailure());
    testsupport::damageFile(path, Damage::Truncated, 0.75);
    const QByteArray damaged = testsupport::fileBytes(path);

    const ProfileRescueReport report = mend();
    ASSERT_TRUE(report.renewed) << report.error.toStdString();
    ASSERT_EQ(report.openPayments.size(), 2u);
    EXPECT_EQ(report.openPayments[0].code, QStringLiteral("OPEN-1"));
    EXPECT_EQ(report.openPayments[1].amount, core::Decimal::parseOr0(QStringLiteral("6.5")));
    EXPECT_EQ(report.endedPayments, 1);
    EXPECT_EQ(report.offlineBills, (QStringList{QStringLiteral("OFF-1"), QStringLiteral("OFF-2")}));
    EXPECT_EQ(report.unreadTables, QStringList{QStringLiteral("payment_in_flight")});
    EXPECT_FALSE(report.lostNothing());
    // Kept aside byte for byte, and named as damaged beside the new file.
    EXPECT_EQ(testsupport::fileBytes(report.keptAside), damaged);
    EXPECT_TRUE(QFileInfo(report.keptAside).fileName().startsWith(QStringLiteral(" BrelmontPondix_100001_damaged_")));
    EXPECT_EQ(QFileInfo(report.keptAside).dir(), QFileInfo(path).dir());

    // The new file is the profile's, with the records and their ids.
    EXPECT_FALSE(DatabaseHelper::instance().isProfileDamaged(kDamagedProfile));
    EXPECT_EQ(openCodes(), (QStringList{QStringLiteral("OPEN-1"), QStringLiteral("OPEN-2")}));
    EXPECT_EQ(offlineBills(), (QStringList{QStringLiteral("OFF-1"), QStringLiteral("OFF-2")}));
    QSqlDatabase db = DatabaseHelper::instance().database();
    const auto first = PaymentsInFlight::byId(db, 1);
    ASSERT_TRUE(first.ok() && first.value());
    EXPECT_EQ(first.value()->code, QStringLiteral("OPEN-1"));

    // The words for the cashier: what came over, the open payments, what to check.
    const QString said = ProfileRescue::describe(report);
    for (const QString& part : {QStringLiteral("未完成的支付2笔"), QStringLiteral("离线单据2张"), QStringLiteral("扫码支付 ¥6.5"),
                                QStringLiteral("OFF-1、OFF-2"), QStringLiteral("部分支付记录无法读取"),
                                QFileInfo(report.keptAside).fileName().trimmed()})
        EXPECT_TRUE(said.contains(part)) << part.toStdString() << "\n" << said.toStdString();
}

TEST_F(DamagedProfileTest, AFileOfRandomBytesIsKeptAsideAndANewOneMade)
{
    keepRecords(false);
    ASSERT_FALSE(HasFatalFailure());
    testsupport::damageFile(path, Damage::RandomBytes);
    const QByteArray damaged = testsupport::fileBytes(path);

    const ProfileRescueReport report = mend();
    ASSERT_TRUE(report.renewed) << report.error.toStdString();
    EXPECT_TRUE(report.openPayments.empty());
    EXPECT_TRUE(report.offlineBills.isEmpty());
    EXPECT_EQ(report.unreadTables.size(), 3);
    EXPECT_EQ(testsupport::fileBytes(report.keptAside), damaged);
    EXPECT_TRUE(openCodes().isEmpty());
    EXPECT_TRUE(ProfileRescue::describe(report).contains(QStringLiteral("无法读取")));
}

// Where the new file cannot be made, or the damaged file (with its log)
// cannot be copied to be read, nothing moves: the damaged file stays where
// it was, byte for byte, and the profile stays refused, saying so. A copy
// that failed is no file without records: a new empty file would leave the
// payments in flight behind.
TEST_F(DamagedProfileTest, AMendThatCannotMakeTheNewFileLeavesTheDamagedOneWhereItWas)
{
    struct Case {
        const char* name;
        const char* folderAt; // a folder in the way, beside the profile's file
    };
    const Case cases[] = {
        {"the new file cannot be made", ".new"},
        {"the damaged file's log cannot be copied", "-wal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keepRecords(false);
        ASSERT_FALSE(HasFatalFailure());
        testsupport::damageFile(path, Damage::RandomBytes);
        const QByteArray damaged = testsupport::fileBytes(path);
        // The folder comes once the damage was found: SQLite would not open
        // the file beside a folder named as its log.
        const QString inTheWay = path + QString::fromLatin1(c.folderAt);
        const ProfileRescueReport report = mend([&] { ASSERT_TRUE(QDir().mkpath(inTheWay)); });
        EXPECT_FALSE(report.renewed);
        EXPECT_FALSE(report.error.isEmpty());
        EXPECT_EQ(testsupport::fileBytes(path), damaged);
        EXPECT_TRUE(DatabaseHelper::instance().isProfileDamaged(kDamagedProfile));
        try {
            DatabaseHelper::instance().database();
            ADD_FAILURE() << "the damaged file opened";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(localdb::kProfileUnmendedMessage));
        }
        EXPECT_TRUE(ProfileRescue::describe(report).contains(QStringLiteral("联系技术支持")));

        // The next case starts from a sound file again.
        DatabaseHelper::instance().close();
        ASSERT_TRUE(QDir(inTheWay).removeRecursively());
        ASSERT_TRUE(QFile::remove(path));
    }
}

// A sound file mended loses nothing: every row comes over.
TEST_F(DamagedProfileTest, ASoundFileComesOverWhole)
{
    keepRecords(true);
    ASSERT_FALSE(HasFatalFailure());
    DatabaseHelper::instance().beginRescue(kDamagedProfile);
    const ProfileRescueReport report = testsupport::waitFor(ProfileRescue::run(kDamagedProfile));
    ASSERT_TRUE(report.renewed) << report.error.toStdString();
    EXPECT_TRUE(report.lostNothing()) << report.unreadTables.join(u',').toStdString();
    EXPECT_EQ(report.endedPayments, 2);
    QSqlDatabase db = DatabaseHelper::instance().database();
    const auto large = PaymentsInFlight::byId(db, 4);
    ASSERT_TRUE(large.ok() && large.value());
    EXPECT_EQ(large.value()->payload["memo"].get<std::string>().size(), 400u * 1024);
}

// A goods generation an earlier version kept in the profile's file is read
// through the profile's connection. When that file can't be read (damaged,
// being mended, or not mended) the failure is the profile's: the generation
// is not marked, no goods notice sets a download off, and once the profile's
// file is sound again the generation opens.
TEST_F(DamagedProfileTest, TheProfileFilesFailureIsNotTheDamageOfTheGoodsItHolds)
{
    const qint64 earlier = 5;
    {
        QSqlDatabase db = DatabaseHelper::instance().database();
        localdb::PtypeDbManager::createGeneration(db, earlier);
    }
    DatabaseHelper::instance().close();
    path = DatabaseHelper::filePath(kDamagedProfile);
    ASSERT_FALSE(QFile::exists(DatabaseHelper::goodsFilePath(kDamagedProfile, earlier)));
    const QByteArray sound = testsupport::fileBytes(path);
    ASSERT_FALSE(sound.isEmpty());

    struct Case {
        const char* what;
        std::function<void()> make;
        const char* message;
    };
    const Case cases[] = {
        {"random bytes over it", [&] { testsupport::damageFile(path, Damage::RandomBytes); },
         localdb::kProfileDamagedMessage},
        {"being mended", [] { DatabaseHelper::instance().beginRescue(kDamagedProfile); },
         localdb::kProfileDamagedMessage},
        {"not mended",
         [] {
             DatabaseHelper::instance().beginRescue(kDamagedProfile);
             DatabaseHelper::instance().endRescue(kDamagedProfile, false);
         },
         localdb::kProfileUnmendedMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DatabaseHelper::instance().close();
        c.make();
        ASSERT_FALSE(HasFatalFailure());
        Notices told;

        try {
            DatabaseHelper::instance().goodsDatabase(earlier);
            ADD_FAILURE() << "the generation opened in a profile file that can't be read";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_FALSE(DatabaseHelper::instance().isGoodsDamaged(earlier));
        QCoreApplication::processEvents();
        EXPECT_TRUE(told.goods.empty()) << "a goods download was set off";

        // The profile's file sound again (as a mend leaves it): the generation opens.
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(sound), sound.size());
        }
        DatabaseHelper::instance().endRescue(kDamagedProfile, true);
        try {
            EXPECT_EQ(DatabaseHelper::instance().goodsDatabase(earlier).databaseName(), path);
        } catch (const DatabaseError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}
