/*
 * Drives pop windows and bottom sheets through real mouse clicks on a shown window and checks what
 * stays open, what closes and what reaches the widgets below. The pop window is one shared
 * instance behind static calls, so the tests ask that instance for its state. A sheet is awaited
 * instead: keep() stores the task's result and raises a flag, while the tests watch the
 * navigator's depth to learn when the sheet has been pushed or popped. Sheet tests therefore start
 * the task first, wait for depth 2, act, and only then wait for the flag.
 */
#include "KitPageWindow.h"

#include "kit/dialogs/ZeltoBottomSheet.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoPopWindow.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kit;

namespace {

struct PopupFixture : KitPageWindowTest {
    // A test that stops at a failed assertion can leave the shared pop window open, so it is
    // closed before the base fixture takes its own things down.
    void TearDown() override
    {
        ZeltoPopWindow::disMiss();
        KitPageWindowTest::TearDown();
    }
    // Taps the window where a person would, reaching whichever widget lies there.
    void tapAt(QPoint windowPos)
    {
        // childAt gives the deepest visible child, or null where only the bare window lies. The
        // assertion then leaves this helper but not the calling test.
        QWidget* target = window.childAt(windowPos);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, windowPos));
        QCoreApplication::processEvents();
    }
};

struct Counting : QWidget {
    int presses = 0;
    using QWidget::QWidget;
    void mousePressEvent(QMouseEvent* e) override
    {
        ++presses;
        // Accepting the press stops Qt from passing it on to the parent widget.
        e->accept();
    }
};

// The task is taken by value so that it lives in the coroutine's own frame across the suspension.
// The result is written before the flag, so a caller that sees done may read out; both must
// outlive the wait.
QCoro::Task<void> keep(QCoro::Task<QVariant> t, QVariant* out, bool* done)
{
    *out = co_await std::move(t);
    *done = true;
}

} // namespace

TEST_F(PopupFixture, PopUpOpensBelowItsAnchorAndATapBesideItClosesIt)
{
    auto* anchor = new QPushButton("门店", page);
    anchor->setGeometry(100, 50, 200, 40);
    auto* below = new Counting(page);
    below->setGeometry(600, 300, 200, 200);
    anchor->show();
    below->show();
    auto* list = new Counting;
    list->setFixedSize(200, 120);

    ZeltoPopWindow::show(anchor, list, 0, 10);
    ASSERT_TRUE(ZeltoPopWindow::instance().isShowing());
    const QPoint anchorBottomLeft = anchor->mapTo(&window, QPoint(0, anchor->height()));
    // In page coordinates the anchor ends at y = 50 + 40 = 90, so with the offset of 10 the list
    // starts at (100, 100).
    EXPECT_EQ(list->mapTo(&window, QPoint(0, 0)), anchorBottomLeft + QPoint(0, 10));
    EXPECT_EQ(ZeltoPopWindow::instance().maskColor(), QColor(Qt::transparent));

    tapAt(list->mapTo(&window, QPoint(20, 20)));
    EXPECT_EQ(list->presses, 1);
    EXPECT_TRUE(ZeltoPopWindow::instance().isShowing()) << "a tap on the widget keeps it open";

    // This point is (650, 350) on the page, well outside the list, which covers 200 by 120 from
    // (100, 100).
    tapAt(below->mapTo(&window, QPoint(50, 50)));
    EXPECT_EQ(below->presses, 0) << "the tap beside it reaches nothing below";
    EXPECT_FALSE(ZeltoPopWindow::instance().isShowing());

    ZeltoPopWindow::disMiss(); // nothing open: nothing happens
    EXPECT_FALSE(ZeltoPopWindow::instance().isShowing());
}

TEST_F(PopupFixture, APositionIsRelativeToTheAnchorsLeftAndBottomEdges)
{
    auto* anchor = new QWidget(page);
    anchor->setGeometry(30, 40, 50, 20);
    // The anchor is 20 high, so y is 20 + 7 = 27 from its top, while x is just the offset 5.
    EXPECT_EQ(ZeltoPopWindow::getPosition(anchor, 5, 7), anchor->mapTo(&window, QPoint(5, 27)));
}

TEST_F(PopupFixture, TheSheetTakesTheFocusAtOnceAndRisesLater)
{
    auto* field = new QLineEdit(page);
    field->show();
    field->setFocus();
    QApplication::setActiveWindow(&window);
    // Activation may arrive late. Without this wait the later check that the field lost its focus
    // could pass for a field that never had it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));

    auto* sheet = new ZeltoBottomSheet(page, new QLabel("取消  确定"), new QLabel("内容"));
    QVariant result;
    bool done = false;
    auto t = keep(ZeltoBottomSheet::show(page, sheet), &result, &done);
    // No events are processed between show() and these two checks, so the focus must go within the
    // call itself, while the depth is still 1.
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(window.navigator()->depth(), 1);
    (void)QTest::qWaitFor([&] { return window.navigator()->depth() == 2; }, 5000);
    ASSERT_EQ(window.navigator()->depth(), 2);
    // It rises by animation: wait until it stands on the bottom edge.
    (void)QTest::qWaitFor([&] { return sheet->geometry().bottom() == sheet->parentWidget()->height() - 1; }, 5000);
    EXPECT_EQ(sheet->height(), ZeltoBottomSheet::minHeight) << "a small content gives the minimum height";
    EXPECT_EQ(sheet->width(), window.navigator()->top()->width());
    // QRect::bottom() is y + height - 1, so a sheet flush with its parent's lower edge ends at
    // height() - 1.
    EXPECT_EQ(sheet->geometry().bottom(), sheet->parentWidget()->height() - 1);

    // A tap above the sheet dismisses it with nothing.
    QTest::mouseClick(sheet->parentWidget(), Qt::LeftButton, {}, QPoint(10, 10));
    (void)QTest::qWaitFor([&] { return done; }, 5000);
    EXPECT_TRUE(done);
    // An invalid QVariant is how the caller tells a dismissal from a chosen value.
    EXPECT_FALSE(result.isValid());
}

TEST_F(PopupFixture, ASheetClosedByItsOwnButtonCarriesItsValue)
{
    auto* confirm = new QPushButton("确定");
    auto* sheet = new ZeltoBottomSheet(page, confirm, new QLabel("2024-03-09"));
    QObject::connect(confirm, &QPushButton::clicked, confirm,
                     [confirm] { ZeltoDialog::closeDialogOf(confirm, QStringLiteral("2024-03-09")); });
    QVariant result;
    bool done = false;
    auto t = keep(ZeltoBottomSheet::show(page, sheet), &result, &done);
    (void)QTest::qWaitFor([&] { return window.navigator()->depth() == 2; }, 5000);
    ASSERT_EQ(window.navigator()->depth(), 2);
    // The click runs closeDialogOf, which finds the sheet from the button inside it and ends the
    // awaited task with the date.
    QTest::mouseClick(confirm, Qt::LeftButton);
    (void)QTest::qWaitFor([&] { return done; }, 5000);
    EXPECT_TRUE(done);
    EXPECT_EQ(result.toString(), "2024-03-09");
    EXPECT_EQ(window.navigator()->depth(), 1);
}

TEST_F(PopupFixture, ATallSheetStopsBelowTheTopAndScrollsOnlyWhenScrollable)
{
    for (bool scrollable : {false, true}) {
        auto* tall = new QWidget;
        tall->setMinimumHeight(2000);
        auto* sheet = new ZeltoBottomSheet(page, nullptr, tall, scrollable);
        sheet->fitTo(QSize(1280, 800));
        // The content asks for 2000, but 56 of the 800 stay free above the sheet, which leaves
        // 744.
        EXPECT_EQ(sheet->height(), 800 - 56);
        EXPECT_EQ(sheet->scrollArea() != nullptr, scrollable);
        // This sheet is measured without being shown through the navigator, so the test frees it
        // itself.
        delete sheet;
    }
}
