// The offline login on the login screen: an account login through the
// screen keeps its offline copy in the profile's database (the till's
// offline-login store), and with the connection gone the offline switch
// logs the same cashier in from that copy, up to the home.
#include "HomeBody.h"
#include "LoginSimFixture.h"

#include "backend/OfflineMode.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "login/LoginPage.h"
#include "login/LoginSequence.h"
#include "login/LoginSelectTab.h"
#include "login/StoreSelector.h"
#include "login/TapLabel.h"
#include "login/sync/InfoSyncRun.h"
#include "shell/home/HomeFrame.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace logintest;

namespace {

class LoginInterfacesTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        kit::HotkeyManager::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        kit::ZeltoScreenUtil::init(QSizeF(1920, 1080));
        login::LoginPage::setShowPrivacyNotice(false);
        login::InfoSyncRun::setDefaultCloseDelayMsForTests(10);
        // The home a login ends on, as the program sets it.
        login::setHomePageFactory([] { return new shell::HomeFrame; });
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        kit::Navigator::setGlobal(nullptr);
        login::setHomePageFactory({});
        login::InfoSyncRun::setDefaultCloseDelayMsForTests(3000);
        login::LoginPage::setShowPrivacyNotice(true);
        kit::HotkeyManager::resetForTests();
        SimTest::TearDown();
    }

    login::LoginPage* openLoginScreen()
    {
        auto* page = new login::LoginPage;
        if (window->navigator()->depth() == 0)
            window->navigator()->push(page);
        else
            window->navigator()->pushReplacement(page);
        QApplication::processEvents();
        page->tab()->passwordItem()->tapped();
        QApplication::processEvents();
        return page;
    }
    // The account fields, over whatever was remembered there: each emptied
    // first, as a remembered password typed over is emptied, not replaced.
    static void fillAccount(login::LoginPage* page, const QString& password)
    {
        for (auto [edit, text] : {std::pair{page->companyEdit(), QStringLiteral("演示超市")},
                                  std::pair{page->userEdit(), QStringLiteral("zhangsan")}, std::pair{page->pwdEdit(), password}}) {
            edit->setFocus();
            edit->selectAll();
            edit->del();
            edit->insert(text);
        }
        if (!page->form()->privacyCheck)
            QTest::mouseClick(page->privacyBox(), Qt::LeftButton);
    }
    bool atHome() const { return qobject_cast<shell::HomeFrame*>(window->navigator()->topPage()) != nullptr; }

    ScopedSaleBody saleBody; // the placeholder: no sale screen asks the back end
    std::unique_ptr<kit::MainWindow> window;
};

} // namespace

TEST_F(LoginInterfacesTest, AnOfflineLoginFindsTheCopyTheAccountLoginKept)
{
    login::LoginPage* page = openLoginScreen();
    fillAccount(page, QStringLiteral("demo123"));
    QTest::mouseClick(page->loginButton(), Qt::LeftButton);
    login::StoreSelector* selector = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (selector = window->findChild<login::StoreSelector*>()) != nullptr; }))
        << requestUi.toasts.join(u'|').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !selector->cashierFieldText().isEmpty(); }));
    QTest::mouseClick(selector->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return atHome(); }, 20000)) << requestUi.toasts.join(u'|').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !storedLogins().empty(); }));

    // The connection is gone; the login screen's offline switch.
    backend::OfflineMode::setOffline(true);
    const size_t sent = sim().requests().size();
    struct Case {
        const char* password;
        bool home;
    };
    for (const Case c : {Case{"wrong", false}, Case{"demo123", true}}) {
        SCOPED_TRACE(c.password);
        page = openLoginScreen();
        ASSERT_TRUE(page->offlineRow()->isVisible());
        if (!page->offlineSwitch()->value())
            QTest::mouseClick(page->offlineSwitch(), Qt::LeftButton);
        ASSERT_TRUE(page->offlineSwitch()->value());
        fillAccount(page, QString::fromLatin1(c.password));
        // The button takes a tap once the page has redrawn the filled form.
        ASSERT_TRUE(waitUntil([&] { return page->loginButton()->isEnabled(); }));
        QTest::mouseClick(page->loginButton(), Qt::LeftButton);
        if (c.home) {
            EXPECT_TRUE(waitUntil([&] { return atHome(); }, 20000));
        } else {
            // A wrong password is told and never reaches the home.
            EXPECT_TRUE(waitUntil([&] {
                for (auto* t : window->findChildren<kit::ZeltoToastView*>())
                    if (t->spec().message == QString::fromUtf8(login::kNoOfflineUserMessage))
                        return true;
                return false;
            }, 20000));
            EXPECT_FALSE(atHome());
        }
    }
    EXPECT_EQ(sim().requests().size(), sent) << "nothing is sent offline";
}
