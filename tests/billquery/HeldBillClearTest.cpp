// "清空" after a held bill was taken back, on the normal sale screen with the
// real held-bill list, checkout and simulator: the next sale is a bill of its
// own, and the held bill stays on the back end as it was.
#include "SimFixture.h"

#include "backendsim/Store.h"
#include "billquery/BillQueryPage.h"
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
#include <algorithm>
#include <gtest/gtest.h>

using core::Decimal;

namespace held_clear_test {

const QString kSprite = QStringLiteral("6900000000028"); // 雪碧, 3.00
const QString kShirt = QStringLiteral("6900000000059");  // 纯棉T恤, 59.00

settings::StorePayway heldClearWay(const char* paywayId, long long type, const char* name)
{
    settings::StorePayway w;
    w.id = QString::fromLatin1(paywayId);
    w.paywayId = QString::fromLatin1(paywayId);
    w.paywayType = type;
    w.paywayName = QString::fromUtf8(name);
    w.atypeId = QStringLiteral("A") + w.paywayId.value_or(QString());
    w.atypeFullname = QString::fromUtf8(name);
    return w;
}

void tap(QWidget* w)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
}

class HeldBillClearTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreCashier cashier;
        cashier.id = QStringLiteral("400001");
        ASSERT_TRUE(run(settings::SpTool::saveCashierInfo(cashier)));
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.otypeFullname = QStringLiteral("演示超市一店");
        store.ktypeId = QStringLiteral("600001");
        store.ktypeName = QStringLiteral("一店仓库");
        store.btypeId = QStringLiteral("700001");
        store.btypeName = QStringLiteral("零售客户");
        store.paywayList = std::vector<settings::StorePayway>{heldClearWay("P1", 0, "现金")};
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
        ASSERT_TRUE(run(settings::SpTool::savePermission(
            core::Json{{"recordsheetSaleBillcreate", true},
                       {"recordsheetSaleBillview", true},
                       {"shopsalesalesettinggetGraft", true}})));
        kit::HotkeyManager::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);

        sale::CheckoutServices services = sale::CheckoutServices::fromTill();
        services.print = [](QObject*, model::BillType, model::GoodsBillDto, devices::BillPrintJob::Options)
            -> QCoro::Task<void> { co_return; };
        services.openCashBox = [](QObject*) -> QCoro::Task<void> { co_return; };
        page = new sale::BillEditSaleNormalPage;
        checkoutOpener = std::make_unique<sale::CheckoutDialogOpener>(page, nullptr, services);
        page->setCheckoutOpener(checkoutOpener.get());
        heldOpener = std::make_unique<billquery::BillQueryHeldOpener>(page);
        page->setHeldBillOpener(heldOpener.get());
        window->navigator()->push(page).then([](const QVariant&) {});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        window.reset();
        checkoutOpener.reset();
        heldOpener.reset();
        kit::Navigator::setGlobal(nullptr);
        kit::HotkeyManager::resetForTests();
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    std::vector<model::GoodsDetailDto>& lines() { return page->business().goodsBillDto.outDetail; }
    QString billCode() { return page->business().goodsBillDto.vchcode.value_or(QString()); }

    void scan(const QString& code)
    {
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
        const std::size_t before = lines().size();
        QTest::keyClicks(page->scanField(), code);
        QTest::keyClick(page->scanField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return lines().size() > before; })) << code.toStdString();
    }
    QWidget* topButton(const char* name) { return page->findChild<QWidget*>(QString::fromLatin1(name)); }

    // The sale's bills on the back end: code → pay state and goods.
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> savedBills()
    {
        std::map<std::string, std::pair<std::string, std::vector<std::string>>> out;
        sim().withStore([&](backendsim::Store& s) {
            for (const core::Json& b : s.query("SELECT vchcode, pay_state FROM sim_bill WHERE deleted = 0", {})) {
                auto& entry = out[b["vchcode"].get<std::string>()];
                entry.first = b["pay_state"].get<std::string>();
                for (const core::Json& d : s.query("SELECT ptype_id FROM sim_bill_detail WHERE vchcode = ? ORDER BY "
                                                   "row_no",
                                                   {b["vchcode"]}))
                    entry.second.push_back(d["ptype_id"].get<std::string>());
            }
        });
        return out;
    }

    std::unique_ptr<kit::MainWindow> window;
    sale::BillEditSaleNormalPage* page = nullptr;
    std::unique_ptr<sale::CheckoutDialogOpener> checkoutOpener;
    std::unique_ptr<billquery::BillQueryHeldOpener> heldOpener;
};

TEST_F(HeldBillClearTest, ClearingATakenBackHeldBillMakesTheNextSaleABillOfItsOwn)
{
    const auto before = savedBills();

    // A sprite held ("挂单").
    scan(kSprite);
    tap(page->draftButton());
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "the bill was not held";
    const auto saves = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill");
    ASSERT_EQ(saves.size(), 1u);
    const std::string heldCode = saves[0].json()["goodsBill"]["vchcode"].get<std::string>();

    // Taken back ("取单") from the held-bill list.
    tap(page->draftButton());
    billquery::BillQueryPage* list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        list = qobject_cast<billquery::BillQueryPage*>(window->navigator()->top());
        return list && !list->list()->isLoading() && !list->detail().isLoading();
    }));
    const auto& rows = list->rows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const auto& r) { return r.vchcode == QString::fromStdString(heldCode); });
    ASSERT_NE(row, rows.end());
    list->list()->tapRow(int(row - rows.begin()));
    ASSERT_TRUE(waitUntil([&] {
        return !list->detail().isLoading() && list->detail().shownVchcode() == QString::fromStdString(heldCode);
    }));
    // The rows drawn before the tap go with deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto takeBack = list->list()->findChildren<QPushButton*>(QStringLiteral("takeBack"));
    ASSERT_EQ(takeBack.size(), 1);
    tap(takeBack.front());
    ASSERT_TRUE(waitUntil([&] { return window->navigator()->top() == page && lines().size() == 1; }));
    EXPECT_EQ(billCode(), QString::fromStdString(heldCode));

    // Cleared, and a T-shirt sold for cash.
    tap(topButton("clearButton"));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); }));
    scan(kShirt);
    page->doSubmit();
    checkout::CheckoutDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const auto all = window->findChildren<checkout::CheckoutDialog*>();
        dialog = all.isEmpty() ? nullptr : all.last();
        return dialog != nullptr;
    }));
    ASSERT_FALSE(dialog->rules().paymentList.empty());
    EXPECT_TRUE(dialog->rules().paymentList[0].isSelected);
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "the cash sale did not close";

    // Two bills with two codes: the held sprite untouched, the paid T-shirt.
    const auto sales = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill");
    ASSERT_EQ(sales.size(), 2u);
    const std::string saleCode = sales[1].json()["goodsBill"]["vchcode"].get<std::string>();
    EXPECT_NE(saleCode, heldCode);
    auto after = savedBills();
    for (const auto& [code, _] : before)
        after.erase(code);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[heldCode].first, "UnPay");
    EXPECT_EQ(after[heldCode].second, std::vector<std::string>{"500002"});
    EXPECT_EQ(after[saleCode].first, "Paied");
    EXPECT_EQ(after[saleCode].second, std::vector<std::string>{"500005"});
}

} // namespace held_clear_test
