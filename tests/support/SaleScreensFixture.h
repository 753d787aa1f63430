#pragma once

// A sale on the real screens against the simulator, as a cashier makes it:
// the main window with the sale hotkeys, the normal sale page with the real
// checkout and the till's own print, drawer and voice services, goods
// scanned into the scan field, and what the cashier then sees: the checkout,
// the buttons of the dialog on top, toasts, and what the simulator kept.
// Only the devices are replaced: the printer is a file whose bytes are read
// back as paper, the sound device and the speech engine record.

#include "BookedBill.h"
#include "DemoStore.h"
#include "EscPosDecoder.h"
#include "KeysAtPace.h"
#include "ScanPayScreens.h"
#include "SimFixture.h"
#include "backend/RequestUi.h"
#include "backendsim/Simulator.h"
#include "backendsim/Store.h"
#include "checkout/CheckoutDialog.h"
#include "checkout/PaymentPanel.h"
#include "checkout/ScanPayDialogs.h"
#include "checkout/SettlementKeypad.h"
#include "devices/voice/NotifyVoice.h"
#include "devices/voice/Speech.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/PaymentsInFlight.h"
#include "model/calls/PaymentVoice.h"
#include "sale/BillEditSaleFreshPage.h"
#include "sale/BillEditSaleNormalPage.h"
#include "sale/BillSubmitCheckout.h"
#include "sale/SaleHotkeys.h"
#include "sale/ScanPay.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpTool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace salescreens {

// The speech engine: what the till says, in order.
class SpokenEngine : public devices::SpeechEngine {
public:
    explicit SpokenEngine(QStringList& spoken) : spoken_(spoken) {}
    std::optional<QStringList> languages() override { return QStringList{QStringLiteral("zh-CN")}; }
    void setLanguage(const QString&) override {}
    void setVolume(double) override {}
    void setSpeechRate(double) override {}
    void setPitch(double) override {}
    void stop() override {}
    void speak(const QString& text) override
    {
        if (!text.isEmpty())
            spoken_ << text;
    }

private:
    QStringList& spoken_;
};

// The sound device: the clip file names in order.
class PlayedClip : public devices::ClipPlayer {
public:
    PlayedClip(QString name, QStringList& played) : name_(std::move(name)), played_(played) {}
    void play() override { played_ << name_; }

private:
    QString name_;
    QStringList& played_;
};

} // namespace salescreens

class SaleScreensFixture : public SimTest {
protected:
    // A bottle of lemonade, 3.00 at the store.
    static inline const QString kSprite = QStringLiteral("6900000000028");
    static inline const QString kSpriteId = QStringLiteral("500002");
    // 纯棉T恤, 59.00 at the store.
    static inline const QString kShirt = QStringLiteral("6900000000059");
    static inline const QString kShirtId = QStringLiteral("500005");

    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        testsupport::saveDemoStore({testsupport::demoPayway("W1", "P1", 0, "现金"),
                                    testsupport::demoPayway("W2", "P2", 2, "聚合支付")});
        ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json{{"recordsheetSaleBillcreate", true}})));
        ASSERT_TRUE(run(settings::SpTool::saveSetting([] {
            settings::SettingDto s = settings::SpTool::getSetting();
            s.hotkeyMap = settings::SettingDto::defaultHotkeys();
            s.openTTS = true;
            return s;
        }())));
        // The devices behind the till's own services.
        ASSERT_TRUE(printerDir.isValid());
        ASSERT_TRUE(run(settings::prefs::save(settings::keys::printerFileSink, printerDir.filePath(QStringLiteral("printer.bin")))));
        devices::TTSUtil::setEngineFactory([this] { return std::make_unique<salescreens::SpokenEngine>(spoken); });
        devices::NotifyVoicePlugin::setPlayerFactory([this](const QString& path) {
            return std::make_unique<salescreens::PlayedClip>(QFileInfo(path).fileName(), sounds);
        });
        // The scan-pay confirmation of the bill calls, as the program installs it.
        model::setPaymentVoice(&devices::TtsPaymentVoice::instance());
        kit::HotkeyManager::resetForTests();
        kit::HotkeyManager::setClockForTests([this] { return keyClock; });
        kit::HotkeyManager::registerAllHotkey();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
    }
    void TearDown() override
    {
        backend::setRequestUi(&ui_.ui);
        window.reset();
        kit::Navigator::setGlobal(nullptr);
        kit::HotkeyManager::resetForTests();
        kit::HotkeyManager::setClockForTests({});
        model::setPaymentVoice(nullptr);
        devices::NotifyVoicePlugin::setPlayerFactory({});
        devices::TTSUtil::setEngineFactory({});
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    // A left click in the middle of `w` (or at `at`), as a finger on the screen.
    static void tap(QWidget* w, QPoint at = {})
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
        QApplication::processEvents();
    }

    // What came out of the printer so far.
    testsupport::VirtualPaper paper() const
    {
        QFile f(printerDir.filePath(QStringLiteral("printer.bin")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return testsupport::decodeEscPos(f.readAll());
    }
    std::size_t paperLines(testsupport::PaperLine::Kind kind) const
    {
        const auto lines = paper().lines;
        return std::size_t(std::count_if(lines.begin(), lines.end(), [kind](const auto& l) { return l.kind == kind; }));
    }
    // Receipts end with a cut; the drawer opens with its pulse.
    std::size_t receipts() const { return paperLines(testsupport::PaperLine::Kind::cut); }
    std::size_t drawers() const { return paperLines(testsupport::PaperLine::Kind::drawer); }
    void show(sale::SaleBusinessPage* shown)
    {
        window->navigator()->push(shown).then([](const QVariant&) {});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QApplication::processEvents();
    }
    // A sale screen shown with the real checkout behind its total button (the
    // pay box on the weighed screen), once its hotkeys are in place.
    void openSelling(sale::SellingScreenFrame* shown)
    {
        page = shown;
        shown->setCheckoutOpener(std::make_unique<sale::CheckoutDialogOpener>(shown, &shown->submitUi()));
        show(shown);
        ASSERT_TRUE(waitUntil([&] { return shown->hotkeys().registered(); }));
    }
    // The normal sale page.
    void openNormal() { openSelling(normal = new sale::BillEditSaleNormalPage); }
    // The weighed goods screen.
    void openFresh() { openSelling(fresh = new sale::BillEditSaleFreshPage); }
    // The weighed screen without a scale: a goods goes on as one piece.
    void weighWithoutScale()
    {
        ASSERT_TRUE(run(settings::SpTool::saveSetting([] {
            settings::SettingDto s = settings::SpTool::getSetting();
            s.openFreshWight = false;
            return s;
        }())));
    }
    // Stock of the lemonade and the shirt for every quantity typed: the back
    // end refuses a line beyond the stock of its goods.
    void stockLemonadeAndShirt()
    {
        sim().withStore([](backendsim::Store& s) {
            s.run("UPDATE sim_stock SET qty = 100000 WHERE ptype_id IN ('500002', '500005')");
        });
    }

    std::vector<model::GoodsDetailDto>& lines() { return page->business().goodsBillDto.outDetail; }
    // How much of the goods `ptypeId` the bill holds, over all its lines.
    core::Decimal quantityOf(const QString& ptypeId)
    {
        core::Decimal q;
        for (const auto& l : lines())
            if (l.ptypeId == ptypeId)
                q += l.unitQty;
        return q;
    }
    // The field the screen's scanner types into (the goods panel's search
    // field on the weighed screen).
    QLineEdit* scanField() const { return fresh ? fresh->goodsPanel()->searchField() : normal->scanField(); }
    // A code scanned at a scanner's pace while the scan field has the
    // keyboard: one piece more of the goods `ptypeId` on the bill.
    void scanIntoScanField(const QString& code, const QString& ptypeId)
    {
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == scanField(); }));
        const core::Decimal before = quantityOf(ptypeId);
        testsupport::KeysAtPace(window.get()).scan(code);
        ASSERT_TRUE(waitUntil([&] { return quantityOf(ptypeId) == before + core::Decimal(1); }))
            << "the scan field's code found nothing";
    }
    // Two bottles scanned into the scan field: 6.00.
    void ringUp()
    {
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == normal->scanField(); }));
            const size_t before = lines().empty() ? 0 : size_t(lines()[0].unitQty.toDouble());
            QTest::keyClicks(normal->scanField(), kSprite);
            QTest::keyClick(normal->scanField(), Qt::Key_Return);
            ASSERT_TRUE(waitUntil([&] { return !lines().empty() && size_t(lines()[0].unitQty.toDouble()) > before; }));
        }
        ASSERT_EQ(page->business().goodsBillDto.currencyBillTotal, "6");
    }
    void altKey(Qt::Key key)
    {
        keyClock += 600; // past the hotkeys' half-second gate
        QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(at, key, Qt::AltModifier);
        QApplication::processEvents();
    }

    // The shown dialog or page of this kind that is one of the window's
    // routes, once there is one; none after `ms`.
    template <class T>
    T* routeShown(int ms = 5000)
    {
        T* found = nullptr;
        waitUntil(
            [&] {
                for (auto* d : window->findChildren<T*>())
                    if (d->isVisible() && window->navigator()->contains(d))
                        found = d;
                return found != nullptr;
            },
            ms);
        return found;
    }
    QAbstractButton* buttonShown(const QString& text) { return testsupport::buttonShown(window.get(), text); }
    bool toastShown(const QString& text) { return testsupport::toastShown(window.get(), text); }
    // The words of the toasts the window holds.
    QStringList toastsShown() const
    {
        QStringList texts;
        for (auto* t : window->findChildren<kit::ZeltoToastView*>())
            texts << t->spec().message;
        return texts;
    }
    // Requests the till sent to a bill call ("submitGoodsBill").
    size_t sent(const std::string& path) { return sim().requestsTo("/sale/shopsale/bill/" + path).size(); }
    size_t paidBills()
    {
        size_t n = 0;
        sim().withStore([&](backendsim::Store& s) {
            n = s.query("SELECT vchcode FROM sim_bill WHERE pay_state = 'Paied' AND deleted = 0", {}).size();
        });
        return n;
    }
    checkout::CheckoutDialog* checkoutShown() { return testsupport::checkoutShown(window.get()); }
    // "收银" (the pay box on the weighed screen), cash, `amount` typed, "确定":
    // the bill the simulator then booked.
    testsupport::BookedBill payInCash(const char* amount)
    {
        const size_t before = sent("submitGoodsBill");
        tap(fresh ? static_cast<QWidget*>(fresh->findChild<QWidget*>(QStringLiteral("payBox")))
                  : static_cast<QWidget*>(normal->totalButton()));
        checkout::CheckoutDialog* dialog = checkoutShown();
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return {};
        const QPointer<checkout::CheckoutDialog> shown = dialog;
        testsupport::payCash(dialog, amount);
        EXPECT_TRUE(waitUntil([&] { return sent("submitGoodsBill") > before && lines().empty(); }))
            << "the bill was not saved; toasts: " << toastsShown().join(QStringLiteral(" | ")).toStdString()
            << "; cash typed: " << (shown ? shown->panel()->amountField(0)->text().toStdString() : "(closed)")
            << "; posts: " << sent("submitGoodsBill") - before;
        return testsupport::lastBookedBill(sim());
    }
    checkout::PaymentWaitingDialog* waitingShown() { return routeShown<checkout::PaymentWaitingDialog>(); }
    // The text of the shown dialog titled `title`, once there is one.
    QString dialogShown(const QString& title, int ms = 30000)
    {
        QString content;
        waitUntil(
            [&] {
                for (auto* d : window->findChildren<kit::CustomDialog*>())
                    if (d->isVisible() && d->titleLabel() && d->titleLabel()->property("plainText") == title)
                        content = d->descLabel() ? d->descLabel()->property("plainText").toString() : QStringLiteral("?");
                return !content.isEmpty();
            },
            ms);
        return content;
    }
    // The pending payment's questions: every `intervalMs`, for `limitMs`.
    void paceQuestions(long long intervalMs, long long limitMs = 60000)
    {
        ASSERT_TRUE(run(settings::prefs::save(settings::keys::payQueryIntervalMs, intervalMs)));
        ASSERT_TRUE(run(settings::prefs::save(settings::keys::payQueryLimitMs, limitMs)));
    }
    std::vector<localdb::PaymentInFlight> openFlights()
    {
        auto open = localdb::PaymentsInFlight::openRecords();
        EXPECT_TRUE(open.ok());
        return open.ok() ? open.value() : std::vector<localdb::PaymentInFlight>{};
    }
    // How every record of payments in flight ended (or stands), oldest first.
    std::vector<localdb::FlightState> flightStates()
    {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database();
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT id FROM payment_in_flight ORDER BY id")));
        std::vector<localdb::FlightState> out;
        while (q.next()) {
            const auto r = localdb::PaymentsInFlight::byId(db, q.value(0).toLongLong());
            if (r.ok() && r.value())
                out.push_back(r.value()->state);
        }
        return out;
    }
    bool checkoutOpen()
    {
        for (auto* d : window->findChildren<checkout::CheckoutDialog*>())
            if (window->navigator()->contains(d))
                return true;
        return false;
    }

    std::unique_ptr<kit::MainWindow> window;
    sale::SaleBusinessPage* page = nullptr;
    sale::BillEditSaleNormalPage* normal = nullptr;
    sale::BillEditSaleFreshPage* fresh = nullptr;
    qint64 keyClock = 1'000'000;
    QTemporaryDir printerDir;
    QStringList spoken; // what the speech engine was given
    QStringList sounds; // the clips the sound device played
};
