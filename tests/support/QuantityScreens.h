#pragma once

// The sale screens with the store's promotions as the login keeps them, for
// tests that type quantities into the rows of their tables against the
// simulator: the normal screen (SaleScreenTest) with the return and exchange
// screens of a sold bill, and the weighed-goods screen with its cards. The
// keys go into the real quantity fields, taps land on the real controls.
#include "SaleScreenFixture.h"

#include "backendsim/Store.h"
#include "goods/GoodsBindBatchPage.h"
#include "goods/PtypeModel.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "model/order/OrderBillList.h"
#include "pricing/promotion/PromotionList.h"
#include "sale/BillEditSaleFreshPage.h"
#include "sale/BillEditSaleFreshTable.h"
#include "sale/BillEditSaleTable.h"
#include "sale/BillSubmitCheckout.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// The store's promotions cached as the login caches them, and stock for
// every quantity typed (the back end refuses a line beyond the stock of its
// goods).
inline void cacheStorePromotions(backendsim::Simulator& sim)
{
    auto loading = pricing::PromotionModel::getFullPromotionList(nullptr, false);
    const auto promotions = waitFor(std::move(loading), kAwaitMs);
    ASSERT_TRUE(promotions && promotions.value());
    ASSERT_TRUE(waitFor(pricing::PromotionListCache::savePromotionList(*promotions.value()), kAwaitMs));
    sim.withStore([](backendsim::Store& s) {
        s.run("UPDATE sim_stock SET qty = 100000 WHERE ptype_id IN ('500002', '500003')");
    });
}

// The quantity field of row `row` of a sale table.
inline QLineEdit* quantityField(sale::BillEditSaleTable* table, int row)
{
    QWidget* shown = table && row < table->table()->rowCount() ? table->table()->row(row) : nullptr;
    return shown ? shown->findChild<QLineEdit*>(QStringLiteral("stepperField")) : nullptr;
}

// The work the screen queued after the last change (the scan field taking
// the keyboard back once a dialog closed, a redraw) runs, as it has by the
// time a cashier's hand reaches the screen; a walk starts from there. What
// one round queues runs in the next.
inline void settle()
{
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
}

// The row of a sale table that shows `name` with a quantity field, as the
// table is drawn now (the cashier taps what is on the screen); -1 when none.
inline int rowShowing(sale::BillEditSaleTable* table, const QString& name)
{
    for (int i = 0; table && i < table->table()->rowCount(); ++i) {
        QWidget* shown = table->table()->row(i);
        auto* label = shown ? shown->findChild<QLabel*>(QStringLiteral("goodsName")) : nullptr;
        if (label && label->text() == name && quantityField(table, i))
            return i;
    }
    return -1;
}

// The quantity row `row` of a sale table shows, in its field or as red text.
inline QString rowQuantity(sale::BillEditSaleTable* table, int row)
{
    if (QLineEdit* field = quantityField(table, row))
        return field->text();
    QWidget* shown = table->table()->row(row);
    auto* text = shown ? shown->findChild<QWidget*>(QStringLiteral("quantityText")) : nullptr;
    auto* label = text ? text->findChild<QLabel*>(QStringLiteral("cellText")) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

// A tap into a quantity field, all of it selected, and the keys.
inline void typeInto(QPointer<QLineEdit> field, const QString& keys)
{
    ASSERT_TRUE(field) << "no quantity field to type into";
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    ASSERT_TRUE(waitUntil([&] { return field && QApplication::focusWidget() == field; }, 30000))
        << (field ? "the quantity field never took the keyboard" : "the quantity field was replaced when tapped");
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, keys);
}

} // namespace testsupport

// The normal sale screen with the store's promotions; a sold bill's return
// and exchange screens open over it with the till's checkout.
class PromotedSaleScreenTest : public SaleScreenTest {
protected:
    // The water comes with a batch choice.
    static inline const QString waterCode = QStringLiteral("6900000000035");

    void SetUp() override
    {
        SaleScreenTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(testsupport::cacheStorePromotions(sim()));
        ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json{{"recordsheetSaleBillcreate", true},
                                                                     {"recordsheetSaleBillview", true},
                                                                     {"recordsheetSaleBackBillcreate", true},
                                                                     {"recordsheetSaleChangeBillcreate", true}})));
    }
    void TearDown() override
    {
        backOpener.reset();
        SaleScreenTest::TearDown();
    }

    static QLineEdit* quantityField(sale::BillEditSaleTable* table, int row)
    {
        return testsupport::quantityField(table, row);
    }
    static QString rowQuantity(sale::BillEditSaleTable* table, int row) { return testsupport::rowQuantity(table, row); }
    static void typeInto(QPointer<QLineEdit> field, const QString& keys) { testsupport::typeInto(field, keys); }

    // Scans the water; its batch choice is closed, the water goes on as it is.
    void scanWater() { scanWaterInto(page->scanField(), [this] { return lines().size(); }); }
    // The same into another screen's scan field, over its own lines.
    void scanWaterInto(QLineEdit* field, const std::function<size_t()>& count)
    {
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
        const size_t before = count();
        QTest::keyClicks(field, waterCode);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(waitUntil(
            [&] { return qobject_cast<goods::GoodsBindBatchPage*>(window->navigator()->top()) != nullptr; }));
        window->navigator()->pop();
        ASSERT_TRUE(waitUntil([&] { return count() == before + 1; }));
    }
    // A sold bill's return or exchange screen, with the till's checkout.
    template <class Page>
    Page* openFor(const std::string& vchcode)
    {
        model::OrderBillItem row;
        row.vchcode = QString::fromStdString(vchcode);
        row.vchtype = "SaleBill";
        row.businessType = QStringLiteral("SaleNormal");
        row.otypeId = QStringLiteral("300001");
        auto* shown = new Page(row);
        backOpener = std::make_unique<sale::CheckoutDialogOpener>(shown, nullptr, sale::CheckoutServices::fromTill());
        shown->setCheckoutOpener(backOpener.get());
        window->navigator()->push(shown).then([](const QVariant&) {});
        QApplication::processEvents();
        return shown;
    }
    // The sale on the screen paid with `cash`; the booked bill's code.
    std::string payInCash(const char* cash)
    {
        page->doSubmit();
        checkout::CheckoutDialog* dialog = checkoutShown();
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return {};
        payCash(dialog, cash);
        EXPECT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the checkout";
        const auto saves = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill");
        return saves.empty() ? std::string() : saves.back().json()["goodsBill"]["vchcode"].get<std::string>();
    }

    std::unique_ptr<sale::CheckoutDialogOpener> backOpener;
};

// The weighed-goods screen with the store's promotions and no scale, its
// checkout the till's with receipts and drawer left out.
class FreshScreenTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        // The store with its cash account: without one the checkout refuses.
        ASSERT_NO_FATAL_FAILURE(testsupport::saveDemoStore({testsupport::demoPayway("W1", "P1", 0, "现金")}));
        ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json{{"recordsheetSaleBillcreate", true}})));
        settings::SettingDto s = settings::SpTool::getSetting();
        s.openFreshWight = false;
        ASSERT_TRUE(run(settings::SpTool::saveSetting(s)));
        ASSERT_NO_FATAL_FAILURE(testsupport::cacheStorePromotions(sim()));
        kit::HotkeyManager::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
        page = new sale::BillEditSaleFreshPage;
        sale::CheckoutServices services = sale::CheckoutServices::fromTill();
        services.print = [](QObject*, model::BillType, model::GoodsBillDto, devices::BillPrintJob::Options)
            -> QCoro::Task<void> { co_return; };
        services.openCashBox = [](QObject*) -> QCoro::Task<void> { co_return; };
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
    std::vector<model::GoodsDetailDto>& lines() { return page->business().goodsBillDto.outDetail; }
    // The goods panel hands on the record of `code`; a card more. A batch
    // choice it brings is closed, the goods go on as they are.
    void pick(const QString& code)
    {
        model::BillPtypeRequest r;
        r.otypeId = QStringLiteral("300001");
        r.ktypeId = QStringLiteral("600001");
        r.filterValue = code;
        auto list = run(goods::PtypeModel::selectPtypeAndCombo(nullptr, 1, 40, r));
        ASSERT_TRUE(list && !list.value().empty());
        const size_t before = lines().size();
        page->onGoodsSelected(list.value().front()).then([] {});
        ASSERT_TRUE(waitUntil([&] {
            if (qobject_cast<goods::GoodsBindBatchPage*>(window->navigator()->top()))
                window->navigator()->pop();
            return lines().size() == before + 1;
        }));
    }
    QLineEdit* cardField(int index)
    {
        QWidget* card = page->billTable()->card(index);
        return card ? card->findChild<QLineEdit*>(QStringLiteral("stepperField")) : nullptr;
    }
    int cards()
    {
        int n = 0;
        while (page->billTable()->card(n))
            ++n;
        return n;
    }

    std::unique_ptr<kit::MainWindow> window;
    sale::BillEditSaleFreshPage* page = nullptr;
    std::unique_ptr<sale::CheckoutDialogOpener> opener;
};
