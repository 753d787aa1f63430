// The back end does the work, then the connection closes before its answer
// (a relay or a back end that went down in between): a cash save, a scan
// payment with its bill (quick scan pay and the checkout's aggregated way)
// and a scan refund on the return screen, each settled as a cashier does on
// the real screens against the simulator. The request goes out once; the
// bill's record of payments in flight stays unknown; the cashier is told the
// outcome is not known; and what the till does next asks the back end about
// the bill or the payment instead of sending it again. The simulator's
// request counts and bookings show one of each.
#include "SaleScreensFixture.h"

#include "backend/ReplyReader.h"
#include "checkout/ScanPayDialogs.h"
#include "kit/dialogs/KitRequestUi.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "localdb/PaymentsInFlight.h"
#include "model/order/OrderBillList.h"
#include "sale/BillEditSaleBackPage.h"
#include "sale/OpenPaymentsDialog.h"
#include "settings/PreferenceKeys.h"

#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>

using testsupport::answerDropped;

class AnswerDroppedOnTheSaleScreensTest : public SaleScreensFixture {
protected:
    void SetUp() override
    {
        SaleScreensFixture::SetUp();
        // The till's own toasts and loading dialogs, as the cashier sees them.
        overlay = std::make_unique<kit::KitRequestUi>(std::function<QWidget*()>{}, window->navigator());
        backend::setRequestUi(overlay.get());
    }
    void TearDown() override
    {
        backend::setRequestUi(&ui_.ui);
        SaleScreensFixture::TearDown();
        backOpener.reset();
        overlay.reset();
    }

    QString lostMessage() const { return QString::fromUtf8(backend::kAnswerLostMessage); }
    // A toast with `text` on the screen now (toastShown waits for one).
    bool toastNow(const QString& text) const
    {
        for (auto* t : window->findChildren<kit::ZeltoToastView*>())
            if (t->spec().message == text)
                return true;
        return false;
    }
    size_t rows(const std::string& sql)
    {
        size_t n = 0;
        sim().withStore([&](backendsim::Store& s) { n = s.query(sql, {}).size(); });
        return n;
    }
    // Payments and refunds the provider took, by their trade numbers.
    size_t scanTrades() { return rows("SELECT out_no FROM sim_scan_pay"); }
    size_t savedBills(const char* vchtype)
    {
        return rows(std::string("SELECT vchcode FROM sim_bill WHERE deleted = 0 AND vchtype = '") + vchtype + "'");
    }
    // The checkout from `totalButton`, on its cash way (the whole
    // amount) or its preselected aggregated way, confirmed on the keypad.
    checkout::CheckoutDialog* checkoutConfirmed(QWidget* totalButton, bool cash)
    {
        tap(totalButton);
        checkout::CheckoutDialog* dialog = checkoutShown();
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return nullptr;
        if (cash)
            tap(dialog->panel()->wayButton(0));
        else
            EXPECT_TRUE(dialog->rules().paymentList[1].isSelected); // the aggregated way
        tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
        return dialog;
    }

    std::unique_ptr<kit::KitRequestUi> overlay;
    std::unique_ptr<sale::CheckoutDialogOpener> backOpener; // the return screen's
};

// "收款" in cash: the bill is saved but its answer is lost. The checkout stays
// with the bill; the drawer stays shut; the next "确定" looks the bill up
// and, found, tells it saved, opens the drawer for the cash and starts a new
// bill without a second save.
TEST_F(AnswerDroppedOnTheSaleScreensTest, ACashSaveIsLookedUpByTheNextPressNotSavedAgain)
{
    openNormal();
    ringUp();
    sim().setFault("/sale/shopsale/bill/submitGoodsBill", answerDropped());
    checkout::CheckoutDialog* dialog = checkoutConfirmed(normal->totalButton(), true);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sent("submitGoodsBill") >= 1 && !dialog->submitting(); }));
    EXPECT_TRUE(toastShown(lostMessage())) << "the cashier was not told the outcome is unknown";
    EXPECT_EQ(sent("submitGoodsBill"), 1u) << "the save was sent again after the connection closed";
    EXPECT_EQ(savedBills("SaleBill"), 1u);
    EXPECT_TRUE(checkoutOpen());
    EXPECT_EQ(lines().size(), 1u) << "the bill left the screen as if saved";
    EXPECT_EQ(drawers(), 0u);
    ASSERT_EQ(openFlights().size(), 1u);
    EXPECT_EQ(openFlights()[0].state, localdb::FlightState::Unknown);

    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    const QString told = dialogShown(QStringLiteral("单据已保存"));
    EXPECT_TRUE(told.contains(QStringLiteral("无需再次收款"))) << told.toStdString();
    tap(buttonShown(QStringLiteral("知道了")));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill once the save was found";
    EXPECT_FALSE(checkoutOpen());
    EXPECT_GE(sent("getGoodsBill"), 1u);
    EXPECT_EQ(sent("submitGoodsBill"), 1u);
    EXPECT_EQ(savedBills("SaleBill"), 1u);
    EXPECT_EQ(drawers(), 1u) << "the cash taken for the found bill has no drawer to go in";
    EXPECT_EQ(flightStates(), std::vector{localdb::FlightState::Saved});
}

// A scan payment with its bill whose answer is lost: the till waits on the
// payment's own trade number (the code ending in 99 stays pending), never
// posting the payment again; once the customer's money lands, the bill
// settles with one payment.
TEST_F(AnswerDroppedOnTheSaleScreensTest, AScanPaymentIsAskedAboutByItsTradeNumberNotPaidAgain)
{
    struct Case {
        const char* what;
        bool checkout; // else quick scan pay
    };
    const Case cases[] = {{"quick scan pay", false}, {"checkout, aggregated way", true}};
    paceQuestions(60, 60000);
    openNormal();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim().clearRequests();
        const size_t tradesBefore = scanTrades();
        const size_t paidBefore = paidBills();
        ringUp();
        sim().setFault("/sale/shopsale/bill/payOrderAndSaveBill", answerDropped());
        if (c.checkout)
            ASSERT_NE(checkoutConfirmed(normal->totalButton(), false), nullptr);
        else
            altKey(Qt::Key_F);
        ASSERT_TRUE(testsupport::scanPaymentCode(window.get(), QStringLiteral("13456789099")));
        // The wait on the trade number tells the outcome; the request layer
        // lays no "提交结果未知" over it.
        EXPECT_FALSE(toastNow(lostMessage()));
        ASSERT_TRUE(waitUntil([&] { return sent("queryPayStatus") >= 2; })) << "the payment was not asked about";
        EXPECT_NE(waitingShown(), nullptr);
        EXPECT_EQ(sent("payOrderAndSaveBill"), 1u) << "the payment was posted again";
        EXPECT_EQ(scanTrades(), tradesBefore + 1);
        const auto open = openFlights();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].state, localdb::FlightState::Unknown);
        const std::string outNo = testsupport::requestTo(sim(), "/sale/shopsale/bill/payOrderAndSaveBill", 0).json()["payInfo"]["outNo"];
        for (const auto& q : sim().requestsTo("/sale/shopsale/bill/queryPayStatus"))
            EXPECT_EQ(q.json()["outNo"], outNo);

        // The customer's money lands: the next question finds it paid.
        sim().exec("UPDATE sim_scan_pay SET status = '9' WHERE out_no = '" + outNo + "'");
        ASSERT_TRUE(waitUntil([&] { return lines().empty(); }, 10000)) << "no new bill once it was paid";
        EXPECT_FALSE(toastNow(lostMessage())) << "an unknown outcome told over the payment's success";
        EXPECT_FALSE(checkoutOpen());
        EXPECT_EQ(sent("payOrderAndSaveBill"), 1u);
        EXPECT_EQ(scanTrades(), tradesBefore + 1);
        EXPECT_EQ(paidBills(), paidBefore + 1);
        EXPECT_TRUE(openFlights().empty());
    }
}

// A scan refund on the return screen whose answer is lost, while the
// provider cannot be asked (busy): one refund request, the record unknown,
// the dialog of a refund whose outcome is unknown. The next "确定" finds
// the refund saved: nothing is refunded twice.
TEST_F(AnswerDroppedOnTheSaleScreensTest, AScanRefundIsToldUnknownAndFoundNotRefundedAgain)
{
    paceQuestions(40, 300);
    ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json{{"recordsheetSaleBillcreate", true},
                                                                 {"recordsheetSaleBillview", true},
                                                                 {"recordsheetSaleBackBillcreate", true}})));
    // The simulator's own ways: the return finds the sold bill's way among them.
    auto way = [](const char* id, const char* paywayId, long long type, const char* name) {
        settings::StorePayway w = testsupport::demoPayway(id, paywayId, type, name);
        w.atypeId = QStringLiteral("800001");
        return w;
    };
    testsupport::saveDemoStore({way("511", "900001", 0, "现金"), way("512", "900002", 2, "聚合支付")});
    openNormal();
    ringUp();
    // The sale, paid by scan at once.
    ASSERT_NE(checkoutConfirmed(normal->totalButton(), false), nullptr);
    ASSERT_TRUE(testsupport::scanPaymentCode(window.get(), QStringLiteral("13456789011")));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); }));
    const auto paid = sim().requestsTo("/sale/shopsale/bill/payOrderAndSaveBill");
    ASSERT_EQ(paid.size(), 1u);
    const std::string sold = paid[0].json()["goodsBill"]["vchcode"];

    // Its return, with the till's checkout, refunding it all on the scan way.
    model::OrderBillItem row;
    row.vchcode = QString::fromStdString(sold);
    row.vchtype = "SaleBill";
    row.businessType = QStringLiteral("SaleNormal");
    row.otypeId = QStringLiteral("300001");
    QPointer<sale::BillEditSaleBackPage> back = new sale::BillEditSaleBackPage(row);
    backOpener = std::make_unique<sale::CheckoutDialogOpener>(back.data(), &back->submitUi());
    back->setCheckoutOpener(backOpener.get());
    window->navigator()->push(back.data()).then([](const QVariant&) {});
    ASSERT_TRUE(waitUntil([&] { return back->business().goodsBillDto.inDetail.size() == 1u; }));
    const size_t tradesBefore = scanTrades();
    sim().setFault("/sale/shopsale/bill/payRefundAndSaveBill", answerDropped());
    sim().setFault("/sale/shopsale/bill/queryPayStatus", {500, R"({"code":500,"message":"服务繁忙"})", 0, -1});
    tap(back->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->rules().isBack);
    // The aggregated way, the whole refund.
    const auto& ways = dialog->rules().paymentList;
    const auto scanWay = std::find_if(ways.begin(), ways.end(), [](const auto& l) { return l.paywayType() == 2; });
    ASSERT_NE(scanWay, ways.end());
    const int scanIndex = int(scanWay - ways.begin());
    if (!scanWay->isSelected)
        tap(dialog->panel()->wayButton(scanIndex));
    ASSERT_TRUE(dialog->rules().paymentList[size_t(scanIndex)].isSelected);
    ASSERT_EQ(std::count_if(ways.begin(), ways.end(), [](const auto& l) { return l.isSelected; }), 1);
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));

    const QString content = dialogShown(sale::ScanPay::kRefundUnknownTitle);
    EXPECT_FALSE(content.isEmpty()) << "the lost refund was not told as a refund of unknown outcome";
    EXPECT_FALSE(content.contains(QStringLiteral("收到钱款"))) << content.toStdString();
    // One message for the event: the refund's own dialog.
    EXPECT_FALSE(toastNow(lostMessage()));
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/payRefundAndSaveBill").size(), 1u)
        << "the refund was sent again after the connection closed";
    EXPECT_EQ(scanTrades(), tradesBefore + 1);
    EXPECT_EQ(savedBills("SaleBackBill"), 1u);
    auto open = openFlights();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].state, localdb::FlightState::Unknown);
    tap(buttonShown(QStringLiteral("取消")));
    ASSERT_TRUE(waitUntil([&] { return !dialog->submitting(); }));
    EXPECT_EQ(openFlights().size(), 1u);

    // The provider answers again: the next "确定" finds the refund done.
    sim().clearFaults();
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    const QString told = dialogShown(QStringLiteral("单据已保存"));
    EXPECT_TRUE(told.contains(QStringLiteral("无需再次退款"))) << told.toStdString();
    tap(buttonShown(QStringLiteral("知道了")));
    EXPECT_TRUE(waitUntil([&] { return openFlights().empty(); }));
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/payRefundAndSaveBill").size(), 1u);
    EXPECT_EQ(scanTrades(), tradesBefore + 1);
    EXPECT_EQ(savedBills("SaleBackBill"), 1u);
}
