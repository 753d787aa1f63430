// A credential store that refuses the login's secrets (a locked keyring the
// cashier did not unlock): the login completes, and the cashier reads why the
// next start will ask again, after the sync dialog and before the home screen
// takes the login screen's place.
#include "LoginWindowFixture.h"

#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "login/LoginPage.h"
#include "login/LoginSelectTab.h"
#include "login/StoreSelector.h"
#include "login/TapLabel.h"
#include "login/sync/InfoSyncDialog.h"
#include "login/sync/InfoSyncRun.h"
#include "settings/CredentialStore.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTest>

using namespace logintest;

namespace {

class SecretsRefusedTest : public LoginWindowTest {
protected:
    void SetUp() override
    {
        LoginWindowTest::SetUp();
        login::InfoSyncRun::setDefaultCloseDelayMsForTests(10);
        settings::CredentialStore::setWriteRefusalForTesting([](const QString&) { return true; });
    }
    void TearDown() override
    {
        settings::CredentialStore::setWriteRefusalForTesting({});
        LoginWindowTest::TearDown();
    }
    // The shown alert whose message is `text`.
    kit::ZeltoPosAlertDialog* alertWith(const QString& text) const
    {
        for (auto* alert : window->findChildren<kit::ZeltoPosAlertDialog*>())
            if (alert->isVisible() && alert->messageLabel() && alert->messageLabel()->text() == text)
                return alert;
        return nullptr;
    }
    bool syncDialogShown() const
    {
        for (auto* dialog : window->findChildren<login::InfoSyncDialog*>())
            if (dialog->isVisible())
                return true;
        return false;
    }
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->insert(text);
    }
};

} // namespace

TEST_F(SecretsRefusedTest, TheMessageStaysAfterTheSyncDialogUntilTheCashierConfirms)
{
    QWidget* home = nullptr;
    login::setHomePageFactory([&home] { return home = new QWidget; });
    auto* page = new login::LoginPage;
    window->navigator()->push(page);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    page->tab()->passwordItem()->tapped();
    type(page->companyEdit(), QStringLiteral("演示超市"));
    type(page->userEdit(), QStringLiteral("zhangsan"));
    type(page->pwdEdit(), QStringLiteral("demo123"));
    QTest::mouseClick(page->privacyBox(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page->form()->privacyCheck; }));
    QTest::mouseClick(page->loginButton(), Qt::LeftButton);
    login::StoreSelector* selector = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (selector = window->findChild<login::StoreSelector*>()) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return !selector->cashierFieldText().isEmpty(); }));
    QTest::mouseClick(selector->saveButton(), Qt::LeftButton);

    const QString message = QString::fromUtf8(login::kSecretsNotKeptMessage);
    ASSERT_TRUE(waitUntil([&] { return alertWith(message) != nullptr; }, 20000));
    // Over the login screen, with the sync dialog gone.
    EXPECT_FALSE(syncDialogShown());
    EXPECT_NE(window->navigator()->topPage(), home);

    // Time passes on the till's own timers (toasts, the sync dialog's close,
    // the login record): the message is still there, the home screen waits.
    QDeadlineTimer later(2500);
    while (!later.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    kit::ZeltoPosAlertDialog* alert = alertWith(message);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(home, nullptr);

    QTest::mouseClick(alert->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return home && window->navigator()->topPage() == home; }));
    EXPECT_EQ(alertWith(message), nullptr);
    EXPECT_FALSE(settings::SpTool::getAutoLogin());
}
