// Settling a sale as a cashier does on the real sale screens against the
// simulator. Scan payments: quick scan pay by Alt+F or its button on both
// sale screens, and the checkout's aggregated way; the real payment-code
// dialog takes the code typed by a keyboard-wedge scanner, the real waiting
// dialog shows while a pending payment is asked about, and the real "交易失败"
// dialog ends a payment that did not go through. Escape during a slow save
// leaves the checkout open. The screen's own dialogs of the checkout: the
// offline bill notice and the promotion update. The waits run on the till's
// own pause, shortened only through the installation settings the till
// reads. While a payment runs or its outcome is unknown, nothing else
// settles the bill. The simulator's payment codes: ending in 9 pending then
// paid at the first question, 79 paid at the third, 89 pending then failed,
// 99 pending for good, 4 declined, anything else paid.
#include "SaleScreensFixture.h"
#include "WindowInput.h"

#include "backend/HttpClientManager.h"
#include "checkout/PayCodeDialog.h"
#include "checkout/ScanPayDialogs.h"
#include "goods/PtypeModel.h"
#include "kit/dialogs/KitRequestUi.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/widgets/PressGuard.h"
#include "login/offline/OfflineDialog.h"
#include "login/sync/InfoSyncDialog.h"
#include "localdb/BillDBManager.h"
#include "localdb/PaymentsInFlight.h"
#include "sale/BillEditSaleBackPage.h"
#include "sale/BillEditSaleFreshPage.h"
#include "sale/OpenPaymentsDialog.h"
#include "sale/PaymentsInFlightCheck.h"
#include "sale/SaleEventBus.h"
#include "sale/ScanPay.h"
#include "settings/PreferenceKeys.h"

#include <QDir>
#include <QNetworkReply>
#include <QPointer>
#include <QSqlQuery>
#include <QLineEdit>

class SettleScreensTest : public SaleScreensFixture {
protected:
    void scanPaymentCode(const QString& code)
    {
        ASSERT_TRUE(testsupport::scanPaymentCode(window.get(), code)) << "no payment-code dialog";
    }
    bool waitingGone()
    {
        return waitUntil([&] { return !testsupport::paymentWaitingOpen(window.get(), window->navigator()); });
    }
    // A payment that did not go through: "交易失败".
    QString failureShown() { return dialogShown(sale::ScanPay::kFailedTitle); }
    // A payment whose outcome is not known.
    QString unknownShown(int ms = 30000) { return dialogShown(sale::ScanPay::kUnknownTitle, ms); }
    // The waiting dialog once it says the provider was asked `times` times:
    // the poller is then in its pause before the next question.
    checkout::PaymentWaitingDialog* pausedAfter(int times)
    {
        checkout::PaymentWaitingDialog* waiting = nullptr;
        waitUntil([&] {
            waiting = waitingShown();
            return waiting && waiting->askingText() == checkout::PaymentWaitingDialog::askedText(times);
        });
        return waiting && waiting->askingText() == checkout::PaymentWaitingDialog::askedText(times) ? waiting : nullptr;
    }
    sale::OpenPaymentsDialog* openPaymentsShown() { return routeShown<sale::OpenPaymentsDialog>(); }
    // A quick scan pay whose outcome stays unknown: the code waits for good,
    // the questions end at their limit, and the cashier cancels the "交易失败"
    // dialog. Gives the payment's record.
    localdb::PaymentInFlight leaveQuickScanPayUnknown()
    {
        paceQuestions(40, 200);
        altKey(Qt::Key_F);
        scanPaymentCode(QStringLiteral("13456789099"));
        EXPECT_FALSE(unknownShown().isEmpty());
        tap(buttonShown(QStringLiteral("取消")));
        EXPECT_TRUE(waitUntil([&] { return !normal->scanPay().running(); }));
        const auto open = openFlights();
        EXPECT_EQ(open.size(), 1u);
        return open.empty() ? localdb::PaymentInFlight{} : open.front();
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
    EXPECT_EQ(testsupport::requestTo(sim(), "/sale/shopsale/bill/payOrderAndSaveBill", 0).json()["payInfo"]["authCode"],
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
    EXPECT_EQ(flightStates(), std::vector{localdb::FlightState::Failed});

    // "已收到钱款", then "确定": the bill is marked paid and a new one starts;
    // its record ends saved, not failed.
    altKey(Qt::Key_F);
    scanPaymentCode(QStringLiteral("13456789089"));
    EXPECT_FALSE(failureShown().isEmpty());
    tap(buttonShown(QStringLiteral("已收到钱款")));
    tap(buttonShown(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the money was confirmed";
    EXPECT_EQ(sent("updateBillPayState"), 1u);
    EXPECT_EQ(testsupport::requestTo(sim(), "/sale/shopsale/bill/updateBillPayState", 0).json()["whetherPost"], true);
    EXPECT_EQ(sent("logicalDeleteBill"), 1u);
    EXPECT_TRUE(waitUntil([&] { return flightStates().size() == 2 && flightStates()[1] == localdb::FlightState::Saved; }));
    EXPECT_EQ(flightStates(), (std::vector{localdb::FlightState::Failed, localdb::FlightState::Saved}));
}

TEST_F(SettleScreensTest, TheCashierMayStopWaitingAndTheBillIsKept)
{
    openNormal();
    ringUp();
    altKey(Qt::Key_F);
    scanPaymentCode(QStringLiteral("13456789099")); // pending for good
    ASSERT_NE(waitingShown(), nullptr);
    tap(buttonShown(checkout::PaymentWaitingDialog::kLeave));
    // Not "交易失败": the outcome is not known, and the provider gave no
    // reason, so none is shown.
    const QString content = unknownShown();
    EXPECT_FALSE(content.isEmpty());
    EXPECT_FALSE(content.contains(sale::ScanPay::kErrorInfo)) << content.toStdString();
    EXPECT_NE(buttonShown(QStringLiteral("已收到钱款")), nullptr);
    EXPECT_TRUE(waitingGone());
    tap(buttonShown(QStringLiteral("取消")));
    ASSERT_TRUE(waitUntil([&] { return !normal->scanPay().running(); }));
    EXPECT_EQ(sent("logicalDeleteBill"), 0u); // the money may still come
    EXPECT_EQ(lines().size(), 1u);
}

// The wait runs on the till's own pause: asked again until the provider
// says paid (a code ending in 79: at the third question).
TEST_F(SettleScreensTest, QuickScanPayAsksAgainAfterItsOwnPauseUntilItIsPaid)
{
    paceQuestions(60);
    openNormal();
    ringUp();
    altKey(Qt::Key_F);
    scanPaymentCode(QStringLiteral("13456789079"));
    EXPECT_NE(pausedAfter(2), nullptr) << "no second question after the pause";
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); }, 10000)) << "no new bill once it was paid";
    EXPECT_TRUE(waitingGone());
    EXPECT_EQ(sent("queryPayStatus"), 3u);
    EXPECT_EQ(paidBills(), 1u);
    EXPECT_TRUE(openFlights().empty());
}

// The "扫码支付" button is grey while quick scan pay runs, and taps again
// once the flow has ended, though the screen refreshed meanwhile (the
// promotions changed during the pause) and nothing refreshes it after.
TEST_F(SettleScreensTest, TheScanPayButtonFollowsAFlowTheScreenRefreshedDuring)
{
    paceQuestions(300);
    openNormal();
    ringUp();
    QAbstractButton* button = normal->scanPayButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    // Subscribed after the screen: it hears the event once the screen has
    // refreshed on it.
    QObject listener;
    int refreshed = 0;
    sale::SaleEventBus::listen(sale::SaleEvents::updateGoodsDetail, &listener, [&] { ++refreshed; });

    tap(button);
    scanPaymentCode(QStringLiteral("13456789079")); // paid at the third question
    ASSERT_NE(pausedAfter(1), nullptr);
    EXPECT_FALSE(button->isEnabled()) << "the button taps while the flow runs";
    sale::SaleEventBus::fire(sale::SaleEvents::updateGoodsDetail);
    ASSERT_TRUE(waitUntil([&] { return refreshed == 1; }));
    ASSERT_TRUE(normal->scanPay().running()) << "the flow ended before the screen refreshed";
    EXPECT_FALSE(button->isEnabled()) << "the refresh made the button tap while the flow runs";

    ASSERT_TRUE(waitUntil([&] { return lines().empty() && !normal->scanPay().running(); }, 10000))
        << "the flow did not end paid";
    EXPECT_EQ(paidBills(), 1u);
    EXPECT_TRUE(button->isEnabled()) << "the button stayed grey after the flow ended";
}

// "停止等待" during the pause ends the wait at once; the payment stays
// unknown, so its saved bill and its record are kept.
TEST_F(SettleScreensTest, StopWaitingDuringThePauseEndsTheQuickScanPayWait)
{
    paceQuestions(50000); // a pause far longer than the test may wait
    openNormal();
    ringUp();
    altKey(Qt::Key_F);
    scanPaymentCode(QStringLiteral("13456789099"));
    checkout::PaymentWaitingDialog* waiting = pausedAfter(1);
    ASSERT_NE(waiting, nullptr);
    tap(waiting->leaveButton());
    EXPECT_FALSE(unknownShown().isEmpty()) << "the wait did not end";
    EXPECT_TRUE(waitingGone());
    EXPECT_EQ(sent("queryPayStatus"), 1u);
    tap(buttonShown(QStringLiteral("取消")));
    ASSERT_TRUE(waitUntil([&] { return !normal->scanPay().running(); }));
    EXPECT_EQ(sent("logicalDeleteBill"), 0u);
    ASSERT_EQ(openFlights().size(), 1u);
    EXPECT_EQ(openFlights()[0].state, localdb::FlightState::Unknown);
}

// While quick scan pay runs (here its answer is slow), the cashier can take
// the loading overlay away, but no other settling action runs on the bill:
// no checkout, no clear, until the payment has ended.
TEST_F(SettleScreensTest, WhileQuickScanPayRunsTheScreenTakesNoOtherSettlingAction)
{
    kit::KitRequestUi overlay({}, window->navigator());
    backend::setRequestUi(&overlay);
    openNormal();
    ringUp();
    sim().setFault("/sale/shopsale/bill/payOrderAndSaveBill", testsupport::lateAnswer(2500));
    altKey(Qt::Key_F);
    scanPaymentCode(QStringLiteral("13456789011"));
    ASSERT_TRUE(waitUntil([&] { return sent("payOrderAndSaveBill") == 1; }));
    QTest::keyClick(window.get(), Qt::Key_Escape); // the loading overlay goes
    QApplication::processEvents();

    tap(normal->totalButton());
    EXPECT_TRUE(toastShown(sale::BillSubmit::kPaying));
    tap(normal->topBar()->findChild<QWidget*>(QStringLiteral("clearButton")));
    EXPECT_FALSE(checkoutOpen()) << "the checkout opened while a scan payment ran";
    EXPECT_EQ(lines().size(), 1u);

    ASSERT_TRUE(waitUntil([&] { return lines().empty(); }, 10000)) << "the paid bill did not settle";
    EXPECT_FALSE(checkoutOpen());
    EXPECT_EQ(paidBills(), 1u);
    EXPECT_EQ(sent("submitGoodsBill"), 0u);
    EXPECT_EQ(drawers(), 0u);
}

// A quick scan pay left unknown: every settling action of the bill shows the
// payment instead ("未完成的支付") and, put off, does nothing. Once the
// customer's money has landed, the next action finds the bill saved, says so
// and starts a new bill; nothing was paid twice.
TEST_F(SettleScreensTest, WhileAQuickScanPaysOutcomeIsUnknownNothingElseSettlesTheBill)
{
    openNormal();
    ringUp();
    const localdb::PaymentInFlight unknown = leaveQuickScanPayUnknown();
    ASSERT_EQ(unknown.state, localdb::FlightState::Unknown);
    struct Action {
        const char* what;
        std::function<void()> press;
    };
    const Action actions[] = {
        {"收银", [&] { tap(normal->totalButton()); }},
        {"清空", [&] { tap(normal->topBar()->findChild<QWidget*>(QStringLiteral("clearButton"))); }},
        {"挂单", [&] { tap(normal->draftButton()); }},
        {"扫码支付", [&] { altKey(Qt::Key_F); }},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        a.press();
        sale::OpenPaymentsDialog* list = openPaymentsShown();
        ASSERT_NE(list, nullptr) << "the payment in flight was not shown";
        EXPECT_NE(list->choiceButton(unknown.id, sale::PaymentsInFlightUi::FlightChoice::Received), nullptr);
        tap(list->laterButton());
        ASSERT_TRUE(waitUntil([&] { return !openPaymentsShown(); }));
        EXPECT_FALSE(checkoutOpen());
        EXPECT_EQ(lines().size(), 1u);
    }
    EXPECT_EQ(sent("payOrderAndSaveBill"), 1u);
    EXPECT_EQ(sent("submitGoodsBill"), 0u);

    // The customer confirms on the phone: the next "收银" finds it paid.
    sim().exec("UPDATE sim_scan_pay SET status = '9' WHERE out_no = '" + unknown.outNo.toStdString() + "'");
    tap(normal->totalButton());
    tap(buttonShown(QStringLiteral("知道了")));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill for the bill found paid";
    EXPECT_FALSE(checkoutOpen());
    EXPECT_EQ(paidBills(), 1u);
    EXPECT_EQ(sent("payOrderAndSaveBill"), 1u);
    EXPECT_TRUE(openFlights().empty());
}

// Records of payments in flight that cannot be read say nothing about the
// bill: every settling action stays undone and says why, rather than take
// the bill for free of payments.
TEST_F(SettleScreensTest, UnreadableRecordsOfPaymentsInFlightKeepTheBill)
{
    openNormal();
    ringUp();
    // A bill that has been sent before (a scan payment left open would do).
    page->business().goodsBillDto.vchcode = QStringLiteral("7001");
    QSqlDatabase db = localdb::DatabaseHelper::instance().database();
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("DROP TABLE payment_in_flight")));
    const auto saidWhy = [&] {
        return waitUntil([&] {
            for (auto* t : window->findChildren<kit::ZeltoToastView*>())
                if (t->isVisible() && t->spec().message.startsWith(sale::PaymentsInFlightCheck::kUnreadable))
                    return true;
            return false;
        });
    };
    struct Action {
        const char* what;
        std::function<void()> press;
    };
    const Action actions[] = {
        {"清空", [&] { tap(normal->topBar()->findChild<QWidget*>(QStringLiteral("clearButton"))); }},
        {"收银", [&] { tap(normal->totalButton()); }},
        {"扫码支付", [&] { altKey(Qt::Key_F); }},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        for (auto* t : window->findChildren<kit::ZeltoToastView*>())
            t->hide();
        a.press();
        EXPECT_TRUE(saidWhy());
        EXPECT_EQ(lines().size(), 1u);
        EXPECT_FALSE(checkoutOpen());
    }
    EXPECT_EQ(sent("payOrderAndSaveBill"), 0u);
}

// "已收到钱款" while the till is offline posts nothing: it never says "支付成功",
// it says why, and the choice stays open until the post goes through.
TEST_F(SettleScreensTest, MoneyMarkedReceivedOfflineIsNotTakenForPaid)
{
    openNormal();
    ringUp();
    altKey(Qt::Key_F);
    scanPaymentCode(QStringLiteral("13456789089")); // waits, then fails
    ASSERT_FALSE(failureShown().isEmpty());
    backend::OfflineMode::setOffline(true);
    tap(buttonShown(QStringLiteral("已收到钱款")));
    tap(buttonShown(QStringLiteral("确定")));
    EXPECT_TRUE(toastShown(sale::PaymentsInFlightCheck::kOfflineReceived));
    EXPECT_FALSE(failureShown().isEmpty()) << "the choice did not stay open";
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_EQ(sent("updateBillPayState"), 0u);
    EXPECT_EQ(receipts(), 0u);

    backend::OfflineMode::setOffline(false);
    tap(buttonShown(QStringLiteral("已收到钱款")));
    tap(buttonShown(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the money was confirmed";
    EXPECT_EQ(sent("updateBillPayState"), 1u);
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

TEST_F(SettleScreensTest, CheckoutAsksAgainAfterItsOwnPauseUntilItIsPaid)
{
    paceQuestions(60);
    openNormal();
    ringUp();
    checkoutByScan();
    scanPaymentCode(QStringLiteral("13456789079"));
    EXPECT_NE(pausedAfter(2), nullptr) << "no second question after the pause";
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); }, 10000)) << "no new bill once it was paid";
    EXPECT_FALSE(checkoutOpen());
    EXPECT_EQ(sent("queryPayStatus"), 3u);
    EXPECT_EQ(paidBills(), 1u);
}

// "停止等待", or the back key that stands for it, during the pause ends the
// wait at once, and the checkout stays for the cashier's choice.
class CheckoutWaitLeft : public SettleScreensTest {
protected:
    void leaveDuringThePause(const std::function<void(checkout::PaymentWaitingDialog*)>& leave)
    {
        paceQuestions(50000);
        openNormal();
        ringUp();
        checkoutByScan();
        scanPaymentCode(QStringLiteral("13456789099"));
        checkout::PaymentWaitingDialog* waiting = pausedAfter(1);
        ASSERT_NE(waiting, nullptr);
        leave(waiting);
        EXPECT_FALSE(unknownShown().isEmpty()) << "the wait did not end";
        EXPECT_TRUE(waitingGone());
        EXPECT_TRUE(checkoutOpen());
        EXPECT_EQ(sent("queryPayStatus"), 1u);
    }
};

TEST_F(CheckoutWaitLeft, StopWaitingDuringThePauseEndsTheCheckoutsWait)
{
    leaveDuringThePause([this](checkout::PaymentWaitingDialog* waiting) { tap(waiting->leaveButton()); });
}

TEST_F(CheckoutWaitLeft, EscapeDuringThePauseEndsTheCheckoutsWait)
{
    leaveDuringThePause([this](checkout::PaymentWaitingDialog*) { QTest::keyClick(window.get(), Qt::Key_Escape); });
}

// A slow back end: the question about the payment hangs far longer than the
// test waits. "停止等待", or the back key, still ends the wait at once: the
// question is not waited for, and the payment stays unknown with its bill
// and its record kept. The first question, or one after the till's own
// pause.
struct SlowQuestionLeft {
    const char* what;
    bool checkout; // else quick scan pay
    bool backKey;  // else the button
    bool afterPause;
};

class WaitLeftDuringASlowQuestion : public SettleScreensTest,
                                    public ::testing::WithParamInterface<SlowQuestionLeft> {};

TEST_P(WaitLeftDuringASlowQuestion, EndsTheWaitAtOnce)
{
    const SlowQuestionLeft c = GetParam();
    const std::string query = "/sale/shopsale/bill/queryPayStatus";
    const backendsim::Fault hang = testsupport::lateAnswer(60000);
    // The pause after the first question (the till's default) leaves the
    // test ample time to make the next one hang.
    paceQuestions(c.afterPause ? checkout::PendingPaymentPoller::kIntervalMs : 50000);
    if (!c.afterPause)
        sim().setFault(query, hang);
    openNormal();
    ringUp();
    if (c.checkout)
        checkoutByScan();
    else
        altKey(Qt::Key_F);
    scanPaymentCode(QStringLiteral("13456789099"));
    if (c.afterPause) {
        ASSERT_NE(pausedAfter(1), nullptr);
        sim().setFault(query, hang);
    }
    const size_t asked = c.afterPause ? 2u : 1u;
    ASSERT_TRUE(waitUntil([&] { return sent("queryPayStatus") == asked; }));
    checkout::PaymentWaitingDialog* waiting = waitingShown();
    ASSERT_NE(waiting, nullptr);

    if (c.backKey)
        QTest::keyClick(window.get(), Qt::Key_Escape);
    else
        tap(waiting->leaveButton());
    // A limit far below the hang.
    EXPECT_FALSE(unknownShown(5000).isEmpty()) << "the wait went on while the question hung";
    EXPECT_TRUE(waitUntil([&] { return !testsupport::paymentWaitingOpen(window.get(), window->navigator()); }, 5000));
    EXPECT_EQ(sent("queryPayStatus"), asked);
    EXPECT_EQ(checkoutOpen(), c.checkout);

    tap(buttonShown(QStringLiteral("取消")));
    if (c.checkout) {
        checkout::CheckoutDialog* dialog = checkoutShown();
        ASSERT_TRUE(waitUntil([&] { return !dialog->submitting(); }, 5000));
    } else {
        ASSERT_TRUE(waitUntil([&] { return !normal->scanPay().running(); }, 5000));
    }
    EXPECT_EQ(sent("logicalDeleteBill"), 0u);
    EXPECT_EQ(lines().size(), 1u);
    ASSERT_EQ(openFlights().size(), 1u);
    EXPECT_EQ(openFlights()[0].state, localdb::FlightState::Unknown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitLeftDuringASlowQuestion,
    ::testing::Values(SlowQuestionLeft{"QuickScanPayButtonFirstQuestion", false, false, false},
                      SlowQuestionLeft{"QuickScanPayButtonAfterThePause", false, false, true},
                      SlowQuestionLeft{"CheckoutBackKeyFirstQuestion", true, true, false},
                      SlowQuestionLeft{"CheckoutBackKeyAfterThePause", true, true, true}),
    [](const ::testing::TestParamInfo<SlowQuestionLeft>& info) { return std::string(info.param.what); });

// The question out when the cashier stops waiting is answered later, and
// paid: the cashier was told the outcome is unknown, and the late answer
// changes nothing of that. Nothing says the payment went through (no paid
// voice, no "支付成功"), the bill stays on the screen and its record stays
// unknown, to be asked about again before the bill is settled.
class LateAnswerAfterLeaving : public SettleScreensTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LateAnswerAfterLeaving, SetsNothingOff)
{
    const bool checkout = GetParam(); // else quick scan pay
    paceQuestions(50000);
    sim().setFault("/sale/shopsale/bill/queryPayStatus", testsupport::lateAnswer(2000));
    int answered = 0;
    QObject watch;
    QObject::connect(&backend::HttpClientManager::instance().network(), &QNetworkAccessManager::finished, &watch,
                     [&answered](QNetworkReply* reply) {
                         if (reply->url().path().endsWith(QStringLiteral("queryPayStatus")))
                             ++answered;
                     });
    openNormal();
    ringUp();
    if (checkout)
        checkoutByScan();
    else
        altKey(Qt::Key_F);
    scanPaymentCode(QStringLiteral("13456789019")); // pending, then paid at the first question
    ASSERT_TRUE(waitUntil([&] { return sent("queryPayStatus") == 1; }));
    checkout::PaymentWaitingDialog* waiting = waitingShown();
    ASSERT_NE(waiting, nullptr);
    tap(waiting->leaveButton());
    EXPECT_FALSE(unknownShown(5000).isEmpty());
    ASSERT_EQ(answered, 0) << "the question was answered before the cashier left";

    ASSERT_TRUE(waitUntil([&] { return answered == 1; }, 10000)) << "the late answer never came";
    QApplication::processEvents();
    EXPECT_FALSE(spoken.join(u'|').contains(QStringLiteral("扫码支付成功收款"))) << spoken.join(u'|').toStdString();
    for (auto* t : window->findChildren<kit::ZeltoToastView*>())
        EXPECT_NE(t->spec().message, QStringLiteral("支付成功"));
    EXPECT_FALSE(dialogShown(sale::ScanPay::kUnknownTitle, 0).isEmpty()) << "the unknown outcome's dialog went";
    EXPECT_EQ(lines().size(), 1u);
    ASSERT_EQ(openFlights().size(), 1u);
    EXPECT_EQ(openFlights()[0].state, localdb::FlightState::Unknown);
    EXPECT_EQ(sent("updateBillPayState"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LateAnswerAfterLeaving, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Checkout" : "QuickScanPay");
                         });

// ---- a scan payment the back end never saw

// The save with the payment is lost on its way (its connection closes before
// the back end reads it), so the back end refuses every question about the
// payment: "支付单号不存在". The cashier sees its words while waiting, in the
// dialog at the end and in the second question before "已收到钱款", whose
// "取消" books nothing and leaves the choice open.
class AScanPaymentTheBackEndNeverSaw : public SettleScreensTest {
protected:
    static inline const QString kSaid = QStringLiteral("支付单号不存在");

    // The save goes out and its connection closes as the answer starts: the
    // route never ran, nothing of the bill or the payment is kept.
    void loseTheSave()
    {
        backendsim::Fault lost{200, R"({"code":200})"};
        lost.cutAfterBytes = 0;
        lost.times = 1;
        sim().setFault("/sale/shopsale/bill/payOrderAndSaveBill", lost);
    }
    // The shown dialog whose content holds `part`; none once `ended` says
    // the flow that would show it is over.
    kit::CustomDialog* dialogSaying(const QString& part, const std::function<bool()>& ended)
    {
        kit::CustomDialog* found = nullptr;
        waitUntil([&] {
            for (auto* d : window->findChildren<kit::CustomDialog*>())
                if (d->isVisible() && d->descLabel() && d->descLabel()->property("plainText").toString().contains(part))
                    found = d;
            return found != nullptr || ended();
        });
        return found;
    }
    static QAbstractButton* actionOf(kit::CustomDialog* dialog, const QString& text)
    {
        for (QAbstractButton* b : dialog->actions())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // The payment is sent, lost, and asked about at the till's own pace;
    // `running` tells whether its flow still runs. Ends with the dialog of
    // the unknown outcome shown, its words checked.
    void payAndWaitUnknown(const std::function<bool()>& running)
    {
        scanPaymentCode(QStringLiteral("13456789011"));
        QPointer<checkout::PaymentWaitingDialog> waiting = waitingShown();
        ASSERT_TRUE(waiting) << "no waiting dialog for the payment without answer";
        // The back end's words while it is still waited for.
        ASSERT_TRUE(waitUntil([&] { return !waiting || waiting->askingText().contains(kSaid); }));
        ASSERT_TRUE(waiting) << "the wait ended before the back end's answer was shown";
        // And at its end, in the dialog that leaves the choice to the cashier.
        kit::CustomDialog* end = dialogSaying(sale::ScanPay::kUnknownContent, [&] { return !running(); });
        ASSERT_NE(end, nullptr) << "the wait ended without the dialog of an unknown outcome";
        EXPECT_EQ(end->titleLabel()->property("plainText").toString(), sale::ScanPay::kUnknownTitle);
        EXPECT_TRUE(end->descLabel()->property("plainText").toString().contains(kSaid))
            << end->descLabel()->property("plainText").toString().toStdString();
        EXPECT_GE(sent("queryPayStatus"), 2u) << "not asked again after the pause";
    }
    // The question asked once more after "已收到钱款", found by `question`
    // (none once `ended`): it names the back end's answer; "取消" on it.
    void cancelAskedAgain(const QString& question, const std::function<bool()>& ended)
    {
        kit::CustomDialog* confirm = dialogSaying(question, ended);
        ASSERT_NE(confirm, nullptr) << "\"已收到钱款\" was not asked about again";
        EXPECT_TRUE(confirm->descLabel()->property("plainText").toString().contains(kSaid))
            << confirm->descLabel()->property("plainText").toString().toStdString();
        tap(actionOf(confirm, QStringLiteral("取消")));
    }
    // Nothing booked: the bill is still on the screen and its payment open,
    // its outcome unknown.
    void nothingBooked()
    {
        EXPECT_EQ(sent("updateBillPayState"), 0u);
        EXPECT_EQ(paidBills(), 0u);
        EXPECT_EQ(lines().size(), 1u);
        ASSERT_EQ(openFlights().size(), 1u);
        EXPECT_EQ(openFlights()[0].state, localdb::FlightState::Unknown);
    }
    // "已收到钱款" asks once more, naming the back end's answer; "取消" there
    // books nothing and the dialog of the unknown outcome comes back.
    void receivedThenCancelled(const std::function<bool()>& running)
    {
        kit::CustomDialog* end = dialogSaying(sale::ScanPay::kUnknownContent, [&] { return !running(); });
        ASSERT_NE(end, nullptr);
        tap(actionOf(end, sale::ScanPay::kReceived));
        ASSERT_NO_FATAL_FAILURE(cancelAskedAgain(sale::ScanPay::kConfirmReceived, [&] { return !running(); }));
        end = dialogSaying(sale::ScanPay::kUnknownContent, [&] { return !running(); });
        ASSERT_NE(end, nullptr) << "the choice did not stay open";
        EXPECT_EQ(sent("updateBillPayState"), 0u);
        EXPECT_EQ(paidBills(), 0u);
        tap(actionOf(end, QStringLiteral("取消")));
        ASSERT_TRUE(waitUntil([&] { return !running(); }));
        EXPECT_EQ(sent("logicalDeleteBill"), 0u);
        nothingBooked();
    }
};

// Quick scan pay at the till's own pace, a question every 3 s; the limit
// (an installation setting) lets two or three questions go.
TEST_F(AScanPaymentTheBackEndNeverSaw, QuickScanPayShowsWhatTheBackEndAnswered)
{
    const int interval = checkout::PendingPaymentPoller::kIntervalMs;
    paceQuestions(interval, 2 * interval + 1000);
    loseTheSave();
    openNormal();
    ringUp();
    altKey(Qt::Key_F);
    const auto running = [&] { return normal->scanPay().running(); };
    payAndWaitUnknown(running);
    receivedThenCancelled(running);
    EXPECT_EQ(sent("payOrderAndSaveBill"), 1u);
}

TEST_F(AScanPaymentTheBackEndNeverSaw, TheCheckoutShowsWhatTheBackEndAnswered)
{
    paceQuestions(300, 1500);
    loseTheSave();
    openNormal();
    ringUp();
    checkoutByScan();
    QPointer<checkout::CheckoutDialog> dialog = checkoutShown();
    ASSERT_TRUE(dialog);
    const auto running = [&] { return dialog && dialog->submitting(); };
    payAndWaitUnknown(running);
    receivedThenCancelled(running);
    EXPECT_TRUE(checkoutOpen());
    EXPECT_EQ(sent("payOrderAndSaveBill"), 1u);
}

// Left open, the payment is listed in "未完成的支付" before the bill is
// settled: "再次查询" shows what the back end answered, and "已收到钱款" asks
// once more, naming it; "取消" there books nothing.
TEST_F(AScanPaymentTheBackEndNeverSaw, AskedAgainInTheOpenPaymentsItShowsTheBackEndsWords)
{
    paceQuestions(300, 1500);
    loseTheSave();
    openNormal();
    ringUp();
    altKey(Qt::Key_F);
    const auto running = [&] { return normal->scanPay().running(); };
    payAndWaitUnknown(running);
    kit::CustomDialog* end = dialogSaying(sale::ScanPay::kUnknownContent, [&] { return !running(); });
    ASSERT_NE(end, nullptr);
    tap(actionOf(end, QStringLiteral("取消")));
    ASSERT_TRUE(waitUntil([&] { return !running(); }));
    ASSERT_EQ(openFlights().size(), 1u);
    const qint64 id = openFlights()[0].id;
    using Choice = sale::PaymentsInFlightUi::FlightChoice;

    tap(normal->totalButton());
    sale::OpenPaymentsDialog* list = openPaymentsShown();
    ASSERT_NE(list, nullptr) << "the payment in flight was not shown";
    const size_t asked = sent("queryPayStatus");
    tap(list->choiceButton(id, Choice::AskAgain));
    EXPECT_TRUE(toastShown(sale::PaymentsInFlightCheck::stillUnknown(kSaid)));
    EXPECT_GT(sent("queryPayStatus"), asked);

    list = openPaymentsShown();
    ASSERT_NE(list, nullptr);
    tap(list->choiceButton(id, Choice::Received));
    const auto booked = [&] { return sent("updateBillPayState") > 0; };
    ASSERT_NO_FATAL_FAILURE(cancelAskedAgain(sale::PaymentsInFlightCheck::kConfirmReceived, booked));
    list = openPaymentsShown();
    ASSERT_NE(list, nullptr) << "the choice did not stay open";
    tap(list->laterButton());
    ASSERT_TRUE(waitUntil([&] { return !routeShown<sale::OpenPaymentsDialog>(0); }));
    EXPECT_FALSE(checkoutOpen());
    nothingBooked();
}

// After "取消" on a scan payment of unknown outcome the checkout stays open,
// but its cash save shows the payment first: put off, nothing is saved;
// asked again, it is still unknown; given up (confirmed, logged), the cash
// save goes on.
TEST_F(SettleScreensTest, ACashSaveWaitsForTheScanPaymentOfUnknownOutcome)
{
    paceQuestions(40, 200);
    openNormal();
    ringUp();
    checkoutByScan();
    scanPaymentCode(QStringLiteral("13456789099"));
    ASSERT_FALSE(unknownShown().isEmpty());
    tap(buttonShown(QStringLiteral("取消")));
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_TRUE(waitUntil([&] { return !dialog->submitting(); }));
    ASSERT_EQ(openFlights().size(), 1u);
    const qint64 id = openFlights()[0].id;
    using Choice = sale::PaymentsInFlightUi::FlightChoice;

    tap(dialog->panel()->wayButton(0)); // cash, the whole amount
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    sale::OpenPaymentsDialog* list = openPaymentsShown();
    ASSERT_NE(list, nullptr) << "the cash save did not look at the scan payment in flight";
    tap(list->laterButton());
    ASSERT_TRUE(waitUntil([&] { return !dialog->submitting(); }));
    EXPECT_TRUE(checkoutOpen());
    EXPECT_EQ(sent("submitGoodsBill"), 0u);

    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    list = openPaymentsShown();
    ASSERT_NE(list, nullptr);
    const size_t queries = sent("queryPayStatus");
    tap(list->choiceButton(id, Choice::AskAgain));
    EXPECT_TRUE(toastShown(sale::PaymentsInFlightCheck::kStillUnknown));
    EXPECT_GT(sent("queryPayStatus"), queries);
    list = openPaymentsShown();
    ASSERT_NE(list, nullptr);
    const model::GoodsBillDto& bill = page->business().goodsBillDto;
    // The bill by its number, or by its code while it has none.
    const QString named = bill.number.value_or(QString()).isEmpty() ? bill.vchcode.value_or(QString()) : *bill.number;
    testsupport::CapturedLog flightLog(QStringLiteral("till.sale.scanpay")); // the checkout's flight check logs with the scan payments
    tap(list->choiceButton(id, Choice::GiveUp));
    tap(buttonShown(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "the cash save did not go on";
    // The log names the bill given up, its amount and who gave it up, for
    // whoever squares the till later.
    const QStringList givenUp = flightLog.linesWith(QStringLiteral("given up by"));
    ASSERT_EQ(givenUp.size(), 1) << flightLog.lines().join(u'\n').toStdString();
    EXPECT_TRUE(givenUp[0].startsWith(QStringLiteral("payment %1 of 销售单 ").arg(id))) << givenUp[0].toStdString();
    EXPECT_TRUE(!named.isEmpty() && givenUp[0].contains(named)) << named.toStdString();
    EXPECT_TRUE(givenUp[0].contains(QStringLiteral("（¥6）"))) << givenUp[0].toStdString();
    EXPECT_TRUE(givenUp[0].contains(QStringLiteral("given up by user zhangsan"))) << givenUp[0].toStdString();
    EXPECT_EQ(sent("submitGoodsBill"), 1u);
    EXPECT_EQ(drawers(), 1u);
    QSqlDatabase db = localdb::DatabaseHelper::instance().database();
    auto ended = localdb::PaymentsInFlight::byId(db, id);
    ASSERT_TRUE(ended.ok() && ended.value());
    EXPECT_EQ(ended.value()->state, localdb::FlightState::Cancelled);
    EXPECT_TRUE(ended.value()->resolution.startsWith(QStringLiteral("given up by user zhangsan")))
        << ended.value()->resolution.toStdString();
    EXPECT_TRUE(openFlights().empty());
}

// The checkout opened online, then the till went offline: its save refuses
// the scan way it opened with rather than keep it as paid; cash is kept.
TEST_F(SettleScreensTest, AnOfflineSaveRefusesTheScanWayTheCheckoutOpenedWith)
{
    openNormal();
    ringUp();
    tap(normal->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->rules().paymentList[1].isSelected); // the aggregated way
    backend::OfflineMode::setOffline(true);
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    EXPECT_TRUE(toastShown(sale::CheckoutSubmit::kOfflineWays));
    ASSERT_TRUE(waitUntil([&] { return !dialog->submitting(); }));
    EXPECT_TRUE(checkoutOpen());
    QSqlDatabase db = localdb::DatabaseHelper::instance().database();
    auto kept = localdb::BillDBManager::selectSaleBill(db, QStringLiteral("100001"));
    ASSERT_TRUE(kept.ok());
    EXPECT_TRUE(kept.value().empty()) << "an offline bill was kept with an untaken scan payment";

    tap(dialog->panel()->wayButton(0)); // cash
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the offline save";
    kept = localdb::BillDBManager::selectSaleBill(db, QStringLiteral("100001"));
    ASSERT_TRUE(kept.ok());
    ASSERT_EQ(kept.value().size(), 1u);
    ASSERT_EQ(kept.value()[0].payment.size(), 1u);
    EXPECT_EQ(kept.value()[0].payment[0].paywayType.value_or(-1), 0);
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
    EXPECT_EQ(flightStates(), std::vector{localdb::FlightState::Failed});

    // "已收到钱款", then "确定": settled by hand, the checkout closes.
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    scanPaymentCode(QStringLiteral("13456789089"));
    EXPECT_FALSE(failureShown().isEmpty());
    tap(buttonShown(QStringLiteral("已收到钱款")));
    tap(buttonShown(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the money was confirmed";
    EXPECT_FALSE(checkoutOpen());
    EXPECT_EQ(sent("updateBillPayState"), 1u);
    EXPECT_EQ(flightStates(), (std::vector{localdb::FlightState::Failed, localdb::FlightState::Saved}));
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

// A fast double click on the button that opens the checkout ("收银" on the
// sale screen, "退款" on the return screen of the sale it paid): the
// checkout shows and waits, the second click on its "确定" underneath starts
// nothing, and once the guard time has run on the till's own timer the
// cashier's tap on "确定" settles the bill once.
TEST_F(SettleScreensTest, ADoubleClickOnTheTotalShowsTheCheckoutAndStartsNothing)
{
    ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json{{"recordsheetSaleBillcreate", true},
                                                                 {"recordsheetSaleBillview", true},
                                                                 {"recordsheetSaleBackBillcreate", true}})));
    std::unique_ptr<sale::CheckoutDialogOpener> backOpener;
    const std::string paidPath = "/sale/shopsale/bill/payOrderAndSaveBill";
    // The bills of a kind the simulator holds.
    const auto saved = [this](const char* kind) {
        size_t n = 0;
        sim().withStore([&](backendsim::Store& s) {
            n = s.query("SELECT vchcode FROM sim_bill WHERE deleted = 0 AND vchtype = ?", {kind}).size();
        });
        return n;
    };
    struct Screen {
        const char* button;
        // Opens the screen with its bill; the button that opens the checkout.
        std::function<QWidget*()> open;
        // What the cashier does once "确定" went, and the kind of bill saved.
        std::function<void()> afterConfirm;
        const char* settles;
    };
    const Screen screens[] = {
        {"收银",
         [&]() -> QWidget* {
             openNormal();
             ringUp();
             return normal->totalButton();
         },
         [&] { scanPaymentCode(QStringLiteral("13456789011")); }, "SaleBill"},
        {"退款",
         [&]() -> QWidget* {
             const auto paid = sim().requestsTo(paidPath);
             if (paid.size() != 1u)
                 return nullptr;
             model::OrderBillItem row;
             row.vchcode = QString::fromStdString(paid[0].json()["goodsBill"]["vchcode"].get<std::string>());
             row.vchtype = "SaleBill";
             row.businessType = QStringLiteral("SaleNormal");
             row.otypeId = QStringLiteral("300001");
             auto* back = new sale::BillEditSaleBackPage(row);
             backOpener = std::make_unique<sale::CheckoutDialogOpener>(back, &back->submitUi());
             back->setCheckoutOpener(backOpener.get());
             window->navigator()->push(back).then([](const QVariant&) {});
             if (!waitUntil([&] { return back->business().goodsBillDto.inDetail.size() == 1u; }))
                 return nullptr;
             return back->totalButton();
         },
         [] {}, "SaleBackBill"},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.button);
        QWidget* total = screen.open();
        ASSERT_NE(total, nullptr);
        const size_t settledBefore = saved(screen.settles);
        // Held by QPointer: a second click that went on may have closed it.
        QPointer<checkout::CheckoutDialog> dialog;
        {
            testsupport::ClickSequence clicks(total);
            clicks.doubleClick([&] {
                waitUntil([&] { return (dialog = routeShown<checkout::CheckoutDialog>(0)) != nullptr; });
            });
        }
        ASSERT_TRUE(dialog) << "the first click opened no checkout";
        QApplication::processEvents();
        EXPECT_EQ(window->navigator()->top(), dialog.data()) << "the second click went on past the checkout";
        ASSERT_TRUE(dialog) << "the second click closed the checkout";
        EXPECT_FALSE(dialog->submitting());
        EXPECT_EQ(saved(screen.settles), settledBefore);

        // The guard runs out on its own timer; then the cashier's tap counts.
        QPointer<kit::PressGuard> guard = kit::PressGuard::of(dialog);
        EXPECT_TRUE(guard);
        if (guard) {
            ASSERT_TRUE(waitUntil([&] { return !guard || !guard->guarding(); }));
        }
        ASSERT_TRUE(dialog) << "the checkout closed before its 确定 was tapped";
        tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
        screen.afterConfirm();
        EXPECT_TRUE(waitUntil([&] { return saved(screen.settles) == settledBefore + 1; }));
        EXPECT_TRUE(waitUntil([&] { return !checkoutOpen(); }));
        EXPECT_EQ(saved(screen.settles), settledBefore + 1);
    }
}
