/*
 * Checks the base classes of pages: start-up work and its error body, the optional frame, the
 * split into a left and a right area, and leaving by the back key or back box. Most tests drive
 * ScriptedPage, whose public fields script the hooks and record what was asked. Showing a page or
 * calling ensureBuilt() runs those hooks, so the script has to be set before that; mayLeave is
 * read at each attempt to leave. A start-up step keeps the page loading until it ends, a failure
 * turns into the error body, and the refresh button runs the step again. The global navigator and
 * the keyboard inset are shared by the whole process.
 */
#include "TestSupport.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/BaseStatefulPage.h"
#include "kit/pages/BaseStatelessPage.h"
#include "kit/widgets/KeyboardAvoiding.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "KitMessageCatcher.h"
#include <QCoro/QCoroTimer>

#include <stdexcept>
#include <string_view>

using namespace kit;

namespace {

// A page whose start-up step fails with the queued messages, one per run.
class ScriptedPage : public BaseStatefulPage {
public:
    explicit ScriptedPage(PageOptions o = {}) : BaseStatefulPage(o) {}
    // Entry n belongs to run n, counted from 0, and a run past the end succeeds. With two entries
    // the first run and the first refresh fail and the second refresh works.
    std::vector<std::optional<std::string>> failures; // none: succeed
    bool async = true;
    bool noWork = false;
    int runs = 0;
    std::vector<std::string_view> asked; // the names as written: no copies
    QLineEdit* field = nullptr;
    QWidget* rightContent = nullptr;
    bool mayLeave = true;
    // Start-up steps that ran to their end, counted outside the page.
    std::shared_ptr<int> stepsEnded = std::make_shared<int>(0);

protected:
    std::optional<QCoro::Task<void>> onInitState() override
    {
        // No task at all means no start-up work: the page is never loading, and the run is not
        // counted.
        if (noWork)
            return std::nullopt;
        const std::size_t i = std::size_t(runs++);
        std::optional<std::string> failure = i < failures.size() ? failures[i] : std::nullopt;
        return work(failure, stepsEnded, async);
    }
    // Static, with its arguments by value, so the coroutine keeps its own copies and never touches
    // the page. That lets the step run on and throw after the page has been deleted.
    static QCoro::Task<void> work(std::optional<std::string> failure, std::shared_ptr<int> ended, bool async)
    {
        if (async) {
            // The timer lives in the coroutine's frame and so lasts across the wait. The 10 ms
            // give a test time to see the page loading, or to delete it, before the step ends.
            QTimer t;
            t.setSingleShot(true);
            t.start(10);
            co_await t;
        }
        // Counted before the throw, so that a failing step counts as ended too.
        ++*ended;
        if (failure)
            throw std::runtime_error(*failure);
    }
    QWidget* buildAppBar() override
    {
        // Noted before standardAppBar() is called, because that call asks for the title and the
        // actions; the recorded order would otherwise be turned round.
        asked.push_back("buildAppBar");
        return standardAppBar();
    }
    QString getActionBarTitle() override
    {
        asked.push_back("getActionBarTitle");
        return "标题";
    }
    std::vector<QWidget*> appBarActions() override
    {
        asked.push_back("appBarActions");
        return {};
    }
    QWidget* buildEndDrawer() override
    {
        asked.push_back("buildEndDrawer");
        return new QLabel("drawer");
    }
    QWidget* buildLeftBody() override
    {
        auto* w = new QWidget;
        // The field is put in no layout and stays in the top left corner, which leaves the rest of
        // the left area empty for the test that taps there.
        field = new QLineEdit(w);
        return w;
    }
    QWidget* buildRightBody() override
    {
        rightContent = new QLabel("right side");
        // The fixed width gives the right side a size of its own, which the test with ratio 0
        // measures; the test with ratio 0.25 has to lift it.
        rightContent->setFixedWidth(150);
        return rightContent;
    }
    QCoro::Task<bool> backWillPop() override { co_return mayLeave; }
};

// False means the page was still loading after two seconds, so callers assert on it before they
// look at the outcome.
bool waitIdle(BaseStatefulPage& page) { return QTest::qWaitFor([&] { return !page.isLoading(); }, 2000); }

} // namespace

TEST(PageBaseTest, FlexWeightsComeFromTheDecimalTextOfTheRatio)
{
    // The ratio is right to left. Its decimal places set the left weight, with at least one place
    // counted for 3: 0.3 gives 10 to 3, 0.25 gives 100 to 25, and 3 gives 10 to 30. In binary 0.57
    // * 100 falls just short of 57, so cutting it to a whole number would lose one. 0 and 1e-7
    // leave the right side no weight.
    struct Case {
        double ratio;
        long long left, right;
    } cases[] = {
        {0.3, 10, 3}, {2.5, 10, 25}, {3, 10, 30}, {0.25, 100, 25}, {0, 1, 0},
        // A float product would give 56 here.
        {0.57, 100, 57}, {1.1, 10, 11}, {1e-7, 1, 0},
    };
    for (const auto& c : cases) {
        const FlexWeights w = FlexWeights::fromRatio(c.ratio);
        EXPECT_EQ(w.left, c.left) << c.ratio;
        EXPECT_EQ(w.right, c.right) << c.ratio;
    }
}

TEST(PageBaseTest, FailureTextTable)
{
    // The prefix is taken off once, at the front only. The default text replaces a raw text that
    // is blank or "null"; what is left after taking off the prefix is not tested again, so a bare
    // "Exception: " gives an empty text.
    const std::pair<QString, QString> cases[] = {
        {"Exception: 网络错误", "网络错误"},
        {"Exception: a Exception: b", "a Exception: b"},
        {"", "请求失败"},
        {"   ", "请求失败"},
        {"null", "请求失败"},
        {"Exception: ", ""},
    };
    for (const auto& [raw, want] : cases)
        EXPECT_EQ(BaseStatefulPage::failureText(raw), want) << raw.toStdString();
}

TEST(PageBaseTest, PageWithoutStartUpWorkIsReadyAtOnce)
{
    ScriptedPage page;
    page.noWork = true;
    page.ensureBuilt();
    EXPECT_FALSE(page.isLoading());
    EXPECT_FALSE(page.isError());
    EXPECT_FALSE(page.showsErrorBody());
}

TEST(PageBaseTest, FailedStartUpShowsErrorBodyAndRefreshRunsItAgain)
{
    ScriptedPage page;
    page.failures = {"Exception: 连接超时", "Exception: 服务器错误"};
    page.resize(800, 600);
    page.show();
    // The step is waiting on its timer and no events have been handled since show(), so the
    // loading state can be seen here.
    EXPECT_TRUE(page.isLoading());
    EXPECT_FALSE(page.showsErrorBody()) << "no error body while loading";
    ASSERT_TRUE(waitIdle(page));
    EXPECT_TRUE(page.isError());
    EXPECT_TRUE(page.showsErrorBody());
    EXPECT_EQ(page.errorLabel()->text(), "连接超时");
    EXPECT_EQ(page.errorDetail(), "");

    page.refreshButton()->click();
    EXPECT_FALSE(page.isError()) << "refresh clears the error at once";
    EXPECT_TRUE(page.isLoading());
    ASSERT_TRUE(waitIdle(page));
    EXPECT_EQ(page.errorMessage(), "服务器错误");
    EXPECT_EQ(page.runs, 2);

    // The third run has no entry left in failures, so it succeeds, and the error body has to go
    // away again.
    page.refreshButton()->click();
    ASSERT_TRUE(waitIdle(page));
    EXPECT_FALSE(page.isError());
    EXPECT_FALSE(page.showsErrorBody());
}

TEST(PageBaseTest, StartUpFinishingAfterThePageClosedTouchesNothing)
{
    // The step fails after its page closed: the failure reaches the page
    // base's code, which leaves the closed page and says nothing.
    const kittest::KitMessageCatcher messages;
    auto* page = new ScriptedPage;
    page->failures = {"late"};
    page->ensureBuilt();
    // Copied out before the delete, since the page's own pointer dies with it; the coroutine holds
    // another copy and counts into the same number.
    const std::shared_ptr<int> ended = page->stepsEnded;
    // Had the step ended already, the rest would pass without ever testing a late failure.
    ASSERT_EQ(*ended, 0) << "still running when the page closes";
    delete page;
    ASSERT_TRUE(QTest::qWaitFor([&] { return *ended == 1; }, 3000)) << "the step ran to its end";
    // Gives anything the failure queued a chance to run, so that a late message would still be
    // caught by the check below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join('\n').toStdString();
}

TEST(PageBaseTest, HooksOfAbsentFrameIsNotAsked)
{
    // With both flags off there is neither app bar nor end drawer, and none of their four hooks
    // may be called.
    ScriptedPage bare(PageOptions{0, false, false});
    bare.noWork = true;
    bare.ensureBuilt();
    EXPECT_TRUE(bare.asked.empty());
    EXPECT_EQ(bare.appBar(), nullptr);

    ScriptedPage framed(PageOptions{0, true, true});
    framed.noWork = true;
    framed.ensureBuilt();
    // The title and the actions come after buildAppBar because standardAppBar() asks for them from
    // inside it.
    EXPECT_EQ(framed.asked, (std::vector<std::string_view>{"buildAppBar", "getActionBarTitle", "appBarActions", "buildEndDrawer"}));
    EXPECT_EQ(framed.appBar()->findChild<QLabel*>("appBarTitle")->text(), "标题");
    EXPECT_FALSE(framed.isEndDrawerOpen());
    framed.openEndDrawer();
    EXPECT_TRUE(framed.isEndDrawerOpen());
}

TEST(PageBaseTest, RatioZeroGivesTheLeftAreaWhatTheRightLeaves)
{
    ScriptedPage page(PageOptions{0, false, false});
    page.noWork = true;
    page.resize(1000, 500);
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(page.rightArea()->width(), 150);
    // Ratio 0 gives weights 1 and 0: the right area keeps the 150 of its content and the left
    // takes the other 850 of 1000.
    EXPECT_EQ(page.leftArea()->width(), 850);

    ScriptedPage quarter(PageOptions{0.25, false, false});
    quarter.noWork = true;
    quarter.ensureBuilt();
    // The content exists only after ensureBuilt(). Its fixed width of 150 must be lifted, or it
    // would hold the right area back from its share.
    quarter.rightContent->setMinimumWidth(0);
    quarter.rightContent->setMaximumWidth(QWIDGETSIZE_MAX);
    quarter.resize(1000, 500);
    quarter.show();
    QApplication::processEvents();
    // Ratio 0.25 gives weights 100 and 25, so 1000 is split into 800 and 200.
    EXPECT_EQ(quarter.leftArea()->width(), 800);
    EXPECT_EQ(quarter.rightArea()->width(), 200);
}

TEST(PageBaseTest, TapOnEmptyBodyTakesFocusFromAField)
{
    ScriptedPage page(PageOptions{0, false, false});
    page.noWork = true;
    page.resize(800, 600);
    page.show();
    QApplication::setActiveWindow(&page);
    (void)QTest::qWaitForWindowActive(&page);
    // The field is made by buildLeftBody(), so it can be used only once show() has built the page.
    page.field->setFocus();
    QApplication::processEvents();
    // Without this check the last line would also pass if the field had never had the focus.
    ASSERT_TRUE(page.field->hasFocus());
    QTest::mouseClick(page.leftArea(), Qt::LeftButton, {}, QPoint(400, 400));
    EXPECT_FALSE(page.field->hasFocus());
}

TEST(PageBaseTest, BackKeyLeavesOnlyWhenThePageAgrees)
{
    MainWindow window;
    auto* nav = window.navigator();
    nav->push(new QLabel("home"));
    auto* page = new ScriptedPage;
    page->noWork = true;
    page->mayLeave = false;
    nav->push(page);
    window.show();
    QTest::keyClick(page, Qt::Key_Escape);
    // backWillPop() is a coroutine, so its answer may be acted on only once events are handled.
    QApplication::processEvents();
    EXPECT_TRUE(nav->contains(page));
    page->mayLeave = true;
    QTest::keyClick(page, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(nav->contains(page));
}

TEST(PageBaseTest, StandardBackBoxPopsWithoutResult)
{
    MainWindow window;
    Navigator::setGlobal(window.navigator());
    window.navigator()->push(new QLabel("home"));
    auto* page = new ScriptedPage;
    page->noWork = true;
    auto route = NavigateUtil::navigateTo(page);
    window.show();
    QWidget* back = page->appBar()->findChild<QWidget*>("appBarBack");
    ASSERT_NE(back, nullptr);
    // The tap lands near the corner of the box, so the whole box has to react and not just what is
    // drawn in its middle.
    QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(route.isReady());
    // An invalid QVariant means the route ended without a result, which a caller can tell from a
    // chosen value.
    EXPECT_FALSE(testsupport::waitFor(route).isValid());
}

namespace {
class PlainStateless : public BaseStatelessPage {
protected:
    QWidget* buildBody() override { return new QLabel("menu"); }
};
} // namespace

TEST(PageBaseTest, StatelessPagePadsItsBodyWhileAKeyboardIsUp)
{
    PlainStateless page;
    page.ensureBuilt();
    EXPECT_EQ(page.bottomPadding(), 0);
    ZeltoKeyboardMediaQuery::setPlatformBottomInset(300);
    // The padding is not the inset itself: an inset of 300 gives 45.
    EXPECT_EQ(page.bottomPadding(), 45);
    // The inset is static and outlives this page, so setting it back both checks that the padding
    // goes and keeps later pages free of it.
    ZeltoKeyboardMediaQuery::setPlatformBottomInset(0);
    EXPECT_EQ(page.bottomPadding(), 0);
}
