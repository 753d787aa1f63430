// Local files damaged on the disk (random bytes over them, or cut short) as
// the till meets them at its next start, through the program's own start:
// the welcome screen and the automatic login of a till logged in before, up
// to the home frame and its checks.
//
// A damaged goods file is told, the goods are looked up at the back end
// meanwhile and a new generation is downloaded, after which the scans are
// local again. A damaged profile database is mended at once: the cashier
// reads what was taken over, the damaged file is kept aside as it was, and
// the sale goes on.
#include "BoundedWait.h"
#include "DamagedFile.h"
#include "OfflineLoginOnScreen.h"
#include "StartedTill.h"

#include "backend/OfflineMode.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "localdb/BillDBManager.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/GoodsDownload.h"
#include "localdb/LocalFilesMend.h"
#include "localdb/PaymentsInFlight.h"
#include "localdb/ProfileRescue.h"
#include "sale/ScanTool.h"
#include "settings/SpCustomUtil.h"
#include "shell/home/LocalFilesScreens.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>

using localdb::DatabaseConfig;
using localdb::LocalFilesMend;
using testsupport::Damage;

namespace damagedfilestest {

const QString kProfile = QStringLiteral("100001");
const QString kSprite = QStringLiteral("6900000000028");
const std::string kLookUp = "/sale/shopsale/bill/selectPtypeAndCombo";

// The damaged profile files kept aside.
QStringList keptAside()
{
    const QDir folder(QFileInfo(localdb::DatabaseHelper::filePath(kProfile)).dir());
    return folder.entryList({QStringLiteral(" BrelmontPondix_%1_damaged_*.db").arg(kProfile)}, QDir::Files | QDir::Hidden);
}

class DamagedFilesAtStartTest : public testsupport::StartedTillTest, public ::testing::WithParamInterface<Damage> {
protected:
    // "使用本地缓存商品信息" with its download at the login.
    static void useLocalGoods()
    {
        core::Json config = core::Json::object();
        config["enableLocalPtype"] = true;
        config["loginSync"] = true;
        ASSERT_TRUE(testsupport::waitFor(settings::SpCustomUtil::putObject(QStringLiteral("database_config") + kProfile, config)));
    }
    // The label of a shown dialog whose text holds `part`, once there is one.
    QLabel* dialogText(const QString& part)
    {
        QLabel* found = nullptr;
        logintest::waitUntil(
            [&] {
                for (auto* label : window->findChildren<QLabel*>())
                    if (label->isVisible() && label->text().contains(part))
                        found = label;
                return found != nullptr;
            },
            20000);
        return found;
    }
    size_t lookUps() { return sim().requestsTo(kLookUp).size(); }
};

using DamagedGoodsFileAtStart = DamagedFilesAtStartTest;

TEST_P(DamagedGoodsFileAtStart, IsToldLookedUpOnlineMeanwhileAndDownloadedAgain)
{
    useLocalGoods();
    startAndLogIn();
    ASSERT_FALSE(HasFatalFailure());
    const qint64 damaged = DatabaseConfig::load().ptypeTableTimestamp;
    ASSERT_TRUE(DatabaseConfig::load().useLocalGoods());
    closeTill();
    testsupport::damageFile(localdb::DatabaseHelper::goodsFilePath(kProfile, damaged), GetParam());
    ASSERT_FALSE(HasFatalFailure());

    startAndLogIn(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(logintest::waitUntil([] { return toastTexts().contains(LocalFilesMend::kGoodsDamaged); }, 10000))
        << toastTexts().join(u'|').toStdString();
    screenshot(QStringLiteral("damaged-goods-file-told.png"));

    // Meanwhile the back end answers the scan.
    const size_t before = lookUps();
    scan(kSprite);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(lookUps(), before);

    // The new generation replaces the damaged one, which is deleted.
    ASSERT_TRUE(logintest::waitUntil(
        [&] { return DatabaseConfig::load().ptypeTableTimestamp != damaged && !localdb::GoodsDownload::isRunning(); },
        60000));
    EXPECT_TRUE(logintest::waitUntil([] { return toastTexts().contains(LocalFilesMend::kGoodsRepaired); }, 10000))
        << toastTexts().join(u'|').toStdString();
    EXPECT_FALSE(QFile::exists(localdb::DatabaseHelper::goodsFilePath(kProfile, damaged)));
    // The scans are local again.
    const size_t online = lookUps();
    scan(kSprite);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(lookUps(), online);
}

// Offline the goods cannot be looked up anywhere: the scan says why, and the
// new generation comes once the network is back.
TEST_P(DamagedGoodsFileAtStart, OfflineTheScanSaysSoAndTheDownloadWaitsForTheNetwork)
{
    useLocalGoods();
    startAndLogIn();
    ASSERT_FALSE(HasFatalFailure());
    const qint64 damaged = DatabaseConfig::load().ptypeTableTimestamp;
    closeTill();
    testsupport::damageFile(localdb::DatabaseHelper::goodsFilePath(kProfile, damaged), GetParam());
    ASSERT_FALSE(HasFatalFailure());

    // The network goes as the login lands on the home frame, before its
    // checks run.
    beforeHome = [] { backend::OfflineMode::setOffline(true); };
    startAndLogIn(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(backend::OfflineMode::isOffline());
    ASSERT_TRUE(logintest::waitUntil([] { return toastTexts().contains(LocalFilesMend::kGoodsDamagedOffline); }, 10000))
        << toastTexts().join(u'|').toStdString();
    typeCode(kSprite);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(logintest::waitUntil(
        [] { return toastTexts().contains(QString::fromUtf8(localdb::kGoodsDamagedOfflineMessage)); }, 10000))
        << toastTexts().join(u'|').toStdString();
    EXPECT_FALSE(toastTexts().contains(sale::ScanTool::notFoundText));
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(DatabaseConfig::load().ptypeTableTimestamp, damaged);

    backend::OfflineMode::setOffline(false);
    ASSERT_TRUE(logintest::waitUntil(
        [&] { return DatabaseConfig::load().ptypeTableTimestamp != damaged && !localdb::GoodsDownload::isRunning(); },
        60000));
    const size_t online = lookUps();
    scan(kSprite);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(lookUps(), online);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedGoodsFileAtStart,
                         ::testing::Values(Damage::RandomBytes, Damage::Truncated), testsupport::damageName);

using DamagedProfileDatabaseAtStart = DamagedFilesAtStartTest;

TEST_P(DamagedProfileDatabaseAtStart, IsMendedTakingOverWhatCanBeReadAndTheSaleGoesOn)
{
    startAndLogIn();
    ASSERT_FALSE(HasFatalFailure());
    // An offline bill kept before the damage, and after it a large ended
    // payment record: the cut of a truncated file falls in its pages.
    {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database();
        model::GoodsBillDto bill;
        bill.vchcode = QStringLiteral("OFFLINE-1");
        ASSERT_TRUE(localdb::BillDBManager::insertSaleBill(db, bill, kProfile).ok());
        localdb::PaymentInFlight large;
        large.code = QStringLiteral("LARGE");
        large.payload = core::Json{{"memo", std::string(400 * 1024, 'x')}};
        const auto id = localdb::PaymentsInFlight::begin(large);
        ASSERT_TRUE(id.ok());
        ASSERT_TRUE(localdb::PaymentsInFlight::resolve(id.value(), localdb::FlightState::Saved, QStringLiteral("test")).ok());
    }
    closeTill();
    const QString path = localdb::DatabaseHelper::filePath(kProfile);
    ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    testsupport::damageFile(path, GetParam(), 0.75);
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray damagedBytes = testsupport::fileBytes(path);

    startAndLogIn(true);
    ASSERT_FALSE(HasFatalFailure());
    QLabel* report = dialogText(QStringLiteral("已新建本地数据库"));
    ASSERT_NE(report, nullptr) << toastTexts().join(u'|').toStdString();
    screenshot(QStringLiteral("damaged-profile-database-report.png"));
    const bool truncated = GetParam() == Damage::Truncated;
    // What was taken over, and what could not be read.
    EXPECT_TRUE(report->text().contains(truncated ? QStringLiteral("离线单据1张") : QStringLiteral("离线单据0张")))
        << report->text().toStdString();
    EXPECT_TRUE(report->text().contains(QStringLiteral("无法读取"))) << report->text().toStdString();
    testsupport::press(testsupport::buttonShown(window.get(), shell::LocalFilesScreens::kReportButton));
    ASSERT_TRUE(logintest::waitUntil([&] { return !report->isVisible(); }));

    // The damaged file lies aside as it was.
    const QStringList aside = keptAside();
    ASSERT_EQ(aside.size(), 1) << aside.join(u'|').toStdString();
    EXPECT_EQ(testsupport::fileBytes(QFileInfo(path).dir().filePath(aside.front())), damagedBytes);
    // The offline bill of the cut file is there to be uploaded.
    QSqlDatabase db = localdb::DatabaseHelper::instance().database();
    const auto bills = localdb::BillDBManager::selectSaleBill(db, kProfile);
    ASSERT_TRUE(bills.ok()) << bills.error().message.toStdString();
    EXPECT_EQ(bills.value().size(), truncated ? 1u : 0u);

    // The sale goes on: rung up, paid in cash and saved once.
    scan(kSprite);
    ASSERT_FALSE(HasFatalFailure());
    payCash100();
    ASSERT_FALSE(HasFatalFailure());
    waitForNewBill();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size(), 1u);
}

// Random bytes over the whole profile database: its new file keeps no
// offline login. The next automatic login (online) keeps it again, from the
// password remembered at the account login, and the cashier can log in
// offline afterwards.
TEST_F(DamagedFilesAtStartTest, AProfileDatabaseMadeAnewGetsItsOfflineLoginBackAtTheNextLogin)
{
    startAndLogIn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(storedLogins().size(), 1u);
    closeTill();
    testsupport::damageFile(localdb::DatabaseHelper::filePath(kProfile), Damage::RandomBytes);
    ASSERT_FALSE(HasFatalFailure());

    startAndLogIn(true);
    ASSERT_FALSE(HasFatalFailure());
    QLabel* report = dialogText(QStringLiteral("已新建本地数据库"));
    ASSERT_NE(report, nullptr) << toastTexts().join(u'|').toStdString();
    EXPECT_TRUE(report->text().contains(QStringLiteral("离线登录账号0个"))) << report->text().toStdString();
    testsupport::press(testsupport::buttonShown(window.get(), shell::LocalFilesScreens::kReportButton));
    ASSERT_TRUE(logintest::waitUntil([&] { return !report->isVisible(); }));
    closeTill();

    // The next start logs in by itself, online.
    startAndLogIn(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(storedLogins().size(), 1u) << "the offline login is kept again";
    closeTill();

    // A start without the saved login going on: the offline login works.
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveAutoLogin(false)));
    openTill();
    ASSERT_FALSE(HasFatalFailure());
    QPointer<login::LoginPage> page;
    ASSERT_TRUE(logintest::waitUntil(
        [&] { return (page = qobject_cast<login::LoginPage*>(window->navigator()->topPage())) != nullptr; }));
    testsupport::logInOffline(page, QStringLiteral("演示超市"), QStringLiteral("zhangsan"), QStringLiteral("demo123"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(logintest::waitUntil([&] { return home() != nullptr; }, 20000)) << toastTexts().join(u'|').toStdString();
    EXPECT_TRUE(backend::OfflineMode::isOffline());
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedProfileDatabaseAtStart,
                         ::testing::Values(Damage::RandomBytes, Damage::Truncated), testsupport::damageName);

} // namespace damagedfilestest
