#pragma once

// The normal sale screen in a 1920 × 1080 window against the simulator, as a
// cashier of the demo store with a cash and a bank way uses it: codes typed
// into the scan field as a scanner would, the checkout opened by the screen
// with its receipts and drawer recorded instead of done. For tests that link
// the sale and checkout libraries.
#include "DemoStore.h"
#include "ScanPayScreens.h"
#include "SimFixture.h"

#include "checkout/CheckoutDialog.h"
#include "checkout/PaymentPanel.h"
#include "checkout/SettlementKeypad.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "localdb/DatabaseHelper.h"
#include "sale/BillEditSaleNormalPage.h"
#include "sale/BillSubmitCheckout.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <vector>

class SaleScreenTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        testsupport::saveDemoStore(
            {testsupport::demoPayway("W1", "P1", 0, "现金"), testsupport::demoPayway("W5", "P5", 1, "银行卡")});
        ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json{{"recordsheetSaleBillcreate", true}})));
        kit::HotkeyManager::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);

        sale::CheckoutServices services = sale::CheckoutServices::fromTill();
        services.print = [this](QObject*, model::BillType, model::GoodsBillDto bill,
                                devices::BillPrintJob::Options) -> QCoro::Task<void> {
            printed.push_back(bill);
            co_return;
        };
        services.openCashBox = [this](QObject*) -> QCoro::Task<void> {
            drawerAfterSaves.push_back(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size());
            co_return;
        };
        page = new sale::BillEditSaleNormalPage;
        opener = std::make_unique<sale::CheckoutDialogOpener>(page, nullptr, services);
        page->setCheckoutOpener(opener.get());
        window->navigator()->push(page).then([](const QVariant&) {});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        window.reset();
        opener.reset();
        kit::Navigator::setGlobal(nullptr);
        kit::HotkeyManager::resetForTests();
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    static void tapOnce(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }

    std::vector<model::GoodsDetailDto>& lines() { return page->business().goodsBillDto.outDetail; }
    core::Decimal quantity()
    {
        core::Decimal q;
        for (const auto& l : lines())
            q += l.unitQty;
        return q;
    }
    // A code typed into the scan field and Enter; waits until the bill took it.
    void scan(const QString& code)
    {
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
        const core::Decimal before = quantity();
        QTest::keyClicks(page->scanField(), code);
        QTest::keyClick(page->scanField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return quantity() != before; })) << code.toStdString();
    }
    checkout::CheckoutDialog* checkoutShown() { return testsupport::checkoutShown(window.get()); }
    bool toastShown(const QString& text) { return testsupport::toastShown(window.get(), text); }
    // Cash chosen, the amount typed on the cash line, and the keypad's confirm.
    static void payCash(checkout::CheckoutDialog* dialog, const char* amount) { testsupport::payCash(dialog, amount); }

    std::unique_ptr<kit::MainWindow> window;
    sale::BillEditSaleNormalPage* page = nullptr;
    std::unique_ptr<sale::CheckoutDialogOpener> opener;
    std::vector<model::GoodsBillDto> printed;
    // How many bills had been saved each time the drawer opened.
    std::vector<size_t> drawerAfterSaves;
};
