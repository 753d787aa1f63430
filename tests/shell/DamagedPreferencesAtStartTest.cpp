// The preference file damaged on the disk (random bytes over it, or cut
// short) as the till meets it at its next start, through the program's own
// start: the welcome screen opens the preferences, and the login screen tells
// the cashier what became of them before a saved login goes on.
#include "DamagedFile.h"
#include "OfflineLoginOnScreen.h"
#include "StartedTill.h"

#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "settings/PreferenceKey.h"
#include "settings/PreferenceKeys.h"
#include "settings/SettingDto.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

using settings::SpCustomUtil;
using testsupport::Damage;

namespace damagedpreferencestest {

class DamagedPreferencesAtStart : public testsupport::StartedTillTest, public ::testing::WithParamInterface<Damage> {
protected:
    // A printer setting of the cashier's own, kept since the first login.
    void setUpPrinter()
    {
        settings::SettingDto setting = settings::SpTool::getSetting();
        setting.printPaperWidth = 0;
        setting.printPaperCount = 2;
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(setting)));
    }
    // The program ends: its screens go and the preferences are written.
    void endTill()
    {
        closeTill();
        SpCustomUtil::close();
    }
    // The alert on the screen whose message is `text`, once there is one.
    kit::ZeltoPosAlertDialog* alertWith(const QString& text, int ms = 20000)
    {
        kit::ZeltoPosAlertDialog* found = nullptr;
        logintest::waitUntil(
            [&] {
                for (auto* alert : window->findChildren<kit::ZeltoPosAlertDialog*>())
                    if (alert->isVisible() && alert->messageLabel()->text() == text)
                        found = alert;
                return found != nullptr;
            },
            ms);
        return found;
    }
    // A login on a sound start; then both the preferences and their backup
    // are damaged while the till is down.
    void loginThenDamageBothFiles()
    {
        startAndLogIn();
        ASSERT_FALSE(HasFatalFailure());
        endTill();
        testsupport::damageFile(SpCustomUtil::preferencesPath(), GetParam());
        testsupport::damageFile(SpCustomUtil::backupPath(), GetParam());
    }
    static QStringList keptAside()
    {
        return QFileInfo(SpCustomUtil::preferencesPath())
            .dir()
            .entryList({QStringLiteral("shared_preferences_damaged_*.json")}, QDir::Files);
    }
    static QString asidePath(const QString& name)
    {
        return QFileInfo(SpCustomUtil::preferencesPath()).dir().filePath(name);
    }
};

// The backup of the last login comes back: the login-centre address and the
// printer settings, and the saved login goes on once the cashier has read it.
TEST_P(DamagedPreferencesAtStart, TheBackupComesBackAndTheCashierIsToldOnce)
{
    startAndLogIn();
    ASSERT_FALSE(HasFatalFailure());
    // Set after the first login; the next login's backup holds it.
    setUpPrinter();
    ASSERT_FALSE(HasFatalFailure());
    endTill();
    startAndLogIn(true);
    ASSERT_FALSE(HasFatalFailure());
    endTill();
    testsupport::damageFile(SpCustomUtil::preferencesPath(), GetParam());
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray damaged = testsupport::fileBytes(SpCustomUtil::preferencesPath());

    openTill();
    ASSERT_FALSE(HasFatalFailure());
    auto* alert = alertWith(SpCustomUtil::kRestoredFromBackupMessage);
    ASSERT_NE(alert, nullptr) << toastTexts().join(u'|').toStdString();
    screenshot(QStringLiteral("damaged-preferences-restored.png"));
    // The saved login waits for the cashier.
    EXPECT_EQ(home(), nullptr);
    EXPECT_EQ(settings::SpTool::getLoginCenterUrl(), simUrl());
    EXPECT_EQ(settings::prefs::get(settings::keys::printerFileSink), sinkPath);
    EXPECT_EQ(settings::SpTool::getSetting().printPaperWidth, 0);
    EXPECT_EQ(settings::SpTool::getSetting().printPaperCount, 2);
    const QStringList aside = keptAside();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(testsupport::fileBytes(asidePath(aside.front())), damaged);

    click(alert->submitButton());
    ASSERT_TRUE(logintest::waitUntil([&] { return home() && saleScreen(); }, 20000))
        << requestUi.toasts.join(u'|').toStdString();
    EXPECT_EQ(settings::SpTool::getSetting().printPaperCount, 2);

    // The next start has nothing to tell: the saved login goes straight on.
    endTill();
    startAndLogIn(true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(alertWith(SpCustomUtil::kRestoredFromBackupMessage, 0), nullptr);
    EXPECT_EQ(keptAside().size(), 1);
}

// Both files damaged: the defaults, and the cashier is told what to do.
TEST_P(DamagedPreferencesAtStart, WithTheBackupDamagedTooTheDefaultsAreToldAsSuch)
{
    ASSERT_NO_FATAL_FAILURE(loginThenDamageBothFiles());
    const QByteArray damaged = testsupport::fileBytes(SpCustomUtil::preferencesPath());
    const QByteArray damagedBackup = testsupport::fileBytes(SpCustomUtil::backupPath());

    openTill();
    ASSERT_FALSE(HasFatalFailure());
    auto* alert = alertWith(SpCustomUtil::kDefaultsInUseMessage);
    ASSERT_NE(alert, nullptr) << toastTexts().join(u'|').toStdString();
    screenshot(QStringLiteral("damaged-preferences-defaults.png"));
    EXPECT_EQ(settings::SpTool::getLoginCenterUrl(), settings::SpTool::kDefaultLoginCenterUrl);
    EXPECT_EQ(settings::prefs::get(settings::keys::printerFileSink), QString());
    EXPECT_TRUE(settings::SpTool::getLoginUser().isEmpty());
    const QStringList aside = keptAside();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(testsupport::fileBytes(asidePath(aside.front())), damaged);
    EXPECT_EQ(testsupport::fileBytes(SpCustomUtil::backupPath()), damagedBackup);

    click(alert->submitButton());
    ASSERT_TRUE(logintest::waitUntil([&] { return alertWith(SpCustomUtil::kDefaultsInUseMessage, 0) == nullptr; }));
    // Nobody is logged in: the login screen stays, for a first login.
    EXPECT_TRUE(qobject_cast<login::LoginPage*>(window->navigator()->topPage()));
    EXPECT_EQ(home(), nullptr);
}

// Both files damaged: the preferences know nobody, but the profile database
// still keeps the offline login of the last account login. Without a network
// the cashier logs in with it; a wrong password is still refused.
TEST_P(DamagedPreferencesAtStart, WithBothDamagedTheOfflineLoginStillLetsTheCashierIn)
{
    ASSERT_NO_FATAL_FAILURE(loginThenDamageBothFiles());

    openTill();
    ASSERT_FALSE(HasFatalFailure());
    auto* alert = alertWith(SpCustomUtil::kDefaultsInUseMessage);
    ASSERT_NE(alert, nullptr) << toastTexts().join(u'|').toStdString();
    click(alert->submitButton());
    ASSERT_TRUE(settings::SpTool::getLoginUser().isEmpty());
    QPointer<login::LoginPage> page = qobject_cast<login::LoginPage*>(window->navigator()->topPage());
    ASSERT_TRUE(page);
    const std::size_t sent = sim().requests().size();

    testsupport::logInOffline(page, QStringLiteral("演示超市"), QStringLiteral("zhangsan"), QStringLiteral("wrong"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(logintest::waitUntil(
        [&] { return toastTexts().contains(QString::fromUtf8(login::kNoOfflineUserMessage)); }, 20000))
        << toastTexts().join(u'|').toStdString();
    EXPECT_EQ(home(), nullptr);

    testsupport::logInOffline(page, QStringLiteral("演示超市"), QStringLiteral("zhangsan"), QStringLiteral("demo123"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(logintest::waitUntil([&] { return home() != nullptr; }, 20000)) << toastTexts().join(u'|').toStdString();
    screenshot(QStringLiteral("damaged-preferences-offline-login.png"));
    EXPECT_TRUE(backend::OfflineMode::isOffline());
    const auto user = settings::SpTool::getLoginUser();
    EXPECT_EQ(user.profileId, QStringLiteral("100001"));
    EXPECT_EQ(user.user, QStringLiteral("zhangsan"));
    EXPECT_EQ(sim().requests().size(), sent) << "nothing sent while offline";
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedPreferencesAtStart, ::testing::Values(Damage::RandomBytes, Damage::Truncated),
                         testsupport::damageName);

} // namespace damagedpreferencestest
