/*
 * Tests paged loading in TableList, column widths in CustomColumnTable and WeightedRow, and the
 * folding box with its chevron. For paging, ScriptedTable answers each request from a map of row
 * counts and records the pages asked for. Its answers come after a short pause, so a test shows
 * the table, waits until the first 20 rows are in, and then calls toEnd() for each further page
 * before it reads counts. The other tests build their widgets directly and compare sizes,
 * visibility or grabbed pixels.
 */
#include "TestSupport.h"
#include "kit/lists/CustomColumnTable.h"
#include "kit/lists/TableList.h"
#include "kit/widgets/ZeltoExpandedWidget.h"
#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <QCoro/QCoroTimer>

#include <cmath>
#include <map>

using namespace kit;

namespace {

// The timer lives in the coroutine frame and so survives the suspension; the event loop has to run
// for the task to resume.
QCoro::Task<void> pause(int ms)
{
    QTimer t;
    t.setSingleShot(true);
    t.start(ms);
    co_await t;
}

// A table over a scripted back end: page -> number of rows, or none.
class ScriptedTable : public TableList {
public:
    explicit ScriptedTable(TableListOptions o = {}) : TableList(o) {}
    std::map<int, std::optional<int>> answers;
    std::vector<int> asked;

protected:
    QCoro::Task<std::optional<std::vector<TableRowCells>>> onRequestData() override
    {
        // Copied before the pause, so the labels made afterwards keep the page of this request
        // even if pageIndex changes meanwhile.
        const int page = pageIndex;
        // Recorded before the pause, so a request shows up here even while its answer is still
        // pending.
        asked.push_back(page);
        auto it = answers.find(page);
        // A page missing from the map answers with zero rows, while a page mapped to nullopt
        // answers with no list at all; the two take different paths below.
        const std::optional<int> n = it == answers.end() ? std::optional<int>(0) : it->second;
        co_await pause(5);
        if (!n)
            co_return std::nullopt;
        std::vector<TableRowCells> rows;
        // Each label carries its page and row: row 3 of page 2 reads 203.
        for (int i = 0; i < *n; ++i)
            rows.push_back({new QLabel(QString::number(page * 100 + i)), new QLabel("x")});
        co_return rows;
    }
    std::map<int, ColumnWidth> getColumnWidths() override { return {{0, ColumnWidth::fixed(100)}}; }
    TableRowCells getTopList() override { return {new QLabel("单号"), new QLabel("金额")}; }
};

// Waits until neither the table nor its body reports loading. After two seconds it gives false, so
// a stuck load fails the test instead of hanging it.
bool idle(ScriptedTable& t)
{
    return QTest::qWaitFor([&] { return !t.isLoading() && !t.body()->isLoading(); }, 2000);
}

// Returns void because ASSERT_TRUE needs it. The assertion leaves just this helper, so the calling
// test runs on after a timeout.
void toEnd(ScriptedTable& t)
{
    t.body()->scrollToEnd();
    ASSERT_TRUE(idle(t));
}

} // namespace

// A page of 20 rows leaves hasMore set; the next one, with 5, clears it and brings the total to
// 25.
TEST(TableTest, FullPageThenShortPageChangesTheFooter)
{
    ScriptedTable table;
    table.answers = {{1, 20}, {2, 5}};
    table.resize(600, 400);
    table.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.rowCount() == 20; }, 2000));
    EXPECT_TRUE(table.hasMore);
    EXPECT_EQ(table.footer()->text(), "上拉加载更多");
    toEnd(table);
    EXPECT_EQ(table.rowCount(), 25);
    EXPECT_FALSE(table.hasMore);
    EXPECT_EQ(table.footer()->text(), "没有更多数据");
    // The header and the rows share the column widths: a fixed 100 and the rest.
    QApplication::processEvents();
    EXPECT_EQ(table.header()->cells()[0]->width(), 100);
}

TEST(TableTest, NoSecondLoadMoreWhileOneRuns)
{
    ScriptedTable table;
    table.answers = {{1, 20}, {2, 20}};
    table.resize(600, 400);
    table.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.rowCount() == 20; }, 2000));
    table.body()->scrollToEnd();
    // Called again before the event loop has run, while the answer for page 2 is still waiting on
    // its pause. A second request would add another entry to asked.
    table.body()->scrollToEnd();
    ASSERT_TRUE(idle(table));
    EXPECT_EQ(table.asked, (std::vector<int>{1, 2}));
}

TEST(TableTest, WithoutFooterTheEndStillLoads)
{
    ScriptedTable table(TableListOptions{false, false});
    table.answers = {{1, 20}, {2, 1}};
    table.resize(600, 400);
    table.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.rowCount() == 20; }, 2000));
    EXPECT_TRUE(table.footer()->isHidden());
    toEnd(table);
    EXPECT_EQ(table.rowCount(), 21);
}

// Page 3 gives no list, so the 40 rows stay and pageIndex is back at 2. The next scroll therefore
// asks for page 3 again, not 4, and its 20 rows make 60.
TEST(TableTest, PageWithoutListIsAskedAgainAndEarlierPagesStay)
{
    ScriptedTable table;
    table.answers = {{1, 20}, {2, 20}, {3, std::nullopt}, {4, 3}};
    table.resize(600, 400);
    table.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.rowCount() == 20; }, 2000));
    toEnd(table);
    toEnd(table);
    EXPECT_EQ(table.rowCount(), 40);
    EXPECT_EQ(table.pageIndex, 2);
    table.answers[3] = 20;
    toEnd(table);
    EXPECT_EQ(table.asked, (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(table.rowCount(), 60);
}

TEST(TableTest, PullToRefreshAsksPageOneAndReplacesRows)
{
    ScriptedTable table(TableListOptions{true, true});
    table.answers = {{1, 20}, {2, 20}, {3, 20}};
    table.resize(600, 400);
    table.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.rowCount() == 20; }, 2000));
    toEnd(table);
    toEnd(table);
    ASSERT_EQ(table.rowCount(), 60);
    // A count unlike the first one tells replacing from appending: replaced rows give 2, appended
    // ones would give 62.
    table.answers[1] = 2;
    // This task ends before the new rows need to be there, so the row count is waited for
    // separately below.
    testsupport::waitFor(table.body()->refresh());
    EXPECT_FALSE(table.body()->isRefreshing()) << "the pull closes at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.rowCount() == 2; }, 2000));
    EXPECT_EQ(table.asked.back(), 1);
    EXPECT_EQ(table.pageIndex, 1);
}

// Key 2 has weight 0, so it must be left out of the visible keys and neither builder may be called
// for it. Weights 2 and 1 must give widths of exactly two to one, such as 200 and 100 if the full
// 300 is shared.
TEST(TableTest, ColumnTableSkipsZeroWeightsAndKeepsWeightsExact)
{
    std::vector<int> askedKeys;
    CustomColumnTable<QString>::Options o;
    o.columnWidths = {{1, 2.0}, {2, 0}, {3, 1.0}};
    o.columnTitles = {{1, "名称"}, {3, "数量"}};
    o.titleBuilder = [&](const QString& t, int key) {
        askedKeys.push_back(key);
        return new QLabel(t);
    };
    o.cellBuilder = [&](const QString& r, int key) {
        askedKeys.push_back(key);
        return new QLabel(r);
    };
    o.data = {"a", "b"};
    o.border = TableBorder::all({});
    CustomColumnTable<QString> table(o);
    table.resize(300, 200);
    table.show();
    QApplication::processEvents();
    EXPECT_EQ(table.visibleKeys(), (std::vector<int>{1, 3}));
    EXPECT_EQ(std::count(askedKeys.begin(), askedKeys.end(), 2), 0);
    EXPECT_EQ(table.rowCount(), 2);
    const auto& cells = table.bodyRow(0)->cells();
    EXPECT_EQ(cells[0]->width(), 2 * cells[1]->width());
    EXPECT_EQ(table.titleRow()->cells()[0]->width(), cells[0]->width());

    // The copied options keep their builders; with no data the table has no body rows but still
    // has its title table.
    CustomColumnTable<QString>::Options none = o;
    none.data.clear();
    CustomColumnTable<QString> empty(none);
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_NE(empty.titleTable(), nullptr);
}

TEST(TableTest, WeightedRowSplitsByFlex)
{
    // Titles with flex [1, 3]: the second takes three quarters.
    const auto cols = WeightedRow::columns({ColumnWidth::flex(1), ColumnWidth::flex(3)}, 400);
    EXPECT_DOUBLE_EQ(cols[0].second, 100);
    EXPECT_DOUBLE_EQ(cols[1].second, 300);
    // The fixed column is taken off first: 500 - 100 leaves 400, and 0.4 of a total weight of 0.8
    // is half of that, 200. The weights need not add up to 1.
    const auto mixed = WeightedRow::columns({ColumnWidth::fixed(100), ColumnWidth::flex(0.4), ColumnWidth::flex(0.4)}, 500);
    EXPECT_DOUBLE_EQ(mixed[1].second, 200);
}

TEST(TableTest, ExpandedBoxStartsClosedAndToggles)
{
    // Without children there is nothing to open, so there is no strip and the box asks for no
    // height.
    ZeltoExpandedWidget nothing({});
    EXPECT_EQ(nothing.strip(), nullptr);
    EXPECT_EQ(nothing.sizeHint().height(), 0);

    auto* detail = new QLabel("detail");
    ZeltoExpandedWidget box({detail});
    box.resize(300, 200);
    box.show();
    QApplication::processEvents();
    EXPECT_FALSE(box.expanded());
    EXPECT_FALSE(detail->isVisible());
    EXPECT_TRUE(box.strip()->isVisible());
    QTest::mouseClick(box.strip(), Qt::LeftButton);
    EXPECT_TRUE(box.expanded());
    EXPECT_TRUE(detail->isVisible());
    QTest::mouseClick(box.strip(), Qt::LeftButton);
    EXPECT_FALSE(detail->isVisible());
}

TEST(TableTest, ExpandedBoxStripShowsTheKitsChevronTurnedWhileOpen)
{
    ZeltoExpandedWidget box({new QLabel("detail")});
    box.resize(300, 200);
    box.show();
    QApplication::processEvents();
    QWidget* strip = box.strip();
    const double iconSize = ZeltoScreenUtil::instance(&box).setWidth(16);
    const QRect chevron = ZeltoExpandedWidget::chevronRect(strip->size(), iconSize);
    // The chevron must lie wholly inside the strip, since copying a rectangle that reaches outside
    // an image pads it with blank pixels and would spoil the comparison below.
    ASSERT_TRUE(QRect(QPoint(), strip->size()).contains(chevron));

    // What the icon set's "xianshigengduo" looks like there on the strip's white.
    QWidget reference;
    reference.setAutoFillBackground(true);
    QPalette pal = reference.palette();
    pal.setColor(QPalette::Window, Qt::white);
    reference.setPalette(pal);
    reference.resize(strip->size());
    auto* icon = new ZeltoIconFont(ZeltoIconNames::xianshigengduo, chevron.width(), QString(), &reference);
    icon->move(chevron.topLeft());
    // All the images are brought to one format so that they compare by pixel value and not by how
    // each grab happened to be stored.
    const QImage expected = reference.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage closed = strip->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(closed == expected) << "the icon set's chevron, not a drawing of its own";

    QTest::mouseClick(strip, Qt::LeftButton);
    const QImage open = strip->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Mirroring both ways equals half a turn: in a picture w by h, the pixel at (x, y) lands at
    // (w-1-x, h-1-y).
    const QImage turned = closed.copy(chevron).mirrored(true, true);
    const QImage seen = open.copy(chevron);
    int off = 0;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x) {
            const QRgb a = seen.pixel(x, y), b = turned.pixel(x, y);
            // Small rendering differences are let through: 8 in each of the three channels adds up
            // to 24 and passes, one more counts as off.
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24)
                ++off;
        }
    // Rules out a strip that looks the same open and closed, which the count of differing pixels
    // alone would not do for a nearly symmetric picture.
    EXPECT_FALSE(open == closed) << "turned while open";
    // About two percent of the pixels may differ, by integer division: a 16 by 16 chevron has 256
    // pixels and allows 5.
    EXPECT_LE(off, seen.width() * seen.height() / 50) << "half a turn of the same chevron";
}
