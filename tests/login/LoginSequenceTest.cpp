#include "LoginSimFixture.h"

#include "login/LoginForm.h"
#include "login/LoginSequence.h"
#include "login/StoreSelectorModel.h"
#include "login/sync/InfoSyncDialog.h"
#include "login/sync/InfoSyncRun.h"
#include "settings/CredentialStore.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpCustomUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

using namespace logintest;
using login::LoginSequence;
using login::SyncAnswer;
using login::SyncInfoType;
using settings::SpTool;

namespace {

// The login screen as the sequence sees it; dialogs answer as set up.
class RecordingScreen : public login::LoginScreenUi {
public:
    bool isShown() const override { return shown; }
    void clearFocus() override {}
    void showToast(const QString& message) override { toasts << message; }
    void showCentreToast(const QString& message) override { centreToasts << message; }
    QCoro::Task<void> showNoStoreDialog(QString text) override
    {
        alerts << text;
        co_return;
    }
    QCoro::Task<void> showNotice(QString text) override
    {
        notices << text;
        co_return;
    }
    QCoro::Task<bool> openStoreSelector(std::vector<settings::StoreInfo> stores) override
    {
        ++storeSelectors;
        storeCount = int(stores.size());
        if (!saveStore)
            co_return false;
        // "确定" on what the selector preselects.
        login::StoreSelectorModel model(std::move(stores), [](QString id) -> QCoro::Task<std::optional<settings::StoreInfo>> {
            co_return co_await login::loginServices().getStoreInfo(nullptr, id);
        });
        co_await model.start();
        const auto refusal = co_await model.save();
        co_return !refusal.has_value();
    }
    QCoro::Task<std::optional<login::LoginCompany>> chooseCompany(std::vector<login::LoginCompany> companies) override
    {
        offered = companies;
        if (chooseIndex < 0)
            co_return std::nullopt;
        co_return companies.at(chooseIndex);
    }
    QCoro::Task<SyncAnswer> showSyncDialog(std::vector<SyncInfoType> kinds) override
    {
        syncs.push_back(kinds);
        co_return syncAnswer;
    }
    void backToLogin() override { ++backToLogins; }
    void goHome() override { ++homes; }

    bool shown = true;
    bool saveStore = true;
    int chooseIndex = 0;
    SyncAnswer syncAnswer = SyncAnswer::Closed;
    QStringList toasts, centreToasts, alerts, notices;
    int storeSelectors = 0;
    int storeCount = 0;
    std::vector<login::LoginCompany> offered;
    std::vector<std::vector<SyncInfoType>> syncs;
    int backToLogins = 0;
    int homes = 0;
};

class LoginSequenceTest : public SimTest {
protected:
    login::LoginForm form;
    RecordingScreen screen;
    QObject context;
    LoginSequence sequence{&form, &screen, &context};

    void typeAccount(const QString& pwd = QStringLiteral("demo123"))
    {
        form.selectTab(false);
        form.setCompany(QStringLiteral("演示超市"));
        form.setUser(QStringLiteral("zhangsan"));
        form.setPwd(pwd);
        form.privacyCheck = true;
    }
    void typePhone()
    {
        testsupport::waitFor(login::loginServices().sendCode(nullptr, QStringLiteral("13800138000")));
        form.selectTab(true);
        form.setMobile(QStringLiteral("13800138000"));
        form.setSmsCodeInput(QString::fromLatin1(backendsim::Simulator::kDemoSmsCode));
        form.privacyCheck = true;
    }
    void click() { testsupport::waitFor(sequence.doLoginClick()); }
    // The rights, as the data sync after the store choice keeps them (the
    // recording screen's sync dialog runs no step): an offline login sells
    // with the store, the register and the rights of the last online one.
    void syncRights()
    {
        const auto synced = testsupport::waitFor(login::syncSteps().syncInfo(&context, SyncInfoType::permissionConfig));
        ASSERT_EQ(synced.status, login::SyncStepOutcome::Status::Done) << synced.error.toStdString();
    }
};

const std::vector<SyncInfoType> kFourKinds{SyncInfoType::storeInfo, SyncInfoType::permissionConfig,
                                           SyncInfoType::promotion, SyncInfoType::scoreConfiguration};

} // namespace

TEST_F(LoginSequenceTest, AccountLoginRunsToTheHomeScreen)
{
    typeAccount();
    click();
    ASSERT_EQ(screen.homes, 1) << screen.toasts.join(" | ").toStdString() << requestUi.toasts.join(" | ").toStdString();
    EXPECT_EQ(screen.storeSelectors, 1);
    EXPECT_EQ(screen.storeCount, 2);
    ASSERT_EQ(screen.syncs.size(), 1u);
    EXPECT_EQ(screen.syncs[0], kFourKinds);
    EXPECT_EQ(requestsTo("/sale/shopsale/shiftchanges/insertLoginRecord"), 1u);
    EXPECT_EQ(requestsTo("/sale/shopsale/systemConfig/getModelSwitchAndVersion"), 1u);

    // What the login leaves behind.
    const auto user = SpTool::getLoginUser();
    EXPECT_EQ(user.userCode, QStringLiteral("E001"));
    EXPECT_FALSE(user.authorization.value_or(QString()).isEmpty());
    EXPECT_TRUE(SpTool::getAutoLogin());
    EXPECT_GT(SpTool::getLoginTime(), 0);
    EXPECT_EQ(SpTool::getEtypeId(), QString());
    EXPECT_EQ(SpTool::getStoreInfo()->otypeId, QStringLiteral("300001"));
    EXPECT_EQ(SpTool::getCashierInfo().id, QStringLiteral("400001"));
    EXPECT_TRUE(SpTool::getVersionInfo().has_value());
    settings::SpCustomUtil::flush();
    QFile pref(settings::SpCustomUtil::preferencesPath()), backup(settings::SpCustomUtil::backupPath());
    ASSERT_TRUE(pref.open(QIODevice::ReadOnly));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    const QByteArray kept = pref.readAll();
    EXPECT_EQ(kept, backup.readAll());
    // The server session ids of the token stay out of the file (and so out of
    // its backup).
    ASSERT_TRUE(user.qxrSessionId.has_value() && user.redisKey.has_value());
    EXPECT_FALSE(kept.contains(user.qxrSessionId->toUtf8()));
    EXPECT_FALSE(kept.contains(user.redisKey->toUtf8()));

    // The offline copy holds the password the login centre accepted, as a
    // verifier, and no session ids.
    ASSERT_TRUE(waitUntil([&] { return !storedLogins().empty(); }));
    const auto found = testsupport::waitFor(offline.offlineLogin("演示超市", "demo123", "zhangsan"));
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found->size(), 1u);
    const auto copy = storedLogins().at(0);
    EXPECT_FALSE(copy.qxrSessionId.has_value());
    EXPECT_FALSE(copy.redisKey.has_value());
    EXPECT_FALSE(copy.authorization.has_value());
}

TEST_F(LoginSequenceTest, TheOfflineCopyIsKeptWithoutTheScreensDatabaseConnection)
{
    // The copy is written on a worker's own connection, which makes the
    // profile's file at the first login: the screen's connection is not
    // opened, and its first open later finds the file complete.
    const QString path = localdb::DatabaseHelper::filePath(QStringLiteral("100001"));
    ASSERT_FALSE(QFile::exists(path));
    typeAccount();
    click();
    ASSERT_EQ(screen.homes, 1);
    EXPECT_EQ(localdb::DatabaseHelper::instance().openProfileId(), QString());
    ASSERT_TRUE(QFile::exists(path));

    QSqlDatabase db = localdb::DatabaseHelper::instance().database();
    QSqlQuery mode(db);
    ASSERT_TRUE(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
    EXPECT_EQ(mode.value(0).toString(), QStringLiteral("wal"));
    mode.finish();
    EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), 0); // the open wrote nothing
    ASSERT_EQ(storedLogins().size(), 1u);

    // The next account login updates the copy while the screen holds the
    // file open; the screen sees the new verifier, and no second row.
    QSqlQuery before(db);
    ASSERT_TRUE(before.exec(QStringLiteral("SELECT pwd FROM login_user")) && before.next());
    const QString first = before.value(0).toString();
    before.finish();
    click();
    ASSERT_EQ(screen.homes, 2);
    QSqlQuery after(db);
    ASSERT_TRUE(after.exec(QStringLiteral("SELECT pwd FROM login_user")) && after.next());
    EXPECT_NE(after.value(0).toString(), first);
    EXPECT_FALSE(after.next());
    after.finish();
    const auto found = testsupport::waitFor(offline.offlineLogin("演示超市", "demo123", "zhangsan"));
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found->size(), 1u);
    EXPECT_TRUE(testsupport::waitFor(offline.offlineLogin("演示超市", "demo124", "zhangsan"))->empty());
}

TEST_F(LoginSequenceTest, ChecksStopTheLoginBeforeAnythingIsSent)
{
    typeAccount();
    form.privacyCheck = false;
    click();
    EXPECT_EQ(screen.toasts, QStringList{QStringLiteral("请勾选《服务协议》与《隐私条款》")});

    form.privacyCheck = true;
    form.company.clear();
    click();
    EXPECT_EQ(screen.toasts.last(), QStringLiteral("请输入公司名"));
    EXPECT_EQ(requestsTo("/app/login"), 0u);
}

TEST_F(LoginSequenceTest, FourthWrongPasswordAsksForTheCheckCode)
{
    typeAccount(QStringLiteral("wrong"));
    for (int i = 0; i < 3; ++i)
        click();
    EXPECT_EQ(form.errorPwdCount, 3);
    EXPECT_FALSE(form.checkCodeShown());
    click();
    EXPECT_EQ(form.errorPwdCount, 4);
    ASSERT_EQ(form.checkCode.size(), 4);
    EXPECT_EQ(requestUi.toasts.count(QStringLiteral("账号或密码错误")), 4);

    form.setCheckCodeInput(form.checkCode == "0000" ? QStringLiteral("1111") : QStringLiteral("0000"));
    click();
    EXPECT_EQ(screen.toasts.last(), QStringLiteral("验证码输入错误，请重新输入!"));
    EXPECT_EQ(requestsTo("/app/login"), 4u);

    // With the right code and password the login goes through.
    form.setCheckCodeInput(form.checkCode);
    form.setPwd(QStringLiteral("demo123"));
    click();
    EXPECT_EQ(screen.homes, 1);
}

TEST_F(LoginSequenceTest, PhoneLoginWithTwoCompaniesAsksWhichOne)
{
    typePhone();
    screen.chooseIndex = 1;
    click();
    ASSERT_EQ(screen.offered.size(), 2u);
    EXPECT_EQ(screen.offered[0].companyName, QStringLiteral("演示超市"));
    EXPECT_EQ(screen.offered[1].companyName, QStringLiteral("演示便利店"));
    EXPECT_EQ(screen.homes, 1);
    EXPECT_EQ(SpTool::getLoginUser().profileId, QStringLiteral("100002"));
    EXPECT_EQ(SpTool::getStoreInfo()->otypeId, QStringLiteral("310101"));
    // A phone login proves no password: no offline copy is made.
    QCoreApplication::processEvents();
    EXPECT_TRUE(storedLogins().empty());
}

TEST_F(LoginSequenceTest, PhoneLoginChooserClosedWithoutChoiceEndsTheLogin)
{
    typePhone();
    screen.chooseIndex = -1;
    click();
    EXPECT_EQ(requestsTo("/api/loginByProfileId"), 0u);
    EXPECT_EQ(screen.homes, 0);
}

TEST_F(LoginSequenceTest, PhoneLoginWithOneCompanyNeedsNoChooser)
{
    sim().exec("DELETE FROM account WHERE profile_id = '100002'");
    sim().exec("DELETE FROM employee WHERE profile_id = '100002'");
    typePhone();
    click();
    ASSERT_EQ(screen.homes, 1);
    EXPECT_TRUE(screen.offered.empty());
    EXPECT_EQ(SpTool::getLoginUser().profileId, QStringLiteral("100001"));
}

TEST_F(LoginSequenceTest, EmptyStoreListShowsWhyAndStops)
{
    sim().exec("DELETE FROM employee_store WHERE etype_id = '200001'");
    typeAccount();
    click();
    EXPECT_EQ(screen.alerts, QStringList{QString::fromUtf8(login::kNoStoreMessage)});
    EXPECT_EQ(screen.storeSelectors, 0);
    EXPECT_EQ(screen.homes, 0);
}

TEST_F(LoginSequenceTest, StoreSelectorLeftWithoutSaveEndsTheLogin)
{
    screen.saveStore = false;
    typeAccount();
    click();
    EXPECT_EQ(screen.storeSelectors, 1);
    EXPECT_TRUE(screen.syncs.empty());
    EXPECT_EQ(requestsTo("/sale/shopsale/shiftchanges/insertLoginRecord"), 0u);
}

TEST_F(LoginSequenceTest, SyncBackToLoginSwitchesAutomaticLoginOff)
{
    screen.syncAnswer = SyncAnswer::BackToLogin;
    typeAccount();
    click();
    EXPECT_EQ(screen.backToLogins, 1);
    EXPECT_FALSE(SpTool::getAutoLogin());
    EXPECT_EQ(screen.homes, 0);
    EXPECT_EQ(requestsTo("/sale/shopsale/shiftchanges/insertLoginRecord"), 0u);
}

TEST_F(LoginSequenceTest, FailingStepsEndTheSequenceWhereTheyHappen)
{
    sim().setFault("/sale/shopsale/shiftchanges/insertLoginRecord", backendsim::Fault{500, "", 0, 1});
    typeAccount();
    click();
    EXPECT_EQ(screen.homes, 0);
    // What was saved before stays saved, and the cashier can try again.
    EXPECT_TRUE(SpTool::getAutoLogin());
    click();
    EXPECT_EQ(screen.homes, 1);
}

TEST_F(LoginSequenceTest, RefusedCredentialStoreIsToldAndAutomaticLoginStaysOff)
{
    struct Refusal {
        Refusal() { settings::CredentialStore::setWriteRefusalForTesting([](const QString&) { return true; }); }
        ~Refusal() { settings::CredentialStore::setWriteRefusalForTesting({}); }
    } refusal;
    typeAccount();
    click();
    // The login completes; the cashier learns why the next start will ask again.
    EXPECT_EQ(screen.homes, 1);
    EXPECT_EQ(screen.notices, QStringList{QString::fromUtf8(login::kSecretsNotKeptMessage)});
    EXPECT_FALSE(SpTool::getAutoLogin());
    EXPECT_FALSE(LoginSequence::canAutoLogin());
}

TEST_F(LoginSequenceTest, ScreenGoneSkipsDialogsAndTheWayHome)
{
    typeAccount();
    screen.shown = false;
    click();
    EXPECT_EQ(screen.storeSelectors, 0);
    EXPECT_EQ(screen.homes, 0);
}

TEST_F(LoginSequenceTest, LocalGoodsDatabaseAddsGoodsToTheSync)
{
    loginAs();
    testsupport::waitFor(SpTool::saveDatabaseConfig(core::Json{{"enableLocalPtype", true}, {"loginSync", true}, {"autoSyncStock", true}}));
    auto kinds = kFourKinds;
    kinds.push_back(SyncInfoType::pType);
    EXPECT_EQ(sequence.syncKinds(false), kinds);
    EXPECT_EQ(sequence.syncKinds(true), kFourKinds);
    testsupport::waitFor(SpTool::saveDatabaseConfig(core::Json{{"enableLocalPtype", false}, {"loginSync", true}}));
    EXPECT_EQ(sequence.syncKinds(false), kFourKinds);
}

// The verifiers kept in the offline-login table, in row order.
static QStringList storedVerifiers()
{
    QStringList out;
    QSqlQuery q(localdb::DatabaseHelper::instance().database());
    if (q.exec(QStringLiteral("SELECT pwd FROM login_user ORDER BY id")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

TEST_F(LoginSequenceTest, AutomaticLoginSkipsTheStoreChoiceAndOnlyMakesALostOfflineCopyGood)
{
    typeAccount();
    click();
    ASSERT_EQ(screen.homes, 1);
    ASSERT_TRUE(waitUntil([&] { return !storedLogins().empty(); }));
    ASSERT_TRUE(LoginSequence::canAutoLogin());
    const QStringList verifiers = storedVerifiers();
    ASSERT_EQ(verifiers.size(), 1);

    const auto autoLogin = [&](RecordingScreen& again) {
        login::LoginForm form2;
        LoginSequence autoSeq(&form2, &again, &context);
        testsupport::waitFor(autoSeq.autoLogin());
    };
    // A copy there stays as it was: the automatic login checked no password.
    RecordingScreen again;
    autoLogin(again);
    EXPECT_EQ(again.storeSelectors, 0);
    ASSERT_EQ(again.syncs.size(), 1u);
    EXPECT_EQ(again.syncs[0], kFourKinds);
    EXPECT_EQ(again.homes, 1);
    EXPECT_EQ(requestsTo("/sale/shopsale/shiftchanges/insertLoginRecord"), 2u);
    EXPECT_EQ(storedVerifiers(), verifiers);

    // A copy lost (the profile database made anew) is made good with the
    // password remembered from the account login: the offline login works
    // again, with that password only.
    ASSERT_TRUE(QSqlQuery(localdb::DatabaseHelper::instance().database()).exec(QStringLiteral("DELETE FROM login_user")));
    RecordingScreen third;
    autoLogin(third);
    EXPECT_EQ(third.homes, 1);
    ASSERT_EQ(storedLogins().size(), 1u);
    EXPECT_NE(storedVerifiers(), verifiers) << "a verifier of its own, freshly salted";
    for (const auto& [pwd, matches] : {std::pair{"demo123", 1u}, std::pair{"wrong", 0u}}) {
        const auto found = testsupport::waitFor(offline.offlineLogin("演示超市", pwd, "zhangsan"));
        ASSERT_TRUE(found.ok()) << found.error().message.toStdString();
        EXPECT_EQ(found->size(), matches) << pwd;
    }

    // Without the flag, or after "取消" emptied the token, no automatic login.
    testsupport::waitFor(SpTool::saveAutoLogin(false));
    EXPECT_FALSE(LoginSequence::canAutoLogin());
}

TEST_F(LoginSequenceTest, OfflineLogin)
{
    // An online account login first leaves the offline copy.
    typeAccount();
    click();
    ASSERT_TRUE(waitUntil([&] { return !storedLogins().empty(); }));
    ASSERT_NO_FATAL_FAILURE(syncRights());
    testsupport::waitFor(SpTool::savePromotionList({core::Json{{"id", "1"}}}));
    // The copy is in the file, not in memory: it is found after the file is
    // closed, as after a restart.
    localdb::DatabaseHelper::instance().close();

    backend::OfflineMode::setOffline(true);
    const auto homesBefore = screen.homes;
    form.setPwd(QStringLiteral("wrong"));
    click();
    EXPECT_EQ(screen.centreToasts, QStringList{QString::fromUtf8(login::kNoOfflineUserMessage)});
    EXPECT_EQ(screen.homes, homesBefore);

    form.setPwd(QStringLiteral("demo123"));
    const auto sent = sim().requests().size();
    click();
    EXPECT_EQ(screen.homes, homesBefore + 1);
    EXPECT_EQ(sim().requests().size(), sent); // nothing sent offline
    EXPECT_FALSE(SpTool::getAutoLogin());
    // As stored: the running ones alone would be none for a list without dates.
    EXPECT_TRUE(settings::prefs::get(settings::keys::promotionList).empty());
    EXPECT_EQ(SpTool::getLoginUser().profileId, QStringLiteral("100001"));
    EXPECT_FALSE(SpTool::getLoginUser().authorization.has_value() && !SpTool::getLoginUser().authorization->isEmpty());
}

// An online login whose rights never came (its sync ended before them),
// then the offline login: the password matches, but the home would refuse
// every bill. The login says why and what to do, opens no home, and the
// saved login is the online one still, with its token and its automatic
// login, as if the offline login had not been tried.
TEST_F(LoginSequenceTest, AnOfflineLoginWithoutTheRightsSaysWhyAndKeepsTheSavedLogin)
{
    typeAccount();
    click();
    ASSERT_TRUE(waitUntil([&] { return !storedLogins().empty(); }));
    ASSERT_EQ(screen.homes, 1);
    ASSERT_TRUE(SpTool::getAutoLogin());
    const QString token = SpTool::getLoginUser().authorization.value_or(QString());
    ASSERT_FALSE(token.isEmpty());
    testsupport::waitFor(SpTool::savePromotionList({core::Json{{"id", "1"}}}));
    localdb::DatabaseHelper::instance().close();

    backend::OfflineMode::setOffline(true);
    click();
    EXPECT_EQ(screen.notices, QStringList{QString::fromUtf8(login::kOfflineCannotSellMessage)});
    EXPECT_EQ(screen.homes, 1);
    EXPECT_EQ(SpTool::getLoginUser().authorization, token);
    EXPECT_TRUE(SpTool::getAutoLogin());
    EXPECT_FALSE(settings::prefs::get(settings::keys::promotionList).empty());

    // Once a sync online keeps the rights, the same offline login sells.
    backend::OfflineMode::setOffline(false);
    ASSERT_NO_FATAL_FAILURE(syncRights());
    backend::OfflineMode::setOffline(true);
    click();
    EXPECT_EQ(screen.homes, 2);
}

TEST_F(LoginSequenceTest, OfflineLoginFromThePhoneTabUsesTheAccountFields)
{
    typeAccount();
    click();
    ASSERT_TRUE(waitUntil([&] { return !storedLogins().empty(); }));
    ASSERT_NO_FATAL_FAILURE(syncRights());
    backend::OfflineMode::setOffline(true);
    // The switch was turned on the account tab; the flag stays on the phone tab.
    form.selectTab(true);
    form.setMobile(QStringLiteral("13800138000"));
    const auto sent = sim().requests().size();

    // The phone tab's own checks still come first; then the account fields
    // decide, as they would from the account tab.
    struct Case {
        const char* smsCode;
        const char* pwd;
        const char* toast;       // the last ordinary toast, if any
        const char* centreToast; // the offline refusal, if any
        bool home;
    } cases[] = {
        {"", "demo123", "请输入验证码", nullptr, false},
        {"123456", "wrong", backend::kOfflineMessage, login::kNoOfflineUserMessage, false},
        {"123456", "", nullptr, login::kNoOfflineUserMessage, false}, // an empty password never matches
        {"123456", "demo123", backend::kOfflineMessage, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.smsCode) + " / " + c.pwd);
        screen.toasts.clear();
        screen.centreToasts.clear();
        const int homesBefore = screen.homes;
        form.setSmsCodeInput(QString::fromUtf8(c.smsCode));
        form.setPwd(QString::fromUtf8(c.pwd));
        click();
        EXPECT_EQ(screen.toasts.isEmpty() ? QString() : screen.toasts.last(), QString::fromUtf8(c.toast));
        EXPECT_EQ(screen.centreToasts.isEmpty() ? QString() : screen.centreToasts.last(), QString::fromUtf8(c.centreToast));
        EXPECT_EQ(screen.homes, homesBefore + (c.home ? 1 : 0));
    }
    EXPECT_EQ(sim().requests().size(), sent); // nothing sent offline
    EXPECT_EQ(SpTool::getLoginUser().profileId, QStringLiteral("100001"));
    EXPECT_EQ(SpTool::getLoginUser().user, QStringLiteral("zhangsan"));
    EXPECT_FALSE(SpTool::getAutoLogin());
}
