#pragma once

// The screens as the running till wires them: every seam the program fills
// (installAppScreens: the request layer's own toasts and loading dialogs,
// the sale bodies of the home frame, the menu's screens and the openers the
// feature folders reach each other through, the settings screen), a
// logged-in cashier of the demo store against the simulator, and a
// 1920 x 1080 window. Only the sound device is replaced. Tests reach each
// interface by pressing the real screen's control.

#include "LoginSimFixture.h"

#include "backend/StoreModel.h"
#include "billquery/BillQueryRules.h"
#include "devices/voice/NotifyVoice.h"
#include "goods/PtypeDetailPage.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/PaymentsInFlight.h"
#include "member/CreditsExchangeRules.h"
#include "member/MemberPageOpeners.h"
#include "member/MemberPaymentOpener.h"
#include "member/RechargeSettlement.h"
#include "member/VipDetailPage.h"
#include "settings/SpTool.h"
#include "shell/home/HomeFrame.h"
#include "shell/home/HomeMenu.h"
#include "shell/TillSeams.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <memory>
#include <vector>

namespace tillwiring {

using logintest::waitUntil;

// The till's sounds as they are asked for: the clip file names in order.
class RecordedClip : public devices::ClipPlayer {
public:
    RecordedClip(QString name, QStringList& played) : name_(std::move(name)), played_(played) {}
    void play() override { played_ << name_; }

private:
    QString name_;
    QStringList& played_;
};

class TillWiringTest : public logintest::SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        chooseDemoStore();
        // The demo store as the login stores it: its payment ways and its
        // stored-value password rule.
        auto store = testsupport::waitFor(backend::StoreModel::getStoreInfo(nullptr, QStringLiteral("300001"), false));
        ASSERT_TRUE(store.ok());
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveStoreInfo(store.value())));
        kit::HotkeyManager::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        kit::ZeltoScreenUtil::init(QSizeF(1920, 1080));
        shell::installAppScreens();
        // The sound device only: what the till plays is recorded.
        devices::NotifyVoicePlugin::setPlayerFactory([this](const QString& path) {
            return std::make_unique<RecordedClip>(QFileInfo(path).fileName(), sounds);
        });
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
    }
    void TearDown() override
    {
        // Dialogs still open close while whoever awaits them still exists.
        while (window->navigator()->depth() > 1 && window->navigator()->pop()) {
        }
        settle();
        window.reset();
        settle();
        kit::Navigator::setGlobal(nullptr);
        shell::clearTillSeams();
        devices::NotifyVoicePlugin::setPlayerFactory({});
        kit::HotkeyManager::resetForTests();
        kit::HotkeyManager::setClockForTests({});
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    static void settle(int rounds = 10)
    {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    static void grant(const core::Json& rights) { ASSERT_TRUE(testsupport::waitFor(settings::SpTool::savePermission(rights))); }
    // The records of payments in flight still open, oldest first.
    static std::vector<localdb::PaymentInFlight> openFlights()
    {
        auto open = localdb::PaymentsInFlight::openRecords();
        EXPECT_TRUE(open.ok());
        return open.ok() ? open.value() : std::vector<localdb::PaymentInFlight>{};
    }

    // The home as a login ends on it, with the sale screen of the page kind.
    shell::HomeFrame* openHome(long long billPageType = shell::HomeFrame::kNormalKind)
    {
        settings::SettingDto s = settings::SpTool::getSetting();
        s.billPageType = billPageType;
        EXPECT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(s)));
        auto* frame = new shell::HomeFrame;
        window->navigator()->push(frame);
        settle();
        return frame;
    }

    QWidget* top() const { return window->navigator()->top(); }
    // The newest shown widget of the kind (an answered dialog may wait to go).
    template <class T>
    T* shown() const
    {
        const auto all = window->findChildren<T*>();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)->isVisible())
                return *it;
        return nullptr;
    }
    template <class T>
    T* waitFor(int ms = 8000) const
    {
        T* found = nullptr;
        waitUntil([&] { return (found = shown<T>()) != nullptr; }, ms);
        return found;
    }
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window->findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    static void tap(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
    }
    // A keyboard-wedge scanner: the code's keys, then Enter.
    static void typeCode(QWidget* field, const QString& code)
    {
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }

    QStringList sounds;
    std::unique_ptr<kit::MainWindow> window;
};

} // namespace tillwiring
