#pragma once

// The till started as the program starts it (the welcome screen, the login
// screen, or the automatic login of a till logged in before) against the
// simulator, in a 1920 x 1080 window, with a file printer; a cashier's
// presses, scans and cash payment on its real screens. For the GUI test
// programs that link the shell.

#include "LoginSimFixture.h"
#include "ScanPayScreens.h"

#include "checkout/CheckoutDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsSearchWorker.h"
#include "login/LoginPage.h"
#include "login/LoginSelectTab.h"
#include "login/StoreSelector.h"
#include "login/TapLabel.h"
#include "login/sync/InfoSyncRun.h"
#include "sale/BillEditSaleNormalPage.h"
#include "settings/PreferenceKeys.h"
#include "shell/StartUp.h"
#include "shell/home/HomeFrame.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace testsupport {

class StartedTillTest : public logintest::SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        ASSERT_TRUE(printerDir.isValid());
        sinkPath = printerDir.filePath(QStringLiteral("printer.bin"));
        ASSERT_TRUE(testsupport::waitFor(settings::prefs::save(settings::keys::printerFileSink, sinkPath)));
        login::LoginPage::setShowPrivacyNotice(false);
        login::InfoSyncRun::setDefaultCloseDelayMsForTests(10);
        kit::HotkeyManager::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        kit::ZeltoScreenUtil::init(QSizeF(1920, 1080));
    }
    void TearDown() override
    {
        closeTill();
        login::InfoSyncRun::setDefaultCloseDelayMsForTests(3000);
        login::LoginPage::setShowPrivacyNotice(true);
        kit::HotkeyManager::resetForTests();
        SimTest::TearDown();
    }

    static void click(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }
    // Puts text into a login field the way the on-screen input would (key
    // events cannot spell Chinese), over whatever was remembered there.
    static void fill(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
    }

    // Starts the till as the program does and logs the demo cashier in with
    // the password, through the store choice and the sync, up to the home. A
    // till that was logged in before logs in again by itself (with the sync).
    void startAndLogIn(bool loggedInBefore = false, const std::function<void()>& whileSyncing = {})
    {
        openTill();
        ASSERT_FALSE(HasFatalFailure());
        if (loggedInBefore) {
            ASSERT_TRUE(logintest::waitUntil([&] { return home() && saleScreen(); }, 20000)) << "no automatic login";
            return;
        }
        ASSERT_TRUE(logintest::waitUntil([&] { return qobject_cast<login::LoginPage*>(window->navigator()->topPage()); }));
        auto* page = qobject_cast<login::LoginPage*>(window->navigator()->topPage());
        page->tab()->passwordItem()->tapped();
        QApplication::processEvents();
        fill(page->companyEdit(), QStringLiteral("演示超市"));
        fill(page->userEdit(), QStringLiteral("zhangsan"));
        fill(page->pwdEdit(), QStringLiteral("demo123"));
        if (!page->form()->privacyCheck)
            click(page->privacyBox());
        ASSERT_TRUE(page->form()->privacyCheck);
        ASSERT_TRUE(page->loginButton()->isEnabled());
        click(page->loginButton());
        login::StoreSelector* selector = nullptr;
        ASSERT_TRUE(logintest::waitUntil([&] { return (selector = window->findChild<login::StoreSelector*>()) != nullptr; }))
            << requestUi.toasts.join(u'|').toStdString();
        ASSERT_TRUE(logintest::waitUntil([&] { return !selector->cashierFieldText().isEmpty(); }));
        click(selector->saveButton());
        if (whileSyncing)
            whileSyncing();
        ASSERT_TRUE(logintest::waitUntil([&] { return home() && saleScreen(); }, 20000))
            << requestUi.toasts.join(u'|').toStdString();
    }

    // The program started: its window on the screen with the welcome screen,
    // which goes on by itself to the login screen.
    void openTill()
    {
        window = shell::StartUpPage::build();
        // The screens of the program; tests elsewhere may have replaced them.
        backend::setRequestUi(&requestUi);
        login::setHomePageFactory([this] {
            if (beforeHome)
                beforeHome();
            return new shell::HomeFrame;
        });
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
    }

    // The program ended: its window and screens go, and the local database
    // (the search worker's connection too) is closed.
    void closeTill()
    {
        window.reset();
        kit::Navigator::setGlobal(nullptr);
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        localdb::GoodsSearchWorker::instance().close();
        localdb::DatabaseHelper::instance().close();
    }

    shell::HomeFrame* home() const
    {
        return window ? qobject_cast<shell::HomeFrame*>(window->navigator()->topPage()) : nullptr;
    }
    sale::BillEditSaleNormalPage* saleScreen() const
    {
        return home() ? qobject_cast<sale::BillEditSaleNormalPage*>(home()->body()) : nullptr;
    }
    std::vector<model::GoodsDetailDto>& lines() { return saleScreen()->business().goodsBillDto.outDetail; }
    core::Decimal quantity()
    {
        core::Decimal q;
        for (const auto& l : lines())
            q += l.unitQty;
        return q;
    }

    // A scanner at the scan field: the code's keys, then Enter.
    void typeCode(const QString& code)
    {
        QLineEdit* field = saleScreen()->scanField();
        ASSERT_TRUE(logintest::waitUntil([&] { return QApplication::focusWidget() == field; }));
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // The code scanned and its goods on the bill.
    void scan(const QString& code)
    {
        const core::Decimal before = quantity();
        typeCode(code);
        ASSERT_TRUE(logintest::waitUntil([&] { return quantity() != before; }))
            << code.toStdString() << " " << requestUi.toasts.join(u'|').toStdString();
    }

    // The checkout from the screen's button, cash 100 typed on the cash line
    // and the keypad's confirm.
    void payCash100()
    {
        click(saleScreen()->totalButton());
        checkout::CheckoutDialog* dialog = nullptr;
        ASSERT_TRUE(logintest::waitUntil([&] {
            const auto all = window->findChildren<checkout::CheckoutDialog*>();
            dialog = all.isEmpty() ? nullptr : all.last();
            return dialog != nullptr;
        })) << requestUi.toasts.join(u'|').toStdString();
        testsupport::payCash(dialog, "100");
    }
    void waitForNewBill()
    {
        ASSERT_TRUE(logintest::waitUntil([&] { return saleScreen() && lines().empty(); }))
            << "no new bill after the checkout " << toastTexts().join(u'|').toStdString();
    }
    // The texts of the toasts shown now.
    static QStringList toastTexts()
    {
        QStringList out;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* view = qobject_cast<kit::ZeltoToastView*>(w))
                out << view->spec().message;
        return out;
    }

    // A picture of the window for the reader of the test's artefacts.
    void screenshot(const QString& name)
    {
        QApplication::processEvents();
        const QString path = QDir(testsupport::artefactDir()).filePath(name);
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    }

    QTemporaryDir printerDir;
    QString sinkPath;
    std::unique_ptr<kit::MainWindow> window;
    // Run as the login lands on the home frame, before the frame is made.
    std::function<void()> beforeHome;
};

} // namespace testsupport
