/*
 * Drives the batch and serial number dialogs as widgets inside a real main window. Each test opens
 * a dialog with show(), which returns a pending result, edits its fields and taps its buttons. A
 * refused confirm leaves that result pending, while an accepted confirm or a cancel completes it.
 * The batch dialog also hands its batch to a callback, and the serial dialog returns its numbers
 * through the result itself.
 */
#include "TestSupport.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "stock/StockDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using stock::StockAddBatchDialog;
using stock::StockAddSnDialog;

namespace {

struct DialogHost : ::testing::Test {
    kit::MainWindow window;
    DialogHost()
    {
        // A page is pushed before the window is shown, so the dialogs open over an existing
        // screen.
        window.navigator()->push(new QLabel("home"));
        window.resize(1400, 1000);
        window.show();
    }
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    static void tap(QWidget* w)
    {
        // A fatal assertion returns from this helper only: the calling test records the failure
        // and carries on with its next line.
        ASSERT_NE(w, nullptr);
        // Buttons are clicked through their own slot, which needs no position. Other widgets get a
        // real mouse click near their top left corner.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->click();
        else
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        // Lets work queued by the click run before the caller checks its effect.
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(DialogHost, BatchDialogRefusesThenHandsOverTheBatch)
{
    std::optional<stock::BatchForm::Batch> got;
    auto* dialog = new StockAddBatchDialog({"绿茶", 30, 0}, [&](const auto& b) { got = b; }, QDate(2024, 3, 5));
    auto result = dialog->show(&window);
    QApplication::processEvents();
    EXPECT_EQ(dialog->shelfLifeLabel()->text(), "保质期    ：30天");
    EXPECT_EQ(dialog->produceField()->text(), "2024-03-05");
    EXPECT_EQ(dialog->expireField()->text(), "2024-04-04");
    // Picking an expiry date through the dialog must also rewrite the production field: 10 April
    // less 30 days is 11 March.
    dialog->pickExpireDate(QDate(2024, 4, 10));
    EXPECT_EQ(dialog->produceField()->text(), "2024-03-11");

    dialog->quantityField()->setText("1.2.3");
    tap(dialog->confirmButton());
    EXPECT_EQ(toasts(), QStringList({"盘点数量请输入纯数字"}));
    EXPECT_FALSE(got);
    // Still pending after the refusal: the dialog stays open, so the same one can be corrected and
    // confirmed below.
    EXPECT_FALSE(result.isReady());

    dialog->quantityField()->setText("4");
    dialog->batchField()->setText("B1");
    tap(dialog->confirmButton());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->batchno, "B1");
    EXPECT_EQ(got->checkQty, core::Decimal(4));
    EXPECT_EQ(got->produceDate, "2024-03-11");
    EXPECT_EQ(got->expireDate, "2024-04-10");
    EXPECT_TRUE(result.isReady());
}

TEST_F(DialogHost, BatchDialogWithoutShelfLifeHasNoDates)
{
    auto* dialog = new StockAddBatchDialog({"散装", 0, 0}, {}, QDate(2024, 3, 5));
    auto result = dialog->show(&window);
    QApplication::processEvents();
    // With a shelf life of 0 the date fields are not built at all, rather than shown empty.
    EXPECT_EQ(dialog->produceField(), nullptr);
    EXPECT_EQ(dialog->shelfLifeLabel()->text(), "保质期    ：0天");
    tap(dialog->cancelButton());
    ASSERT_TRUE(result.isReady());
    // Cancelling completes the result with an invalid value, which tells it apart from a confirmed
    // one.
    EXPECT_FALSE(testsupport::waitFor(result).isValid());
}

TEST_F(DialogHost, SerialDialogEditsAndReturnsEachNumberOnce)
{
    auto* dialog = new StockAddSnDialog({"A", "B", "C"}, false);
    auto result = dialog->show(&window);
    QApplication::processEvents();
    // Three numbers were given, so index 3 is the blank line added for typing.
    ASSERT_NE(dialog->lineField(3), nullptr);
    EXPECT_EQ(dialog->lineField(3)->text(), "");
    EXPECT_EQ(dialog->addIcon(0), nullptr);
    EXPECT_NE(dialog->addIcon(3), nullptr);
    // The clear icon takes the whole line out instead of emptying it, so C moves up to index 1.
    tap(dialog->clearIcon(1));
    ASSERT_EQ(dialog->serials().lines(), QStringList({"A", "C", ""}));
    EXPECT_EQ(dialog->lineField(1)->text(), "C");
    dialog->lineField(2)->setText("A");
    // The add icon sits on the last line, now index 2; tapping it opens index 3 for D. The lines
    // are then A, C, A, D, and the second A is dropped on confirming.
    tap(dialog->addIcon(2));
    dialog->lineField(3)->setText("D");
    tap(dialog->confirmButton());
    ASSERT_TRUE(result.isReady());
    EXPECT_EQ(testsupport::waitFor(result).toStringList(), QStringList({"A", "C", "D"}));
}

TEST_F(DialogHost, SerialDialogOfAStocktakingThatMayNotChangeOnlyShows)
{
    auto* dialog = new StockAddSnDialog({"A", "B"}, true);
    auto result = dialog->show(&window);
    QApplication::processEvents();
    EXPECT_EQ(dialog->confirmButton(), nullptr);
    // No blank line is appended here, unlike in the editable dialog.
    EXPECT_EQ(dialog->serials().lines(), QStringList({"A", "B"}));
    EXPECT_TRUE(dialog->lineField(0)->isReadOnly());
    EXPECT_EQ(dialog->addIcon(1), nullptr);
    EXPECT_EQ(dialog->clearIcon(0), nullptr);
    tap(dialog->cancelButton());
    ASSERT_TRUE(result.isReady());
    EXPECT_FALSE(testsupport::waitFor(result).isValid());
}

// The batch dialog's count follows the goods' bounds like the table's: typed
// key by key, a count beyond them is refused with its message.
TEST_F(DialogHost, BatchDialogCountKeepsTheGoodsBounds)
{
    struct Case {
        bool byWeight;
        const char* typed;
        const char* refusal; // none: taken
        const char* count;
    } cases[] = {
        {false, "0.0000001", "该商品按件盘点，盘点数量不能有小数", nullptr},
        {false, "99999999999999999999", "盘点数量不能大于99999999", nullptr},
        {false, "１２", nullptr, "12"},
        {true, "1.255", "盘点数量最多2位小数", nullptr},
        {true, "1.25", nullptr, "1.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::optional<stock::BatchForm::Batch> got;
        // The bounds allow 2 decimals and a maximum of 99999999. Goods counted by piece refuse
        // decimals even though 2 is passed, while by weight 1.25 passes and 1.255 does not.
        StockAddBatchDialog::Goods goods{"绿茶", 0, 0, stock::countBounds(c.byWeight, 2, 99999999)};
        auto* dialog = new StockAddBatchDialog(goods, [&](const auto& b) { got = b; }, QDate(2024, 3, 5));
        auto result = dialog->show(&window);
        QApplication::processEvents();
        dialog->batchField()->setText("B1");
        dialog->quantityField()->setFocus();
        // Each character is sent as a key event carrying its text, because full-width digits have
        // no key code of their own. setText() would skip the key handling under test.
        for (const QChar ch : QString::fromUtf8(c.typed))
            QTest::sendKeyEvent(QTest::Click, dialog->quantityField(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        tap(dialog->confirmButton());
        if (c.refusal) {
            // Looks for the message among the toasts instead of comparing the whole list, since
            // the cases share one window and an earlier toast may still be there.
            EXPECT_TRUE(toasts().contains(QString::fromUtf8(c.refusal))) << toasts().join('|').toStdString();
            EXPECT_FALSE(got);
            // A refused dialog stays open, so it is cancelled before the next case opens its own.
            // Either way the result is ready below.
            tap(dialog->cancelButton());
        } else {
            ASSERT_TRUE(got);
            EXPECT_EQ(got->checkQty, core::Decimal::parseOr0(c.count));
            // The text is kept in plain digits too: full-width １２ comes back as "12".
            EXPECT_EQ(got->qtyText, QString::fromUtf8(c.count));
        }
        EXPECT_TRUE(result.isReady());
    }
}
