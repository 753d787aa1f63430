// Returns and exchanges against the simulator. A return on the return screen: a sale of two sprites
// and a T-shirt is rung up and paid in cash on the normal sale screen, then
// the return screen opens that sale, the sprites are ticked off, and the
// T-shirt goes back through the checkout in refund mode. The simulator holds
// the return with its one line linked to the sold line, its shares and its
// cash refund; the sale then opens with the T-shirt already returned. An
// exchange of the same sale refunds until the new goods are worth more, then
// collects the difference; the new goods get no promotion.
#include "SimFixture.h"
#include "TestSupport.h"

#include "checkout/CheckoutDialog.h"
#include "checkout/PaymentPanel.h"
#include "checkout/SettlementKeypad.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/filters/FilterTimeRange.h"
#include <QPushButton>
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "localdb/DatabaseHelper.h"
#include "member/VipPanel.h"
#include "backendsim/Store.h"
#include "pricing/promotion/PromotionList.h"
#include "sale/BillEditSaleBackPage.h"
#include "sale/BillEditSaleChangePage.h"
#include "sale/BillEditSaleNormalPage.h"
#include "sale/BillEditSaleTableSelect.h"
#include "kit/dialogs/KitRequestUi.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "sale/BillSubmitCheckout.h"
#include "sale/OpenPaymentsDialog.h"
#include "sale/PaymentsInFlightCheck.h"
#include "localdb/PaymentsInFlight.h"
#include "sale/ScanPay.h"
#include "sale/SaleBillToSaleBackBillDialog.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpTool.h"
#include "ScanPayScreens.h"
#include "DemoStore.h"
#include "KeysAtPace.h"
#include "backend/RequestUi.h"
#include "backend/HttpClientManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QTest>
#include <gtest/gtest.h>

using core::Decimal;

namespace {

const QString kReturnSpriteCode = QStringLiteral("6900000000028"); // 3.00 a bottle
const QString kReturnShirtCode = QStringLiteral("6900000000059");  // 59.00

settings::StorePayway returnWay(const char* id, const char* paywayId, long long type, const char* name)
{
    settings::StorePayway w;
    w.id = QString::fromLatin1(id);
    w.paywayId = QString::fromLatin1(paywayId);
    w.paywayType = type;
    w.paywayName = QString::fromUtf8(name);
    w.atypeId = QStringLiteral("800001");
    w.atypeFullname = QString::fromUtf8(name);
    return w;
}

void tapReturn(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QApplication::processEvents();
}

} // namespace

class ReturnBillTest : public SimTest {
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
        store.paywayList = std::vector<settings::StorePayway>{returnWay("511", "900001", 0, "现金")};
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
        ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json{{"recordsheetSaleBillcreate", true},
                                                                     {"recordsheetSaleBillview", true},
                                                                     {"recordsheetSaleBackBillcreate", true},
                                                                     {"recordsheetSaleChangeBillcreate", true}})));
        kit::HotkeyManager::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);

        services = sale::CheckoutServices::fromTill();
        services.print = [](QObject*, model::BillType, model::GoodsBillDto, devices::BillPrintJob::Options)
            -> QCoro::Task<void> { co_return; };
        services.openCashBox = [](QObject*) -> QCoro::Task<void> { co_return; };
        salePage = new sale::BillEditSaleNormalPage;
        saleOpener = std::make_unique<sale::CheckoutDialogOpener>(salePage, nullptr, services);
        salePage->setCheckoutOpener(saleOpener.get());
        window->navigator()->push(salePage).then([](const QVariant&) {});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        window.reset();
        saleOpener.reset();
        backOpener.reset();
        kit::Navigator::setGlobal(nullptr);
        kit::HotkeyManager::resetForTests();
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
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
    static void typeCash(checkout::CheckoutDialog* dialog, const char* amount) { testsupport::payCash(dialog, amount); }
    void scan(const QString& code)
    {
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == salePage->scanField(); }));
        const size_t before = salePage->business().goodsBillDto.outDetail.size();
        const Decimal total = Decimal::parseOr0(salePage->business().goodsBillDto.currencyBillTotal);
        QTest::keyClicks(salePage->scanField(), code);
        QTest::keyClick(salePage->scanField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            return salePage->business().goodsBillDto.outDetail.size() != before
                || Decimal::parseOr0(salePage->business().goodsBillDto.currencyBillTotal) != total;
        })) << code.toStdString();
    }
    // Two sprites and a T-shirt, 65.00 paid in cash; the sold bill's code.
    std::string sell()
    {
        scan(kReturnSpriteCode);
        scan(kReturnShirtCode);
        scan(kReturnSpriteCode);
        salePage->doSubmit();
        checkout::CheckoutDialog* dialog = checkoutShown();
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return {};
        typeCash(dialog, "100");
        EXPECT_TRUE(waitUntil([&] { return salePage->business().goodsBillDto.outDetail.empty(); }));
        const auto saves = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill");
        EXPECT_EQ(saves.size(), 1u);
        return saves.empty() ? std::string() : saves[0].json()["goodsBill"]["vchcode"].get<std::string>();
    }
    // The return or exchange screen of a sold bill, with the till's checkout.
    template <class Page>
    Page* openFor(const std::string& vchcode)
    {
        model::OrderBillItem row;
        row.vchcode = QString::fromStdString(vchcode);
        row.vchtype = "SaleBill";
        row.businessType = QStringLiteral("SaleNormal");
        row.otypeId = QStringLiteral("300001");
        auto* page = new Page(row);
        backOpener = std::make_unique<sale::CheckoutDialogOpener>(page, nullptr, services);
        page->setCheckoutOpener(backOpener.get());
        window->navigator()->push(page).then([](const QVariant&) {});
        QApplication::processEvents();
        return page;
    }
    sale::BillEditSaleBackPage* openReturn(const std::string& vchcode) { return openFor<sale::BillEditSaleBackPage>(vchcode); }
    sale::BillEditSaleChangePage* openExchange(const std::string& vchcode)
    {
        return openFor<sale::BillEditSaleChangePage>(vchcode);
    }
    // A sale of a T-shirt paid by scan (a code paid at once), then its return
    // on the return screen, whose checkout refunds it all on the aggregated
    // way: the checkout is open, nothing sent yet.
    struct ScanRefund {
        std::string sold, saleTrade;
        QPointer<sale::BillEditSaleBackPage> back;
        checkout::CheckoutDialog* dialog = nullptr;
    };
    void openScanRefund(ScanRefund& out)
    {
        std::optional<settings::StoreInfo> store = settings::SpTool::getStoreInfo();
        ASSERT_TRUE(store && store->paywayList);
        store->paywayList->push_back(returnWay("512", "900002", 2, "聚合支付"));
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(*store)));

        // The sale, paid by scan on the checkout's preselected aggregated way.
        scan(kReturnShirtCode);
        salePage->doSubmit();
        checkout::CheckoutDialog* dialog = checkoutShown();
        ASSERT_NE(dialog, nullptr);
        tapReturn(dialog->panel()->keypad()->key(QStringLiteral("确定")));
        ASSERT_TRUE(testsupport::scanPaymentCode(window.get(), QStringLiteral("13456789011")));
        ASSERT_TRUE(waitUntil([&] { return salePage->business().goodsBillDto.outDetail.empty(); }));
        const auto paid = sim().requestsTo("/sale/shopsale/bill/payOrderAndSaveBill");
        ASSERT_EQ(paid.size(), 1u);
        out.sold = paid[0].json()["goodsBill"]["vchcode"].get<std::string>();
        out.saleTrade = paid[0].json()["payInfo"]["outNo"].get<std::string>();

        out.back = openReturn(out.sold);
        ASSERT_TRUE(waitUntil([&] { return out.back->business().goodsBillDto.inDetail.size() == 1u; }));
        tapReturn(out.back->totalButton());
        out.dialog = checkoutShown();
        ASSERT_NE(out.dialog, nullptr);
        ASSERT_TRUE(out.dialog->rules().isBack);
        ASSERT_FALSE(out.dialog->rules().paymentList.empty());
        ASSERT_TRUE(out.dialog->rules().paymentList[0].isSelected); // the aggregated way, the whole refund
    }
    // The text of the shown dialog titled `title`, once there is one.
    QString dialogShown(const QString& title)
    {
        QString content;
        waitUntil([&] {
            for (auto* d : window->findChildren<kit::CustomDialog*>())
                if (d->isVisible() && d->titleLabel() && d->titleLabel()->property("plainText") == title)
                    content = d->descLabel() ? d->descLabel()->property("plainText").toString() : QStringLiteral("?");
            return !content.isEmpty();
        });
        return content;
    }

    // ---- a save that outlives its screen

    // The back end keeps the answers of the next bill saves back until
    // `hold->released`.
    std::shared_ptr<backendsim::AnswerHold> holdSaves()
    {
        backendsim::Fault held;
        held.hold = std::make_shared<backendsim::AnswerHold>();
        sim().setFault("/sale/shopsale/bill/submitGoodsBill", held);
        return held.hold;
    }
    // The till's save on its way, once the back end has it.
    QPointer<QNetworkReply> saveUnderWay(const backendsim::AnswerHold& hold)
    {
        if (!waitUntil([&] { return hold.reached.load(); }))
            return nullptr;
        for (QNetworkReply* r : backend::HttpClientManager::instance().network().findChildren<QNetworkReply*>())
            if (r->isRunning() && r->url().path().endsWith(QStringLiteral("/submitGoodsBill")))
                return r;
        return nullptr;
    }
    // The screen closes with the checkout over it, as when the till goes
    // back to its home; with `deleted`, its widgets are gone at once, else
    // they are still on their way out when the answer comes.
    void closeScreen(QWidget* screen, bool deleted)
    {
        kit::Navigator* nav = window->navigator();
        while (nav->top() != screen && nav->pop()) {
        }
        ASSERT_TRUE(nav->removeRoute(screen));
        if (deleted)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Lets the held answer go and waits until the till has read it and
    // done with it what it does.
    void answer(backendsim::AnswerHold& hold, const QPointer<QNetworkReply>& save)
    {
        hold.released = true;
        ASSERT_TRUE(waitUntil([&] { return !save || save->isFinished(); })) << "the save was never answered";
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    size_t booked(const char* vchtype)
    {
        size_t n = 0;
        sim().withStore([&](backendsim::Store& s) {
            n = s.query("SELECT vchcode FROM sim_bill WHERE vchtype = ? AND deleted = 0", {std::string(vchtype)}).size();
        });
        return n;
    }

    // A picture of the window for a reviewer.
    void screenshot(const char* name)
    {
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QDir(testsupport::artefactDir()).filePath(QString::fromUtf8(name))));
    }

    std::unique_ptr<kit::MainWindow> window;
    sale::CheckoutServices services;
    sale::BillEditSaleNormalPage* salePage = nullptr;
    std::unique_ptr<sale::CheckoutDialogOpener> saleOpener;
    std::unique_ptr<sale::CheckoutDialogOpener> backOpener;
};

TEST_F(ReturnBillTest, OneLineOfAnEarlierSaleGoesBackInCash)
{
    const std::string sold = sell();
    ASSERT_FALSE(sold.empty());

    QPointer<sale::BillEditSaleBackPage> back = openReturn(sold);
    auto& lines = back->business().goodsBillDto.inDetail;
    ASSERT_TRUE(waitUntil([&] { return lines.size() == 2u; }));
    EXPECT_EQ(lines[0].unitQty, Decimal(2));
    EXPECT_EQ(lines[1].unitQty, Decimal(1));
    EXPECT_EQ(back->sourcePaymentTexts(), QStringList{QStringLiteral("现金:65")});
    EXPECT_EQ(back->summaryLabel()->text(), QStringLiteral("共计3件，退款金额¥65 "));
    auto* panel = qobject_cast<member::VipPanel*>(back->memberPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->view().placeholder, QStringLiteral("无会员"));
    EXPECT_FALSE(panel->view().clearButton);
    screenshot("return-screen-1920x1080.png");

    // The sprites stay with the customer.
    back->billTable()->selectRules().selectItem(0);
    QApplication::processEvents();
    EXPECT_EQ(lines[0].unitQty, Decimal(0));
    EXPECT_EQ(back->summaryLabel()->text(), QStringLiteral("共计1件，退款金额¥59 "));

    tapReturn(back->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->rules().isBack);
    typeCash(dialog, "59");
    ASSERT_TRUE(waitUntil([&] { return back.isNull() || !back->isVisible(); })) << "the return page stayed open";

    core::Json heads, details, payments, soldLines;
    sim().withStore([&](backendsim::Store& s) {
        soldLines = s.query("SELECT line FROM sim_bill_detail WHERE vchcode = ? ORDER BY row_no", {sold});
        heads = s.query("SELECT vchcode, head FROM sim_bill WHERE vchtype = 'SaleBackBill'");
        if (heads.size() == 1u) {
            const std::string code = heads[0]["vchcode"].get<std::string>();
            details = s.query("SELECT side, line FROM sim_bill_detail WHERE vchcode = ? ORDER BY row_no", {code});
            payments = s.query("SELECT payway_id, amount FROM sim_bill_payment WHERE vchcode = ? ORDER BY row_no", {code});
        }
    });
    ASSERT_EQ(heads.size(), 1u);
    const core::Json head = core::Json::parse(heads[0]["head"].get<std::string>());
    EXPECT_EQ(Decimal::parseOr0(head["currencyBillTotal"].get<std::string>()), Decimal(59));
    // Only the T-shirt, linked to its sold line, worth what it was sold for.
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0]["side"], "inDetail");
    const core::Json line = core::Json::parse(details[0]["line"].get<std::string>());
    EXPECT_EQ(line["sourceVchcode"], sold);
    ASSERT_EQ(soldLines.size(), 2u);
    EXPECT_EQ(line["sourceDetailId"], core::Json::parse(soldLines[1]["line"].get<std::string>())["detailId"]);
    EXPECT_EQ(line["vchtype"], "SaleBackBill");
    const auto dec = [&](const char* key) { return Decimal::parseOr0(core::lenient::textOf(line[key]).value_or(QString())); };
    EXPECT_EQ(dec("unitQty"), Decimal(1));
    EXPECT_EQ(dec("currencyDisedTaxedTotal"), Decimal(59));
    EXPECT_EQ(dec("posCurrencyDisedTaxedTotal"), Decimal(59));
    EXPECT_EQ(dec("currencyGivePreferentialTotal"), Decimal(0));
    EXPECT_EQ(dec("originalMaxQty"), Decimal(1));
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0]["payway_id"], "900001");
    EXPECT_EQ(Decimal::parseOr0(payments[0]["amount"].get<std::string>()).abs(), Decimal(59));

    // Opened again, the sale has only the sprites left to return.
    QPointer<sale::BillEditSaleBackPage> again = openReturn(sold);
    auto& left = again->business().goodsBillDto.inDetail;
    ASSERT_TRUE(waitUntil([&] { return left.size() == 2u; }));
    EXPECT_EQ(left[0].unitQty, Decimal(2));
    EXPECT_EQ(left[1].unitQty, Decimal(0));
    EXPECT_EQ(left[1].refundQty, Decimal(1));
    EXPECT_EQ(again->billDetailDto().backGoodsBillList.size(), 1u);
}

TEST_F(ReturnBillTest, AnExchangeRefundsThenCollectsTheDifferenceWithoutPromotions)
{
    const std::string sold = sell();
    ASSERT_FALSE(sold.empty());
    // The store's promotions from now on: the second sprite at half price.
    auto loading = pricing::PromotionModel::getFullPromotionList(nullptr, false);
    const auto promotions = run(std::move(loading));
    ASSERT_TRUE(promotions && promotions.value());
    ASSERT_TRUE(run(pricing::PromotionListCache::savePromotionList(*promotions.value())));

    auto* page = openExchange(sold);
    auto& bill = page->business().goodsBillDto;
    ASSERT_TRUE(waitUntil([&] { return bill.inDetail.size() == 2u; }));
    EXPECT_TRUE(bill.outDetail.empty());
    EXPECT_EQ(page->totalTitle(), QStringLiteral("退款"));
    EXPECT_EQ(page->totalAmount(), QStringLiteral("¥65"));

    ASSERT_NE(page->inTable(), nullptr);
    // The sprites stay with the customer; the T-shirt comes back.
    page->inTable()->selectRules().selectItem(0);
    QApplication::processEvents();
    EXPECT_EQ(page->totalAmount(), QStringLiteral("¥59"));

    const auto scanOut = [&](const QString& code) {
        const Decimal before = Decimal::parseOr0(bill.posCurrencyBillTotal);
        QTest::keyClicks(page->scanField(), code);
        QTest::keyClick(page->scanField(), Qt::Key_Return);
        return waitUntil([&] { return Decimal::parseOr0(bill.posCurrencyBillTotal) != before; });
    };
    ASSERT_TRUE(scanOut(kReturnSpriteCode));
    ASSERT_TRUE(scanOut(kReturnSpriteCode));
    ASSERT_EQ(bill.outDetail.size(), 1u);
    // Two sprites at their price: the half price of a sale does not apply.
    EXPECT_EQ(bill.outDetail[0].unitQty, Decimal(2));
    EXPECT_EQ(bill.outDetail[0].currencyDisedTaxedTotal, Decimal(6));
    EXPECT_EQ(page->totalTitle(), QStringLiteral("退款"));
    EXPECT_EQ(page->totalAmount(), QStringLiteral("¥53"));

    ASSERT_TRUE(scanOut(kReturnShirtCode));
    ASSERT_TRUE(scanOut(kReturnShirtCode));
    EXPECT_EQ(page->totalTitle(), QStringLiteral("收银"));
    EXPECT_EQ(page->totalAmount(), QStringLiteral("¥65"));
    // The manual amount off the whole bill still applies.
    page->setManualPreferential(QStringLiteral("5"));
    EXPECT_EQ(page->totalAmount(), QStringLiteral("¥60"));
    page->setManualPreferential(QStringLiteral("abc"));
    EXPECT_EQ(page->totalAmount(), QStringLiteral("¥65"));

    page->toggleInDetail();
    EXPECT_FALSE(page->inTable()->isVisibleTo(page));
    page->toggleInDetail();
    EXPECT_TRUE(page->inTable()->isVisibleTo(page));

    // The customer pays the difference in cash; the exchange is saved whole.
    QPointer<sale::BillEditSaleChangePage> alive(page);
    tapReturn(page->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->rules().isBack);
    typeCash(dialog, "65");
    ASSERT_TRUE(waitUntil([&] { return alive.isNull() || !alive->isVisible(); })) << "the exchange page stayed open";
    core::Json heads, sides;
    sim().withStore([&](backendsim::Store& s) {
        heads = s.query("SELECT vchcode FROM sim_bill WHERE vchtype = 'SaleChangeBill'");
        if (heads.size() == 1u)
            sides = s.query("SELECT side, line FROM sim_bill_detail WHERE vchcode = ? ORDER BY row_no",
                            {heads[0]["vchcode"].get<std::string>()});
    });
    ASSERT_EQ(heads.size(), 1u);
    int in = 0, out = 0;
    for (const auto& d : sides) {
        const core::Json line = core::Json::parse(d["line"].get<std::string>());
        if (d["side"] == "inDetail") {
            ++in;
            EXPECT_EQ(line["sourceVchcode"], sold);
        } else {
            ++out;
        }
    }
    EXPECT_EQ(in, 1) << "only the T-shirt comes back";
    EXPECT_EQ(out, 2);
}

// A scan refund whose answer never came is asked about by its own number.
// The sale it refunds is paid whatever became of the refund, so an answer
// about the sale's number would pass a refund that never ran for done.
TEST_F(ReturnBillTest, AScanRefundWithoutAnswerIsAskedAboutByItsOwnNumber)
{
    ASSERT_TRUE(run(settings::prefs::save(settings::keys::payQueryIntervalMs, 40)));
    ASSERT_TRUE(run(settings::prefs::save(settings::keys::payQueryLimitMs, 300)));
    ScanRefund refund;
    openScanRefund(refund);
    if (HasFatalFailure())
        return;
    const std::string& saleTrade = refund.saleTrade;
    const QPointer<sale::BillEditSaleBackPage>& back = refund.back;

    // The refund never reaches the provider, and no answer comes.
    {
        const testsupport::ShortReceiveTimeout giveUpSoon;
        sim().setFault("/sale/shopsale/bill/payRefundAndSaveBill",
                       {504, "", testsupport::ShortReceiveTimeout::kLateMs, 1});
        tapReturn(refund.dialog->panel()->keypad()->key(QStringLiteral("确定")));
        EXPECT_NE(testsupport::buttonShown(window.get(), sale::ScanPay::kRefunded), nullptr)
            << "a refund that never ran was not reported as unknown";
    }
    const auto refunds = sim().requestsTo("/sale/shopsale/bill/payRefundAndSaveBill");
    ASSERT_EQ(refunds.size(), 1u);
    const core::Json refundInfo = refunds[0].json()["payInfo"];
    EXPECT_EQ(refundInfo["outNo"], saleTrade);
    const auto queries = sim().requestsTo("/sale/shopsale/bill/queryPayStatus");
    ASSERT_FALSE(queries.empty());
    for (const auto& q : queries)
        EXPECT_EQ(q.json()["outNo"], refundInfo["refundOutNo"]);
    EXPECT_FALSE(back.isNull());
    EXPECT_EQ(window->findChildren<checkout::CheckoutDialog*>().size(), 1);
    core::Json refundBills;
    sim().withStore([&](backendsim::Store& s) { refundBills = s.query("SELECT vchcode FROM sim_bill WHERE vchtype = 'SaleBackBill'"); });
    EXPECT_EQ(refundBills.size(), 0u);
}

// A refund speaks of the refund: its wait, its unknown outcome, the button
// by which the cashier marks it done, and the bill found saved afterwards
// (its answer was lost on the way, the provider had paid it out).
TEST_F(ReturnBillTest, AScanRefundOfUnknownOutcomeIsToldAsARefund)
{
    ASSERT_TRUE(run(settings::prefs::save(settings::keys::payQueryIntervalMs, 50000)));
    ScanRefund refund;
    openScanRefund(refund);
    if (HasFatalFailure())
        return;
    const std::string query = "/sale/shopsale/bill/queryPayStatus";
    {
        const testsupport::ShortReceiveTimeout giveUpSoon;
        sim().setFault("/sale/shopsale/bill/payRefundAndSaveBill",
                       testsupport::lateAnswer(testsupport::ShortReceiveTimeout::kLateMs));
        sim().setFault(query, {500, R"({"code":500,"message":"服务繁忙"})", 0, -1});
        tapReturn(refund.dialog->panel()->keypad()->key(QStringLiteral("确定")));
        checkout::PaymentWaitingDialog* waiting = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            const auto all = window->findChildren<checkout::PaymentWaitingDialog*>();
            waiting = all.isEmpty() ? nullptr : all.last();
            return waiting && waiting->askingText()
                                  == checkout::PaymentWaitingDialog::askedText(1, checkout::PayDirection::Refund,
                                                                               QStringLiteral("服务繁忙"));
        })) << "no waiting dialog for the refund";
        EXPECT_EQ(waiting->waitingText(), checkout::PaymentWaitingDialog::waitingText(checkout::PayDirection::Refund));
        EXPECT_NE(waiting->waitingText(), checkout::PaymentWaitingDialog::waitingText(checkout::PayDirection::Payment));
        tapReturn(waiting->leaveButton());
    }
    const QString content = dialogShown(sale::ScanPay::kRefundUnknownTitle);
    EXPECT_FALSE(content.isEmpty()) << "no dialog of a refund whose outcome is unknown";
    EXPECT_FALSE(content.contains(QStringLiteral("收到钱款"))) << content.toStdString();
    EXPECT_NE(testsupport::buttonShown(window.get(), sale::ScanPay::kRefunded), nullptr);
    for (auto* b : window->findChildren<QAbstractButton*>())
        EXPECT_FALSE(b->isVisible() && b->text() == QStringLiteral("已收到钱款"));
    screenshot("scan-refund-unknown.png");
    tapReturn(testsupport::buttonShown(window.get(), QStringLiteral("取消")));
    ASSERT_TRUE(waitUntil([&] { return !refund.dialog->submitting(); }));

    // The back end answers again: the next "确定" finds the refund saved.
    sim().clearFaults();
    tapReturn(refund.dialog->panel()->keypad()->key(QStringLiteral("确定")));
    const QString told = dialogShown(QStringLiteral("单据已保存"));
    EXPECT_TRUE(told.contains(QStringLiteral("无需再次退款"))) << told.toStdString();
    // The refund as the cashier paid it out, not a negative total.
    EXPECT_TRUE(told.contains(QStringLiteral("退款 ¥"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("¥-"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("收款"))) << told.toStdString();
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/payRefundAndSaveBill").size(), 1u);
}

// A scan refund left unknown, asked about again while the back end cannot
// tell: "未完成的支付" lists it as a refund, with "已完成退款" where a payment
// has "已收到钱款" and no word of money received. Marked done (a second
// question in a refund's words), the refund bill is posted paid and its
// record ends saved, as a refund the provider confirmed does.
TEST_F(ReturnBillTest, AnOpenRefundIsListedAndMarkedDoneAsARefund)
{
    ASSERT_TRUE(run(settings::prefs::save(settings::keys::payQueryIntervalMs, 50000)));
    ScanRefund refund;
    openScanRefund(refund);
    if (HasFatalFailure())
        return;
    const std::string query = "/sale/shopsale/bill/queryPayStatus";
    sim().setFault(query, {500, R"({"code":500,"message":"服务繁忙"})", 0, -1});
    {
        const testsupport::ShortReceiveTimeout giveUpSoon;
        sim().setFault("/sale/shopsale/bill/payRefundAndSaveBill",
                       testsupport::lateAnswer(testsupport::ShortReceiveTimeout::kLateMs));
        tapReturn(refund.dialog->panel()->keypad()->key(QStringLiteral("确定")));
        QAbstractButton* leave = testsupport::buttonShown(window.get(), QStringLiteral("停止等待"));
        ASSERT_NE(leave, nullptr);
        tapReturn(leave);
    }
    ASSERT_FALSE(dialogShown(sale::ScanPay::kRefundUnknownTitle).isEmpty());
    tapReturn(testsupport::buttonShown(window.get(), QStringLiteral("取消")));
    ASSERT_TRUE(waitUntil([&] { return !refund.dialog->submitting(); }));
    auto open = localdb::PaymentsInFlight::openRecords();
    ASSERT_TRUE(open.ok());
    ASSERT_EQ(open.value().size(), 1u);
    const qint64 id = open.value()[0].id;

    tapReturn(refund.dialog->panel()->keypad()->key(QStringLiteral("确定")));
    sale::OpenPaymentsDialog* list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const auto all = window->findChildren<sale::OpenPaymentsDialog*>();
        list = all.isEmpty() ? nullptr : all.last();
        return list && list->isVisible();
    })) << "the open refund was not listed";
    using Choice = sale::PaymentsInFlightUi::FlightChoice;
    QAbstractButton* done = list->choiceButton(id, Choice::Received);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->text(), sale::OpenPaymentsDialog::kRefunded);
    QStringList words;
    for (auto* l : list->findChildren<QLabel*>())
        words << l->text();
    for (auto* b : list->findChildren<QAbstractButton*>())
        words << b->text();
    for (const QString& w : words)
        EXPECT_FALSE(w.contains(QStringLiteral("收到钱款")) || w.contains(QStringLiteral("收款"))) << w.toStdString();
    screenshot("open-refund-listed.png");

    tapReturn(done);
    QAbstractButton* sure = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* d : window->findChildren<kit::CustomDialog*>())
            if (d->isVisible() && d->descLabel()
                && d->descLabel()->property("plainText").toString().endsWith(sale::PaymentsInFlightCheck::kConfirmRefunded))
                for (auto* b : d->findChildren<QAbstractButton*>())
                    if (b->text() == QStringLiteral("确定") && b->isVisible())
                        sure = b;
        return sure != nullptr;
    })) << "no second question in a refund's words";
    tapReturn(sure);
    const QString told = dialogShown(QStringLiteral("单据已保存"));
    EXPECT_TRUE(told.contains(QStringLiteral("无需再次退款"))) << told.toStdString();
    // The refund as the cashier paid it out, not a negative total.
    EXPECT_TRUE(told.contains(QStringLiteral("退款 ¥"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("¥-"))) << told.toStdString();

    const auto posted = sim().requestsTo("/sale/shopsale/bill/updateBillPayState");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].json()["vchtype"], "SaleBackBill");
    EXPECT_EQ(posted[0].json()["whetherPost"], true);
    QSqlDatabase db = localdb::DatabaseHelper::instance().database();
    auto ended = localdb::PaymentsInFlight::byId(db, id);
    ASSERT_TRUE(ended.ok() && ended.value());
    EXPECT_EQ(ended.value()->state, localdb::FlightState::Saved);
    EXPECT_TRUE(ended.value()->resolution.startsWith(QStringLiteral("marked refunded by hand")))
        << ended.value()->resolution.toStdString();
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/payRefundAndSaveBill").size(), 1u);
}

TEST_F(ReturnBillTest, TheMenuFlowPicksTheSaleAndOpensItsReturn)
{
    const std::string sold = sell();
    ASSERT_FALSE(sold.empty());
    sale::ReturnFlows::openSaleBack(salePage).then([] {});
    sale::SaleBillToSaleBackBillDialog* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const auto all = window->findChildren<sale::SaleBillToSaleBackBillDialog*>();
        picker = all.isEmpty() ? nullptr : all.last();
        return picker && !picker->rules().rows().empty();
    }));
    const auto& rows = picker->rules().rows();
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const model::OrderBillItem& r) { return r.vchcode == QString::fromStdString(sold); });
    ASSERT_NE(it, rows.end()) << "the sale made at the till is not listed";
    EXPECT_EQ(picker->countLabel()->text(), QStringLiteral("匹配到%1条记录").arg(rows.size()));

    // "确定" without a row keeps the picker open.
    tapReturn(picker->okButton());
    EXPECT_FALSE(window->findChildren<sale::SaleBillToSaleBackBillDialog*>().isEmpty());
    const std::size_t index = static_cast<std::size_t>(it - rows.begin());
    QWidget* row = picker->rowWidget(index);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(picker->rules().selected(), index);
    tapReturn(picker->okButton());

    sale::BillEditSaleBackPage* back = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        back = qobject_cast<sale::BillEditSaleBackPage*>(window->navigator()->top());
        return back && back->business().goodsBillDto.inDetail.size() == 2u;
    }));
    EXPECT_EQ(back->sourceBillItem().vchcode, QString::fromStdString(sold));
    EXPECT_EQ(back->business().goodsBillDto.inDetail[0].sourceBusinessType, 201);
}

TEST_F(ReturnBillTest, ThePickersTimesMemberAndGoodsNarrowTheListOnlyWhenSearched)
{
    const std::string sold = sell();
    ASSERT_FALSE(sold.empty());
    sale::ReturnFlows::openSaleChange(salePage).then([] {});
    sale::SaleBillToSaleBackBillDialog* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const auto all = window->findChildren<sale::SaleBillToSaleBackBillDialog*>();
        picker = all.isEmpty() ? nullptr : all.last();
        return picker && !picker->rules().rows().empty();
    }));
    const auto listed = [&] {
        const auto& rows = picker->rules().rows();
        return std::any_of(rows.begin(), rows.end(),
                           [&](const model::OrderBillItem& r) { return r.vchcode == QString::fromStdString(sold); });
    };
    const auto searchNow = [&] {
        run(picker->search());
        QApplication::processEvents();
    };
    ASSERT_TRUE(listed());

    // Every row's time shows in local time, the till's own sale (written in
    // UTC with its zone) as much as the back end's bills.
    QStringList shownTimes;
    for (auto* label : picker->findChildren<QLabel*>(QStringLiteral("pickerRowDate"))) {
        shownTimes << label->text();
        EXPECT_TRUE(QDateTime::fromString(label->text(), sale::kPickerTimeFormat).isValid()) << label->text().toStdString();
    }
    for (const model::OrderBillItem& r : picker->rules().rows())
        if (r.vchcode == QString::fromStdString(sold)) {
            const QDateTime at = QDateTime::fromString(r.billDate.value_or(QString()), Qt::ISODateWithMs);
            ASSERT_TRUE(at.isValid()) << r.billDate.value_or(QString()).toStdString();
            EXPECT_TRUE(shownTimes.contains(at.toLocalTime().toString(sale::kPickerTimeFormat)));
        }

    // The time boxes show the window and refuse an end before the start.
    kit::FilterTimeRange* times = picker->timeRange();
    EXPECT_EQ(times->startText(), picker->rules().startText());
    EXPECT_EQ(times->endText(), picker->rules().endText());
    const QString end = picker->rules().endText();
    const QDateTime start = QDateTime::fromString(picker->rules().startText(), sale::kPickerTimeFormat);
    EXPECT_FALSE(times->pickEnd(start.addSecs(-1)));
    EXPECT_EQ(picker->rules().endText(), end);
    // A picked start goes into the next request, without a search of its own.
    const std::size_t shown = picker->rules().rows().size();
    const QDateTime later = QDateTime::fromString(end, sale::kPickerTimeFormat).addSecs(-1);
    ASSERT_TRUE(times->pickStart(later));
    EXPECT_EQ(picker->rules().startText(), later.toString(sale::kPickerTimeFormat));
    EXPECT_EQ(picker->rules().nextQuery(QString()).queryParams.startTime, later.toString(sale::kPickerTimeFormat));
    EXPECT_EQ(picker->rules().rows().size(), shown) << "picking a time searched by itself";
    // The end may not go before the new start either.
    EXPECT_FALSE(times->pickEnd(later.addSecs(-1)));
    EXPECT_EQ(picker->rules().endText(), end);

    // A member shows in its box and narrows the next search to that member's
    // sales; its delete icon clears it.
    picker->searchVip = [](QWidget*) -> QCoro::Task<std::optional<sale::ReturnPickerRules::Member>> {
        co_return sale::ReturnPickerRules::Member{QStringLiteral("韩梅"), QStringLiteral("13900000009")};
    };
    QWidget* memberChooser = picker->memberBox()->parentWidget();
    tapReturn(memberChooser);
    ASSERT_TRUE(waitUntil([&] { return !picker->memberBox()->text().isEmpty(); }));
    EXPECT_EQ(picker->memberBox()->text(), QStringLiteral("韩梅 13900000009"));
    EXPECT_TRUE(listed());
    searchNow();
    EXPECT_FALSE(listed()) << "the sale had no member";
    tapReturn(memberChooser->findChild<QWidget*>(QStringLiteral("pickerChooserClear")));
    EXPECT_TRUE(picker->memberBox()->text().isEmpty());
    EXPECT_FALSE(picker->rules().member);

    // The goods choice shows the goods' name and goes into the request.
    picker->selectGoods = [](QWidget*) -> QCoro::Task<std::optional<model::PtypeListModel>> {
        co_return model::PtypeListModel::fromMap(core::Json::parse(R"({"id":"P1","fullname":"毛巾","sku":{"id":"S7"}})"));
    };
    tapReturn(picker->goodsBox()->parentWidget());
    ASSERT_TRUE(waitUntil([&] { return !picker->goodsBox()->text().isEmpty(); }));
    EXPECT_EQ(picker->goodsBox()->text(), QStringLiteral("毛巾"));
    EXPECT_EQ(picker->rules().nextQuery(QString()).queryParams.goodsId, core::Json("S7"));
    tapReturn(picker->goodsBox()->parentWidget()->findChild<QWidget*>(QStringLiteral("pickerChooserClear")));
    EXPECT_TRUE(picker->goodsBox()->text().isEmpty());
    EXPECT_EQ(picker->rules().nextQuery(QString()).queryParams.goodsId, core::Json(""));
}

TEST_F(ReturnBillTest, TheExchangeTakesNewGoodsFromTheGoodsChoice)
{
    const std::string sold = sell();
    ASSERT_FALSE(sold.empty());
    sale::BillEditSaleChangePage* page = openExchange(sold);
    auto& bill = page->business().goodsBillDto;
    ASSERT_TRUE(waitUntil([&] { return bill.inDetail.size() == 2u; }));
    ASSERT_NE(page->selectGoodsButton(), nullptr);
    EXPECT_EQ(page->selectGoodsButton()->text(), QStringLiteral("选择商品"));

    // Closed without a choice: the bill stays as it was.
    std::optional<model::PtypeListModel> offered;
    int asked = 0;
    page->selectGoods = [&](QWidget*) -> QCoro::Task<std::optional<model::PtypeListModel>> {
        ++asked;
        co_return offered;
    };
    tapReturn(page->selectGoodsButton());
    ASSERT_TRUE(waitUntil([&] { return asked == 1; }));
    QApplication::processEvents();
    EXPECT_TRUE(bill.outDetail.empty());
    EXPECT_EQ(page->totalAmount(), QStringLiteral("¥65"));

    // Goods without a barcode go out at their own price.
    offered = model::PtypeListModel::fromMap(core::Json::parse(
        R"({"id":"500099","fullname":"手工毛巾","currencyPrice":12,"count":1,"sku":{"id":"510099"},)"
        R"("unit":{"id":"520099","unitName":"条","unitRate":1}})"));
    tapReturn(page->selectGoodsButton());
    ASSERT_TRUE(waitUntil([&] { return bill.outDetail.size() == 1u; }));
    const model::GoodsDetailDto& taken = bill.outDetail[0];
    EXPECT_EQ(taken.pFullName, QStringLiteral("手工毛巾"));
    EXPECT_TRUE(taken.fullbarcode.isEmpty());
    EXPECT_EQ(taken.currencyDisedTaxedTotal, Decimal(12));
    EXPECT_EQ(page->totalTitle(), QStringLiteral("退款"));
    EXPECT_EQ(page->totalAmount(), QStringLiteral("¥53"));
    screenshot("exchange-screen-1920x1080.png");
}

TEST_F(ReturnBillTest, ASearchWhileAPageLoadsWinsAndTheOldPageNeverShows)
{
    // The first page of the picker comes late, with a row the search below
    // does not match.
    const std::string listPath = "/sale/shopsale/orderbill/getAllBillList";
    sim().setFault(listPath, {200,
                              R"({"code":200,"message":"成功","data":{"list":[{"vchcode":"STALE-1",)"
                              R"("billNumber":"STALE-1","billDate":"2026-12-01 10:00:00","vchtype":2000}]}})",
                              1000, 1});
    sale::ReturnFlows::openSaleBack(salePage).then([] {});
    sale::SaleBillToSaleBackBillDialog* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const auto all = window->findChildren<sale::SaleBillToSaleBackBillDialog*>();
        picker = all.isEmpty() ? nullptr : all.last();
        return picker && sim().requestsTo(listPath).size() == 1u;
    }));
    ASSERT_TRUE(picker->rules().loading());
    QTest::keyClicks(picker->billNumberField(), QStringLiteral("XSD-20261210-0002"));
    tapReturn(picker->searchButton());

    ASSERT_TRUE(waitUntil([&] { return sim().requestsTo(listPath).size() == 2u && !picker->rules().loading(); }))
        << "the search was not sent while the first page loaded";
    EXPECT_EQ(core::Json::parse(testsupport::requestTo(sim(), listPath, 1).body)["queryParams"]["billNumber"], "XSD-20261210-0002");
    QStringList shown;
    for (const auto& r : picker->rules().rows())
        shown << r.billNumber.value_or(QString());
    EXPECT_EQ(shown, QStringList{QStringLiteral("XSD-20261210-0002")});
    EXPECT_EQ(picker->countLabel()->text(), QStringLiteral("匹配到1条记录"));
    screenshot("return-picker-1920x1080.png");
}

// The original bill's number is scanned from its receipt: the picker of the
// return and of the exchange opens with the keyboard in its number box,
// under the till's own loading dialog of its first page, and the code
// searches with no tap first.
TEST_F(ReturnBillTest, ThePickersNumberBoxTakesAScannedNumberWithNoTapFirst)
{
    struct Case {
        const char* name;
        model::BillType kind;
    };
    const Case cases[] = {{"return", model::BillType::SaleBackBill}, {"exchange", model::BillType::SaleChangeBill}};
    const std::string listPath = "/sale/shopsale/orderbill/getAllBillList";
    kit::KitRequestUi spinner{std::function<QWidget*()>{}, window->navigator()};
    backend::setRequestUi(&spinner);
    const std::shared_ptr<void> restore(nullptr, [this](void*) { backend::setRequestUi(&ui_.ui); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim().clearRequests();
        auto flow = c.kind == model::BillType::SaleChangeBill ? sale::ReturnFlows::openSaleChange(salePage)
                                                               : sale::ReturnFlows::openSaleBack(salePage);
        sale::SaleBillToSaleBackBillDialog* picker = nullptr;
        const auto onTop = [&] {
            const QWidget* top = window->navigator()->top();
            return picker && top && top->isAncestorOf(picker) && !picker->rules().loading();
        };
        ASSERT_TRUE(waitUntil([&] {
            const auto all = window->findChildren<sale::SaleBillToSaleBackBillDialog*>();
            picker = all.isEmpty() ? nullptr : all.last();
            return onTop() && sim().requestsTo(listPath).size() == 1u;
        }));
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), picker->billNumberField())
            << "the picker opened without the keyboard in its number box";

        testsupport::KeysAtPace keys(window.get());
        keys.scan(QStringLiteral("XSD-20261210-0002"));
        ASSERT_TRUE(picker->rules().loading() || sim().requestsTo(listPath).size() == 2u) << "the code went nowhere";
        ASSERT_TRUE(waitUntil([&] { return onTop() && sim().requestsTo(listPath).size() == 2u; }));
        EXPECT_EQ(core::Json::parse(testsupport::requestTo(sim(), listPath, 1).body)["queryParams"]["billNumber"],
                  "XSD-20261210-0002");
        EXPECT_EQ(QApplication::focusWidget(), picker->billNumberField()) << "the box lost the keyboard to its search";
        picker->closeDialog();
        ASSERT_TRUE(waitUntil([&] { return flow.isReady(); }));
    }
}

// The cashier confirms the cash, and while the back end still holds the
// save's answer the screen closes with its checkout. The answer then comes:
// the bill is booked once, sent once, and the save reads nothing that went
// with the screen, whether the screen is gone already or still on its way
// out when the answer is read (the sanitizer stops the test at a read of
// freed memory).
TEST_F(ReturnBillTest, ASaveWhoseScreenClosesUnderItBooksOnceAndTouchesNothingGone)
{
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "the screens gone before the answer" : "the screens on their way out at the answer");

        // A sale on the sale screen.
        if (!salePage) {
            salePage = new sale::BillEditSaleNormalPage;
            saleOpener = std::make_unique<sale::CheckoutDialogOpener>(salePage, nullptr, services);
            salePage->setCheckoutOpener(saleOpener.get());
            window->navigator()->push(salePage).then([](const QVariant&) {});
            QApplication::processEvents();
        }
        QPointer<sale::BillEditSaleNormalPage> sold = salePage;
        scan(kReturnShirtCode);
        const size_t sales = booked("SaleBill");
        const size_t saves = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size();
        auto hold = holdSaves();
        salePage->doSubmit();
        checkout::CheckoutDialog* dialog = checkoutShown();
        ASSERT_NE(dialog, nullptr);
        typeCash(dialog, "59");
        QPointer<QNetworkReply> save = saveUnderWay(*hold);
        ASSERT_FALSE(save.isNull()) << "the sale was not sent";
        ASSERT_NO_FATAL_FAILURE(closeScreen(salePage, deleted));
        salePage = nullptr;
        ASSERT_NO_FATAL_FAILURE(answer(*hold, save));
        EXPECT_TRUE(sold.isNull());
        EXPECT_EQ(booked("SaleBill"), sales + 1);
        EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size(), saves + 1);
        sim().clearFaults();

        // Its return on the return screen, over a sale screen of its own.
        salePage = new sale::BillEditSaleNormalPage;
        saleOpener = std::make_unique<sale::CheckoutDialogOpener>(salePage, nullptr, services);
        salePage->setCheckoutOpener(saleOpener.get());
        window->navigator()->push(salePage).then([](const QVariant&) {});
        QApplication::processEvents();
        const std::string code = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").back().json()["goodsBill"]["vchcode"].get<std::string>();
        QPointer<sale::BillEditSaleBackPage> back = openReturn(code);
        ASSERT_TRUE(waitUntil([&] { return back && back->business().goodsBillDto.inDetail.size() == 1u; }));
        const size_t returns = booked("SaleBackBill");
        hold = holdSaves();
        tapReturn(back->totalButton());
        dialog = checkoutShown();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->rules().isBack);
        typeCash(dialog, "59");
        save = saveUnderWay(*hold);
        ASSERT_FALSE(save.isNull()) << "the return was not sent";
        ASSERT_NO_FATAL_FAILURE(closeScreen(back, deleted));
        ASSERT_NO_FATAL_FAILURE(answer(*hold, save));
        EXPECT_TRUE(back.isNull());
        EXPECT_EQ(booked("SaleBackBill"), returns + 1);
        EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size(), saves + 2);
        sim().clearFaults();
    }
}
