/*
 * Tests the paged list page and the plain list under it with a scripted back end. ScriptedListPage
 * answers page numbers from a map after a short delay and records what was asked, so a test can
 * compare the exact sequence of requests with the rows and footer shown. Loading runs in
 * coroutines, so the tests let the event loop turn until the page and its list are idle before
 * they check. The ZeltoList tests work without a page and pass their own load and refresh
 * functions.
 */
#include "TestSupport.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/lists/LoadState.h"
#include "kit/lists/ZeltoList.h"
#include "kit/pages/BaseListPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "KitMessageCatcher.h"
#include <QCoro/QCoroTimer>

#include <deque>
#include <map>
#include <stdexcept>

using namespace kit;

namespace {

// The timer lives in the coroutine's own frame, so it stays alive through the wait. An event loop
// must be running for the wait to end.
QCoro::Task<void> later(int ms)
{
    QTimer t;
    t.setSingleShot(true);
    t.start(ms);
    co_await t;
}

// A list page over a scripted back end: each page number answers a number of
// rows, a failure (none) or an exception; rows are "page*100 + i".
class ScriptedListPage : public BaseListPage<int> {
public:
    explicit ScriptedListPage(ListPageOptions o = {}) : BaseListPage<int>(o) {}
    std::map<int, std::optional<int>> answers; // page -> rows; none: failure
    std::vector<int> asked;
    std::vector<QVariantMap> askedParams;
    std::vector<std::pair<int, int>> clicks;
    int delayMs = 5;
    // Answers handed back, counted outside the page so they can be seen after it closed.
    std::shared_ptr<int> answered = std::make_shared<int>(0);

protected:
    QCoro::Task<std::optional<std::vector<int>>> onRequestData() override
    {
        const int page = pageIndex;
        asked.push_back(page);
        askedParams.push_back(queryParams);
        // A page missing from the map answers zero rows. That differs from an entry holding no
        // number, which makes the request throw.
        auto it = answers.find(page);
        const std::optional<int> n = it == answers.end() ? std::optional<int>(0) : it->second;
        // Only locals after the wait: the page may be closed by then.
        const std::shared_ptr<int> answers = answered;
        co_await later(delayMs);
        // Counted before the failure is thrown, so failed answers are counted too.
        ++*answers;
        if (!n)
            throw std::runtime_error("Exception: 网络异常");
        std::vector<int> rows;
        // The value tells where a row came from: the first row of page 2 is 200, the third of page
        // 1 is 102.
        for (int i = 0; i < *n; ++i)
            rows.push_back(page * 100 + i);
        co_return rows;
    }
    QWidget* buildItemView(int, const int& item) override
    {
        auto* l = new QLabel(QString::number(item));
        // A fixed height makes scrolling predictable: 20 rows need at least 800 pixels, twice the
        // 400 the tests give the page.
        l->setFixedHeight(40);
        return l;
    }
    void onItemClick(int index, const int& item) override { clicks.emplace_back(index, item); }
};

// Idle means that the page's request, the list's loading and its refresh have all ended. It is
// also true before a request has begun, so it cannot prove that one took place.
bool settleList(ScriptedListPage& page)
{
    return QTest::qWaitFor([&] { return !page.isLoading() && !page.list()->isLoading() && !page.list()->isRefreshing(); }, 3000);
}

void scrollToEndAndWait(ScriptedListPage& page)
{
    page.list()->scrollToEnd();
    // A failed assertion here leaves this helper but not the calling test, which goes on to its
    // own checks.
    ASSERT_TRUE(settleList(page));
}

} // namespace

TEST(ListTest, LoadStateTextForm)
{
    EXPECT_EQ(toString(LoadState::LoadFinish), "LoadState.LoadFinish");
    EXPECT_EQ(toString(LoadState::AllFinish), "LoadState.AllFinish");
    EXPECT_EQ(toString(LoadState::LoadFail), "LoadState.LoadFail");
}

TEST(ListTest, FirstPageDecidesFooterEmptyStateAndNextPage)
{
    // A page holds 20 rows. A full one means that more may follow, 19 means the end, and none
    // shows the empty box in place of the list.
    struct Case {
        int rows;
        bool hasMore;
        bool emptyShown;
        QString footer;
    } cases[] = {
        {20, true, false, "上拉加载更多"},
        {19, false, false, "没有更多数据"},
        {0, false, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        ScriptedListPage page;
        // Page 2 has 3 rows, so the full case ends at 20 + 3 = 23 rows with nothing more to ask.
        page.answers = {{1, c.rows}, {2, 3}};
        page.resize(600, 400);
        page.show();
        ASSERT_TRUE(settleList(page));
        EXPECT_EQ(page.rowCount(), c.rows);
        EXPECT_EQ(page.hasMore, c.hasMore);
        EXPECT_EQ(page.emptyBox()->isVisible(), c.emptyShown);
        EXPECT_EQ(page.list()->isVisible(), !c.emptyShown);
        if (!c.emptyShown) {
            EXPECT_EQ(page.list()->footer()->text(), c.footer);
        }
        EXPECT_FALSE(page.showsErrorBody());
        scrollToEndAndWait(page);
        if (c.rows == 20) {
            EXPECT_EQ(page.asked, (std::vector<int>{1, 2}));
            EXPECT_EQ(page.rowCount(), 23);
            EXPECT_EQ(page.list()->footer()->text(), "没有更多数据");
        } else {
            EXPECT_EQ(page.asked, (std::vector<int>{1})) << "no more pages are asked";
        }
    }
}

TEST(ListTest, FailedFirstPageShowsTheErrorBodyAndRefreshRetries)
{
    ScriptedListPage page;
    page.answers = {{1, std::nullopt}};
    page.resize(600, 400);
    page.show();
    ASSERT_TRUE(settleList(page));
    EXPECT_TRUE(page.showsErrorBody()) << "a failed request is not an empty list";
    // The exception's text starts with "Exception: ", which the page cuts off before showing the
    // message.
    EXPECT_EQ(page.errorMessage(), "网络异常");
    page.answers[1] = 4;
    page.refreshButton()->click();
    ASSERT_TRUE(settleList(page));
    EXPECT_FALSE(page.showsErrorBody());
    EXPECT_EQ(page.rowCount(), 4);
}

TEST(ListTest, FailedNextPageIsAskedAgainAndNoRowsAreLost)
{
    ScriptedListPage page;
    page.answers = {{1, 20}, {2, std::nullopt}, {3, 5}};
    page.resize(600, 400);
    page.show();
    ASSERT_TRUE(settleList(page));
    scrollToEndAndWait(page);
    // The index moves on only after a page succeeds. Page 2 failed, so it stays at 1 and the next
    // scroll asks for 2 again.
    EXPECT_EQ(page.pageIndex, 1) << "the failed page is not skipped";
    EXPECT_FALSE(page.list()->isLoading()) << "the loading footer ends";
    EXPECT_EQ(page.list()->footer()->text(), "上拉加载更多");
    page.answers[2] = 20;
    scrollToEndAndWait(page);
    scrollToEndAndWait(page);
    EXPECT_EQ(page.asked, (std::vector<int>{1, 2, 2, 3}));
    // 20 + 20 + 5 rows. The row at index 20 is 200, the first of page 2, so the retry neither lost
    // rows nor added any twice.
    EXPECT_EQ(page.rowCount(), 45);
    EXPECT_EQ(page.dataList[20], 200);
}

TEST(ListTest, PullToRefreshAfterThreePagesReplacesAllRows)
{
    ScriptedListPage page;
    page.answers = {{1, 20}, {2, 20}, {3, 20}};
    page.resize(600, 400);
    page.show();
    ASSERT_TRUE(settleList(page));
    scrollToEndAndWait(page);
    scrollToEndAndWait(page);
    ASSERT_EQ(page.rowCount(), 60);
    scrollToEndAndWait(page); // page 4 is empty: the list sits at its very end
    ASSERT_FALSE(page.hasMore);
    page.answers[1] = 20;
    // Refreshing starts while the list stands at its end. Going from 60 rows to 20 shortens the
    // scroll range, and that change must not count as the user reaching the end.
    testsupport::waitFor(page.list()->refresh());
    // A fixed wait: the check is that no request follows, which no condition
    // can signal.
    QTest::qWait(50);
    EXPECT_EQ(page.asked.back(), 1) << "the shorter list asks no next page by itself";
    EXPECT_EQ(page.rowCount(), 20);
    page.answers[1] = 7;
    testsupport::waitFor(page.list()->refresh());
    EXPECT_EQ(page.asked.back(), 1);
    EXPECT_EQ(page.rowCount(), 7);
    EXPECT_EQ(page.pageIndex, 1);
    EXPECT_EQ(page.list()->itemCount(), 7);
}

TEST(ListTest, FilterSubmitStoresBillNumberAndAsksPageOne)
{
    // The option turns the filter bar on. Without it there is no filter field, as the next test
    // shows.
    ScriptedListPage page(ListPageOptions{true});
    page.answers = {{1, 20}, {2, 20}};
    page.resize(600, 400);
    page.show();
    ASSERT_TRUE(settleList(page));
    scrollToEndAndWait(page);
    ASSERT_NE(page.filterField(), nullptr);
    EXPECT_EQ(page.filterField()->placeholderText(), "输入单据编号");
    // A different row count for page 1 tells the filtered answer from the 40 rows already loaded.
    page.answers[1] = 2;
    page.filterField()->setFocus();
    page.filterField()->setText("XS-001");
    QTest::keyClick(page.filterField(), Qt::Key_Return);
    ASSERT_TRUE(settleList(page));
    (void)QTest::qWaitFor([&] { return page.rowCount() == 2; }, 2000);
    EXPECT_EQ(page.asked.back(), 1);
    // The parameters were copied when the request was made, so this shows that the number was
    // stored before page 1 was asked again.
    EXPECT_EQ(page.askedParams.back().value("billNumber").toString(), "XS-001");
    EXPECT_EQ(page.rowCount(), 2);
}

TEST(ListTest, DefaultQueryCoversTheLastThreeDaysAndFilterBarIsOptional)
{
    ScriptedListPage page;
    page.answers = {{1, 1}};
    const QDateTime start = QDateTime::fromString(page.queryParams.value("starTime").toString(), "yyyy-MM-dd HH:mm:ss.zzz");
    const QDateTime end = QDateTime::fromString(page.queryParams.value("endTime").toString(), "yyyy-MM-dd HH:mm:ss.zzz");
    ASSERT_TRUE(start.isValid()) << page.queryParams.value("starTime").toString().toStdString();
    // Three days of 86400 seconds make 259200.
    EXPECT_EQ(start.secsTo(end), 259200);
    page.ensureBuilt();
    EXPECT_EQ(page.filterBar(), nullptr);
    EXPECT_EQ(page.filterField(), nullptr);
}

TEST(ListTest, TapOnARowReportsItsIndexAndRecord)
{
    ScriptedListPage page;
    page.answers = {{1, 3}};
    page.resize(600, 400);
    page.show();
    ASSERT_TRUE(settleList(page));
    QWidget* row = page.list()->row(2);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
    // The index counts from 0, so row 2 is the third record of page 1: 100 + 2 = 102.
    EXPECT_EQ(page.clicks, (std::vector<std::pair<int, int>>{{2, 102}}));
}

TEST(ListTest, ListClosedWhileAPageLoadsIsLeftAlone)
{
    // The answer, rows or a failure, comes back after the page closed: it
    // reaches the list's code and nothing there acts on the closed page.
    for (const std::optional<int> rows : {std::optional<int>(20), std::optional<int>()}) {
        const kittest::KitMessageCatcher messages;
        auto* page = new ScriptedListPage;
        page->answers = {{1, rows}};
        page->delayMs = 30;
        page->show();
        // This copy of the counter outlives the page, so the test can still read it after the
        // delete.
        const std::shared_ptr<int> answered = page->answered;
        ASSERT_EQ(*answered, 0) << "still waiting when the page closes";
        delete page;
        ASSERT_TRUE(QTest::qWaitFor([&] { return *answered == 1; }, 3000)) << "the answer came back";
        // Gives work queued by the late answer a turn before the messages are checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join('\n').toStdString();
    }
}

TEST(ListTest, ZeltoListLoadsMoreOnlyWithControllerAndMore)
{
    // Loading more needs both a controller and more rows to come. The footer is read while a load
    // is still held open, so the first case shows the loading text.
    struct Case {
        const char* name;
        bool controller;
        bool hasMore;
        int wantCalls;
        QString footer;
    } cases[] = {
        {"plain", true, true, 1, "正在加载数据"},
        {"no more", true, false, 0, "没有更多数据"},
        {"no controller", false, true, 0, "上拉加载更多"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        bool release = false;
        ZeltoListOptions o;
        o.itemBuilder = [](int i) { return new QLabel(QString::number(i)); };
        o.controller = c.controller;
        o.hasMore = c.hasMore;
        o.onLoadMore = [&]() -> QCoro::Task<void> {
            ++calls;
            // The flag's address is passed as a parameter because a coroutine keeps its parameters
            // in its frame. Captures would stay in the lambda object, which is gone once this
            // statement ends.
            return [](bool* r) -> QCoro::Task<void> {
                while (!*r)
                    co_await later(5);
            }(&release);
        };
        ZeltoList list(3, o);
        list.resize(300, 400);
        list.show();
        list.scrollToEnd();
        list.scrollToEnd(); // a second end while loading starts nothing
        EXPECT_EQ(calls, c.wantCalls);
        EXPECT_EQ(list.footer()->text(), c.footer);
        // Lets the held load finish before the list and the flag go out of scope. In the cases
        // without a load the wait below ends at once.
        release = true;
        (void)QTest::qWaitFor([&] { return !list.isLoading(); }, 2000);
        if (c.wantCalls) {
            EXPECT_EQ(list.footer()->text(), "上拉加载更多");
        }
    }
}

TEST(ListTest, FailingLoadMoreEndsTheLoadingFooter)
{
    ZeltoListOptions o;
    o.itemBuilder = [](int i) { return new QLabel(QString::number(i)); };
    o.onLoadMore = []() -> QCoro::Task<void> {
        // Waiting first makes the failure arrive through the task while the list is already
        // loading, not during the call that starts it.
        return []() -> QCoro::Task<void> {
            co_await later(5);
            throw std::runtime_error("boom");
        }();
    };
    ZeltoList list(2, o);
    list.show();
    list.scrollToEnd();
    EXPECT_TRUE(list.footer()->spinning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isLoading(); }, 2000));
    EXPECT_FALSE(list.footer()->spinning());
    EXPECT_EQ(list.footer()->text(), "上拉加载更多");
}

TEST(ListTest, DraggingDownAtTheTopRefreshesAndWheelAtTheEndLoadsMore)
{
    int refreshes = 0, loads = 0;
    ZeltoListOptions o;
    o.itemBuilder = [](int i) {
        auto* l = new QLabel(QString::number(i));
        l->setFixedHeight(50);
        return l;
    };
    o.onRefresh = [&]() -> QCoro::Task<void> {
        ++refreshes;
        return []() -> QCoro::Task<void> { co_return; }();
    };
    o.onLoadMore = [&]() -> QCoro::Task<void> {
        ++loads;
        return []() -> QCoro::Task<void> { co_return; }();
    };
    ZeltoList list(30, o);
    list.resize(300, 400);
    list.show();
    // Lets the layout finish, so the 30 rows of 50 pixels have given the scroll bar its range
    // before the drags begin.
    QApplication::processEvents();
    QWidget* vp = list.viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(vp, QPoint(100, 130));
    // The pointer ends 100 pixels below the press while the list stands at its top, so the drag
    // counts as a pull and the release starts one refresh.
    QTest::mouseMove(vp, QPoint(100, 200));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(100, 200));
    EXPECT_EQ(refreshes, 1);

    // Dragging up scrolls the rows.
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(100, 300));
    QTest::mouseMove(vp, QPoint(100, 280));
    QTest::mouseMove(vp, QPoint(100, 100));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(100, 100));
    // The pointer moved from 300 up to 100, and the rows follow it by the full 200 pixels,
    // including the first small move.
    EXPECT_EQ(list.verticalScrollBar()->value(), 200);

    // Reaching the end by the scroll bar alone is enough to load more.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    EXPECT_EQ(loads, 1);
    (void)QTest::qWaitFor([&] { return !list.isLoading(); }, 1000);
    // One notch down with the list already at its end. The bar cannot move any further, so the
    // wheel event itself has to start the second load.
    QWheelEvent wheel(QPointF(50, 50), list.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &wheel);
    EXPECT_EQ(loads, 2);
}
