#include "StoreFixture.h"

#include "backend/OfflineMode.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/settings/SettingRows.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"
#include "localdb/DatabaseConfig.h"
#include "login/sync/InfoSyncDialog.h"
#include "sale/SaleEventBus.h"
#include "settings/LoginUserModel.h"
#include "settings/PreferenceKeys.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/dialogs/ZeltoPosAlertDialog.h"
#include "shell/home/HomeAppBar.h"
#include "HomeBody.h"
#include "shell/home/HomeFrame.h"
#include "shell/settings/LocalGoodsSettings.h"
#include "shell/sync/SyncInfoDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QCoro/QCoroTask>

using localdb::DatabaseConfig;
using login::SyncInfoType;
using shell::ManualSyncChoice;

namespace syncshelltest {

// Runs the event loop by hand until follow-up work is done. processEvents() alone leaves
// deleteLater() deletions pending here, so they are sent explicitly; without that, findChild()
// could still return a dialog that was already closed. Three rounds let events posted by one round
// be handled in the next.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The steps come out in a fixed order, whatever the order of the ticks: rows 2, 1, 0 still start
// with pType. Row 1 stands for two steps, and they need not stay together: with row 2 also ticked,
// permissionConfig comes between storeInfo and scoreConfiguration.
TEST(ManualSyncChoiceTest, TickedRowsGiveTheSteps)
{
    struct Case {
        std::vector<int> ticked;
        std::vector<SyncInfoType> steps;
    };
    const Case cases[] = {
        {{0}, {SyncInfoType::pType}},
        {{1}, {SyncInfoType::storeInfo, SyncInfoType::scoreConfiguration}},
        {{2}, {SyncInfoType::permissionConfig}},
        {{2, 1, 0},
         {SyncInfoType::pType, SyncInfoType::storeInfo, SyncInfoType::permissionConfig, SyncInfoType::scoreConfiguration}},
        // Ticked twice is unticked.
        {{0, 0}, {}},
    };
    for (const auto& c : cases) {
        ManualSyncChoice choice;
        for (int row : c.ticked)
            choice.toggle(row);
        EXPECT_EQ(choice.steps(), c.steps);
    }
}

// Records the sale events in the order they arrive.
class ManualSyncEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each listener keeps its own copy of e, because the list walked here is gone once the
        // loop ends while the listeners go on being called.
        for (const auto& e : {sale::SaleEvents::doClear, sale::SaleEvents::refreshSearchedGoods,
                              sale::SaleEvents::updateSaleBillView})
            sale::SaleEventBus::listen(e, &screen, [this, e] { events << e; });
    }
    QObject screen;
    QStringList events;
};

// The first callback of syncNow() plays the sync dialog: it gets the steps, and its result says
// whether the sync ended normally. On true, a choice with goods (row 0) sends all three events,
// while store info alone (row 1) sends just updateSaleBillView. On false the outcome is Left and
// no event is sent, even with goods ticked.
TEST_F(ManualSyncEventsTest, EventsFollowTheClosedSyncDialogInOrder)
{
    struct Case {
        const char* name;
        std::vector<int> ticked;
        bool syncClosed;
        QStringList events;
    };
    const Case cases[] = {
        {"goods", {0}, true, {"doClear", "refreshSearchedGoods", "updateSaleBillView"}},
        {"store only", {1}, true, {"updateSaleBillView"}},
        {"返回登录", {0, 1}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        ManualSyncChoice choice;
        for (int row : c.ticked)
            choice.toggle(row);
        std::vector<SyncInfoType> opened;
        bool eventsBeforeClose = false;
        const auto outcome = testsupport::waitFor(choice.syncNow(
            [&](std::vector<SyncInfoType> steps) -> QCoro::Task<bool> {
                opened = steps;
                // Delivers anything sent too early while the dialog still counts as open, so that
                // the flag read next would catch it.
                settle();
                eventsBeforeClose = !events.isEmpty();
                co_return c.syncClosed;
            },
            {}));
        // Lets events that are still queued arrive before the list is compared.
        settle();
        EXPECT_EQ(opened, choice.steps());
        EXPECT_FALSE(eventsBeforeClose);
        EXPECT_EQ(outcome, c.syncClosed ? ManualSyncChoice::Outcome::Synced : ManualSyncChoice::Outcome::Left);
        EXPECT_EQ(events, c.events);
    }
}

// With no row ticked, syncNow() uses its second callback for the notice and never calls the first,
// so no dialog opens and no sale event follows.
TEST_F(ManualSyncEventsTest, NothingTickedOnlyTellsSo)
{
    ManualSyncChoice choice;
    QStringList notices;
    bool opened = false;
    const auto outcome = testsupport::waitFor(choice.syncNow(
        [&](std::vector<SyncInfoType>) -> QCoro::Task<bool> {
            opened = true;
            co_return true;
        },
        [&](const QString& m) { notices << m; }));
    settle();
    EXPECT_EQ(outcome, ManualSyncChoice::Outcome::NothingChosen);
    EXPECT_FALSE(opened);
    EXPECT_EQ(notices, QStringList{QStringLiteral("请选择需要同步的内容")});
    EXPECT_TRUE(events.isEmpty());
}

// Counts the timer calls.
class CountingTimer : public shell::StockTimerControl {
public:
    void start() override { calls << "start"; }
    void stop() override { calls << "stop"; }
    // Keeps the names in call order, so comparing the list checks the number of calls and their
    // order at once.
    QStringList calls;
};

// A logged-in profile, a window and a counting stock timer.
class LocalGoodsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        settings::LoginUserModel user;
        user.profileId = QStringLiteral("100001");
        user.employeeId = QStringLiteral("200001");
        ASSERT_TRUE(testsupport::waitFor(settings::prefs::save(settings::keys::loginUser, user)));
        // The card is built without a timer argument, so this override is how its calls reach the
        // recording timer. The test that builds a model directly passes the timer itself.
        shell::setStockTimerControlForTests(&timer);
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
    }
    void TearDown() override
    {
        // The window goes first, while the navigator and timer overrides are still in place.
        // settle() then finishes pending deletions before the timer override is removed, so
        // nothing deleted late meets a missing one.
        window.reset();
        kit::Navigator::setGlobal(nullptr);
        settle();
        shell::setStockTimerControlForTests(nullptr);
        StoreTest::TearDown();
    }
    // Starts from the loaded config, so fields not set here keep their values. The timestamp and
    // hasPtypeData pretend that goods were downloaded earlier, which lets a test see whether a
    // switch wipes them. A failed ASSERT here ends this helper, not the test that called it.
    static void store(bool enable, bool autoStock, bool loginSync = true)
    {
        auto c = DatabaseConfig::load();
        c.enableLocalPtype = enable;
        c.autoSyncStock = autoStock;
        c.loginSync = loginSync;
        c.setPtypeTimestamp(1700000000000);
        c.hasPtypeData = true;
        ASSERT_TRUE(testsupport::waitFor(c.save()));
    }
    // Uses EXPECT for the window, since the ASSERT macros need a function that returns void. The
    // page belongs to the window's navigator after the push; callers must not delete it.
    shell::LocalGoodsSettingCard* openCard()
    {
        auto* card = new shell::LocalGoodsSettingCard;
        window->navigator()->push(card);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return card;
    }
    // Hidden labels are passed over, so nullptr means that the user cannot see the text, even if
    // its widget still exists.
    QLabel* label(const QString& text) const
    {
        for (auto* l : window->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == text)
                return l;
        return nullptr;
    }

    CountingTimer timer;
    std::unique_ptr<kit::MainWindow> window;
};

// The timer starts when a change leaves both local data and stock refresh on, and stops when
// either is turned off. Turning local data off from true/true gives "stop" but stores
// autoSyncStock as true, so turning it on again gives "start". The login download switch makes no
// timer call at all.
TEST_F(LocalGoodsTest, SwitchesApplyTheTimerRuleAndStoreOnlyTheirField)
{
    struct Case {
        const char* name;
        bool enable, autoStock;
        std::function<QCoro::Task<bool>(shell::LocalGoodsSettingsModel&)> change;
        QStringList timerCalls;
        bool enableAfter, autoStockAfter, loginSyncAfter;
    };
    const Case cases[] = {
        {"stock refresh on restarts the timer", true, false, [](auto& m) { return m.setAutoSyncStock(true); }, {"start"}, true,
         true, true},
        {"local data off stops it with the stock switch on", true, true,
         [](auto& m) { return m.setEnableLocalPtype(false); }, {"stop"}, false, true, true},
        {"local data on with stock on starts it", false, true, [](auto& m) { return m.setEnableLocalPtype(true); }, {"start"},
         true, true, true},
        {"stock off stops it", true, true, [](auto& m) { return m.setAutoSyncStock(false); }, {"stop"}, true, false, true},
        {"login download leaves the timer alone", true, true, [](auto& m) { return m.setLoginSync(false); }, {}, true, true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.enable, c.autoStock);
        // One timer serves all the cases, so the calls of the previous case must go first.
        timer.calls.clear();
        shell::LocalGoodsSettingsModel model(timer);
        model.load();
        EXPECT_TRUE(testsupport::waitFor(c.change(model)));
        EXPECT_EQ(timer.calls, c.timerCalls);
        // Loads the config anew, so what was saved is compared and not what the model holds in
        // memory.
        const auto stored = DatabaseConfig::load();
        EXPECT_EQ(stored.enableLocalPtype, c.enableAfter);
        EXPECT_EQ(stored.autoSyncStock, c.autoStockAfter);
        EXPECT_EQ(stored.loginSync, c.loginSyncAfter);
        // The downloaded data stays whatever is switched.
        EXPECT_TRUE(stored.hasPtypeData);
        EXPECT_EQ(stored.xcodeTableTimestamp, 1700000000000);
    }
}

// loginSync is stored as false, against the helper's default of true, so the card has to show the
// stored value. The timer list must hold exactly one "stop" at the end: opening the card makes no
// timer call, and turning local data off stops the timer even though stock refresh was already
// off.
TEST_F(LocalGoodsTest, CardShowsTheStoredValuesAndItsRowsOnlyWhileOn)
{
    store(true, false, false);
    auto* card = openCard();
    EXPECT_TRUE(card->model().enableLocalPtype());
    EXPECT_FALSE(card->model().autoSyncStock());
    EXPECT_FALSE(card->model().loginSync());
    for (const char* title : {"登录时自动缓存商品信息", "定时同步商品库存", "手动同步商品信息", "开始同步"})
        EXPECT_NE(label(QString::fromUtf8(title)), nullptr) << title;
    card->toggleEnable(false);
    settle();
    EXPECT_NE(label(QStringLiteral("使用本地缓存商品信息")), nullptr);
    EXPECT_EQ(label(QStringLiteral("定时同步商品库存")), nullptr);
    EXPECT_EQ(timer.calls, QStringList{"stop"});
}

// The offer is still open and unanswered when the timer has its "start", so the timer does not
// depend on the user accepting the download.
TEST_F(LocalGoodsTest, TurningOnStartsTheTimerBeforeTheDownloadIsOffered)
{
    store(false, true);
    auto* card = openCard();
    card->toggleEnable(true);
    settle();
    EXPECT_EQ(timer.calls, QStringList{"start"});
    auto* offer = window->findChild<kit::CustomDialog*>();
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->descLabel()->text().contains(QStringLiteral("是否开始同步商品信息")));
}

// Scripted steps that all succeed, recorded.
class RecordingSteps : public login::SyncSteps {
public:
    QCoro::Task<login::SyncStepOutcome> syncInfo(QObject*, SyncInfoType type) override
    {
        calls.push_back(type);
        co_return login::SyncStepOutcome{};
    }
    QCoro::Task<login::SyncStepOutcome> downloadGoods(QObject*, login::GoodsSyncProgress) override
    {
        // This call carries no type, so pType is noted for it; goods and info steps then share one
        // list and their order can be compared.
        calls.push_back(SyncInfoType::pType);
        co_return login::SyncStepOutcome{};
    }
    std::vector<SyncInfoType> calls;
};

TEST_F(LocalGoodsTest, StartSyncRunsPermissionsThenGoods)
{
    RecordingSteps steps;
    login::setSyncStepsForTests(&steps);
    // Shortens the delay before the finished dialog closes to 10 ms, well inside the 2000 ms
    // waited for it below.
    login::InfoSyncRun::setDefaultCloseDelayMsForTests(10);
    store(true, true);
    auto* card = openCard();
    auto* link = label(QStringLiteral("开始同步"));
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return steps.calls.size() == 2; }, 2000));
    EXPECT_EQ(steps.calls, (std::vector<SyncInfoType>{SyncInfoType::permissionConfig, SyncInfoType::pType}));
    // Waits for the dialog to go before the scripted steps are taken away, as they are a local of
    // this test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<login::InfoSyncDialog*>() == nullptr; }, 2000));
    Q_UNUSED(card);
    login::InfoSyncRun::setDefaultCloseDelayMsForTests(3000);
    login::setSyncStepsForTests(nullptr);
}

// One home frame serves both rounds, so the offline mode has to be looked up at the click, not
// when the frame is built. The offline round comes first and closes its notice, which is why the
// online round can expect no alert.
TEST_F(LocalGoodsTest, HomeSyncIsRefusedOffline)
{
    const ScopedSaleBody noSaleScreen;
    auto* home = new shell::HomeFrame;
    window->navigator()->push(home);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const bool offline : {true, false}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        backend::OfflineMode::setOffline(offline);
        QTest::mouseClick(home->appBar()->syncButton(), Qt::LeftButton);
        settle();
        auto* alert = window->findChild<kit::ZeltoPosAlertDialog*>();
        auto* manual = window->findChild<shell::SyncInfoDialog*>();
        if (offline) {
            // The notice alone: no title, no cancel, and no sync dialog.
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->messageLabel()->text(), QString::fromUtf8(shell::SyncInfoDialog::kOfflineMessage));
            EXPECT_EQ(alert->heading(), nullptr);
            EXPECT_EQ(alert->cancelButton(), nullptr);
            EXPECT_EQ(manual, nullptr);
            QTest::mouseClick(alert->submitButton(), Qt::LeftButton);
        } else {
            EXPECT_EQ(alert, nullptr);
            ASSERT_NE(manual, nullptr);
            // Nothing ticked: a notice, and the dialog stays.
            manual->syncButton()->click();
            // Had the click closed the dialog, its deletion would be carried out here and the
            // search below would find nothing.
            settle();
            EXPECT_NE(window->findChild<shell::SyncInfoDialog*>(), nullptr);
            manual->cancelButton()->click();
        }
        // Clears away the dialog closed in this round, so that the next search of the window does
        // not find it.
        settle();
    }
    backend::OfflineMode::setOffline(false);
}

} // namespace syncshelltest
