// What an offline sale needs of the preferences (the store with its ways of
// payment, the cash register, the rights, the configuration, where the local
// goods are), kept with the offline login copy of each account in its
// profile's database: put back by an offline login where the preferences
// lost it, for that login only, and kept current as the values change.
#include "BoundedWait.h"
#include "LoginSimFixture.h"

#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/LoginUserDBManager.h"
#include "localdb/OfflineSellingValues.h"
#include "login/sync/InfoSyncRun.h"
#include "settings/PermissionDto.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"

#include <QFile>
#include <QSqlQuery>

using settings::SpTool;

namespace offlinesellingvaluestest {

const QString kProfile = QStringLiteral("100001");
const QString kCompany = QStringLiteral("演示超市");

// An account of the demo company and what its last online login left in
// the preferences.
struct Account {
    const char* employee;
    const char* user;
    const char* pwd;
    const char* store;
    const char* cashier;
    qint64 goods; // the goods generation in use
};
const Account kZhang{"200001", "zhangsan", "demo123", "300001", "400001", 1765900000001};
const Account kLi{"200002", "lisi", "li456", "300002", "400002", 1765900000002};

class OfflineSellingValuesTest : public logintest::SimTest {
protected:
    static settings::LoginUserModel userOf(const Account& a)
    {
        settings::LoginUserModel m;
        m.profileId = kProfile;
        m.employeeId = QString::fromUtf8(a.employee);
        m.company = kCompany;
        m.user = QString::fromUtf8(a.user);
        m.isPhoneLogin = false;
        return m;
    }
    // The account logged in, as the offline login saves its copy.
    static void logIn(const Account& a) { testsupport::waitFor(SpTool::saveLoginUser(userOf(a))); }

    // What the account's online login stored, then its offline copy with it.
    void loginOnlineAndKeepCopy(const Account& a)
    {
        logIn(a);
        settings::StoreInfo store;
        store.otypeId = QString::fromUtf8(a.store);
        store.otypeFullname = QStringLiteral("店") + QString::fromUtf8(a.store);
        settings::StoreCashier cashier;
        cashier.id = QString::fromUtf8(a.cashier);
        ASSERT_TRUE(testsupport::waitFor(SpTool::saveStoreInfo(store)));
        ASSERT_TRUE(testsupport::waitFor(SpTool::saveCashierInfo(cashier)));
        ASSERT_TRUE(testsupport::waitFor(SpTool::savePermission(core::Json{{"recordsheetSaleBillcreate", true}})));
        ASSERT_TRUE(testsupport::waitFor(SpTool::saveAllSystemConfig(core::Json{{"sysDigitalTotal", 3}})));
        localdb::DatabaseConfig goods;
        goods.enableLocalPtype = true;
        goods.hasPtypeData = true;
        goods.setPtypeTimestamp(a.goods);
        ASSERT_TRUE(testsupport::waitFor(goods.save()));
        auto user = userOf(a);
        user.authorization = QStringLiteral("token-of-") + QString::fromUtf8(a.user);
        user.pwd = QString::fromUtf8(a.pwd);
        const auto kept = testsupport::waitFor(
            offline.insertLoginUser(kCompany, user, QString::fromUtf8(a.pwd), QString::fromUtf8(a.user)));
        ASSERT_TRUE(kept.ok()) << kept.error().message.toStdString();
    }

    // The preference file and its backup gone: the store starts empty.
    static void loseThePreferences()
    {
        localdb::DatabaseHelper::instance().close();
        settings::SpCustomUtil::close();
        QFile::remove(settings::SpCustomUtil::preferencesPath());
        QFile::remove(settings::SpCustomUtil::backupPath());
        settings::SpCustomUtil::open();
        ASSERT_TRUE(SpTool::getLoginUser().isEmpty());
    }

    static QString path() { return localdb::DatabaseHelper::databaseFilePath(kProfile); }

    // Every job on the profile's file asked for so far has run.
    static void drainFileJobs()
    {
        testsupport::waitFor(
            localdb::LoginUserDBManager::keepSellingValues(path(), QStringLiteral("-"), QStringLiteral("-"),
                                                           core::Json::object()));
    }

    // The values kept with the copy of `a`, as the file holds them.
    static core::Json keptFor(const Account& a)
    {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database(kProfile);
        const auto kept = localdb::LoginUserDBManager::selectSellingValues(db, kCompany, QString::fromUtf8(a.user));
        EXPECT_TRUE(kept.ok());
        return kept.ok() ? kept.value() : core::Json();
    }

    static QString storeNow()
    {
        const auto store = SpTool::getStoreInfo();
        return store ? store->otypeId.value_or(QString()) : QString();
    }
};

// Each account's offline login gets what its own online login left: two
// cashiers of one company, each with the store, register and goods
// generation of their own.
TEST_F(OfflineSellingValuesTest, AnOfflineLoginPutsBackWhatItsOwnAccountKept)
{
    loginOnlineAndKeepCopy(kZhang);
    loginOnlineAndKeepCopy(kLi);
    ASSERT_FALSE(HasFatalFailure());

    for (const Account& a : {kZhang, kLi}) {
        SCOPED_TRACE(a.user);
        loseThePreferences();
        ASSERT_FALSE(HasFatalFailure());
        logIn(a);
        const QStringList putBack = testsupport::waitFor(offline.putBackSellingValues(kCompany, QString::fromUtf8(a.user)));
        EXPECT_EQ(putBack.size(), 5) << putBack.join(u',').toStdString();
        EXPECT_EQ(storeNow(), QString::fromUtf8(a.store));
        EXPECT_EQ(SpTool::getCashierInfo().id, QString::fromUtf8(a.cashier));
        EXPECT_TRUE(settings::PermissionDto::granted(SpTool::getPermission().recordsheetSaleBillcreate));
        EXPECT_EQ(SpTool::getSystemConfig().sysDigitalTotal, 3);
        EXPECT_EQ(localdb::DatabaseConfig::load().ptypeTableTimestamp, a.goods);
        EXPECT_TRUE(localdb::DatabaseConfig::load().useLocalGoods());
        // No secret of the login went into the file with them.
        const std::string text = keptFor(a).dump();
        EXPECT_EQ(text.find(a.pwd), std::string::npos);
        EXPECT_EQ(text.find(std::string("token-of-") + a.user), std::string::npos);
    }
}

// What the preferences still hold is newer than the copy and stays; values
// kept with this account's copy but recorded for another employee are not
// this login's, and nothing of them comes back.
TEST_F(OfflineSellingValuesTest, WhatIsStoredOrNotThisLoginsIsNotPutBack)
{
    loginOnlineAndKeepCopy(kZhang);
    ASSERT_FALSE(HasFatalFailure());

    loseThePreferences();
    ASSERT_FALSE(HasFatalFailure());
    logIn(kZhang);
    settings::StoreInfo chosenSince;
    chosenSince.otypeId = QStringLiteral("300009");
    ASSERT_TRUE(testsupport::waitFor(SpTool::saveStoreInfo(chosenSince)));
    const QStringList putBack = testsupport::waitFor(offline.putBackSellingValues(kCompany, QStringLiteral("zhangsan")));
    EXPECT_FALSE(putBack.contains(QStringLiteral("STORE_INFO")));
    EXPECT_EQ(storeNow(), QStringLiteral("300009"));
    EXPECT_EQ(SpTool::getCashierInfo().id, QStringLiteral("400001"));

    // The same account's copy, its values recorded under another employee.
    core::Json other = keptFor(kZhang);
    ASSERT_TRUE(other.is_object());
    other["employeeId"] = "200009";
    ASSERT_EQ(testsupport::waitFor(localdb::LoginUserDBManager::keepSellingValues(path(), kCompany,
                                                                                  QStringLiteral("zhangsan"), other))
                  .value(),
              1);
    loseThePreferences();
    ASSERT_FALSE(HasFatalFailure());
    logIn(kZhang);
    EXPECT_TRUE(testsupport::waitFor(offline.putBackSellingValues(kCompany, QStringLiteral("zhangsan"))).isEmpty());
    EXPECT_EQ(SpTool::getStoreInfo(), std::nullopt);
    EXPECT_FALSE(settings::PermissionDto::granted(SpTool::getPermission().recordsheetSaleBillcreate));
}

// The copy follows the values as they change after the login: the sync of
// the store and of the rights from the back end, and a new goods generation.
TEST_F(OfflineSellingValuesTest, TheKeptValuesFollowTheSyncAndTheGoods)
{
    loginAs();
    chooseDemoStore();
    ASSERT_TRUE(testsupport::waitFor(offline.insertLoginUser(kCompany, SpTool::getLoginUser(), QStringLiteral("demo123"),
                                                             QStringLiteral("zhangsan")))
                    .ok());
    drainFileJobs();
    ASSERT_TRUE(keptFor(kZhang)["values"]["permission"].is_null());

    QObject context;
    for (const auto kind : {login::SyncInfoType::storeInfo, login::SyncInfoType::permissionConfig}) {
        const auto synced = testsupport::waitFor(login::backendSyncSteps().syncInfo(&context, kind));
        ASSERT_EQ(synced.status, login::SyncStepOutcome::Status::Done) << synced.error.toStdString();
    }
    drainFileJobs();
    core::Json values = keptFor(kZhang)["values"];
    ASSERT_TRUE(values["STORE_INFO"].is_object()) << values.dump();
    EXPECT_FALSE(values["STORE_INFO"]["paywayList"].empty()) << "the store's ways of payment";
    EXPECT_EQ(values["permission"]["recordsheetSaleBillcreate"], true) << values.dump();
    EXPECT_TRUE(values["system_config"].is_object());

    localdb::DatabaseConfig goods = localdb::DatabaseConfig::load();
    goods.hasPtypeData = true;
    goods.setPtypeTimestamp(1765900000777);
    ASSERT_TRUE(testsupport::waitFor(goods.save()));
    drainFileJobs();
    values = keptFor(kZhang)["values"];
    EXPECT_EQ(values["database_config"]["ptypeTableTimestamp"], 1765900000777) << values.dump();
}

} // namespace offlinesellingvaluestest
