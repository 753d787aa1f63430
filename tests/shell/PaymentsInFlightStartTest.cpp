// Payments and saves left in flight, as the till finds them at its next
// start: the home frame a login lands on asks the back end about each open
// record of the profile. A bill found saved is told, with its receipt on the
// till's printer on request; a payment that failed is closed and its bill
// offered back onto the sale screen; one still unknown is listed in
// "未完成的支付" until the cashier resolves it. The kill tests start this
// test program again as the till, let it ring up a sale and pay or save it
// on the real screens, and kill it (SIGKILL) while the request is in flight;
// the next start here loses nothing and doubles nothing.
#include "DemoStore.h"
#include "EscPosDecoder.h"
#include "KilledTill.h"
#include "ScanPayScreens.h"
#include "TillWiring.h"

#include "backend/HttpClientManager.h"

#include "backendsim/Store.h"
#include "checkout/PaymentPanel.h"
#include "checkout/SettlementKeypad.h"
#include "devices/voice/NotifyVoice.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "localdb/PaymentsInFlight.h"
#include "member/VipModel.h"
#include "model/calls/BillModel.h"
#include "sale/BillEditSaleBackPage.h"
#include "sale/BillEditSaleNormalPage.h"
#include "sale/BillInFlight.h"
#include "sale/BillSubmitCheckout.h"
#include "sale/BillTool.h"
#include "sale/OpenPaymentsDialog.h"
#include "sale/PaymentsInFlightCheck.h"
#include "sale/SaleBillToSaleBackBillDialog.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpCustomUtil.h"
#include "shell/home/SaleBodies.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>

using namespace tillwiring;
using localdb::FlightState;
using localdb::PaymentInFlight;
using Choice = sale::PaymentsInFlightUi::FlightChoice;

namespace {

const char* const kKillChildVar = "TILL_PAYMENT_KILL_CHILD";
const QString kFlightSprite = QStringLiteral("6900000000028"); // 3.00 a bottle
const QString kFlightShirt = QStringLiteral("6900000000059");  // 纯棉T恤, 59.00

// Two sprites on the sale screen of `home`, through its scan field.
void ringUpTwoSprites(sale::BillEditSaleNormalPage* page)
{
    for (int i = 1; i <= 2; ++i) {
        page->scanField()->setFocus();
        QTest::keyClicks(page->scanField(), kFlightSprite);
        QTest::keyClick(page->scanField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            const auto& lines = page->business().goodsBillDto.outDetail;
            return !lines.empty() && lines[0].unitQty == core::Decimal(i);
        }));
    }
}

// The checkout of `window` still shown, once there is one (a closed one may
// wait to be deleted).
checkout::CheckoutDialog* checkoutOpenIn(QWidget* window)
{
    checkout::CheckoutDialog* found = nullptr;
    waitUntil([&] {
        for (auto* d : window->findChildren<checkout::CheckoutDialog*>())
            if (d->isVisible())
                found = d;
        return found != nullptr;
    });
    return found;
}

// The checkout's cash way for the whole amount, confirmed on its keypad.
void payWholeInCash(checkout::CheckoutDialog* dialog)
{
    QTest::mouseClick(dialog->panel()->wayButton(0), Qt::LeftButton);
    QApplication::processEvents();
    QTest::mouseClick(dialog->panel()->keypad()->key(QStringLiteral("确定")), Qt::LeftButton);
}

} // namespace

class PaymentsInFlightStartTest : public TillWiringTest {
protected:
    void SetUp() override
    {
        TillWiringTest::SetUp();
        grant(core::Json{{"recordsheetSaleBillcreate", true}});
        ASSERT_TRUE(printerDir.isValid());
        sinkPath = printerDir.filePath(QStringLiteral("printer.bin"));
        ASSERT_TRUE(testsupport::waitFor(settings::prefs::save(settings::keys::printerFileSink, sinkPath)));
    }

    // The next start: the home frame a login lands on, in place of the last.
    shell::HomeFrame* nextStart()
    {
        while (window->navigator()->depth() > 1 && window->navigator()->pop()) {
        }
        settle();
        home = openHome();
        return home;
    }
    sale::BillEditSaleNormalPage* salePage() const
    {
        return home ? qobject_cast<sale::BillEditSaleNormalPage*>(home->body()) : nullptr;
    }
    QAbstractButton* buttonShown(const QString& text) { return testsupport::buttonShown(window.get(), text); }

    // A sale of two sprites as it leaves the till for a scan payment of
    // trade `outNo`, recorded in flight as the till records it; the screen's
    // bill is emptied again.
    model::GoodsBillDto leaveScanPaymentInFlight(const QString& outNo)
    {
        home = openHome();
        return recordScanPayment(outNo);
    }
    // The same on the home already open.
    model::GoodsBillDto recordScanPayment(const QString& outNo)
    {
        return recordInFlight([&](model::GoodsBillDto& bill) {
            sale::setScanPayment(bill, settings::SpTool::getStoreInfo()->paywayList.value());
            EXPECT_EQ(bill.payment.size(), 1u);
            bill.payment[0].outNo = outNo;
            return std::pair{model::PaySaveBillEnum::SCANPAY,
                             sale::salePayInfo(bill.payment[0].paywayId.value_or(QString()), bill.currencyBillTotal,
                                               QStringLiteral("13456789011"), outNo)};
        });
    }
    // A cash sale of two sprites recorded in flight as the checkout records
    // it; `arrived`: the back end saved it. The screen's bill is emptied.
    model::GoodsBillDto leaveCashSaveInFlight(bool arrived)
    {
        home = openHome();
        return recordInFlight([&](model::GoodsBillDto& bill) {
            if (arrived) {
                auto saved = testsupport::waitFor(model::BillModel::saveGoodsBill(nullptr, bill, model::PaySaveBillEnum::COMMON));
                EXPECT_TRUE(saved.ok() && saved.value().resultDTO && saved.value().resultDTO->vchcode);
                if (saved.ok() && saved.value().resultDTO && saved.value().resultDTO->vchcode)
                    bill.vchcode = saved.value().resultDTO->vchcode;
            }
            return std::pair{model::PaySaveBillEnum::COMMON, core::Json::object()};
        });
    }
    // Two sprites rung up on the open home's sale screen, the bill made as it
    // leaves the till; `prepare` readies it and says how it goes (the kind
    // and the payment's details). Recorded in flight as the till records it,
    // the screen's bill is emptied again.
    template <class Prepare>
    model::GoodsBillDto recordInFlight(Prepare prepare)
    {
        sale::BillEditSaleNormalPage* page = salePage();
        EXPECT_NE(page, nullptr);
        if (!page)
            return {};
        ringUpTwoSprites(page);
        model::GoodsBillDto bill = page->business().goodsBillDto;
        QString error;
        EXPECT_TRUE(sale::BillTool::setGoodsBill(bill, model::BillType::SaleBill, &error)) << error.toStdString();
        const auto [kind, payInfo] = prepare(bill);
        sale::BillFlight flight;
        EXPECT_TRUE(flight.begin(bill, kind, payInfo).ok());
        page->business().doClear();
        return bill;
    }
    // The provider's side of a payment: kept under `outNo` in `state`.
    void keepPayment(const QString& outNo, const char* state)
    {
        sim().exec("INSERT INTO sim_scan_pay(out_no, profile_id, status, amount, save_body) VALUES('"
                   + outNo.toStdString() + "', '100001', '" + state + R"(', '6', '{"goodsBill":{}}'))");
    }
    std::optional<PaymentInFlight> flight(qint64 id)
    {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database();
        auto r = localdb::PaymentsInFlight::byId(db, id);
        return r.ok() ? r.value() : std::nullopt;
    }
    size_t rows(const std::string& sql)
    {
        size_t n = 0;
        sim().withStore([&](backendsim::Store& s) { n = s.query(sql, {}).size(); });
        return n;
    }
    size_t paidBills() { return rows("SELECT vchcode FROM sim_bill WHERE pay_state = 'Paied' AND deleted = 0"); }
    size_t payments() { return rows("SELECT out_no FROM sim_scan_pay"); }
    size_t sent(const std::string& path) { return sim().requestsTo("/sale/shopsale/bill/" + path).size(); }
    testsupport::VirtualPaper printed() const
    {
        QFile f(sinkPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return testsupport::decodeEscPos(f.readAll());
    }
    // A T-shirt sold in cash on the open home's sale screen, answered as
    // usual: the sold bill's code.
    QString sellShirtInCash()
    {
        sale::BillEditSaleNormalPage* page = salePage();
        EXPECT_NE(page, nullptr);
        if (!page)
            return {};
        page->scanField()->setFocus();
        QTest::keyClicks(page->scanField(), kFlightShirt);
        QTest::keyClick(page->scanField(), Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return page->business().goodsBillDto.outDetail.size() == 1u; }));
        const size_t before = sent("submitGoodsBill");
        tap(page->totalButton());
        checkout::CheckoutDialog* dialog = checkoutOpenIn(window.get());
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return {};
        payWholeInCash(dialog);
        EXPECT_TRUE(waitUntil([&] { return page->business().goodsBillDto.outDetail.empty(); }, 10000));
        const auto saves = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill");
        EXPECT_EQ(saves.size(), before + 1);
        return saves.size() == before + 1 ? QString::fromStdString(saves.back().json()["goodsBill"]["vchcode"].get<std::string>())
                                          : QString();
    }
    // The bills the back end keeps of a kind: code, number and lines by side.
    struct KeptBill {
        std::string vchcode, number;
        std::vector<std::string> sides;
    };
    std::vector<KeptBill> kept(const char* vchtype)
    {
        std::vector<KeptBill> out;
        sim().withStore([&](backendsim::Store& s) {
            for (const auto& head : s.query("SELECT vchcode, number FROM sim_bill WHERE deleted = 0 AND vchtype = ? "
                                            "ORDER BY rowid",
                                            {std::string(vchtype)})) {
                KeptBill b{head["vchcode"].get<std::string>(), head["number"].get<std::string>(), {}};
                for (const auto& line : s.query("SELECT side FROM sim_bill_detail WHERE vchcode = ? ORDER BY row_no",
                                                {b.vchcode}))
                    b.sides.push_back(line["side"].get<std::string>());
                out.push_back(std::move(b));
            }
        });
        return out;
    }
    // Two sprites rung up on the open home's sale screen, for the member of
    // `phone` when one is given (priced for the member), made a bill of
    // `kind` as it leaves the till with a plain save, and recorded in flight;
    // the screen's bill is emptied again. A return or an exchange takes the
    // sprites back against the sold bill "XS-20260101-000001".
    model::GoodsBillDto recordBillOfKind(model::BillType kind, const char* phone, bool storedValue)
    {
        sale::BillEditSaleNormalPage* page = salePage();
        EXPECT_NE(page, nullptr);
        if (!page)
            return {};
        ringUpTwoSprites(page);
        if (phone) {
            auto found = testsupport::waitFor(
                member::VipModel::getVipWithLevelScoreRightsCardByCode(nullptr, QString::fromLatin1(phone), false));
            EXPECT_TRUE(found.ok() && found.value() && !found.value()->empty());
            if (found.ok() && found.value() && !found.value()->empty())
                testsupport::waitFor(page->business().changeVip(found.value()->front(), true));
        }
        model::GoodsBillDto bill = page->business().goodsBillDto;
        if (page->business().vip && page->business().vip->vip)
            bill.vipCardId = page->business().vip->vip->id;
        if (kind != model::BillType::SaleBill) {
            bill.inDetail = bill.outDetail;
            for (auto& line : bill.inDetail)
                line.sourceBillNumber = QStringLiteral("XS-20260101-000001");
            if (kind == model::BillType::SaleBackBill)
                bill.outDetail.clear();
        }
        QString error;
        EXPECT_TRUE(sale::BillTool::setGoodsBill(bill, kind, &error)) << error.toStdString();
        model::PaymentDto paid;
        paid.paywayType = storedValue ? 3 : 0;
        paid.currencyAtypeTotal = bill.currencyBillTotal;
        bill.payment = {paid};
        sale::BillFlight flight;
        EXPECT_TRUE(flight.begin(bill, model::PaySaveBillEnum::COMMON, core::Json::object()).ok());
        page->business().doClear();
        return bill;
    }
    // The text of the shown dialog titled `title`, once there is one.
    QString dialogText(const QString& title)
    {
        QString content;
        waitUntil([&] {
            for (auto* d : window->findChildren<kit::CustomDialog*>())
                if (d->isVisible() && d->titleLabel() && d->titleLabel()->property("plainText") == title && d->descLabel())
                    content = d->descLabel()->property("plainText").toString();
            return !content.isEmpty();
        });
        return content;
    }

    // The text of a record's row in "未完成的支付" telling what its bill was.
    static QString whatIsShown(sale::OpenPaymentsDialog* list, qint64 id)
    {
        auto* label = list->findChild<QLabel*>(QStringLiteral("openPaymentWhat_%1").arg(id));
        return label ? label->text() : QString();
    }

    // ---- the till started again as a child process, killed in flight

    // Runs the child in `mode` ("scan:<code>" or "cash"), waits until the
    // simulator has the request of `path`, then kills the child.
    void killWhileInFlight(const QString& mode, const std::string& path)
    {
        testsupport::killChildTillWhen(kKillChildVar, mode, QStringLiteral("PaymentKillTill.DISABLED_PaysUntilKilled"),
                                       [&] { return sent(path) == 1; }, path);
        if (!HasFatalFailure())
            sim().clearFaults();
    }

    QTemporaryDir printerDir;
    QString sinkPath;
    shell::HomeFrame* home = nullptr;
};

// ---- the start finds what was left in flight

// A scan payment still waiting at the start is listed; asked again it is
// still unknown; marked received (with its second question), its bill is
// posted with the payment, the cashier is told and gets the receipt.
TEST_F(PaymentsInFlightStartTest, AnUnknownPaymentIsListedUntilTheCashierResolvesIt)
{
    const model::GoodsBillDto bill = leaveScanPaymentInFlight(QStringLiteral("T9001"));
    keepPayment(QStringLiteral("T9001"), "waiting");
    ASSERT_EQ(openFlights().size(), 1u);
    const qint64 id = openFlights()[0].id;

    nextStart();
    auto* list = waitFor<sale::OpenPaymentsDialog>();
    ASSERT_NE(list, nullptr) << "the payment in flight was not shown at the start";
    EXPECT_EQ(flight(id)->state, FlightState::Unknown);
    const QString shownText = [&] {
        QStringList texts;
        for (auto* l : list->findChildren<QLabel*>())
            texts << l->text();
        return texts.join(u'|');
    }();
    EXPECT_TRUE(shownText.contains(bill.vchcode.value_or(QString()))) << shownText.toStdString();
    EXPECT_TRUE(shownText.contains(QStringLiteral("¥6"))) << shownText.toStdString();
    EXPECT_TRUE(shownText.contains(QStringLiteral("结果未知"))) << shownText.toStdString();
    window->grab().save(QDir(testsupport::artefactDir()).filePath(QStringLiteral("open-payments-at-start.png")));

    tap(list->choiceButton(id, Choice::AskAgain));
    EXPECT_TRUE(waitUntil([&] { return toasts().contains(sale::PaymentsInFlightCheck::kStillUnknown); }));
    list = waitFor<sale::OpenPaymentsDialog>();
    ASSERT_NE(list, nullptr);
    tap(list->choiceButton(id, Choice::Received));
    tap(buttonShown(QStringLiteral("确定")));
    tap(buttonShown(QStringLiteral("打印小票")));
    ASSERT_TRUE(waitUntil([&] { return flight(id)->state == FlightState::Saved; }));
    EXPECT_TRUE(flight(id)->resolution.startsWith(QStringLiteral("marked received by hand by user zhangsan")))
        << flight(id)->resolution.toStdString();
    EXPECT_EQ(sent("updateBillPayState"), 1u);
    EXPECT_EQ(paidBills(), 1u);
    EXPECT_TRUE(waitUntil([&] { return !printed().lines.empty(); }, 15000)) << "no receipt of the bill";
    EXPECT_TRUE(openFlights().empty());
}

// A scan payment the provider says failed is closed at the start, and its
// bill is offered back onto the sale screen.
TEST_F(PaymentsInFlightStartTest, AFailedPaymentIsClosedAndItsBillOfferedBack)
{
    leaveScanPaymentInFlight(QStringLiteral("T9002"));
    keepPayment(QStringLiteral("T9002"), "failed");
    const qint64 id = openFlights().at(0).id;

    nextStart();
    tap(buttonShown(QStringLiteral("放回销售界面")));
    sale::BillEditSaleNormalPage* page = salePage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->business().goodsBillDto.outDetail.size() == 1u; }))
        << "the bill did not come back onto the sale screen";
    EXPECT_EQ(page->business().goodsBillDto.outDetail[0].unitQty, core::Decimal(2));
    EXPECT_EQ(flight(id)->state, FlightState::Failed);
    EXPECT_EQ(waitFor<sale::OpenPaymentsDialog>(500), nullptr);
    EXPECT_EQ(paidBills(), 0u);
}

// ---- killed in flight

// Run only as the child of the kill tests: the till on the parent's data
// folder and simulator, logged in as the parent left it; rings up two
// sprites on the home's sale screen and pays them ("scan:<code>": quick
// scan pay) or saves them ("cash": the checkout in cash), then waits until
// it is killed.
TEST(PaymentKillTill, DISABLED_PaysUntilKilled)
{
    const QString mode = qEnvironmentVariable(kKillChildVar);
    ASSERT_FALSE(mode.isEmpty());
    testsupport::ChildTill till;
    ASSERT_NO_FATAL_FAILURE(till.start(shell::installSaleBodies));
    const std::unique_ptr<kit::MainWindow>& window = till.window;
    auto* frame = new shell::HomeFrame;
    window->navigator()->push(frame);
    auto* page = qobject_cast<sale::BillEditSaleNormalPage*>(frame->body());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->isVisible(); }));
    ringUpTwoSprites(page);
    if (mode.startsWith(QStringLiteral("scan:"))) {
        QTest::mouseClick(page->scanPayButton(), Qt::LeftButton);
        ASSERT_TRUE(testsupport::scanPaymentCode(window.get(), mode.mid(5)));
    } else {
        QTest::mouseClick(page->totalButton(), Qt::LeftButton);
        checkout::CheckoutDialog* dialog = testsupport::checkoutShown(window.get());
        ASSERT_NE(dialog, nullptr);
        payWholeInCash(dialog);
    }
    testsupport::ChildTill::waitToBeKilled();
}

// Run only as the child of the kill test of a sale and a return: the till
// rings up two sprites and saves them in cash; the save has no answer, the
// till gives up on it after its receive time-out, and the cashier closes
// the checkout with the sale still on the screen. Then the sold bill whose
// code the mode gives is returned in cash from the return screen, and the
// till waits on that save until it is killed.
TEST(PaymentKillTill, DISABLED_SellsAndReturnsUntilKilled)
{
    const QString sold = qEnvironmentVariable(kKillChildVar);
    ASSERT_FALSE(sold.isEmpty());
    testsupport::ChildTill till;
    ASSERT_NO_FATAL_FAILURE(till.start(shell::installSaleBodies));
    const testsupport::ShortReceiveTimeout giveUpSoon;
    QWidget* window = till.window.get();
    auto* frame = new shell::HomeFrame;
    till.window->navigator()->push(frame);
    auto* page = qobject_cast<sale::BillEditSaleNormalPage*>(frame->body());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->isVisible(); }));
    ringUpTwoSprites(page);
    QTest::mouseClick(page->totalButton(), Qt::LeftButton);
    checkout::CheckoutDialog* dialog = checkoutOpenIn(window);
    ASSERT_NE(dialog, nullptr);
    payWholeInCash(dialog);
    ASSERT_TRUE(waitUntil([&] { return dialog->submitting(); }));
    ASSERT_TRUE(waitUntil([&] { return !dialog->submitting(); }, 15000)) << "the sale's save never gave up";
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
    ASSERT_EQ(page->business().goodsBillDto.outDetail.size(), 1u);

    sale::ReturnFlows::openSaleBack(page).then([] {});
    sale::SaleBillToSaleBackBillDialog* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const auto all = window->findChildren<sale::SaleBillToSaleBackBillDialog*>();
        picker = all.isEmpty() ? nullptr : all.last();
        return picker && !picker->rules().rows().empty();
    }));
    const auto& rows = picker->rules().rows();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const model::OrderBillItem& r) { return r.vchcode == sold; });
    ASSERT_NE(row, rows.end()) << "the sold bill is not listed";
    QTest::mouseClick(picker->rowWidget(size_t(row - rows.begin())), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    sale::BillEditSaleBackPage* back = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        back = qobject_cast<sale::BillEditSaleBackPage*>(till.window->navigator()->top());
        return back && back->business().goodsBillDto.inDetail.size() == 1u;
    }));
    QTest::mouseClick(back->totalButton(), Qt::LeftButton);
    checkout::CheckoutDialog* refund = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (refund = checkoutOpenIn(window)) && refund->rules().isBack; }));
    testsupport::payCash(refund, "59");
    testsupport::ChildTill::waitToBeKilled();
}

// Killed with two bills unsaved: a cash sale whose save got no answer, and
// a cash return whose save was on its way. The back end did neither. At the
// next start both are listed with what they were; given up, the sale goes
// back onto the sale screen and the return, which the sale screen cannot
// show, is told and not put back. The next checkout books the sale with its
// own lines only; no return is booked.
TEST_F(PaymentsInFlightStartTest, KilledWithASaleAndAReturnUnsavedEachGoesBackOnlyWhereItIsShown)
{
    grant(core::Json{{"recordsheetSaleBillcreate", true},
                     {"recordsheetSaleBillview", true},
                     {"recordsheetSaleBackBillcreate", true}});
    home = openHome();
    const size_t salesBefore = kept("SaleBill").size();
    const size_t returnsBefore = kept("SaleBackBill").size();
    const QString sold = sellShirtInCash();
    ASSERT_FALSE(sold.isEmpty());
    const auto keptAs = [&](const char* vchtype, const QString& code) {
        const std::vector<KeptBill> all = kept(vchtype);
        const auto it = std::find_if(all.begin(), all.end(), [&](const KeptBill& b) { return b.vchcode == code.toStdString(); });
        return it == all.end() ? std::optional<KeptBill>() : std::optional<KeptBill>(*it);
    };
    ASSERT_TRUE(keptAs("SaleBill", sold));
    const std::string soldNumber = keptAs("SaleBill", sold)->number;

    // The saves are held and never done.
    sim().setFault("/sale/shopsale/bill/submitGoodsBill", {504, "", 30000, -1});
    testsupport::killChildTillWhen(kKillChildVar, sold, QStringLiteral("PaymentKillTill.DISABLED_SellsAndReturnsUntilKilled"),
                                   [&] { return sent("submitGoodsBill") == 3; }, "the return's save");
    ASSERT_FALSE(HasFatalFailure());
    sim().clearFaults();
    const std::vector<PaymentInFlight> left = openFlights();
    ASSERT_EQ(left.size(), 2u) << "the sale and the return were not both on record";
    const PaymentInFlight saleLeft = left[0];
    const PaymentInFlight refund = left[1];
    ASSERT_FALSE(sale::PaymentsInFlightCheck::paysBack(saleLeft));
    ASSERT_TRUE(sale::PaymentsInFlightCheck::paysBack(refund));

    nextStart();
    auto* list = waitFor<sale::OpenPaymentsDialog>();
    ASSERT_NE(list, nullptr);
    const QString saleShown = whatIsShown(list, saleLeft.id);
    EXPECT_TRUE(saleShown.startsWith(QStringLiteral("销售单"))) << saleShown.toStdString();
    EXPECT_TRUE(saleShown.contains(QStringLiteral("×2"))) << saleShown.toStdString();
    const QString refundShown = whatIsShown(list, refund.id);
    EXPECT_TRUE(refundShown.startsWith(QStringLiteral("退货单"))) << refundShown.toStdString();
    EXPECT_TRUE(refundShown.contains(QString::fromStdString(soldNumber))) << refundShown.toStdString();
    EXPECT_TRUE(refundShown.contains(QStringLiteral("纯棉T恤×1"))) << refundShown.toStdString();

    tap(list->choiceButton(saleLeft.id, Choice::GiveUp));
    tap(buttonShown(QStringLiteral("确定")));
    tap(buttonShown(QStringLiteral("放回销售界面")));
    sale::BillEditSaleNormalPage* page = salePage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->business().goodsBillDto.vchcode == saleLeft.code; }));

    list = waitFor<sale::OpenPaymentsDialog>();
    ASSERT_NE(list, nullptr);
    tap(list->choiceButton(refund.id, Choice::GiveUp));
    tap(buttonShown(QStringLiteral("确定")));
    QAbstractButton* seen = buttonShown(QStringLiteral("知道了"));
    ASSERT_NE(seen, nullptr) << "the cashier was not told what became of the return";
    EXPECT_EQ(buttonShown(QStringLiteral("放回销售界面")), nullptr) << "the return was offered onto the sale screen";
    tap(seen);
    ASSERT_TRUE(waitUntil([&] { return openFlights().empty(); }));
    EXPECT_EQ(flight(refund.id)->state, FlightState::Cancelled);

    // The sale screen still holds the sale alone, and nothing was held for
    // the return's sake.
    const model::GoodsBillDto& onScreen = page->business().goodsBillDto;
    EXPECT_EQ(onScreen.vchcode, saleLeft.code);
    EXPECT_EQ(onScreen.vchtype, QStringLiteral("SaleBill"));
    EXPECT_TRUE(onScreen.inDetail.empty()) << "a line the sale screen does not show rides on its bill";
    ASSERT_EQ(onScreen.outDetail.size(), 1u);
    EXPECT_EQ(rows("SELECT vchcode FROM sim_bill WHERE pay_state = 'UnPay'"), 0u);

    tap(page->totalButton());
    checkout::CheckoutDialog* dialog = checkoutOpenIn(window.get());
    ASSERT_NE(dialog, nullptr);
    payWholeInCash(dialog);
    ASSERT_TRUE(waitUntil([&] { return page->business().goodsBillDto.outDetail.empty(); }, 10000));
    EXPECT_EQ(kept("SaleBackBill").size(), returnsBefore) << "a return was booked";
    EXPECT_EQ(kept("SaleBill").size(), salesBefore + 2);
    const std::optional<KeptBill> booked = keptAs("SaleBill", saleLeft.code);
    ASSERT_TRUE(booked) << "the sale put back was not booked under its code";
    EXPECT_EQ(booked->sides, std::vector<std::string>{"outDetail"});
}

// Killed right after the scan payment was asked: the back end took the money
// and saved the bill, the answer never reached the till. The next start
// asks, finds the bill saved and says so; nothing is paid or saved twice.
TEST_F(PaymentsInFlightStartTest, KilledAfterAScanPaymentWasAskedTheNextStartFindsItPaid)
{
    sim().setFault("/sale/shopsale/bill/payOrderAndSaveBill", testsupport::lateAnswer(30000));
    killWhileInFlight(QStringLiteral("scan:13456789011"), "payOrderAndSaveBill");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(openFlights().size(), 1u) << "the payment was not on record before it went";
    const PaymentInFlight left = openFlights()[0];
    EXPECT_EQ(left.state, FlightState::Asked);

    nextStart();
    tap(buttonShown(QStringLiteral("知道了")));
    ASSERT_TRUE(waitUntil([&] { return flight(left.id)->state == FlightState::Saved; }));
    EXPECT_EQ(sent("payOrderAndSaveBill"), 1u);
    EXPECT_EQ(payments(), 1u);
    EXPECT_EQ(paidBills(), 1u);
    EXPECT_EQ(sent("queryPayStatus"), 1u);
    EXPECT_EQ(salePage()->business().goodsBillDto.outDetail.size(), 0u);
}

// Killed while the customer's payment was on its way (the provider answered
// "waiting"): the customer then paid, and the back end had not saved the
// bill when the till went. The next start's question saves it with its
// payment; one payment, one paid bill.
TEST_F(PaymentsInFlightStartTest, KilledAfterTheCustomerPaidTheNextStartSavesTheBillOnce)
{
    // The till's question about the payment never gets through.
    sim().setFault("/sale/shopsale/bill/queryPayStatus", {504, "", 30000, -1});
    killWhileInFlight(QStringLiteral("scan:13456789019"), "queryPayStatus");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(openFlights().size(), 1u);
    const PaymentInFlight left = openFlights()[0];
    EXPECT_EQ(left.state, FlightState::Unknown);
    EXPECT_EQ(paidBills(), 0u);

    nextStart();
    tap(buttonShown(QStringLiteral("知道了")));
    ASSERT_TRUE(waitUntil([&] { return flight(left.id)->state == FlightState::Saved; }));
    EXPECT_EQ(sent("payOrderAndSaveBill"), 1u);
    EXPECT_EQ(payments(), 1u);
    EXPECT_EQ(paidBills(), 1u);
}

// A cash sale killed while its save was in flight, the back end having saved
// it: the next start tells the cashier the sale went through and prints its
// receipt on request.
TEST_F(PaymentsInFlightStartTest, KilledDuringACashSaveTheNextStartTellsItWasSaved)
{
    sim().setFault("/sale/shopsale/bill/submitGoodsBill", testsupport::lateAnswer(30000));
    killWhileInFlight(QStringLiteral("cash"), "submitGoodsBill");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(openFlights().size(), 1u) << "the cash save was not on record before it went";
    const PaymentInFlight left = openFlights()[0];

    nextStart();
    tap(buttonShown(QStringLiteral("打印小票")));
    ASSERT_TRUE(waitUntil([&] { return flight(left.id)->state == FlightState::Saved; }));
    EXPECT_TRUE(waitUntil([&] { return !printed().lines.empty(); }, 15000)) << "no receipt of the saved sale";
    EXPECT_EQ(sent("submitGoodsBill"), 1u);
    EXPECT_EQ(paidBills(), 1u);
}

// A cash sale killed before its save reached the back end: the next start
// finds no such bill, which proves nothing (a busy back end refuses the
// look-up alike), so the sale is listed; given up by the cashier, it is
// offered back onto the sale screen.
TEST_F(PaymentsInFlightStartTest, KilledBeforeACashSaveArrivedTheNextStartOffersTheBillBack)
{
    sim().setFault("/sale/shopsale/bill/submitGoodsBill", {504, "", 30000, -1});
    killWhileInFlight(QStringLiteral("cash"), "submitGoodsBill");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(openFlights().size(), 1u);
    const PaymentInFlight left = openFlights()[0];

    nextStart();
    auto* list = waitFor<sale::OpenPaymentsDialog>();
    ASSERT_NE(list, nullptr) << "the sale was taken for absent";
    tap(list->choiceButton(left.id, Choice::GiveUp));
    tap(buttonShown(QStringLiteral("确定")));
    tap(buttonShown(QStringLiteral("放回销售界面")));
    sale::BillEditSaleNormalPage* page = salePage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->business().goodsBillDto.outDetail.size() == 1u; }));
    EXPECT_EQ(page->business().goodsBillDto.outDetail[0].unitQty, core::Decimal(2));
    EXPECT_EQ(page->business().goodsBillDto.vchcode, left.code);
    EXPECT_EQ(flight(left.id)->state, FlightState::Cancelled);
    EXPECT_EQ(paidBills(), 0u);
}

// Each kind of bill a record holds, its save never arrived and given up at
// the start: a sale, also one priced for its member or paid from stored
// value, goes back onto the sale screen with its lines, its member and its
// total, without its payments; a return or an exchange has no place on the
// sale screen and is told, the screen left as it was.
TEST_F(PaymentsInFlightStartTest, EachKindOfBillGoesBackOnlyWhereItIsShown)
{
    struct Case {
        const char* name;
        model::BillType kind;
        const char* member;
        bool storedValue;
        const char* told; // what the notice names; none: put back
    };
    const Case cases[] = {
        {"a cash sale", model::BillType::SaleBill, nullptr, false, nullptr},
        {"a sale priced for its member", model::BillType::SaleBill, "13800000001", false, nullptr},
        {"a sale paid from stored value", model::BillType::SaleBill, "13800000001", true, nullptr},
        {"a return", model::BillType::SaleBackBill, nullptr, false, "退货单"},
        {"an exchange", model::BillType::SaleChangeBill, nullptr, false, "换货单"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home = openHome();
        const model::GoodsBillDto left = recordBillOfKind(c.kind, c.member, c.storedValue);
        ASSERT_EQ(openFlights().size(), 1u);
        const qint64 id = openFlights()[0].id;

        nextStart();
        auto* list = waitFor<sale::OpenPaymentsDialog>();
        ASSERT_NE(list, nullptr);
        tap(list->choiceButton(id, Choice::GiveUp));
        tap(buttonShown(QStringLiteral("确定")));
        sale::BillEditSaleNormalPage* page = salePage();
        ASSERT_NE(page, nullptr);
        const model::GoodsBillDto& onScreen = page->business().goodsBillDto;
        if (!c.told) {
            tap(buttonShown(QStringLiteral("放回销售界面")));
            ASSERT_TRUE(waitUntil([&] { return onScreen.vchcode == left.vchcode && !onScreen.outDetail.empty(); }));
            ASSERT_EQ(onScreen.outDetail.size(), 1u);
            EXPECT_EQ(onScreen.outDetail[0].unitQty, core::Decimal(2));
            EXPECT_TRUE(onScreen.payment.empty());
            EXPECT_TRUE(onScreen.inDetail.empty());
            // The member is looked up after the lines are back.
            const auto& vip = page->business().vip;
            EXPECT_TRUE(waitUntil([&] { return vip.has_value() == (c.member != nullptr); }))
                << "the member did not come back with the bill";
            if (c.member && vip && vip->vip) {
                EXPECT_EQ(vip->vip->id, left.vipCardId);
            }
            ASSERT_TRUE(waitUntil([&] { return onScreen.currencyBillTotalValue() == left.currencyBillTotalValue(); }))
                << "put back at " << onScreen.currencyBillTotal.toStdString() << " instead of "
                << left.currencyBillTotal.toStdString();
        } else {
            const QString text = dialogText(QStringLiteral("单据未保存"));
            EXPECT_TRUE(text.contains(QStringLiteral("上次的") + QString::fromUtf8(c.told))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("XS-20260101-000001"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("“%1”").arg(QString::fromUtf8(c.told)))) << text.toStdString();
            EXPECT_EQ(buttonShown(QStringLiteral("放回销售界面")), nullptr);
            tap(buttonShown(QStringLiteral("知道了")));
            settle();
            EXPECT_TRUE(onScreen.outDetail.empty());
            EXPECT_TRUE(onScreen.inDetail.empty());
            EXPECT_FALSE(onScreen.vchcode.has_value() && onScreen.vchcode == left.vchcode);
        }
        EXPECT_EQ(flight(id)->state, FlightState::Cancelled);
        EXPECT_TRUE(openFlights().empty());
        page->business().doClear();
    }
    EXPECT_EQ(paidBills(), 0u);
    EXPECT_EQ(sent("submitGoodsBill"), 0u);
}

// ---- what the start does not take for an answer

// The back end refuses the look-up of a bill with the same "500" when it is
// busy as when there is no such bill: neither ends a cash sale's record.
// Busy, a saved sale is not offered back for a second payment; truly absent,
// it comes back only once the cashier gave it up.
TEST_F(PaymentsInFlightStartTest, ARefusedBillLookUpLeavesACashSaleOpen)
{
    struct Case {
        const char* name;
        bool arrived;
        bool busy;
    };
    const Case cases[] = {{"saved, back end busy", true, true}, {"never arrived", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t savesBefore = sent("submitGoodsBill");
        leaveCashSaveInFlight(c.arrived);
        ASSERT_EQ(openFlights().size(), 1u);
        const PaymentInFlight left = openFlights()[0];
        if (c.busy)
            sim().setFault("/sale/shopsale/bill/getGoodsBill",
                           {200, R"({"code":"500","message":"未获取到单据信息","data":null})", 0, -1});

        nextStart();
        auto* list = waitFor<sale::OpenPaymentsDialog>();
        ASSERT_NE(list, nullptr) << "the refused look-up was taken for an answer";
        EXPECT_TRUE(flight(left.id)->open());
        EXPECT_EQ(buttonShown(QStringLiteral("放回销售界面")), nullptr);
        if (c.busy) {
            // Asked again once the back end answers: found saved, told.
            sim().clearFaults();
            tap(list->choiceButton(left.id, Choice::AskAgain));
            tap(buttonShown(QStringLiteral("知道了")));
            ASSERT_TRUE(waitUntil([&] { return flight(left.id)->state == FlightState::Saved; }));
            EXPECT_EQ(paidBills(), 1u);
        } else {
            tap(list->choiceButton(left.id, Choice::GiveUp));
            tap(buttonShown(QStringLiteral("确定")));
            tap(buttonShown(QStringLiteral("放回销售界面")));
            ASSERT_TRUE(waitUntil([&] { return salePage()->business().goodsBillDto.outDetail.size() == 1u; }));
            EXPECT_EQ(flight(left.id)->state, FlightState::Cancelled);
            EXPECT_TRUE(flight(left.id)->resolution.startsWith(QStringLiteral("given up by user zhangsan")));
            salePage()->business().doClear();
        }
        EXPECT_TRUE(openFlights().empty());
        EXPECT_EQ(sent("submitGoodsBill") - savesBefore, c.arrived ? 1u : 0u);
    }
}

// Two sales whose payments failed, both taken back at the start: the first
// goes onto the empty sale screen; the second never overwrites it: the
// first is held ("挂单") and can be taken again from the held bills.
TEST_F(PaymentsInFlightStartTest, ABillPutBackNeverOverwritesTheOneOnTheScreen)
{
    home = openHome();
    const model::GoodsBillDto first = recordScanPayment(QStringLiteral("T9101"));
    const model::GoodsBillDto second = recordScanPayment(QStringLiteral("T9102"));
    keepPayment(QStringLiteral("T9101"), "failed");
    keepPayment(QStringLiteral("T9102"), "failed");
    ASSERT_EQ(openFlights().size(), 2u);

    nextStart();
    tap(buttonShown(QStringLiteral("放回销售界面")));
    sale::BillEditSaleNormalPage* page = salePage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->business().goodsBillDto.vchcode == first.vchcode; }));
    tap(buttonShown(QStringLiteral("放回销售界面")));
    ASSERT_TRUE(waitUntil([&] { return page->business().goodsBillDto.vchcode == second.vchcode; }))
        << "the second bill did not come back";
    EXPECT_EQ(page->business().goodsBillDto.outDetail.size(), 1u);
    const auto held = [&](const model::GoodsBillDto& bill) {
        return rows("SELECT vchcode FROM sim_bill WHERE deleted = 0 AND pay_state = 'UnPay' AND vchcode = '"
                    + bill.vchcode.value_or(QString()).toStdString() + "'");
    };
    EXPECT_EQ(held(first), 1u) << "the first bill was overwritten, not held";
    EXPECT_EQ(held(second), 0u);
    EXPECT_EQ(paidBills(), 0u);
}

// A back end that answers nothing, or nothing at once, at the start: the
// list shows after the check's own limit, not a wait per record, and what
// it knew stays: a payment known taken stays "已收款，单据未保存". Answers
// that come after the check went on are dropped.
TEST_F(PaymentsInFlightStartTest, ASilentBackEndAtTheStartLeavesTheRecordsAsTheyWere)
{
    ASSERT_TRUE(testsupport::waitFor(settings::prefs::save(settings::keys::flightCheckLimitMs, 300)));
    struct Case {
        const char* name;
        backendsim::Fault questions;
    };
    const Case cases[] = {
        {"no answer at once", {504, "", 0, -1}},
        {"answers that come after the limit", {504, "", 1500, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home = openHome();
        const int n = int(&c - cases);
        recordScanPayment(QStringLiteral("T92%1%2").arg(n).arg(1));
        recordScanPayment(QStringLiteral("T92%1%2").arg(n).arg(2));
        const std::vector<PaymentInFlight> left = openFlights();
        ASSERT_EQ(left.size(), 2u);
        ASSERT_TRUE(localdb::PaymentsInFlight::update(left[0].id, FlightState::Paid).ok());
        sim().setFault("/sale/shopsale/bill/queryPayStatus", c.questions);

        int questions = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&backend::HttpClientManager::instance().network(), &QNetworkAccessManager::finished,
                             [&questions](QNetworkReply* reply) {
                                 if (reply->url().path().endsWith(QStringLiteral("queryPayStatus")))
                                     ++questions;
                             });
        nextStart();
        auto* list = waitFor<sale::OpenPaymentsDialog>(10000);
        ASSERT_NE(list, nullptr) << "the list waited for the back end";
        EXPECT_NE(list->choiceButton(left[1].id, Choice::AskAgain), nullptr);
        EXPECT_EQ(flight(left[0].id)->state, FlightState::Paid);
        EXPECT_TRUE(flight(left[1].id)->open());
        tap(list->laterButton());
        // The late answers reach the questions still out.
        const bool came = waitUntil([&] { return questions >= 2; });
        QObject::disconnect(counting);
        ASSERT_TRUE(came);
        int turns = 0;
        ASSERT_TRUE(waitUntil([&] { return ++turns > 5; }));
        EXPECT_EQ(flight(left[0].id)->state, FlightState::Paid);
        EXPECT_TRUE(flight(left[1].id)->open());
        sim().clearFaults();
        for (const PaymentInFlight& r : left)
            ASSERT_TRUE(localdb::PaymentsInFlight::resolve(r.id, FlightState::Cancelled, QStringLiteral("test")).ok());
    }
}
