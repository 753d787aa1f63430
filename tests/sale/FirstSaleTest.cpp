// A whole sale on the normal sale screen against the simulator: three codes
// scanned into the scan field, the checkout opened from the screen, cash 100
// typed and confirmed; the simulator holds the bill with its lines and
// payment, the drawer opened, and the screen shows a new empty bill. The same
// sale offline lands in the offline bill store.
#include "SimFixture.h"

#include "backend/OfflineMode.h"
#include "backendsim/Store.h"
#include "checkout/CheckoutDialog.h"
#include "checkout/PaymentPanel.h"
#include "checkout/SettlementKeypad.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "localdb/BillDBManager.h"
#include "localdb/DatabaseHelper.h"
#include "sale/BillEditSaleNormalPage.h"
#include "sale/BillSubmitCheckout.h"
#include "settings/SpTool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using core::Decimal;
using sale::BillEditSaleNormalPage;

namespace {

const QString kSpriteCode = QStringLiteral("6900000000028"); // 3.00 a bottle
const QString kShirtCode = QStringLiteral("6900000000059"); // 59.00

settings::StorePayway firstSaleWay(const char* id, const char* paywayId, long long type, const char* name)
{
    settings::StorePayway w;
    w.id = QString::fromLatin1(id);
    w.paywayId = QString::fromLatin1(paywayId);
    w.paywayType = type;
    w.paywayName = QString::fromUtf8(name);
    w.atypeId = QStringLiteral("A") + w.paywayId.value_or(QString());
    w.atypeFullname = QString::fromUtf8(name);
    return w;
}

void tapOnce(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
}

} // namespace

class FirstSaleTest : public SimTest {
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
        store.paywayList = std::vector<settings::StorePayway>{firstSaleWay("W1", "P1", 0, "现金"), firstSaleWay("W5", "P5", 1, "银行卡")};
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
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
        page = new BillEditSaleNormalPage;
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
    Decimal quantity()
    {
        Decimal q;
        for (const auto& l : lines())
            q += l.unitQty;
        return q;
    }
    void scan(const QString& code)
    {
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->scanField(); }));
        const Decimal before = quantity();
        QTest::keyClicks(page->scanField(), code);
        QTest::keyClick(page->scanField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return quantity() != before; })) << code.toStdString();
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
    // Cash chosen, 100 typed on the cash line, and the keypad's confirm.
    void payCash(checkout::CheckoutDialog* dialog, const char* amount)
    {
        auto& rules = dialog->rules();
        ASSERT_FALSE(rules.paymentList.empty());
        if (!rules.paymentList[0].isSelected)
            tapOnce(dialog->panel()->wayButton(0));
        kit::ZeltoTextField* cash = dialog->panel()->amountField(0);
        ASSERT_NE(cash, nullptr);
        QLineEdit* edit = cash->findChild<QLineEdit*>();
        QWidget* typed = edit ? static_cast<QWidget*>(edit) : static_cast<QWidget*>(cash);
        typed->setFocus();
        QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typed, QString::fromLatin1(amount));
        QApplication::processEvents();
        tapOnce(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    }
    void ringUp()
    {
        scan(kSpriteCode);
        scan(kShirtCode);
        scan(kSpriteCode);
        ASSERT_EQ(lines().size(), 2u);
        EXPECT_EQ(page->business().goodsBillDto.currencyBillTotal, "65");
    }

    std::unique_ptr<kit::MainWindow> window;
    BillEditSaleNormalPage* page = nullptr;
    std::unique_ptr<sale::CheckoutDialogOpener> opener;
    std::vector<model::GoodsBillDto> printed;
    std::vector<size_t> drawerAfterSaves;
};

TEST_F(FirstSaleTest, ThreeScannedCodesPaidInCash)
{
    ringUp();
    page->doSubmit();
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    payCash(dialog, "100");
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the checkout";

    const auto saves = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill");
    ASSERT_EQ(saves.size(), 1u);
    const std::string vchcode = saves[0].json()["goodsBill"]["vchcode"].get<std::string>();
    core::Json head, details, payments;
    sim().withStore([&](backendsim::Store& s) {
        head = s.query("SELECT pay_state, head FROM sim_bill WHERE vchcode = ?", {vchcode});
        details = s.query("SELECT ptype_id, unit_qty, currency_total FROM sim_bill_detail WHERE vchcode = ? AND side = "
                          "'outDetail' ORDER BY row_no",
                          {vchcode});
        payments = s.query("SELECT payway_id, payway_type, amount FROM sim_bill_payment WHERE vchcode = ? ORDER BY row_no",
                           {vchcode});
    });
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(head[0]["pay_state"], "Paied");
    const core::Json savedHead = core::Json::parse(head[0]["head"].get<std::string>());
    EXPECT_EQ(savedHead["pettyCash"], "35");
    EXPECT_EQ(savedHead["currencyBillTotal"], "65");
    // The lines as rung up: two sprites at 3.00, one T-shirt at 59.00.
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(details[0]["unit_qty"], "2");
    EXPECT_EQ(Decimal::parseOr0(details[0]["currency_total"].get<std::string>()), Decimal(6));
    EXPECT_EQ(details[1]["unit_qty"], "1");
    EXPECT_EQ(Decimal::parseOr0(details[1]["currency_total"].get<std::string>()), Decimal(59));
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0]["payway_id"], "P1");
    EXPECT_EQ(payments[0]["amount"], "65");
    const core::Json saveBody = saves[0].json();
    const core::Json& box = saveBody["goodsBill"]["cashBoxPayment"];
    EXPECT_EQ(box["amount"].get<double>(), 65.0);
    EXPECT_EQ(box["paymentType"], 2);

    EXPECT_EQ(drawerAfterSaves, std::vector<size_t>{1});
    EXPECT_NE(page->business().goodsBillDto.vchcode.value_or(QString()), QString::fromStdString(vchcode));
    EXPECT_EQ(settings::SpTool::getLastVchCode(), QString::fromStdString(vchcode));
}

TEST_F(FirstSaleTest, TheSameSaleOfflineLandsInTheOfflineStore)
{
    ringUp();
    backend::OfflineMode::setOffline(true);
    page->doSubmit();
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    payCash(dialog, "100");
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the offline save";

    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").empty());
    QSqlDatabase db = localdb::DatabaseHelper::instance().database(QStringLiteral("100001"));
    const auto kept = localdb::BillDBManager::selectSaleBill(db, QStringLiteral("100001"));
    ASSERT_TRUE(kept.ok());
    ASSERT_EQ(kept.value().size(), 1u);
    const model::GoodsBillDto& stored = kept.value()[0];
    EXPECT_EQ(stored.payState, QStringLiteral("Paied"));
    EXPECT_EQ(stored.pettyCash, "35");
    ASSERT_EQ(stored.outDetail.size(), 2u);
    ASSERT_EQ(stored.payment.size(), 1u);
    EXPECT_EQ(stored.payment[0].currencyAtypeTotal, "65");
    // It survives the database being closed and opened again (a restart).
    localdb::DatabaseHelper::instance().close();
    QSqlDatabase again = localdb::DatabaseHelper::instance().database(QStringLiteral("100001"));
    const auto reread = localdb::BillDBManager::selectSaleBill(again, QStringLiteral("100001"));
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(reread.value().size(), 1u);
}
