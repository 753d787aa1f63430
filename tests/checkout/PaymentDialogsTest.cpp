/*
 * Drives the checkout dialogs through real widgets in a shown window: it sends mouse and key
 * events, then checks field text, toasts and whatever the dialogs hand back. A dialog test builds
 * a DialogScreen, opens a dialog on its window and lets the event loop run before touching it. The
 * amount board and the remark dialog answer through a callback, the scan dialog through a result
 * object that becomes ready once. Codes reach the scan dialog either as keystrokes on its monitor
 * or through the static devices::ScannerPlugin; that receiver is shared state, which is why some
 * tests check who holds it after a dialog closes.
 */
#include "checkout/AmountDialog.h"
#include "checkout/PayCodeDialog.h"
#include "checkout/RemarkDialog.h"

#include "devices/voice/NotifyVoice.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/PriceKeyBoard.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "model/pay/PayCode.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using checkout::AddTipsPage;
using checkout::InputBoardPage;
using checkout::ScannerDialog;

namespace {

// Members are built in declaration order and destroyed in reverse, so home exists before the
// window is created and outlives it. Keep home first.
struct DialogScreen {
    testsupport::TempDataHome home;
    kit::MainWindow window;
    // A plain label is pushed as the bottom page, so a dialog has a screen beneath it. The window
    // is then activated because widgets get keyboard focus only in an active window. The wait's
    // outcome is dropped, so a window that never becomes active shows up later, as a failed focus
    // check.
    DialogScreen()
    {
        window.navigator()->push(new QLabel("sale"));
        window.resize(1280, 900);
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
    }
    // Null counts as closed. Callers pass a QPointer, which turns null when the dialog is deleted,
    // so asking after the close is fine.
    bool isOpen(QWidget* dialog) const { return dialog && window.navigator()->contains(dialog); }
    // Reads the toast views that are in the window's widget tree at this moment, so a toast is
    // listed only while its view exists. A fresh DialogScreen per case keeps one case's toasts out
    // of the next.
    QStringList toasts() const
    {
        QStringList texts;
        for (auto* toast : window.findChildren<kit::ZeltoToastView*>())
            texts << toast->spec().message;
        return texts;
    }
    // The widget must not be null, because its rectangle is read to find the centre.
    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
};

// The tips have three states: nullopt, an empty string and a text. Only a text gives the board a
// tip label. onSubmit is left unset, so a test that wants the result assigns it before opening the
// board.
InputBoardPage::Options amountBoard(int places, const char* max = "1000", std::optional<QString> tips = std::nullopt)
{
    InputBoardPage::Options options;
    options.initialText = "0";
    options.max = core::Decimal::parseOr0(max);
    options.decimalPlaces = places;
    options.title = "总额优惠";
    options.tips = std::move(tips);
    return options;
}

} // namespace

TEST(PaymentDialogsTest, AmountBoardTakesNoMoreDecimalsThanItsPlaces)
{
    struct Case {
        int places;
        const char* typed;
        const char* shown;
    };
    // With 2 places the third decimal of "1.234" is dropped. With 0 places the point itself is not
    // taken, so "1.5" ends as "15", and a negative count such as -3 acts like 0. "007" shows that
    // leading zeros do not stay.
    for (const Case& c : {Case{2, "1.234", "1.23"}, Case{0, "1.5", "15"}, Case{-3, "2.5", "25"}, Case{1, "007", "7"}}) {
        SCOPED_TRACE(c.typed);
        DialogScreen screen;
        auto* page = InputBoardPage::showAlertDialog(&screen.window, amountBoard(c.places));
        ASSERT_NE(page, nullptr);
        QApplication::processEvents();
        page->field()->setFocus();
        // With the initial "0" selected, the first key replaces it instead of being typed beside
        // it.
        page->field()->selectAll();
        QTest::keyClicks(page->field(), c.typed);
        EXPECT_EQ(page->field()->text(), QString(c.shown));
    }
}

TEST(PaymentDialogsTest, AmountBoardHoldsTheValueToItsMaximum)
{
    DialogScreen screen;
    auto* page = InputBoardPage::showAlertDialog(&screen.window, amountBoard(2, "10"));
    QApplication::processEvents();
    page->field()->setFocus();
    page->field()->selectAll();
    QTest::keyClicks(page->field(), "12");
    // "1" fits under the maximum of 10, but the "2" would make 12. The field then jumps to 10
    // rather than staying at "1", and one toast tells the cashier.
    EXPECT_EQ(page->field()->text(), QString("10"));
    EXPECT_EQ(screen.toasts(), QStringList{"已达最大值"});

    // The board's own keypad is held the same way.
    page->keyboard()->press(kit::Key{"5"});
    // A 5 added to "10" would give 105, so the field is held at 10 again.
    EXPECT_EQ(page->field()->text(), QString("10"));
    EXPECT_EQ(page->tipLabel(), nullptr);
}

TEST(PaymentDialogsTest, AmountBoardEnterKeepsItOpenAndConfirmClosesItFirst)
{
    DialogScreen screen;
    QStringList submitted;
    // Declared before the options because the callback captures it by reference, while the page
    // exists only after showAlertDialog() returns.
    QPointer<InputBoardPage> page;
    bool openAtCallback = true;
    auto options = amountBoard(2, "100", QString("说明:整单折扣不执行其他折扣促销"));
    // Notes on every submit whether the board was still in the navigator at that moment, which is
    // how the test tells "submit, stay open" from "close, then submit".
    options.onSubmit = [&](const QString& text) {
        submitted << text;
        openAtCallback = screen.isOpen(page);
    };
    page = InputBoardPage::showAlertDialog(&screen.window, options);
    QApplication::processEvents();
    ASSERT_NE(page->tipLabel(), nullptr);
    page->field()->setFocus();
    page->field()->selectAll();
    QTest::keyClicks(page->field(), "8.5");
    QTest::keyClick(page->field(), Qt::Key_Return);
    EXPECT_EQ(submitted, QStringList{"8.5"});
    EXPECT_TRUE(openAtCallback);
    EXPECT_TRUE(screen.isOpen(page));

    // Enter left the text in place, so confirming hands over "8.5" a second time. This time the
    // board has left the navigator before the callback runs.
    DialogScreen::click(page->confirmButton());
    EXPECT_EQ(submitted, (QStringList{"8.5", "8.5"}));
    EXPECT_FALSE(openAtCallback);
}

TEST(PaymentDialogsTest, AmountBoardClosesWithoutCallingBack)
{
    // "empty tips" is not a way of closing: it falls through to the cancel button below and adds
    // the check that an empty tip text makes no label.
    for (const char* how : {"取消", "close icon", "Escape", "empty tips"}) {
        SCOPED_TRACE(how);
        DialogScreen screen;
        int calls = 0;
        auto options = amountBoard(2, "100", QString(how) == "empty tips" ? std::optional<QString>(QString()) : std::nullopt);
        options.onSubmit = [&](const QString&) { ++calls; };
        QPointer<InputBoardPage> page = InputBoardPage::showAlertDialog(&screen.window, options);
        QApplication::processEvents();
        EXPECT_EQ(page->tipLabel(), nullptr);
        // Escape goes to the window's handle rather than to the field, so it takes the route of a
        // real key press through the window.
        if (QString(how) == "close icon")
            DialogScreen::click(page->findChild<QWidget*>("dialogClose"));
        else if (QString(how) == "Escape")
            QTest::keyClick(screen.window.windowHandle(), Qt::Key_Escape);
        else
            DialogScreen::click(page->cancelButton());
        QApplication::processEvents();
        EXPECT_FALSE(screen.isOpen(page));
        EXPECT_EQ(calls, 0);
    }
}

// A tap beside the board (on the screen behind it, "收银" there) neither
// closes it nor reaches that screen: the amount typed stays, and "确定"
// still hands it over.
TEST(PaymentDialogsTest, AmountBoardStaysOpenWithWhatWasTypedAtATapOutside)
{
    DialogScreen screen;
    QStringList submitted;
    auto options = amountBoard(2, "100");
    options.onSubmit = [&](const QString& text) { submitted << text; };
    QPointer<InputBoardPage> page = InputBoardPage::showAlertDialog(&screen.window, options);
    QApplication::processEvents();
    page->field()->setFocus();
    page->field()->selectAll();
    QTest::keyClicks(page->field(), "7");
    ASSERT_EQ(page->field()->text(), QString("7"));

    // The click is delivered to the page's parent, 5 pixels in from its top left corner, not to
    // the page itself.
    QTest::mouseClick(page->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    // An assertion that stops the test, because the next lines use page, which would be null had
    // the board been closed and deleted.
    ASSERT_TRUE(screen.isOpen(page)) << "the tap outside closed the board";
    EXPECT_EQ(page->field()->text(), QString("7"));
    EXPECT_TRUE(submitted.isEmpty());

    DialogScreen::click(page->confirmButton());
    EXPECT_EQ(submitted, QStringList{"7"});
    EXPECT_FALSE(screen.isOpen(page));
}

TEST(PaymentDialogsTest, RemarkDialogKeepsAtMost250CharactersAndCancelLeavesTheRemark)
{
    DialogScreen screen;
    // Stays nullopt unless the callback runs, so a cancel is told apart from a confirmed empty
    // remark.
    std::optional<QString> remark;
    QPointer<AddTipsPage> page = AddTipsPage::show(&screen.window, "旧备注", [&](const QString& text) { remark = text; });
    // Two rounds, so that work queued while the first one runs is also done before the focus is
    // checked.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(page->field()->hasFocus());
    EXPECT_EQ(page->field()->text(), QString("旧备注"));
    page->field()->selectAll();
    // Fills the field exactly to the limit, replacing the selected old remark. The "b" after it is
    // one character too many and must not show up in keptText().
    QTest::keyClicks(page->field(), QString(AddTipsPage::kMaxLength, u'a'));
    QTest::keyClicks(page->field(), "b");
    EXPECT_EQ(page->keptText().size(), AddTipsPage::kMaxLength);
    EXPECT_FALSE(page->keptText().contains(u'b'));
    DialogScreen::click(page->cancelButton());
    EXPECT_FALSE(screen.isOpen(page));
    EXPECT_FALSE(remark.has_value());
}

TEST(PaymentDialogsTest, RemarkDialogHandsTheTextOverOnConfirmOrEnter)
{
    // Unlike on the amount board, Enter closes this dialog just as the confirm button does.
    // Collecting into a list also proves that the text is handed over once.
    for (bool byEnter : {false, true}) {
        DialogScreen screen;
        QStringList remarks;
        QPointer<AddTipsPage> page = AddTipsPage::show(&screen.window, "", [&](const QString& text) { remarks << text; });
        QApplication::processEvents();
        QApplication::processEvents();
        QTest::keyClicks(page->field(), "no ice");
        if (byEnter)
            QTest::keyClick(page->field(), Qt::Key_Return);
        else
            DialogScreen::click(page->confirmButton());
        EXPECT_EQ(remarks, QStringList{"no ice"}) << byEnter;
        EXPECT_FALSE(screen.isOpen(page));
    }
}

TEST(PaymentDialogsTest, ScanDialogClosesOnceWithTheFirstCode)
{
    DialogScreen screen;
    auto result = checkout::showScannerDialog(&screen.window);
    QApplication::processEvents();
    // The open dialog has registered itself as the plug-in's receiver. Without one the scans below
    // would reach nobody.
    ASSERT_TRUE(devices::ScannerPlugin::hasResultReceiver());
    (void)devices::ScannerPlugin::handle("onScanResult", QString("1345678901234\n"));
    (void)devices::ScannerPlugin::handle("onScanResult", QString("1345678901234\n"));
    (void)devices::ScannerPlugin::handle("onScanResult", QString("1345678909999"));
    ASSERT_TRUE(result.isReady());
    // The first scan wins, without its line break. Neither the repeat nor the different third code
    // changes the result.
    EXPECT_EQ(testsupport::waitFor(result), std::optional<QString>("1345678901234"));
    // Runs pending deleteLater() calls now. The receiver has to be gone once the dialog is, so
    // this comes before the last check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(devices::ScannerPlugin::hasResultReceiver());
}

TEST(PaymentDialogsTest, ScanDialogReadsAKeyboardWedgeScanner)
{
    // A scanner ends its code with Enter, or with nothing: then the pause
    // after its last key ends it.
    struct Case {
        const char* name;
        bool enter;
    };
    for (const Case c : {Case{"Enter", true}, Case{"a pause", false}}) {
        SCOPED_TRACE(c.name);
        DialogScreen screen;
        auto result = checkout::showScannerDialog(&screen.window);
        QApplication::processEvents();
        QApplication::processEvents();
        auto* dialog = screen.window.findChild<ScannerDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->monitor()->hasFocus());
        QTest::keyClick(dialog->monitor(), Qt::Key_Return); // an empty code is ignored
        EXPECT_FALSE(result.isReady());
        QTest::keyClicks(dialog->monitor(), "134567890123456789");
        if (c.enter)
            QTest::keyClick(dialog->monitor(), Qt::Key_Return);
        else
            EXPECT_FALSE(result.isReady()); // a scanner types faster than the pause
        // In the pause case nothing more is sent: real time has to pass until the monitor ends the
        // code itself, hence the generous limit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.isReady(); }, 10000));
        EXPECT_EQ(testsupport::waitFor(result), std::optional<QString>("134567890123456789"));
    }
}

TEST(PaymentDialogsTest, APauseKeepsAStrayKeyFromPrefixingTheScan)
{
    DialogScreen screen;
    QStringList codes;
    checkout::ScanCodeMonitor monitor([&codes](const QString& code) { codes << code; });
    qint64 now = 0;
    // The test's own clock replaces the real one, so a pause is made by adding to now instead of
    // waiting.
    monitor.setClock([&now] { return now; });
    QTest::keyClicks(&monitor, "99"); // a stray key long before the scan
    // A gap of exactly kPauseMs is enough to split the input. "99" comes out as a code of its own;
    // without the gap the result would be "996228". The monitor passes both on as they are, since
    // judging a code is left to the dialog.
    now += checkout::ScanCodeMonitor::kPauseMs;
    QTest::keyClicks(&monitor, "6228");
    QTest::keyClick(&monitor, Qt::Key_Return);
    EXPECT_EQ(codes, (QStringList{"99", "6228"}));
}

TEST(PaymentDialogsTest, ScanDialogWithoutACodeReturnsNone)
{
    for (const char* how : {"取消", "back key"}) {
        SCOPED_TRACE(how);
        DialogScreen screen;
        auto result = checkout::showScannerDialog(&screen.window);
        QApplication::processEvents();
        auto* dialog = screen.window.findChild<ScannerDialog*>();
        if (QString(how) == "取消")
            DialogScreen::click(dialog->cancelButton());
        else
            screen.window.navigator()->maybePop();
        // Both ways out finish the result with nullopt at once, without another turn of the event
        // loop. A caller waiting for a code is therefore released even when nothing was scanned.
        ASSERT_TRUE(result.isReady());
        EXPECT_EQ(testsupport::waitFor(result), std::nullopt);
        (void)devices::ScannerPlugin::handle("onScanResult", QString("late")); // reaches nobody, harms nothing
    }
}

TEST(PaymentDialogsTest, AClosedScanDialogLeavesTheNextOneItsReceiver)
{
    DialogScreen screen;
    auto first = checkout::showScannerDialog(&screen.window);
    QApplication::processEvents();
    DialogScreen::click(screen.window.findChild<ScannerDialog*>()->cancelButton());
    ASSERT_TRUE(first.isReady());
    // The second dialog opens while the first is closed but perhaps not yet deleted. Deleting the
    // first afterwards must not remove the receiver that the second has registered, or the scan
    // below would be lost.
    auto second = checkout::showScannerDialog(&screen.window);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the first one goes now
    (void)devices::ScannerPlugin::handle("onScanResult", QString("1345678905555\r\n"));
    ASSERT_TRUE(second.isReady());
    EXPECT_EQ(testsupport::waitFor(second), std::optional<QString>("1345678905555"));
}

// "\r\n" counts as one break and goes as a whole, whereas of two "\n" the first stays in the code.
TEST(PaymentDialogsTest, OneTrailingLineBreakComesOffAScannedCode)
{
    EXPECT_EQ(checkout::withoutTrailingLineBreak("123\n"), QString("123"));
    EXPECT_EQ(checkout::withoutTrailingLineBreak("123\r\n"), QString("123"));
    EXPECT_EQ(checkout::withoutTrailingLineBreak("123\n\n"), QString("123\n"));
    EXPECT_EQ(checkout::withoutTrailingLineBreak("123"), QString("123"));
}

// Only a payment code leaves the dialog: digits, of a wallet code's length.
// Anything else is refused with a message and the dialog waits on, whether
// a keyboard-wedge scanner typed it or the scanner plug-in handed it over.
TEST(PaymentDialogsTest, ScanDialogRefusesWhatIsNoPaymentCode)
{
    struct Case {
        const char* scanned;
        const char* code; // none: refused
    } cases[] = {
        {"'; DROP TABLE goods;--", nullptr},
        {"6228", nullptr},                                // too short
        {"123456789012345678901234567890123", nullptr},   // 33 digits
        {"13456789O11", nullptr},                         // a letter O
        {"1345678901 1", nullptr},
        {"-13456789011", nullptr},
        {"13456789011", "13456789011"},
        {"１３４５６７８９０１１", "13456789011"},           // a full-width scanner
        {"281234567890123456", "281234567890123456"},
    };
    // Each case runs once by keys and once through the plug-in, on a fresh screen, so both routes
    // are held to the same rule. Full-width digits are accepted but come out as plain ones; a
    // space or minus sign is not stripped, it makes the code fail.
    for (const bool plugin : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.scanned) + (plugin ? " (plug-in)" : " (keys)"));
            DialogScreen screen;
            auto result = checkout::showScannerDialog(&screen.window);
            QApplication::processEvents();
            auto* dialog = screen.window.findChild<ScannerDialog*>();
            ASSERT_NE(dialog, nullptr);
            // Decoded first, so that the loop below sends one key per character. Going over the
            // raw bytes would tear each full-width digit apart.
            const QString scanned = QString::fromUtf8(c.scanned);
            if (plugin) {
                (void)devices::ScannerPlugin::handle(QStringLiteral("onScanResult"), scanned + u'\n');
            } else {
                // Key by key, as the scanner sends them (full-width text too).
                for (const QChar ch : scanned)
                    QTest::sendKeyEvent(QTest::Click, dialog->monitor(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
                QTest::keyClick(dialog->monitor(), Qt::Key_Return);
            }
            QApplication::processEvents();
            if (!c.code) {
                EXPECT_FALSE(result.isReady());
                EXPECT_TRUE(screen.isOpen(dialog));
                // Exactly one message for each refused code.
                EXPECT_EQ(screen.toasts(), QStringList{model::PayCode::kRefused});
                // The customer shows the code again; "取消" still ends the wait.
                DialogScreen::click(dialog->cancelButton());
                ASSERT_TRUE(QTest::qWaitFor([&] { return result.isReady(); }, 5000));
                EXPECT_EQ(testsupport::waitFor(result), std::nullopt);
            } else {
                ASSERT_TRUE(QTest::qWaitFor([&] { return result.isReady(); }, 5000));
                EXPECT_EQ(testsupport::waitFor(result), std::optional<QString>(QString::fromUtf8(c.code)));
                EXPECT_TRUE(screen.toasts().isEmpty());
            }
        }
    }
}

TEST(PaymentDialogsTest, AStrayTextBeforeThePaymentCodeIsRefusedAndTheCodeStillPays)
{
    DialogScreen screen;
    auto result = checkout::showScannerDialog(&screen.window);
    QApplication::processEvents();
    auto* dialog = screen.window.findChild<ScannerDialog*>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->monitor(), "abc");
    QTest::keyClick(dialog->monitor(), Qt::Key_Return);
    EXPECT_FALSE(result.isReady());
    // The refused "abc" must be gone from the monitor by now. Were it kept, this scan would arrive
    // as "abc134567890123456789" and be refused too.
    QTest::keyClicks(dialog->monitor(), "134567890123456789");
    QTest::keyClick(dialog->monitor(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.isReady(); }, 5000));
    EXPECT_EQ(testsupport::waitFor(result), std::optional<QString>("134567890123456789"));
}
