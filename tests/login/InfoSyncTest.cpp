/*
 * Runs the information sync against scripted steps instead of a back end, and checks the log,
 * progress, failed list and closing of a run, then the dialog that shows one. Outcomes are queued
 * per kind before a run starts; the run calls the steps in the order asked, and each call takes
 * one outcome from its queue. The run tests wait on the run's own signals, while the dialog tests
 * put a real window up and click its buttons. The default close delay and the dialog's steps are
 * set through global hooks, so each fixture puts them back in TearDown.
 */
#include "LoginSimFixture.h"

#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "login/sync/InfoSyncDialog.h"
#include "settings/PreferenceKeys.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTest>
#include <deque>
#include <map>

using login::InfoSyncDialog;
using login::InfoSyncRun;
using login::SyncInfoType;
using login::SyncStepOutcome;
using Status = login::SyncStepOutcome::Status;

namespace syncruntest {

// Scripted steps: each call takes the next outcome queued for its kind (Done
// when none is left). The goods download reports its texts first. Every
// step can be held for a while, so that a run is seen going on.
class ScriptedSteps : public login::SyncSteps {
public:
    std::map<SyncInfoType, std::deque<SyncStepOutcome>> outcomes;
    // Each report carries the whole goods text so far, not an addition: the second text repeats
    // the first and goes on.
    std::vector<std::pair<double, QString>> goodsReports{{0, QStringLiteral("开始同步商品信息\n\n")},
                                                         {1, QStringLiteral("开始同步商品信息\n\n商品信息同步完成 \n\n")}};
    // At 0 a step does not suspend at all; a positive value keeps it pending until the event loop
    // has run that long.
    int delayMs = 0;
    // Filled on entry, before the hold, so a step that is still waiting already counts as called.
    std::vector<SyncInfoType> calls;

    QCoro::Task<SyncStepOutcome> syncInfo(QObject*, SyncInfoType type) override
    {
        calls.push_back(type);
        co_await hold();
        co_return next(type);
    }

    QCoro::Task<SyncStepOutcome> downloadGoods(QObject*, login::GoodsSyncProgress progress) override
    {
        calls.push_back(SyncInfoType::pType);
        // The reports go out whatever outcome is queued, so a test of a failing download that
        // checks its text replaces the default reports, which end in a success line.
        for (const auto& [p, text] : goodsReports)
            progress(p, text);
        co_await hold();
        co_return next(SyncInfoType::pType);
    }

private:
    QCoro::Task<void> hold() const
    {
        if (delayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
    }
    SyncStepOutcome next(SyncInfoType type)
    {
        // Indexing creates an empty queue for a kind that was never scripted, so such a kind takes
        // the default outcome below.
        auto& queue = outcomes[type];
        if (queue.empty())
            return {};
        // Copied before the pop, which destroys the queued element.
        auto o = queue.front();
        queue.pop_front();
        return o;
    }
};

SyncStepOutcome failed(const char* text = "") { return {Status::Failed, QString::fromUtf8(text)}; }
SyncStepOutcome empty() { return {Status::Empty, QString()}; }

class InfoSyncRunTest : public ::testing::Test {
protected:
    // Short enough that a run without failures closes well inside the 200 ms that runToEnd waits.
    void SetUp() override { InfoSyncRun::setDefaultCloseDelayMsForTests(20); }
    void TearDown() override { InfoSyncRun::setDefaultCloseDelayMsForTests(3000); }

    // Runs to the end; whether `finished` came.
    bool runToEnd(InfoSyncRun& run, std::vector<SyncInfoType> types)
    {
        bool finished = false;
        QObject::connect(&run, &InfoSyncRun::finished, [&finished] { finished = true; });
        testsupport::waitFor(run.start(std::move(types)));
        // False means only that the signal did not come within 200 ms, ten times the close delay
        // set in SetUp; a run that stays open for the cashier costs the full wait.
        testsupport::waitUntil([&] { return finished; }, 200);
        return finished;
    }

    ScriptedSteps steps;
};

TEST_F(InfoSyncRunTest, EmptyStepListWritesNothingAndClosesAfterThreeSeconds)
{
    // Undoes the 20 ms of SetUp, and must come before the run is made, which has its delay as soon
    // as it is constructed.
    InfoSyncRun::setDefaultCloseDelayMsForTests(3000);
    InfoSyncRun run(steps);
    EXPECT_EQ(run.closeDelayMs, 3000);
    bool finished = false;
    QObject::connect(&run, &InfoSyncRun::finished, [&finished] { finished = true; });
    QElapsedTimer clock;
    clock.start();
    run.start({}).then([](bool) {});
    EXPECT_TRUE(testsupport::waitUntil([&] { return finished; }, 5000));
    // Leaves 100 ms of slack below the 3000 for a timer that fires a little early.
    EXPECT_GE(clock.elapsed(), 2900);
    EXPECT_TRUE(run.message().isEmpty());
    EXPECT_TRUE(steps.calls.empty());
}

TEST_F(InfoSyncRunTest, OutcomeOfOneStepInTheLog)
{
    struct Case {
        const char* name;
        SyncInfoType type;
        SyncStepOutcome outcome;
        QString log;
        bool failed;
        bool basicInfoFailed;
    };
    // An Empty outcome is logged and listed like a failure. Failing points rules are listed as
    // failed too, but do not count as basic information.
    const std::vector<Case> cases{
        {"store done", SyncInfoType::storeInfo, {}, "开始同步门店资料和设置... \n门店资料和设置同步完成。 \n\n", false, false},
        {"store null", SyncInfoType::storeInfo, empty(), "开始同步门店资料和设置... \n门店资料和设置同步失败。 \n\n", true, true},
        {"permissions fail with text", SyncInfoType::permissionConfig, failed("无权限"),
         "开始同步职员权限和系统配置... \n职员权限和系统配置同步失败。无权限 \n\n", true, true},
        {"promotion fails", SyncInfoType::promotion, failed(), "开始同步促销信息... \n促销信息同步失败。 \n\n", true, true},
        {"points rules fail", SyncInfoType::scoreConfiguration, failed("x"), "开始同步积分策略... \n积分策略同步失败。x \n\n", true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh steps for each case, hiding the fixture's, so that no queue or call list carries
        // over.
        ScriptedSteps s;
        s.outcomes[c.type] = {c.outcome};
        InfoSyncRun run(s);
        const bool finished = runToEnd(run, {c.type});
        EXPECT_EQ(run.message(), c.log);
        EXPECT_EQ(!run.failedTypes().empty(), c.failed);
        EXPECT_EQ(run.basicInfoFailed(), c.basicInfoFailed);
        EXPECT_EQ(run.progress(), c.failed ? 0.0 : 1.0);
        // A run with a failure waits for the cashier.
        EXPECT_EQ(finished, !c.failed);
    }
}

TEST_F(InfoSyncRunTest, LoginWithOnlyGoodsFailingOffersToGoOn)
{
    steps.outcomes[SyncInfoType::pType] = {failed("网络错误")};
    // Only the opening text, so that the failure line follows it directly in the log.
    steps.goodsReports = {{0, QStringLiteral("开始同步商品信息\n\n")}};
    InfoSyncRun run(steps);
    EXPECT_FALSE(runToEnd(run, {SyncInfoType::storeInfo, SyncInfoType::permissionConfig, SyncInfoType::promotion,
                                SyncInfoType::scoreConfiguration, SyncInfoType::pType}));
    EXPECT_TRUE(run.message().endsWith(QStringLiteral("积分策略同步完成。 \n\n开始同步商品信息\n\n商品信息同步失败。网络错误 \n")))
        << run.message().toStdString();
    EXPECT_EQ(run.failedTypes(), std::vector<SyncInfoType>{SyncInfoType::pType});
    EXPECT_FALSE(run.basicInfoFailed());
    // Progress falls back to 0 although four of the five steps succeeded.
    EXPECT_EQ(run.progress(), 0.0);
}

TEST_F(InfoSyncRunTest, GoodsLogFollowsTheTextBeforeAndLeavesTheFailedListAtTheFirstReport)
{
    // The first run takes the failure, the second the default outcome, which is success.
    steps.outcomes[SyncInfoType::pType] = {failed(), {}};
    InfoSyncRun run(steps);
    runToEnd(run, {SyncInfoType::pType});
    ASSERT_EQ(run.failedTypes(), std::vector<SyncInfoType>{SyncInfoType::pType});
    const QString before = run.message();

    std::vector<bool> listedAtReport;
    QObject::connect(&run, &InfoSyncRun::changed, [&] {
        listedAtReport.push_back(!run.failedTypes().empty());
    });
    // The list is copied into the by-value parameter, so the run may clear its own list while it
    // works through this one.
    EXPECT_TRUE(runToEnd(run, run.failedTypes()));
    // The goods part appears once although two reports came: each report replaces the one before,
    // after the text that stood there when the step began.
    EXPECT_EQ(run.message(), before + QStringLiteral("开始同步商品信息\n\n商品信息同步完成 \n\n"));
    EXPECT_EQ(run.progress(), 1.0);
    // The start of the run still lists goods; the first report does not.
    ASSERT_GE(listedAtReport.size(), 2u);
    EXPECT_TRUE(listedAtReport[0]);
    EXPECT_FALSE(listedAtReport[1]);
}

TEST_F(InfoSyncRunTest, AFailedStepDoesNotStopTheRunAndIsListedOnce)
{
    // Two failures for each kind, so the retry fails as well and would list a kind twice if the
    // run only appended.
    steps.outcomes[SyncInfoType::pType] = {failed(), failed()};
    steps.outcomes[SyncInfoType::storeInfo] = {empty(), empty()};
    InfoSyncRun run(steps);
    const std::vector<SyncInfoType> manual{SyncInfoType::pType, SyncInfoType::storeInfo, SyncInfoType::permissionConfig,
                                           SyncInfoType::scoreConfiguration};
    runToEnd(run, manual);
    EXPECT_EQ(steps.calls, manual);
    runToEnd(run, run.failedTypes());
    auto listed = run.failedTypes();
    // Sorted because the order of the failed list is not what this test checks.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<SyncInfoType>{SyncInfoType::storeInfo, SyncInfoType::pType}));
    EXPECT_TRUE(run.basicInfoFailed());
}

TEST_F(InfoSyncRunTest, RetryOfTwoFailedStepsRunsBothAndCloses)
{
    // One failure each: the retry finds the queues empty and succeeds.
    steps.outcomes[SyncInfoType::storeInfo] = {failed()};
    steps.outcomes[SyncInfoType::promotion] = {failed()};
    InfoSyncRun run(steps);
    EXPECT_FALSE(runToEnd(run, {SyncInfoType::storeInfo, SyncInfoType::permissionConfig, SyncInfoType::promotion}));
    // Leaves only the calls of the retry to compare.
    steps.calls.clear();
    EXPECT_TRUE(runToEnd(run, run.failedTypes()));
    EXPECT_EQ(steps.calls, (std::vector<SyncInfoType>{SyncInfoType::storeInfo, SyncInfoType::promotion}));
    EXPECT_TRUE(run.failedTypes().empty());
}

TEST_F(InfoSyncRunTest, SecondStartWhileRunningIsRefused)
{
    // Keeps the first run inside its step while the second start is tried.
    steps.delayMs = 50;
    InfoSyncRun run(steps);
    auto first = run.start({SyncInfoType::storeInfo});
    EXPECT_TRUE(run.running());
    EXPECT_FALSE(testsupport::waitFor(run.start({SyncInfoType::promotion})));
    EXPECT_TRUE(testsupport::waitFor(std::move(first)));
    EXPECT_FALSE(run.running());
    EXPECT_EQ(steps.calls, std::vector<SyncInfoType>{SyncInfoType::storeInfo});
}

TEST_F(InfoSyncRunTest, RunGoneMidwayStopsWithoutCallingBack)
{
    steps.delayMs = 30;
    // On the heap, so that it can be deleted while its first step is still held.
    auto* run = new InfoSyncRun(steps);
    run->start({SyncInfoType::storeInfo, SyncInfoType::promotion}).then([](bool) {});
    delete run;
    // Well past the 30 ms hold, so a run that wrongly went on would have called the promotion step
    // by now.
    QTest::qWait(100);
    EXPECT_EQ(steps.calls, std::vector<SyncInfoType>{SyncInfoType::storeInfo});
}

// The dialog over a window, with scripted steps.
class InfoSyncDialogTest : public InfoSyncRunTest {
protected:
    void SetUp() override
    {
        InfoSyncRunTest::SetUp();
        // showInfoSyncDialog takes no steps argument, so the scripted ones reach it through this
        // hook.
        login::setSyncStepsForTests(&steps);
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
        page = new QWidget;
        window->navigator()->push(page);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        kit::Navigator::setGlobal(nullptr);
        // The steps die with the fixture, so the global pointer to them must not outlive the test.
        login::setSyncStepsForTests(nullptr);
        InfoSyncRunTest::TearDown();
    }
    // Null while no dialog is among the window's descendants, which the tests use to see that one
    // has closed.
    InfoSyncDialog* dialog() const { return window->findChild<InfoSyncDialog*>(); }

    std::unique_ptr<kit::MainWindow> window;
    QWidget* page = nullptr;
};

TEST_F(InfoSyncDialogTest, ButtonsFollowWhatFailed)
{
    struct Case {
        const char* name;
        SyncInfoType failing;
        bool retry;
    };
    for (const auto& c : {Case{"goods only", SyncInfoType::pType, false}, Case{"points only", SyncInfoType::scoreConfiguration, false},
                          Case{"store", SyncInfoType::storeInfo, true}}) {
        SCOPED_TRACE(c.name);
        // The steps are shared by all three cases, but each run uses up its one failure, so the
        // next case starts with empty queues.
        steps.outcomes[c.failing] = {failed()};
        InfoSyncDialog d({SyncInfoType::storeInfo, SyncInfoType::scoreConfiguration, SyncInfoType::pType}, steps);
        d.show();
        testsupport::waitFor(d.run()->start({SyncInfoType::storeInfo, SyncInfoType::scoreConfiguration, SyncInfoType::pType}));
        EXPECT_TRUE(d.buttonRow()->isVisibleTo(&d));
        EXPECT_EQ(d.retryButton()->isVisibleTo(&d), c.retry);
        EXPECT_EQ(d.laterButton()->isVisibleTo(&d), !c.retry);
        EXPECT_TRUE(d.backButton()->isVisibleTo(&d));
        EXPECT_EQ(d.backButton()->caption(), QStringLiteral("返回登录"));
    }
}

TEST_F(InfoSyncDialogTest, RetryIsDisabledWhileItsRunGoesOn)
{
    steps.outcomes[SyncInfoType::storeInfo] = {failed()};
    auto answer = login::showInfoSyncDialog(page, {SyncInfoType::storeInfo});
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog() && dialog()->retryButton()->isVisible(); }, 2000));
    // Set only now, so the first run ended at once while the retry lasts long enough for the
    // disabled button to be seen and clicked.
    steps.delayMs = 100;
    QTest::mouseClick(dialog()->retryButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog()->retryButton()->isEnabled());
    QTest::mouseClick(dialog()->retryButton(), Qt::LeftButton);
    // The retry succeeds and the dialog closes by itself.
    EXPECT_EQ(testsupport::waitFor(std::move(answer)), login::SyncAnswer::Closed);
    // One call from the first run and one from the retry; the second click added none.
    EXPECT_EQ(steps.calls.size(), 2u);
}

TEST_F(InfoSyncDialogTest, LaterClosesAndBackToLoginIsItsOwnAnswer)
{
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "返回登录" : "后续手动同步");
        steps.outcomes[SyncInfoType::pType] = {failed()};
        auto answer = login::showInfoSyncDialog(page, {SyncInfoType::pType});
        ASSERT_TRUE(testsupport::waitUntil([&] { return dialog() && dialog()->backButton()->isVisible(); }, 2000));
        // The cast gives both branches of the conditional one pointer type.
        QTest::mouseClick(back ? static_cast<QWidget*>(dialog()->backButton()) : dialog()->laterButton(), Qt::LeftButton);
        EXPECT_EQ(testsupport::waitFor(std::move(answer)), back ? login::SyncAnswer::BackToLogin : login::SyncAnswer::Closed);
        // The next round looks the dialog up again, and must not find this one still there.
        testsupport::waitUntil([&] { return dialog() == nullptr; }, 1000);
    }
}

TEST_F(InfoSyncDialogTest, ShowsTheRunsProgressAndLog)
{
    steps.goodsReports = {{0.33, QStringLiteral("开始同步商品信息\n\n同步商品\n开始同步\n")}};
    steps.outcomes[SyncInfoType::pType] = {failed()};
    InfoSyncDialog d({SyncInfoType::pType}, steps);
    std::vector<int> shown;
    // Slots run in the order they were connected, so this one reads the bar after any slot
    // connected while the dialog was built.
    QObject::connect(d.run(), &InfoSyncRun::changed, [&] { shown.push_back(d.progressBar()->value()); });
    testsupport::waitFor(d.run()->start({SyncInfoType::pType}));
    ASSERT_GE(shown.size(), 2u);
    // The first change is the start of the run, the second the goods report: 0.33 shows as 330, so
    // a full bar is 1000.
    EXPECT_EQ(shown[1], 330);
    // Without a reason the goods failure line has no full stop, unlike the failure lines of the
    // other steps.
    EXPECT_EQ(d.log()->toPlainText(), QStringLiteral("开始同步商品信息\n\n同步商品\n开始同步\n商品信息同步失败 \n"));
}

} // namespace syncruntest
