/*
 * Drives the payment panel with real clicks and key events and checks its rows, its keypad and the
 * changes it reports. Most tests work through an owner that records each reported change, puts it
 * into its inputs and hands these back with update(), so what a test then reads from the panel has
 * made the whole round trip. Focus moves by way of the event loop, so tests that depend on it let
 * pending events run first. The later tests put the panel into a main window, once to choose a
 * salesman from the selector and once inside the whole checkout dialog at two screen sizes.
 */
#include "checkout/CheckoutDialog.h"
#include "checkout/PaymentPanel.h"
#include "checkout/SettlementKeypad.h"

#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/EtypeSelector.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "pricing/lines/LineKinds.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using checkout::AtypeInfoBean;
using checkout::PaymentEditChange;
using checkout::PaymentLines;
using checkout::PaymentPanel;
using checkout::PaymentPanelConfig;
using checkout::PaymentPanelInputs;
using core::Decimal;

namespace {

// One text fills all three ids, so it makes no difference to a test which of them is compared. The
// names are Chinese, hence the decoding from UTF-8.
AtypeInfoBean payway(const char* id, int type, const char* name)
{
    settings::StorePayway way;
    way.id = way.paywayId = way.atypeId = QString::fromUtf8(id);
    way.paywayName = QString::fromUtf8(name);
    way.paywayType = type;
    return AtypeInfoBean(way, Decimal(0));
}

// Positions in the list that screenWays() builds, so the two must keep the same order. The enum is
// unscoped because its values serve directly as vector indexes and as the int line numbers the
// panel takes.
enum ScreenLine { CashWay, BankWay, AggWay, VipWay };

// An owner on screen: it keeps the lines, takes each change over and
// rebuilds the panel with them, as the checkout does.
struct Owner {
    // Declared first, so it exists before the window and the panel are built and is destroyed
    // after them.
    testsupport::TempDataHome home;
    QWidget window;
    // Owned by the window as its Qt child, so it is not deleted here. It is null until the
    // constructor body has made the panel.
    PaymentPanel* panel = nullptr;
    std::vector<PaymentEditChange> changes;
    int submits = 0;
    int remarks = 0;
    // The state the panel is rebuilt from. It has to hold the latest lines before each update(),
    // or the panel would fall back to older amounts.
    PaymentPanelInputs inputs;

    explicit Owner(PaymentPanelInputs start)
    {
        inputs = std::move(start);
        // Captures this, and uses panel, which is still null while the panel's own constructor
        // runs: it serves changes reported after that. Only the lines and the combined payment
        // flag are taken over; a chosen salesman is recorded in changes but does not go into the
        // inputs.
        inputs.onChange = [this](const PaymentEditChange& change) {
            changes.push_back(change);
            inputs.paymentList = change.paymentList;
            inputs.isCombiPay = change.isCombiPay;
            panel->update(inputs);
        };
        inputs.onSubmit = [this] { ++submits; };
        inputs.onTips = [this] { ++remarks; };
        auto* column = new QVBoxLayout(&window);
        // The callbacks are set on the inputs before this point because the panel receives them
        // together with the lines.
        panel = new PaymentPanel(inputs, &window, PaymentPanelConfig{2, Decimal(99999999)});
        column->addWidget(panel);
        window.resize(900, 900);
        window.show();
        // Keyboard focus needs an active window. The result of the wait below is dropped on
        // purpose of going on: where no window manager activates the window, the keypad still has
        // to work.
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        QApplication::processEvents();
    }

    // The widget must not be null, since its rectangle is read for the centre before the click is
    // sent.
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    void press(const char* key) { click(panel->keypad()->key(QString::fromUtf8(key))); }
    void settle()
    {
        // The second pass gives work that the first one queued, such as a zero-length timer
        // started by a handler, its turn before a test reads the focus.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    QStringList toasts() const
    {
        // The search covers the window's children at every depth, so it does not matter which of
        // them a toast hangs on. A test that expects a list of one therefore also shows that no
        // second toast is there.
        QStringList texts;
        for (auto* toast : window.findChildren<kit::ZeltoToastView*>())
            texts << toast->spec().message;
        return texts;
    }
};

PaymentPanelInputs saleOf(const char* due, PaymentLines lines)
{
    // A sale with the given amount due. The petty cash is a fixed 2.5 and does not follow from the
    // due amount or the lines, which is why the cash row can show "找 ¥ 2.5" before anything is
    // typed.
    PaymentPanelInputs inputs;
    inputs.payTotal = Decimal::parseOr0(due);
    inputs.paymentList = std::move(lines);
    inputs.pettyCash = Decimal::parseOr0("2.5");
    return inputs;
}

PaymentLines screenWays()
{
    // The order must match ScreenLine, and the types run from 0 to 3 in the same order. Tests mark
    // the chosen line themselves.
    return {payway("cash", 0, "现金"), payway("bank", 1, "银行卡"), payway("agg", 2, "聚合支付"),
            payway("vip", 3, "储值")};
}

} // namespace

TEST(PaymentPanelTest, KeypadTypesIntoTheChosenLineThatHoldsTheFocus)
{
    auto lines = screenWays();
    lines[CashWay].isSelected = true;
    lines[CashWay].isEditable = true;
    // The line is chosen but its total is still zero, so the field starts at "0" and not at the
    // 100 due.
    Owner owner(saleOf("100", lines));
    owner.settle();
    ASSERT_EQ(owner.panel->focusedLine(), std::optional<int>(CashWay));
    auto* field = owner.panel->amountField(CashWay);
    EXPECT_EQ(field->text(), QString("0"));
    EXPECT_EQ(owner.panel->rowNote(CashWay)->text(), QString("找 ¥ 2.5"));

    // The first key replaces the lone "0": the result is "50", not "050".
    owner.press("50");
    EXPECT_EQ(field->text(), QString("50"));
    // Two deletes take "50" to "5" and then to "0"; the field does not become empty.
    owner.click(owner.panel->keypad()->deleteKey());
    owner.click(owner.panel->keypad()->deleteKey());
    EXPECT_EQ(field->text(), QString("0"));
    // "1" replaces the zero and the "50" key adds both its digits, which gives 150. That is more
    // than the 100 due and is not cut, because cash may be handed over in excess; both totals of
    // the line follow the field.
    owner.press("1");
    owner.press("50");
    EXPECT_EQ(field->text(), QString("150"));
    ASSERT_FALSE(owner.changes.empty());
    EXPECT_EQ(owner.changes.back().paymentList[CashWay].total, Decimal(150));
    EXPECT_EQ(owner.changes.back().paymentList[CashWay].realTotal, Decimal(150));

    // A hardware keyboard types into the same field.
    QTest::keyClick(field, Qt::Key_Backspace);
    // Backspace leaves 15 of the 150 and ".5" makes it 15.5. Both keypad and keyboard report
    // through the same onChange.
    QTest::keyClicks(field, ".5");
    EXPECT_EQ(owner.changes.back().paymentList[CashWay].total, Decimal::parseOr0("15.5"));

    // These two keys call back to the owner and type nothing. The amount is 15.5 of 100 here, and
    // confirming still reaches onSubmit: the panel does not hold back a short cash amount.
    owner.press("确定");
    owner.press("备注");
    EXPECT_EQ(owner.submits, 1);
    EXPECT_EQ(owner.remarks, 1);
}

TEST(PaymentPanelTest, KeypadTypesIntoItsFieldWhileTheWindowIsNotActive)
{
    // Without a window manager the till's window is never made active, so
    // no widget of it has the keyboard focus: the keypad still serves the
    // field that will have it.
    auto lines = screenWays();
    lines[CashWay].isSelected = true;
    lines[CashWay].isEditable = true;
    Owner owner(saleOf("100", lines));
    owner.settle();
    // A second top-level window takes the activation away from the owner's window.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    // Asserted, unlike the wait in Owner: if the other window did not become active, the checks
    // below would prove nothing about an inactive till.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    ASSERT_FALSE(owner.window.isActiveWindow());

    auto* field = owner.panel->amountField(CashWay);
    // The panel names the line whose field holds the focus within its own window, even while the
    // application's focus is elsewhere.
    EXPECT_EQ(owner.panel->focusedLine(), std::optional<int>(CashWay));
    owner.press("50");
    EXPECT_EQ(field->text(), QString("50"));
    // "1" is added behind the "50", giving 501. A field that had lost its place would have started
    // again from the zero.
    owner.press("1");
    EXPECT_EQ(field->text(), QString("501"));
    ASSERT_FALSE(owner.changes.empty());
    EXPECT_EQ(owner.changes.back().paymentList[CashWay].total, Decimal(501));

    // A way whose amount is fixed takes the focus from the field: the
    // keypad then types nowhere.
    owner.click(owner.panel->wayButton(BankWay));
    owner.settle();
    EXPECT_EQ(owner.panel->focusedLine(), std::nullopt);
    owner.press("5");
    // The bank line holds the full 100 due, and the "5" key has not been added to it.
    EXPECT_EQ(owner.panel->amountField(BankWay)->text(), QString("100"));
}

// Outside combined payment one way carries the whole amount, so choosing another one takes the row
// away from the first and fixes the new row at the amount due.
TEST(PaymentPanelTest, TappingAWayInSinglePaymentMovesTheWholeAmount)
{
    auto lines = screenWays();
    lines[CashWay].isSelected = true;
    lines[CashWay].isEditable = true;
    Owner owner(saleOf("100", lines));
    owner.settle();
    owner.click(owner.panel->wayButton(BankWay));
    owner.settle();
    EXPECT_EQ(owner.panel->amountField(CashWay), nullptr);
    // Fetched only after the tap, because a line that is not chosen has no amount field and gives
    // null, as the cash line does now.
    auto* bank = owner.panel->amountField(BankWay);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->text(), QString("100"));
    EXPECT_TRUE(bank->isReadOnly());
    // A read-only field does not take the focus, so no line is left for the keypad.
    EXPECT_EQ(owner.panel->focusedLine(), std::nullopt);
    EXPECT_TRUE(owner.panel->wayButton(BankWay)->property("chosen").toBool());
    EXPECT_FALSE(owner.panel->wayButton(CashWay)->property("chosen").toBool());

    owner.press("5"); // no field focused: nothing changes
    EXPECT_EQ(bank->text(), QString("100"));
}

TEST(PaymentPanelTest, StoredValueRowShowsWhatTheBalanceCovers)
{
    auto inputs = saleOf("100", screenWays());
    // The balance is 30 against 100 due. The field shows the covered 30 and the note what then
    // remains of the balance, 30 - 30 = 0.
    inputs.storeTotal = 30;
    Owner owner(std::move(inputs));
    owner.click(owner.panel->wayButton(VipWay));
    owner.settle();
    auto* field = owner.panel->amountField(VipWay);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QString("30"));
    EXPECT_EQ(owner.panel->rowNote(VipWay)->text(), QString("余额: ¥ 0"));
    // The reported line keeps the full 100, so the text of a stored value row must not be read as
    // the line's total.
    EXPECT_EQ(owner.changes.back().paymentList[VipWay].total, Decimal(100));
}

TEST(PaymentPanelTest, CombinedPaymentCutsATypedAmountToWhatIsLeft)
{
    auto inputs = saleOf("100", screenWays());
    // With combined payment on, tapping a second way adds it and leaves the first one chosen. Its
    // field is editable and takes the focus, where single payment would fix it.
    inputs.isCombiPay = true;
    inputs.paymentList[AggWay].isSelected = true;
    inputs.paymentList[AggWay].isEditable = true;
    // The aggregated line already carries 30, so 100 - 30 = 70 is the most another line can take.
    inputs.paymentList[AggWay].total = inputs.paymentList[AggWay].realTotal = 30;
    Owner owner(std::move(inputs));
    owner.click(owner.panel->wayButton(BankWay));
    owner.settle();
    ASSERT_EQ(owner.panel->focusedLine(), std::optional<int>(BankWay));
    // A single key enters 200, so the cut to 70 happens within one press. The field, the reported
    // total and the one toast must agree on it.
    owner.press("200");
    EXPECT_EQ(owner.panel->amountField(BankWay)->text(), QString("70"));
    EXPECT_EQ(owner.toasts(), QStringList{"已达最大值!"});
    EXPECT_EQ(owner.changes.back().paymentList[BankWay].total, Decimal(70));
}

TEST(PaymentPanelTest, SwitchingCombinedPaymentOffRefocusesTheChosenWay)
{
    auto lines = screenWays();
    lines[CashWay].isSelected = true;
    lines[CashWay].isEditable = true;
    Owner owner(saleOf("100", lines));
    ASSERT_NE(owner.panel->combiSwitch(), nullptr);
    // Turning the switch on is reported as a change of its own, and the owner hands the flag back,
    // so the next tap already follows the combined rules.
    owner.click(owner.panel->combiSwitch());
    EXPECT_TRUE(owner.changes.back().isCombiPay);
    owner.click(owner.panel->wayButton(BankWay));
    owner.settle();
    // Turning it off has to bring two chosen lines down to one. Cash stays although bank was
    // tapped last, and it takes the whole 100 in place of its earlier amount.
    owner.click(owner.panel->combiSwitch());
    owner.settle();
    EXPECT_FALSE(owner.changes.back().isCombiPay);
    // Read from the switch after update(), so it shows that the rebuilt control agrees with the
    // reported flag.
    EXPECT_FALSE(owner.panel->combiSwitch()->value());
    EXPECT_EQ(owner.panel->amountField(BankWay), nullptr);
    EXPECT_EQ(owner.panel->amountField(CashWay)->text(), QString("100"));
    EXPECT_EQ(owner.panel->focusedLine(), std::optional<int>(CashWay));
}

TEST(PaymentPanelTest, RefundRowsShowNoChangeAndWarnOfAggregatedRefunds)
{
    auto inputs = saleOf("100", screenWays());
    inputs.billType = model::BillType::SaleBackBill;
    // With these inputs the panel has no switch, yet isCombiPay is on, so several lines can be
    // chosen at once without the cashier being able to change the mode.
    inputs.isCombi = false;
    inputs.isCombiPay = true;
    for (int i : {CashWay, AggWay, VipWay})
        inputs.paymentList[i].isSelected = true;
    Owner owner(std::move(inputs));
    EXPECT_EQ(owner.panel->combiSwitch(), nullptr);
    // The petty cash of 2.5 is still in the inputs, but the cash row of a refund has no change to
    // show.
    EXPECT_TRUE(owner.panel->rowNote(CashWay)->text().isEmpty());
    // isVisibleTo() asks whether the hint itself is hidden within the window. The cash row has a
    // hint object too; it is hidden, not absent.
    EXPECT_FALSE(owner.panel->refundHint(CashWay)->isVisibleTo(&owner.window));
    EXPECT_TRUE(owner.panel->refundHint(AggWay)->isVisibleTo(&owner.window));
    EXPECT_EQ(owner.panel->refundHint(AggWay)->text(), QString("聚合支付退款时，退款金额将自动退回到原支付账户中"));

    // Tapping a way that is already chosen in this refund neither drops it nor reports a change.
    // The panel's own lines are read below, since the owner's copy could not show an unreported
    // change.
    owner.click(owner.panel->wayButton(VipWay));
    EXPECT_TRUE(owner.changes.empty());
    EXPECT_TRUE(owner.panel->rules().lines()[VipWay].isSelected);
}

TEST(PaymentPanelTest, EmptyPanelAsksForAWayOnConfirm)
{
    // Without lines a button lookup gives null, and confirming shows a toast where it would
    // otherwise call onSubmit.
    Owner owner(saleOf("10", {}));
    EXPECT_EQ(owner.panel->wayButton(0), nullptr);
    owner.press("确定");
    EXPECT_EQ(owner.submits, 0);
    EXPECT_EQ(owner.toasts(), QStringList{"请选择支付方式"});
}

TEST(PaymentPanelTest, SalesmanRowShowsTheChoiceAndReportsIt)
{
    auto inputs = saleOf("10", screenWays());
    inputs.showEtypeView = true;
    Owner owner(std::move(inputs));
    ASSERT_NE(owner.panel->etypeBox(), nullptr);
    EXPECT_TRUE(owner.panel->etypeBox()->findChild<QLabel*>()->text() == QString("选择业务员"));
    settings::StoreEtype etype;
    etype.etypeId = "e9";
    etype.etypeName = "李四";
    // Sets the choice directly, without opening the selector.
    owner.panel->chooseEtype(etype);
    EXPECT_EQ(owner.changes.back().etype.etypeId, QString("e9"));
    // The owner does not copy the salesman into its inputs, so the name still standing after
    // update() shows that the panel keeps the choice itself.
    EXPECT_EQ(owner.panel->etypeBox()->findChild<QLabel*>()->text(), QString("李四"));
}

TEST(PaymentPanelTest, SalesmanChosenInTheSelectorIsReportedAndKeptForTheNextCheckout)
{
    testsupport::TempDataHome home;
    // The order matters: the preferences open inside the temporary home, then the store and the
    // last salesman are saved, and only then is the panel built, which starts from them.
    settings::SpCustomUtil::open();
    settings::StoreInfo store;
    store.otypeId = QStringLiteral("300001");
    settings::StoreEtype zhang;
    zhang.etypeId = "E1";
    zhang.etypeName = "张三";
    settings::StoreEtype li;
    li.etypeId = "E2";
    li.etypeName = "李四";
    store.etypeList = {zhang, li};
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveStoreInfo(store)));
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveEtypeInfo("E1", "张三")));

    kit::MainWindow window;
    auto inputs = saleOf("10", screenWays());
    inputs.showEtypeView = true;
    std::vector<PaymentEditChange> changes;
    // This callback only records and does not call update(), so the label has to change through
    // the panel's own doing.
    inputs.onChange = [&](const PaymentEditChange& change) { changes.push_back(change); };
    auto* panel = new PaymentPanel(inputs, nullptr, PaymentPanelConfig{2, std::nullopt});
    window.navigator()->push(panel);
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    // E1 was saved before the panel was made and is preselected from there.
    EXPECT_EQ(panel->rules().etype().etypeName, QString("张三"));

    QTest::mouseClick(panel->etypeBox(), Qt::LeftButton, {}, panel->etypeBox()->rect().center());
    QApplication::processEvents();
    auto* selector = window.findChild<kit::EtypeSelector*>();
    ASSERT_NE(selector, nullptr);
    // The rows count from 0, so row 1 is the second salesman, E2.
    auto* row = selector->findChild<QWidget*>("etypeRow1");
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QApplication::processEvents();
    // One tap on a row must report exactly one change.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back().etype.etypeId, QString("E2"));
    EXPECT_EQ(panel->etypeBox()->findChild<QLabel*>()->text(), QString("李四"));
    // The choice is written in the background. Waiting in steps of 20 ms, up to 2000 ms in all,
    // keeps the event loop running so that the write can finish.
    for (int waited = 0; settings::SpTool::getEtypeId() != "E2" && waited < 2000; waited += 20)
        QTest::qWait(20);
    EXPECT_EQ(settings::SpTool::getEtypeId(), QString("E2"));
    EXPECT_EQ(settings::SpTool::getEtypeName(), QString("李四"));
    // processEvents() leaves deferred deletes pending, so they are sent here for all objects
    // before checking that the selector is gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChild<kit::EtypeSelector*>(), nullptr);
    settings::SpCustomUtil::close();
}

// The checkout as the cashier sees it: sizes are design units scaled by the
// screen width, so the way names and the amount captions stand in proportion
// to the keypad at every screen size. A picture at 1920 x 1080 is left for a
// reviewer.
TEST(PaymentPanelLook, CaptionsKeepTheirProportionToTheKeypad)
{
    testsupport::TempDataHome home;
    // The adapter's size is shared by the whole process, so it is remembered here and put back
    // after the loop.
    const QSize before = kit::ScreenAdapter::recordedSize();
    for (const QSize screen : {QSize(1920, 1080), QSize(1280, 720)}) {
        SCOPED_TRACE(screen.width());
        // Set before the window is built, so that the widgets are created with the scale of this
        // screen.
        kit::ScreenAdapter::setup(screen);
        kit::MainWindow window;
        window.navigator()->push(new QLabel("sale"));
        window.resize(screen);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        model::GoodsBillDto bill;
        model::GoodsDetailDto g;
        g.unitQty = Decimal(1);
        g.currencyDisedTaxedTotal = Decimal(86);
        g.posCurrencyDisedTaxedTotal = Decimal(86);
        bill.outDetail = {g};
        // Only the detail line carries the 86; the bill's sums are worked out from it before the
        // request refers to the bill.
        pricing::BillTool::reCalcStatistic(bill, model::BillType::SaleBill);
        checkout::CheckoutRequest request;
        // The request holds only a pointer, so the bill has to live as long as the dialog. It is
        // declared in the same round of the loop, and the page is popped before the round ends.
        request.goodsBill = &bill;
        for (const auto& [id, type, name] : {std::tuple{"C", 0, "现金"}, std::tuple{"B", 1, "银行卡"}, std::tuple{"A", 2, "聚合支付"}}) {
            settings::StorePayway w;
            w.id = w.paywayId = w.atypeId = QString::fromLatin1(id);
            w.paywayName = QString::fromUtf8(name);
            w.paywayType = type;
            request.paywayList.push_back(w);
        }
        // The returned task is kept but not awaited: the dialog stays open while its widgets are
        // measured.
        auto shown = checkout::CheckoutDialog::open(&window, std::move(request),
                                                    [](checkout::CheckoutDialog&) -> QCoro::Task<bool> { co_return false; });
        QApplication::processEvents();
        auto* panel = window.findChild<PaymentPanel*>();
        ASSERT_NE(panel, nullptr);
        panel->tapWay(0); // cash too: two amount rows
        QApplication::processEvents();
        // A full-screen page: the panel takes the right two thirds.
        auto* dialog = window.findChild<checkout::CheckoutDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->size(), window.centralWidget() ? window.centralWidget()->size() : window.size());
        EXPECT_NEAR(panel->mapTo(&window, QPoint(panel->width(), 0)).x(), screen.width(), 2);
        // Two thirds of 1920 are 1280, and of 1280 about 853.3; the tolerance takes up the
        // rounding to whole pixels.
        EXPECT_NEAR(panel->width(), screen.width() * 2 / 3.0, 3);
        const auto px = [](QWidget* w) {
            // A font from a style sheet is applied when the widget is polished, so without this
            // the size read could be the unstyled one.
            w->ensurePolished();
            return w->font().pixelSize();
        };
        auto* wayName = panel->wayButton(0)->findChild<QLabel*>(QStringLiteral("wayName"));
        auto* caption = panel->findChild<QLabel*>(QStringLiteral("amountCaption"));
        ASSERT_NE(wayName, nullptr);
        ASSERT_NE(caption, nullptr);
        const int key = px(panel->keypad()->key(QStringLiteral("7")));
        // At 1280 the scale is two thirds: the key is 32 * 2/3 = 21.3, so 21 pixels, the captions
        // 17 and the amount field 19.
        const double scale = screen.width() / 1920.0;
        EXPECT_EQ(key, qRound(32 * scale));
        EXPECT_EQ(px(wayName), qRound(26 * scale));
        EXPECT_EQ(px(caption), qRound(26 * scale));
        EXPECT_EQ(px(panel->amountField(0)), qRound(28 * scale));
        // Written with whole numbers to avoid a division: 26 * 4 = 104 against 32 * 3 = 96 at the
        // large size, 68 against 63 at the small one.
        EXPECT_GE(px(caption) * 4, key * 3) << "a caption is at least three quarters of a key";
        // The keypad's height follows the screen's height, unlike the fonts, which follow its
        // width: 390 at 1080 and 260 at 720.
        EXPECT_EQ(panel->keypad()->height(), qRound(390 * screen.height() / 1080.0));
        if (screen.width() == 1920) {
            EXPECT_TRUE(window.grab().save(QDir(testsupport::artefactDir()).filePath(QStringLiteral("checkout-1920x1080.png"))));
        }
        window.navigator()->pop();
        QApplication::processEvents();
    }
    kit::ScreenAdapter::setup(before);
}
