/*
 * Runs the table widget in a shown window and checks its sizes, taps, sideways scrolling,
 * scrolling to a row and teardown. TableScreen gathers titles, widths, rows, a controller and a
 * tap callback into options, hands them to the widget and waits until the window is exposed, so
 * geometry is read after layout. Scroll requests go through the controller to whichever table is
 * attached to it, while header and body keep their scroll bars in step. The teardown test
 * therefore ends the table and the controller in either order.
 */
#include "kit/theme/ZeltoScreenUtil.h"
#include "sale/BaseTableWidget.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A table of `count` rows of a name and a button, two columns 600 and 500 wide.
struct TableScreen {
    // Declared before `table`, so the table is destroyed first and can still reach its controller.
    sale::IndexScrollerController controller;
    std::vector<int> taps;
    int buttonPresses = 0;
    std::unique_ptr<sale::BaseTableWidget> table;

    // `heights` covers the first rows; rows past its end keep the default height, so {0, 120} with
    // 30 rows leaves 28 at the default.
    explicit TableScreen(int count, std::vector<double> heights = {})
    {
        sale::BaseTableOptions o;
        o.titleWidgets = {new QLabel(QStringLiteral("商品名称")), new QLabel(QStringLiteral("数量"))};
        o.columnWidths = {{600}, {500}};
        for (int i = 0; i < count; ++i) {
            sale::BaseTableContent c;
            if (std::size_t(i) < heights.size())
                c.config.rowHeight = heights[std::size_t(i)];
            auto* button = new QPushButton(QStringLiteral("+"));
            // The lambdas hold `this`, so a TableScreen must stay where it was built.
            QObject::connect(button, &QPushButton::clicked, [this] { ++buttonPresses; });
            c.cells = {new QLabel(QStringLiteral("商品%1").arg(i)), button};
            o.contents.push_back(std::move(c));
        }
        o.controller = &controller;
        o.onItemTap = [this](int i) { taps.push_back(i); };
        table = std::make_unique<sale::BaseTableWidget>(std::move(o));
        table->resize(700, 400);
        table->show();
        // ASSERT macros cannot be used in a constructor, so a window that is not exposed fails the
        // test but lets it run on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(table.get()));
    }
};

} // namespace

TEST(BaseTableTest, ColumnsAndRowsTakeTheirWidthsAndScaledHeights)
{
    TableScreen screen(3, {80, 0, 120});
    EXPECT_EQ(screen.table->totalWidth(), 1100);
    EXPECT_EQ(screen.table->columnWidthMap().at(1), 500);
    const double scale = kit::ZeltoScreenUtil::instance(screen.table.get()).scaleHeight();
    // int() drops the fraction, so the expected height is cut just as the widget's pixel height
    // is.
    EXPECT_EQ(screen.table->row(0)->height(), int(80 * scale));
    EXPECT_FALSE(screen.table->row(1)->isVisible()) << "a row of height 0 takes no room";
    EXPECT_EQ(screen.table->row(2)->height(), int(120 * scale));
    EXPECT_EQ(screen.table->row(0)->width(), 1100);
}

TEST(BaseTableTest, ATapReportsTheRowButAControlInACellKeepsItsTap)
{
    TableScreen screen(5);
    QWidget* third = screen.table->row(2);
    QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(20, third->height() / 2));
    auto* button = third->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    // A press that also reached the row would leave taps as {2, 2}.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(screen.taps, std::vector<int>{2});
    EXPECT_EQ(screen.buttonPresses, 1);
}

TEST(BaseTableTest, HeaderAndBodyScrollSidewaysTogether)
{
    TableScreen screen(5);
    QScrollBar* header = screen.table->headerArea()->horizontalScrollBar();
    QScrollBar* body = screen.table->bodyArea()->horizontalScrollBar();
    ASSERT_GT(body->maximum(), 0) << "the table is wider than its pane";
    body->setValue(150);
    EXPECT_EQ(header->value(), 150);
    header->setValue(40);
    EXPECT_EQ(body->value(), 40);
    // The keyboard scrolls the body; the header follows.
    screen.table->bodyArea()->setFocus();
    QTest::keyClick(screen.table->bodyArea(), Qt::Key_Right);
    EXPECT_GT(body->value(), 40);
    EXPECT_EQ(header->value(), body->value());
}

TEST(BaseTableTest, ScrollingToARowCountsEightyPerRowAndIgnoresAnEmptyTable)
{
    TableScreen empty(0);
    empty.controller.scrollToIndex(4);
    EXPECT_EQ(empty.table->scrollTarget(), 0);

    // Hidden and taller rows still count 80 each before the target.
    TableScreen screen(30, {0, 120});
    screen.controller.scrollToIndex(4);
    const double scale = kit::ZeltoScreenUtil::instance(screen.table.get()).scaleHeight();
    EXPECT_EQ(screen.table->scrollTarget(), int(4 * 80 * scale));
    // The target is set at once but the bar moves over scrollMs; the extra 100 ms let it come to
    // rest.
    QTest::qWait(sale::BaseTableWidget::scrollMs + 100);
    EXPECT_EQ(screen.table->bodyArea()->verticalScrollBar()->value(), int(4 * 80 * scale));
}

TEST(BaseTableTest, AGoneTableLeavesTheControllerIdle)
{
    sale::IndexScrollerController controller;
    {
        sale::BaseTableOptions o;
        o.controller = &controller;
        sale::BaseTableWidget first(o);
        // Locals end in reverse order, so `second`, the attached one, goes before `first`.
        sale::BaseTableWidget second(o); // a rebuild made the next table first
        EXPECT_EQ(controller.attachedState(), &second);
    }
    EXPECT_EQ(controller.attachedState(), nullptr);
    controller.scrollToIndex(2);

    // The screen's controller may end before its table.
    auto* early = new sale::IndexScrollerController;
    sale::BaseTableOptions o;
    o.controller = early;
    // One row keeps scrollToIndex(0) from being the empty-table case, so the call really meets the
    // deleted controller.
    o.contents.resize(1);
    sale::BaseTableWidget table(o);
    delete early;
    table.scrollToIndex(0);
    table.setOptions(sale::BaseTableOptions{});
}
