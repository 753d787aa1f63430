// Settling a sale as a cashier does on the real sale screens against the
// simulator. Scan payments: quick scan pay by Alt+F or its button on both
// sale screens, and the checkout's aggregated way; the real payment-code
// dialog takes the code typed by a keyboard-wedge scanner, the real waiting
// dialog shows while a pending payment is asked about, and the real "交易失败"
// dialog ends a payment that did not go through. Escape during a slow save
// leaves the checkout open. The screen's own dialogs of the checkout: the
// offline bill notice and the promotion update. The simulator's payment
// codes: ending in 9 pending then paid, 89 pending then failed, 99 pending
// for good, anything else paid.
#include "SimFixture.h"

#include "DemoStore.h"
#include "ScanPayScreens.h"
#include "backend/RequestUi.h"
#include "backendsim/Simulator.h"
#include "backendsim/Store.h"
#include "checkout/CheckoutDialog.h"
#include "checkout/PayCodeDialog.h"
#include "checkout/PaymentPanel.h"
#include "checkout/ScanPayDialogs.h"
#include "checkout/SettlementKeypad.h"
#include "goods/PtypeModel.h"
#include "kit/dialogs/KitRequestUi.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "localdb/DatabaseHelper.h"
#include "login/offline/OfflineDialog.h"
#include "login/sync/InfoSyncDialog.h"
#include "sale/BillEditSaleFreshPage.h"
#include "sale/BillEditSaleNormalPage.h"
#include "sale/BillSubmitCheckout.h"
#include "sale/SaleHotkeys.h"
#include "sale/ScanPay.h"
#include "settings/SpTool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>


namespace {

const QString kSprite = QStringLiteral("6900000000028"); // 3.00 a bottle

void tapScanScreen(QWidget* w, QPoint at = {})
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    QApplication::processEvents();
}

} // namespace

class SettleScreensTest : public SimTest {
protected:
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
            return s;
        }())));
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
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    // The till's printer, drawer and voice are noted, not used.
    void quiet(sale::ScanPayServices& s)
    {
        s.speak = [this](const QString& text) { spoken << text; };
        s.sound = [](bool) {};
        s.print = [this](QObject*, model::GoodsBillDto bill, core::Decimal) -> QCoro::Task<void> {
            printed.push_back(bill);
            co_return;
        };
    }
    void show(sale::SaleBusinessPage* shown)
    {
        window->navigator()->push(shown).then([](const QVariant&) {});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QApplication::processEvents();
    }
    void openNormal()
    {
        normal = new sale::BillEditSaleNormalPage;
        page = normal;
        sale::CheckoutServices services = sale::CheckoutServices::fromTill();
        quiet(services.scan);
        services.print = [this](QObject*, model::BillType, model::GoodsBillDto bill,
                                devices::BillPrintJob::Options) -> QCoro::Task<void> {
            printed.push_back(bill);
            co_return;
        };
        services.openCashBox = [this](QObject*) -> QCoro::Task<void> {
            ++drawers;
            co_return;
        };
        normal->setCheckoutOpener(std::make_unique<sale::CheckoutDialogOpener>(normal, &normal->submitUi(), services));
        quiet(normal->scanPay().services());
        show(normal);
        ASSERT_TRUE(waitUntil([&] { return normal->hotkeys().registered(); }));
    }

    std::vector<model::GoodsDetailDto>& lines() { return page->business().goodsBillDto.outDetail; }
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

    void scanPaymentCode(const QString& code)
    {
        ASSERT_TRUE(testsupport::scanPaymentCode(window.get(), code)) << "no payment-code dialog";
    }
    QAbstractButton* buttonShown(const QString& text) { return testsupport::buttonShown(window.get(), text); }
    checkout::PaymentWaitingDialog* waitingShown()
    {
        checkout::PaymentWaitingDialog* found = nullptr;
        waitUntil([&] {
            for (auto* d : window->findChildren<checkout::PaymentWaitingDialog*>())
                if (d->isVisible() && window->navigator()->contains(d))
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    bool waitingGone()
    {
        return waitUntil([&] { return !testsupport::paymentWaitingOpen(window.get(), window->navigator()); });
    }
    QString failureShown()
    {
        QString content;
        waitUntil([&] {
            for (auto* d : window->findChildren<kit::CustomDialog*>())
                if (d->isVisible() && d->titleLabel() && d->titleLabel()->property("plainText") == "交易失败")
                    content = d->descLabel() ? d->descLabel()->property("plainText").toString() : QStringLiteral("?");
            return !content.isEmpty();
        });
        return content;
    }
    bool toastShown(const QString& text)
    {
        return waitUntil([&] {
            for (auto* t : window->findChildren<kit::ZeltoToastView*>())
                if (t->spec().message == text)
                    return true;
            return false;
        });
    }
    size_t sent(const std::string& path) { return sim().requestsTo("/sale/shopsale/bill/" + path).size(); }
    size_t paidBills()
    {
        size_t n = 0;
        sim().withStore([&](backendsim::Store& s) {
            n = s.query("SELECT vchcode FROM sim_bill WHERE pay_state = 'Paied' AND deleted = 0", {}).size();
        });
        return n;
    }
    checkout::CheckoutDialog* checkoutShown()
    {
        checkout::CheckoutDialog* found = nullptr;
        waitUntil([&] {
            const auto all = window->findChildren<checkout::CheckoutDialog*>();
            found = all.isEmpty() ? nullptr : all.last();
            return found != nullptr;
        });
        return found;
    }
    bool checkoutOpen()
    {
        for (auto* d : window->findChildren<checkout::CheckoutDialog*>())
            if (window->navigator()->contains(d))
                return true;
        return false;
    }
    // The checkout opened from the total button, paid on its preselected
    // aggregated way with the keypad's confirm.
    void checkoutByScan()
    {
        tapScanScreen(normal->totalButton());
        checkout::CheckoutDialog* dialog = checkoutShown();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->rules().paymentList[1].isSelected); // the aggregated way
        tapScanScreen(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    }

    std::unique_ptr<kit::MainWindow> window;
    sale::SaleBusinessPage* page = nullptr;
    sale::BillEditSaleNormalPage* normal = nullptr;
    qint64 keyClock = 1'000'000;
    QStringList spoken;
    std::vector<model::GoodsBillDto> printed;
    int drawers = 0;
};

// ---- quick scan pay

TEST_F(SettleScreensTest, QuickScanPayByAltFPaysAndStartsANewBill)
{
    openNormal();
    ringUp();
    altKey(Qt::Key_F);
    scanPaymentCode(QStringLiteral("13456789011"));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the payment";
    EXPECT_TRUE(toastShown(QStringLiteral("支付成功")));
    EXPECT_EQ(sent("payOrderAndSaveBill"), 1u);
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/payOrderAndSaveBill")[0].json()["payInfo"]["authCode"],
              "13456789011");
    EXPECT_EQ(paidBills(), 1u);
    EXPECT_EQ(printed.size(), 1u);
}

TEST_F(SettleScreensTest, QuickScanPayOnTheWeighedGoodsScreen)
{
    settings::SettingDto setting = settings::SpTool::getSetting();
    setting.openFreshWight = false; // no scale at hand: the goods come as found
    ASSERT_TRUE(run(settings::SpTool::saveSetting(setting)));
    auto* fresh = new sale::BillEditSaleFreshPage;
    page = fresh;
    quiet(fresh->scanPay().services());
    show(fresh);
    model::BillPtypeRequest r;
    r.otypeId = QStringLiteral("300001");
    r.ktypeId = QStringLiteral("600001");
    r.filterValue = QStringLiteral("散装苹果");
    auto found = run(goods::PtypeModel::selectPtypeAndCombo(nullptr, 1, 40, r));
    ASSERT_TRUE(found && !found.value().empty());
    fresh->onGoodsSelected(found.value().front()).then([] {});
    ASSERT_TRUE(waitUntil([&] { return !lines().empty(); }));

    tapScanScreen(fresh->button(QStringLiteral("扫码支付")));
    scanPaymentCode(QStringLiteral("13456789011"));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the payment";
    EXPECT_EQ(paidBills(), 1u);
}

TEST_F(SettleScreensTest, APendingQuickScanPayShowsTheWaitingDialogUntilItIsPaid)
{
    openNormal();
    ringUp();
    sim().setFault("/sale/shopsale/bill/queryPayStatus", testsupport::lateAnswer(1500));
    tapScanScreen(normal->scanPayButton());
    scanPaymentCode(QStringLiteral("13456789019"));
    checkout::PaymentWaitingDialog* waiting = waitingShown();
    ASSERT_NE(waiting, nullptr) << "no waiting dialog while the payment is asked about";
    EXPECT_FALSE(lines().empty());
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); }, 10000)) << "no new bill once it was paid";
    EXPECT_TRUE(waitingGone());
    EXPECT_EQ(sent("queryPayStatus"), 1u);
    EXPECT_EQ(paidBills(), 1u);
}

TEST_F(SettleScreensTest, APendingQuickScanPayThatFailsEndsAsTheCashierChooses)
{
    openNormal();
    ringUp();
    // "取消": the saved bill is dropped, the sale stays on the screen.
    altKey(Qt::Key_F);
    scanPaymentCode(QStringLiteral("13456789089"));
    EXPECT_TRUE(failureShown().endsWith(QStringLiteral("余额不足")));
    window->grab().save(QDir(testsupport::artefactDir()).filePath(QStringLiteral("quick-scan-pay-failed.png")));
    tapScanScreen(buttonShown(QStringLiteral("取消")));
    ASSERT_TRUE(waitUntil([&] { return sent("logicalDeleteBill") == 1 && !normal->scanPay().running(); }));
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_EQ(sent("updateBillPayState"), 0u);

    // "已收到钱款", then "确定": the bill is marked paid and a new one starts.
    altKey(Qt::Key_F);
    scanPaymentCode(QStringLiteral("13456789089"));
    EXPECT_FALSE(failureShown().isEmpty());
    tapScanScreen(buttonShown(QStringLiteral("已收到钱款")));
    tapScanScreen(buttonShown(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the money was confirmed";
    EXPECT_EQ(sent("updateBillPayState"), 1u);
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/updateBillPayState")[0].json()["whetherPost"], true);
    EXPECT_EQ(sent("logicalDeleteBill"), 1u);
}

TEST_F(SettleScreensTest, TheCashierMayStopWaitingAndTheBillIsKept)
{
    openNormal();
    ringUp();
    altKey(Qt::Key_F);
    scanPaymentCode(QStringLiteral("13456789099")); // pending for good
    ASSERT_NE(waitingShown(), nullptr);
    tapScanScreen(buttonShown(checkout::PaymentWaitingDialog::kLeave));
    EXPECT_FALSE(failureShown().isEmpty());
    EXPECT_TRUE(waitingGone());
    tapScanScreen(buttonShown(QStringLiteral("取消")));
    ASSERT_TRUE(waitUntil([&] { return !normal->scanPay().running(); }));
    EXPECT_EQ(sent("logicalDeleteBill"), 0u); // the money may still come
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(SettleScreensTest, OfflineAltFSaysQuickScanPayIsNotOffered)
{
    openNormal();
    ringUp();
    backend::OfflineMode::setOffline(true);
    normal->rebuild();
    EXPECT_FALSE(normal->scanPayButton()->isVisible());
    altKey(Qt::Key_F);
    EXPECT_TRUE(toastShown(QStringLiteral("离线模式不可用")));
    EXPECT_EQ(sent("validationGoodsBill"), 0u);
}

// ---- the checkout's aggregated way

TEST_F(SettleScreensTest, CheckoutPaidByScanClosesAndStartsANewBill)
{
    openNormal();
    ringUp();
    checkoutByScan();
    scanPaymentCode(QStringLiteral("13456789011"));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the checkout";
    EXPECT_FALSE(checkoutOpen());
    EXPECT_EQ(paidBills(), 1u);
    EXPECT_EQ(sent("submitGoodsBill"), 0u);
}

TEST_F(SettleScreensTest, CheckoutWaitsOverItselfUntilAPendingPaymentIsPaid)
{
    openNormal();
    ringUp();
    sim().setFault("/sale/shopsale/bill/queryPayStatus", testsupport::lateAnswer(1500));
    checkoutByScan();
    scanPaymentCode(QStringLiteral("13456789019"));
    ASSERT_NE(waitingShown(), nullptr) << "no waiting dialog over the checkout";
    EXPECT_TRUE(checkoutOpen());
    window->grab().save(QDir(testsupport::artefactDir()).filePath(QStringLiteral("checkout-payment-waiting.png")));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); }, 10000)) << "no new bill once it was paid";
    EXPECT_TRUE(waitingGone());
    EXPECT_FALSE(checkoutOpen());
    EXPECT_EQ(paidBills(), 1u);
}

TEST_F(SettleScreensTest, CheckoutPendingPaymentThatFailsEndsAsTheCashierChooses)
{
    openNormal();
    ringUp();
    // "取消": the saved bill is dropped and the checkout stays for another try.
    checkoutByScan();
    scanPaymentCode(QStringLiteral("13456789089"));
    EXPECT_TRUE(failureShown().endsWith(QStringLiteral("余额不足")));
    tapScanScreen(buttonShown(QStringLiteral("取消")));
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_TRUE(waitUntil([&] { return sent("logicalDeleteBill") == 1 && !dialog->submitting(); }));
    EXPECT_TRUE(checkoutOpen());

    // "已收到钱款", then "确定": settled by hand, the checkout closes.
    tapScanScreen(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    scanPaymentCode(QStringLiteral("13456789089"));
    EXPECT_FALSE(failureShown().isEmpty());
    tapScanScreen(buttonShown(QStringLiteral("已收到钱款")));
    tapScanScreen(buttonShown(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the money was confirmed";
    EXPECT_FALSE(checkoutOpen());
    EXPECT_EQ(sent("updateBillPayState"), 1u);
}

TEST_F(SettleScreensTest, EscapeDuringASlowSaveLeavesTheCheckoutOpen)
{
    // The till's own loading overlay, as the cashier sees it.
    kit::KitRequestUi overlay({}, window->navigator());
    backend::setRequestUi(&overlay);
    openNormal();
    ringUp();
    sim().setFault("/sale/shopsale/bill/submitGoodsBill", testsupport::lateAnswer(2500));
    tapScanScreen(normal->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    tapScanScreen(dialog->panel()->wayButton(0)); // cash, the whole amount
    tapScanScreen(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return sent("submitGoodsBill") == 1; }));

    // The back key twice (the first one takes the loading overlay away) and
    // a touch outside the panel: the save is still running.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QApplication::processEvents();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QApplication::processEvents();
    tapScanScreen(dialog, QPoint(dialog->width() / 6, dialog->height() / 2));
    EXPECT_TRUE(checkoutOpen()) << "the checkout closed while its save ran";
    EXPECT_FALSE(lines().empty());

    ASSERT_TRUE(waitUntil([&] { return lines().empty(); }, 10000)) << "the saved bill did not settle";
    EXPECT_FALSE(checkoutOpen());
    EXPECT_EQ(sent("submitGoodsBill"), 1u);
    EXPECT_EQ(paidBills(), 1u);
    EXPECT_EQ(drawers, 1);
}

// ---- the screen's own dialogs of the checkout

TEST_F(SettleScreensTest, AnOfflineSaleEndsWithTheOfflineBillNotice)
{
    openNormal();
    ringUp();
    backend::OfflineMode::setOffline(true);
    tapScanScreen(normal->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->rules().paymentList[0].isSelected); // cash, the whole amount
    tapScanScreen(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the offline save";
    EXPECT_TRUE(waitUntil([&] {
        for (auto* d : window->findChildren<login::OfflineDialog*>())
            if (d->isVisible())
                return true;
        return false;
    })) << "the cashier is not told the bill was kept offline";
}

TEST_F(SettleScreensTest, AFailedPromotionCheckUpdatesThePromotionsAndClosesTheCheckout)
{
    openNormal();
    ringUp();
    sim().setFault("/sale/shopsale/bill/validationGoodsBill",
                   {200, R"({"code":200,"message":"","data":{"resultType":"CONFIRM","message":"促销核验不通过，请更新促销"}})",
                    0, 1});
    tapScanScreen(normal->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    tapScanScreen(dialog->panel()->wayButton(0)); // cash
    tapScanScreen(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    tapScanScreen(buttonShown(QStringLiteral("更新促销")));
    ASSERT_TRUE(waitUntil([&] { return !checkoutOpen(); }, 10000)) << "the checkout stayed after the update";
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/promotionExecute/getFullPromotionList").size(), 1u);
    EXPECT_EQ(sent("submitGoodsBill"), 0u);
    EXPECT_FALSE(lines().empty()); // the sale stays on the screen, priced again
}
