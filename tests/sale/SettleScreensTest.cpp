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
#include "SaleScreensFixture.h"

#include "checkout/PayCodeDialog.h"
#include "checkout/ScanPayDialogs.h"
#include "goods/PtypeModel.h"
#include "kit/dialogs/KitRequestUi.h"
#include "kit/fields/ZeltoTextField.h"
#include "login/offline/OfflineDialog.h"
#include "login/sync/InfoSyncDialog.h"
#include "sale/BillEditSaleFreshPage.h"

#include <QDir>
#include <QLineEdit>

class SettleScreensTest : public SaleScreensFixture {
protected:
    void scanPaymentCode(const QString& code)
    {
        ASSERT_TRUE(testsupport::scanPaymentCode(window.get(), code)) << "no payment-code dialog";
    }
    checkout::PaymentWaitingDialog* waitingShown() { return routeShown<checkout::PaymentWaitingDialog>(); }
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
    // The checkout opened from the total button, paid on its preselected
    // aggregated way with the keypad's confirm.
    void checkoutByScan()
    {
        tap(normal->totalButton());
        checkout::CheckoutDialog* dialog = checkoutShown();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->rules().paymentList[1].isSelected); // the aggregated way
        tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    }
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
    // The receipt comes out of the printer, and the payment is spoken.
    EXPECT_TRUE(waitUntil([&] { return receipts() == 1u; })) << paper().dump().toStdString();
    EXPECT_TRUE(waitUntil([&] { return spoken.contains(QStringLiteral("扫码支付成功收款6元")); }))
        << spoken.join(u'|').toStdString();
}

TEST_F(SettleScreensTest, QuickScanPayOnTheWeighedGoodsScreen)
{
    settings::SettingDto setting = settings::SpTool::getSetting();
    setting.openFreshWight = false; // no scale at hand: the goods come as found
    ASSERT_TRUE(run(settings::SpTool::saveSetting(setting)));
    auto* fresh = new sale::BillEditSaleFreshPage;
    page = fresh;
    show(fresh);
    model::BillPtypeRequest r;
    r.otypeId = QStringLiteral("300001");
    r.ktypeId = QStringLiteral("600001");
    r.filterValue = QStringLiteral("散装苹果");
    auto found = run(goods::PtypeModel::selectPtypeAndCombo(nullptr, 1, 40, r));
    ASSERT_TRUE(found && !found.value().empty());
    fresh->onGoodsSelected(found.value().front()).then([] {});
    ASSERT_TRUE(waitUntil([&] { return !lines().empty(); }));

    tap(fresh->button(QStringLiteral("扫码支付")));
    scanPaymentCode(QStringLiteral("13456789011"));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the payment";
    EXPECT_EQ(paidBills(), 1u);
}

TEST_F(SettleScreensTest, APendingQuickScanPayShowsTheWaitingDialogUntilItIsPaid)
{
    openNormal();
    ringUp();
    sim().setFault("/sale/shopsale/bill/queryPayStatus", testsupport::lateAnswer(1500));
    tap(normal->scanPayButton());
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
    tap(buttonShown(QStringLiteral("取消")));
    ASSERT_TRUE(waitUntil([&] { return sent("logicalDeleteBill") == 1 && !normal->scanPay().running(); }));
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_EQ(sent("updateBillPayState"), 0u);

    // "已收到钱款", then "确定": the bill is marked paid and a new one starts.
    altKey(Qt::Key_F);
    scanPaymentCode(QStringLiteral("13456789089"));
    EXPECT_FALSE(failureShown().isEmpty());
    tap(buttonShown(QStringLiteral("已收到钱款")));
    tap(buttonShown(QStringLiteral("确定")));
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
    tap(buttonShown(checkout::PaymentWaitingDialog::kLeave));
    EXPECT_FALSE(failureShown().isEmpty());
    EXPECT_TRUE(waitingGone());
    tap(buttonShown(QStringLiteral("取消")));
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
    tap(buttonShown(QStringLiteral("取消")));
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_TRUE(waitUntil([&] { return sent("logicalDeleteBill") == 1 && !dialog->submitting(); }));
    EXPECT_TRUE(checkoutOpen());

    // "已收到钱款", then "确定": settled by hand, the checkout closes.
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    scanPaymentCode(QStringLiteral("13456789089"));
    EXPECT_FALSE(failureShown().isEmpty());
    tap(buttonShown(QStringLiteral("已收到钱款")));
    tap(buttonShown(QStringLiteral("确定")));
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
    tap(normal->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    tap(dialog->panel()->wayButton(0)); // cash, the whole amount
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return sent("submitGoodsBill") == 1; }));

    // The back key twice (the first one takes the loading overlay away) and
    // a touch outside the panel: the save is still running.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QApplication::processEvents();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QApplication::processEvents();
    tap(dialog, QPoint(dialog->width() / 6, dialog->height() / 2));
    EXPECT_TRUE(checkoutOpen()) << "the checkout closed while its save ran";
    EXPECT_FALSE(lines().empty());

    ASSERT_TRUE(waitUntil([&] { return lines().empty(); }, 10000)) << "the saved bill did not settle";
    EXPECT_FALSE(checkoutOpen());
    EXPECT_EQ(sent("submitGoodsBill"), 1u);
    EXPECT_EQ(paidBills(), 1u);
    EXPECT_TRUE(waitUntil([&] { return drawers() == 1u; })) << paper().dump().toStdString();
}

// ---- the screen's own dialogs of the checkout

TEST_F(SettleScreensTest, AnOfflineSaleEndsWithTheOfflineBillNotice)
{
    openNormal();
    ringUp();
    backend::OfflineMode::setOffline(true);
    tap(normal->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->rules().paymentList[0].isSelected); // cash, the whole amount
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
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
    tap(normal->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    tap(dialog->panel()->wayButton(0)); // cash
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    tap(buttonShown(QStringLiteral("更新促销")));
    ASSERT_TRUE(waitUntil([&] { return !checkoutOpen(); }, 10000)) << "the checkout stayed after the update";
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/promotionExecute/getFullPromotionList").size(), 1u);
    EXPECT_EQ(sent("submitGoodsBill"), 0u);
    EXPECT_FALSE(lines().empty()); // the sale stays on the screen, priced again
}
