/*
 * Checks the till's home screen: the back key, the choice of sale body, the app bar, the
 * rights-driven menu, the back office link and the promotion page. Most tests share a fixture that
 * shows a window over a simulated back end and swaps the browser, the program's exit and the clock
 * for recorders. A test typically stores settings or rights, opens the home, taps something and
 * reads the toasts, the recorded screens or the simulator's requests. Much of what is set is
 * process-wide, so teardown destroys the window first and then resets the hooks. The back press
 * rule and the back office target are checked from plain tables without a window.
 */
#include "HomeBody.h"
#include "LoginSimFixture.h"
#include "TestSupport.h"
#include "backend/LogInterceptor.h"
#include "backendsim/Store.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/icons/IconFont.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/pages/ZeltoWebViewWidget.h"
#include "kit/theme/PlatformUtil.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "sale/SaleEventBus.h"
#include "settings/SpTool.h"
#include "shell/home/HomeAppBar.h"
#include "shell/home/HomeFrame.h"
#include "shell/home/HomeMenu.h"
#include "shell/home/PromotionPage.h"
#include "kit/lists/ZeltoList.h"
#include "sale/BillEditSaleNormalPage.h"
#include "shell/home/MenuScreens.h"
#include "shell/home/SaleBodies.h"
#include "shell/update/UpdateDialogs.h"

#include <QDir>
#include <QLabel>
#include <QTest>

using shell::BackOffice;
using shell::BackPressRule;
using shell::HomeFrame;
using shell::HomeMenu;

// The limit is inclusive: presses at 10 and 2'000'010 are exactly 2'000'000 microseconds apart and
// leave, one microsecond more does not. In the last case the press at 3'000'000 comes too late but
// becomes the new start, so the one at 4'000'000 leaves.
TEST(BackPressRule, OnlyASecondPressWithinTwoSecondsLeaves)
{
    struct Case {
        const char* what;
        // Runs in step with the list below: entry i is the time of press i and whether that press
        // should leave.
        std::vector<qint64> pressesMicros;
        std::vector<bool> leaves;
    } cases[] = {
        {"1.5 s apart", {0, 1'500'000}, {false, true}},
        {"2.5 s apart", {0, 2'500'000}, {false, false}},
        {"exactly 2 s apart", {10, 2'000'010}, {false, true}},
        {"just over 2 s", {0, 2'000'001}, {false, false}},
        // A late press starts the count again from itself.
        {"late, then quick", {0, 3'000'000, 4'000'000}, {false, false, true}},
    };
    for (const auto& c : cases) {
        // Declared outside the loop because the rule's clock captures it by reference and reads
        // the time of the current press through it.
        std::size_t i = 0;
        // A new rule for each case, so no earlier press carries over.
        BackPressRule rule([&] { return c.pressesMicros[i]; });
        for (i = 0; i < c.pressesMicros.size(); ++i)
            EXPECT_EQ(rule.press(), c.leaves[i]) << c.what << " press " << i;
    }
}

namespace {

// A shown till window over the simulator with the home frame on it, a
// logged-in user, and recorders for the browser and the program's exit.
class HomeFrameTest : public logintest::SimTest {
protected:
    // As a member it takes effect before SetUp and is undone after TearDown, when the window is
    // already gone. It also puts back the normal body factory that a test registered over it.
    ScopedSaleBody saleBody; // the placeholder, unless a test gives one
    std::unique_ptr<kit::MainWindow> window;
    // Set by openHome. The navigator holds the page, so the pointer must not be used after a pop
    // until openHome has set it again.
    HomeFrame* frame = nullptr;
    // Addresses handed to the browser hook, in fully encoded form.
    QStringList opened;
    // Titles of the menu entries that were opened; filled only after wireEveryEntry has run.
    QStringList screensOpened;
    int exits = 0;
    // The home frame's clock in microseconds. It stands still unless a test moves it, so the
    // timing of back presses does not depend on how fast the test runs.
    qint64 nowMicros = 0;

    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        // Hotkeys and screen scaling are held process-wide and could carry over from an earlier
        // test.
        kit::HotkeyManager::resetForTests();
        kit::ZeltoScreenUtil::resetForTests();
        // At a width of 1920 the scale is 1, so design units and pixels are the same number.
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        kit::ZeltoWebViewWidget::setUrlOpener([this](const QUrl& url) {
            opened << url.toString(QUrl::FullyEncoded);
            // Reports success to the caller although no browser was started.
            return true;
        });
        // Both hooks are in place before any home frame exists, so a back press cannot end the
        // test program.
        HomeFrame::setExitHookForTests([this] { ++exits; });
        HomeFrame::setClockForTests([this] { return nowMicros; });
        window = std::make_unique<kit::MainWindow>();
        window->resize(1920, 1080);
        window->show();
        // A failed ASSERT in SetUp makes the test framework skip the test body, so no test taps on
        // a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The window goes first, while the recorders its pages may still call are in place; only
        // then are the hooks cleared.
        window.reset();
        settle();
        HomeMenu::resetForTests();
        // One test registers a weighed screen. The normal kind needs no line here because saleBody
        // restores it.
        HomeFrame::setBodyFactory(HomeFrame::kWeighedKind, {});
        HomeFrame::setExitHookForTests({});
        HomeFrame::setClockForTests({});
        kit::ZeltoWebViewWidget::setUrlOpener({});
        kit::HotkeyManager::resetForTests();
        SimTest::TearDown();
    }
    // Ten rounds, because handling one event can post the next. It does not wait for time to pass,
    // so back end answers need waitUntil or waitFor instead.
    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    // Returns once the rights are stored. A home already on screen shows them in its bar after an
    // update event; a newly opened one reads them as it is built.
    static void grant(const core::Json& rights) { testsupport::waitFor(settings::SpTool::savePermission(rights)); }
    void openHome()
    {
        frame = new HomeFrame;
        window->navigator()->push(frame);
        settle();
    }
    // Every entry leads to a recorded screen, as once all screens are built.
    void wireEveryEntry()
    {
        // The title is copied into the opener, which is called long after the loop has ended.
        // HomeMenu::resetForTests in TearDown removes the openers again.
        for (const auto& e : HomeMenu::table())
            HomeMenu::setOpener(e.title, [this, title = e.title](QWidget*) -> QCoro::Task<void> {
                screensOpened << title;
                co_return;
            });
    }
    // Gives one message per toast view that still exists under the window, older ones included.
    // Tests therefore compare counts or look for a message rather than expect a clean list.
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window->findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    static void tap(QWidget* w)
    {
        // A failed ASSERT in a helper leaves only the helper: the test is marked as failed but
        // goes on after the call.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    // Escape stands in for the back key and goes to whichever page is on top.
    void pressBack()
    {
        QTest::keyClick(window->navigator()->top(), Qt::Key_Escape);
        settle();
    }
    static QStringList groupNames(const std::vector<HomeMenu::Group>& groups)
    {
        QStringList out;
        for (const auto& g : groups)
            out << g.name;
        return out;
    }
    // Flattens the groups in menu order, so the result can be compared with a whole list or
    // searched for one title.
    static QStringList titles(const std::vector<HomeMenu::Group>& groups)
    {
        QStringList out;
        for (const auto& g : groups)
            for (const auto* e : g.entries)
                out << e->title;
        return out;
    }
};

} // namespace

// Presses come at 1.0, 3.5 and 5.0 seconds. The second is 2.5 seconds late, so it only hints again
// and restarts the count; the third follows it by 1.5 seconds and leaves.
TEST_F(HomeFrameTest, TheBackKeyLeavesOnlyOnASecondPressInTime)
{
    openHome();
    nowMicros = 1'000'000;
    pressBack();
    nowMicros += 2'500'000;
    pressBack();
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(toasts(), (QStringList{BackPressRule::kHint, BackPressRule::kHint}));
    nowMicros += 1'500'000;
    pressBack();
    EXPECT_EQ(exits, 1);
    // The home page itself is never popped.
    EXPECT_EQ(window->navigator()->topPage(), frame);

    // With the drawer open the back key closes the drawer and nothing else.
    frame->openDrawer();
    // Only 100 microseconds after the press that left, well inside the time limit, so an unchanged
    // exit count shows that the drawer took the press.
    nowMicros += 100;
    pressBack();
    EXPECT_EQ(frame->drawer(), nullptr);
    EXPECT_EQ(exits, 1);
}

TEST_F(HomeFrameTest, TheBodyFollowsTheStoredBillPageKind)
{
    // Replaces the placeholder that the fixture set, so that the two kinds can be told apart by
    // object name.
    HomeFrame::setBodyFactory(HomeFrame::kNormalKind, [](QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setObjectName(QStringLiteral("normalScreen"));
        return w;
    });
    // Reads the whole settings record and changes one field, so the other settings stay as they
    // were.
    auto store = [](long long kind) {
        auto s = settings::SpTool::getSetting();
        s.billPageType = kind;
        testsupport::waitFor(settings::SpTool::saveSetting(s));
    };
    struct Case {
        long long kind;
        const char* body;
    } cases[] = {{1, "weighedSalePlaceholder"}, {0, "normalScreen"}, {2, "normalScreen"}, {7, "normalScreen"}};
    // Only kind 1 leads to the weighed body. The others, including the unknown 7, fall back to the
    // normal screen.
    for (const auto& c : cases) {
        store(c.kind);
        openHome();
        EXPECT_EQ(frame->body()->objectName(), QString::fromUtf8(c.body)) << c.kind;
        // The next round needs a new frame, built from the kind stored then.
        window->navigator()->pop();
        settle();
    }

    // A settings change or a sync swaps the body at once, and the bar shows
    // the rights as they are now.
    wireEveryEntry();
    store(0);
    openHome();
    // Missing for want of the right, since the screen behind it is wired.
    EXPECT_EQ(frame->appBar()->handoverButton(), nullptr);
    store(1);
    grant({{"shopsaleshiftchangesview", true}});
    // The frame already on screen takes up both changes through this event, without being
    // reopened.
    sale::SaleEventBus::fire(sale::SaleEvents::updateSaleBillView);
    settle();
    EXPECT_EQ(frame->body()->objectName(), QStringLiteral("weighedSalePlaceholder"));
    EXPECT_NE(frame->appBar()->handoverButton(), nullptr);
    // A registered weighed screen replaces the placeholder.
    HomeFrame::setBodyFactory(HomeFrame::kWeighedKind, [](QWidget* parent) {
        auto* w = new QWidget(parent);
        w->setObjectName(QStringLiteral("weighedScreen"));
        return w;
    });
    // Registering the factory is followed by the event once more, so that the frame builds its
    // body again. body() is asked anew each time, since the earlier widget has been replaced.
    sale::SaleEventBus::fire(sale::SaleEvents::updateSaleBillView);
    settle();
    EXPECT_EQ(frame->body()->objectName(), QStringLiteral("weighedScreen"));
}

TEST_F(HomeFrameTest, TheAppBarTellsRegisterCashierAndStore)
{
    openHome();
    auto* bar = frame->appBar();
    // No register chosen: the label alone.
    EXPECT_EQ(bar->registerText(), QStringLiteral("收银机:"));
    // Unlike the register text, which keeps its label, the store text is empty when no store is
    // known.
    EXPECT_EQ(bar->storeText(), QString());

    settings::StoreInfo store;
    store.otypeId = QStringLiteral("300001");
    store.fullname = QStringLiteral("演示超市一店");
    testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    settings::StoreCashier cashier;
    cashier.id = QStringLiteral("400001");
    cashier.fullname = QStringLiteral("一号收银台");
    testsupport::waitFor(settings::SpTool::saveCashierInfo(cashier));
    // Starts from the stored user and changes the name alone, so the rest of the login stays
    // valid.
    auto user = settings::SpTool::getLoginUser();
    user.etypeName = QStringLiteral("张三");
    testsupport::waitFor(settings::SpTool::saveLoginUser(user));
    window->navigator()->pop();
    openHome();
    // The earlier bar belonged to the popped frame, so the pointer has to be fetched again.
    bar = frame->appBar();
    EXPECT_EQ(bar->registerText(), QStringLiteral("收银机:一号收银台"));
    EXPECT_EQ(bar->cashierText(), QStringLiteral("收银员:张三"));
    EXPECT_EQ(bar->storeText(), QStringLiteral("门店:演示超市一店"));
}

TEST_F(HomeFrameTest, TheHandoverButtonNeedsItsRight)
{
    // With all screens wired, the missing button on the first opening can only be due to the
    // right.
    wireEveryEntry();
    openHome();
    EXPECT_EQ(frame->appBar()->handoverButton(), nullptr);
    // The open frame gets no event here; the home is popped and opened again, and the new bar
    // reads the right.
    grant({{"shopsaleshiftchangesview", true}});
    window->navigator()->pop();
    openHome();
    ASSERT_NE(frame->appBar()->handoverButton(), nullptr);
    tap(frame->appBar()->handoverButton());
    EXPECT_EQ(screensOpened, QStringList{QStringLiteral("交接班")});
}

TEST_F(HomeFrameTest, MessagesAndSupportAreAnsweredInPlace)
{
    testsupport::waitFor(settings::SpTool::saveSupportPhone(QStringLiteral("400-123-4567")));
    testsupport::waitFor(settings::SpTool::saveSupportPhoneExtension(QStringLiteral("转8")));
    openHome();
    tap(frame->appBar()->messageButton());
    EXPECT_EQ(toasts(), QStringList{HomeFrame::kMessagesUnsupported});
    tap(frame->appBar()->onlineButton());
    // Searched for under the window because the answer is shown inside the till, not in a browser.
    auto* text = window->findChild<QLabel*>(QStringLiteral("supportText"));
    ASSERT_NE(text, nullptr);
    // The phone and its extension are joined without anything between them, inside a fixed
    // sentence.
    EXPECT_EQ(text->text(), QStringLiteral("请拨打400-123-4567转8进行咨询"));
}

TEST_F(HomeFrameTest, TheUpdateButtonSaysUpToDateOnlyAfterARecordCame)
{
    // Has to match the 1.2.0 in the record served below; the equal versions are what makes the
    // dialog say that nothing newer exists.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));
    // Writes the version record straight into the simulated company's row, so the next check by
    // the till reads it. The text null stands for a company without a record.
    auto serve = [this](const std::string& versionJson) {
        sim().withStore([&](backendsim::Store& s) {
            s.run("UPDATE company SET version_info = ? WHERE profile_id = '100001'", {backendsim::Json(versionJson)});
        });
    };
    // Null when the top page is anything other than the newest-version dialog.
    auto newest = [this] { return qobject_cast<shell::NewestVersionDialog*>(window->navigator()->top()); };
    openHome();
    // No record stored: no red dot, and the button still checks.
    EXPECT_FALSE(frame->appBar()->newVersionDot()->isVisibleTo(frame->appBar()));

    serve("null");
    tap(frame->appBar()->updateButton());
    // Without a record the till must not claim to be up to date: it says that the check did not
    // run, and no dialog follows.
    EXPECT_TRUE(logintest::waitUntil([&] { return toasts().contains(shell::kCheckNotRunMessage); }));
    EXPECT_EQ(newest(), nullptr);

    serve(R"({"updateUrl":"https://dl.example/till","fullVersionAndroid":"a|1.2.0|n#","minVersion":"1.0.0"})");
    tap(frame->appBar()->updateButton());
    // The dialog depends on the back end's answer, so the test waits for it instead of settling
    // once.
    ASSERT_TRUE(logintest::waitUntil([&] { return newest() != nullptr; }));
    EXPECT_EQ(newest()->findChild<QLabel*>(QStringLiteral("newestVersionText"))->text(),
              QStringLiteral("当前已是最新版本，无需更新"));
}

TEST_F(HomeFrameTest, MenuGroupsFollowTheRights)
{
    // Entries without a screen are hidden, so all of them are wired here; what is still missing is
    // then due to rights or platform.
    wireEveryEntry();
    using P = settings::PermissionDto;
    auto rights = [](const core::Json& map) { return P::fromMap(map); };
    // The groups must match exactly and in order, while present and absent name only the entries a
    // case is about. A group shows only with an entry in it: the requisition needs two codes, so
    // with the create code alone the stock group 库存 is missing, and with both it appears.
    struct Case {
        const char* what;
        core::Json map;
        kit::Platform platform;
        QStringList groups;
        QStringList present;
        QStringList absent;
    } cases[] = {
        {"nothing granted", core::Json::object(), kit::Platform::Windows,
         {"收银", "营销", "其他"},
         {"退货单", "换货单", "全渠道订单", "积分兑换", "会员储值", "系统配置", "进入后台"},
         {"打开钱箱", "库存查询", "销售单据查询", "快捷键设置", "交接班", "新增会员"}},
        {"inventory view", {{"analysiscloudinventoryPositionview", true}}, kit::Platform::Windows,
         {"收银", "库存", "营销", "其他"}, {"库存查询"}, {"要货申请"}},
        {"requisition without its query right", {{"shopsaletransferOrdercreate", true}}, kit::Platform::Windows,
         {"收银", "营销", "其他"}, {}, {"要货申请"}},
        {"requisition with both rights",
         {{"shopsaletransferOrdercreate", true}, {"recordsheetGoodsTransOrderQueryview", true}}, kit::Platform::Windows,
         {"收银", "库存", "营销", "其他"}, {"要货申请"}, {"要货管理"}},
        {"sale bill query", {{"recordsheetSaleBillQueryview", true}}, kit::Platform::Windows,
         {"收银", "营销", "报表", "其他"}, {"销售单据查询"}, {}},
        {"hotkeys on the desktop", {{"shopsalehotkeyedit", true}}, kit::Platform::Windows,
         {"收银", "营销", "其他"}, {"快捷键设置"}, {}},
        {"hotkeys on a tablet", {{"shopsalehotkeyedit", true}}, kit::Platform::Android,
         {"收银", "营销", "其他"}, {}, {"快捷键设置"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::ScopedPlatform platform(c.platform);
        // The rights are passed in directly, so the table needs neither stored rights nor an open
        // window.
        const auto groups = HomeMenu::visibleGroups(rights(c.map));
        EXPECT_EQ(groupNames(groups), c.groups);
        for (const auto& t : c.present)
            EXPECT_TRUE(titles(groups).contains(t)) << t.toStdString();
        for (const auto& t : c.absent)
            EXPECT_FALSE(titles(groups).contains(t)) << t.toStdString();
    }

    // The drawer shows what the stored rights offer, and a tap closes it
    // before the screen opens.
    grant({{"recordsheetSaleBillQueryview", true}});
    openHome();
    tap(frame->appBar()->menuButton());
    ASSERT_NE(frame->drawer(), nullptr);
    EXPECT_EQ(frame->drawer()->groupNames(), (QStringList{"收银", "营销", "报表", "其他"}));
    // No login time kept: nothing after the colon.
    EXPECT_EQ(frame->drawer()->loginTimeText(), QStringLiteral("登陆时间："));
    // The login time is read when a drawer is made, so the drawer has to be closed and opened
    // again to show the stored one.
    frame->closeDrawer();
    settle();
    // Built as local time and shown as local time, so the expected text does not depend on the
    // time zone of the machine.
    const QDateTime loggedIn(QDate(2026, 3, 1), QTime(8, 30, 5));
    testsupport::waitFor(settings::SpTool::saveLoginTime(loggedIn.toMSecsSinceEpoch()));
    tap(frame->appBar()->menuButton());
    ASSERT_NE(frame->drawer(), nullptr);
    EXPECT_EQ(frame->drawer()->loginTimeText(), QStringLiteral("登陆时间：2026-03-01 08:30:05"));
    tap(frame->drawer()->entryCell(QStringLiteral("销售单据查询")));
    EXPECT_EQ(frame->drawer(), nullptr);
    EXPECT_EQ(screensOpened, QStringList{QStringLiteral("销售单据查询")});
}

// The icon buttons of the app bar: a 46-unit box with 10 units around it
// takes the tap, and its icon fills the box less its 10-unit inner margins,
// centred; all scale with the screen width.
TEST_F(HomeFrameTest, TheAppBarIconsFillTheirBoxes)
{
    // The second width gives fractions, so rounding is tested too. At 1366 the scale is about
    // 0.711: the bar is 49.8, so 50 high, and a button is 33 plus twice 7, so 47 wide.
    for (const QSize screen : {QSize(1920, 1080), QSize(1366, 768)}) {
        SCOPED_TRACE(screen.width());
        kit::ScreenAdapter::setup(screen);
        window->resize(screen);
        openHome();
        shell::HomeAppBar* bar = frame->appBar();
        const double scale = screen.width() / 1920.0;
        EXPECT_EQ(bar->height(), qRound(70 * scale));
        for (QWidget* button : {bar->menuButton(), bar->syncButton(), bar->messageButton(), bar->promotionButton(),
                                bar->onlineButton(), bar->updateButton()}) {
            SCOPED_TRACE(button->objectName().toStdString());
            // The box and its margin are rounded separately and then added; rounding 66 units in
            // one go could differ by a pixel.
            EXPECT_EQ(button->width(), qRound(46 * scale) + 2 * qRound(10 * scale));
            auto* icon = button->findChild<kit::IconFont*>(QStringLiteral("appBarIcon"));
            ASSERT_NE(icon, nullptr);
            // The icon is rounded from its own 26 units. At 1366 that is 18.498, so 18, whereas
            // the rounded box less two rounded margins would be 33 - 14 = 19.
            EXPECT_EQ(icon->width(), qRound(26 * scale));
            EXPECT_EQ(icon->height(), qRound(26 * scale));
            // One pixel of slack, because an 18 pixel icon cannot sit exactly in the middle of a
            // 47 pixel button. QRectF keeps the half pixel that an integer rectangle's centre
            // would lose.
            EXPECT_NEAR(QRectF(icon->geometry()).center().x(), button->width() / 2.0, 1);
            EXPECT_NEAR(QRectF(icon->geometry()).center().y(), button->height() / 2.0, 1);
        }
        window->navigator()->pop();
        settle();
    }
    // The scaling is process-wide and TearDown does not set it back.
    kit::ScreenAdapter::setup(QSize(1920, 1080));
}

// Each entry's picture is the icon of the till's own set named like its
// picture file, drawn 66 units square.
TEST_F(HomeFrameTest, EveryMenuEntryShowsItsIconFromTheSet)
{
    wireEveryEntry();
    core::Json all = core::Json::object();
    // A default rights record written as JSON supplies the codes as keys, so a code added to it
    // later is granted here without a change to the test.
    const core::Json codes = settings::PermissionDto{}.toJson();
    for (const auto& key : codes.items())
        all[key.key()] = true;
    grant(all);
    // The hotkey settings are offered only on Windows, and the count at the end includes them.
    kit::ScopedPlatform platform(kit::Platform::Windows);
    openHome();
    tap(frame->appBar()->menuButton());
    ASSERT_NE(frame->drawer(), nullptr);
    int shown = 0;
    for (const auto& e : HomeMenu::table()) {
        SCOPED_TRACE(e.title.toStdString());
        QString name = e.picture;
        // Takes the extension off the picture's file name: "abc.svg" becomes "abc", the name
        // looked up in the icon set.
        name.chop(4); // ".svg"
        const auto icon = kit::IconFont::getIconNames(name);
        ASSERT_TRUE(icon.has_value()) << name.toStdString();
        QWidget* cell = frame->drawer()->entryCell(e.title);
        // Skipping a hidden entry does not hide a fault, because the final count must equal the
        // size of the table.
        if (!cell)
            continue;
        ++shown;
        auto* picture = cell->findChild<kit::IconFont*>(QStringLiteral("menuPicture"));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->name(), icon);
        EXPECT_EQ(picture->width(), kit::ScreenAdapter::wi(66));
        // Catches an icon that has the right name and size but would draw nothing.
        EXPECT_FALSE(picture->drawRect().isEmpty());
    }
    EXPECT_EQ(shown, int(HomeMenu::table().size()));
}

TEST_F(HomeFrameTest, TheTillsWiringGivesEveryEntryItsScreen)
{
    // The screens as the running till wires them.
    shell::installMenuScreens();
    core::Json all = core::Json::object();
    const core::Json codes = settings::PermissionDto{}.toJson();
    for (const auto& key : codes.items())
        all[key.key()] = true;
    // Set by name as well, so the right is granted whether or not the default record lists its
    // code.
    all["recordsheetSaleChangeBillcreate"] = true;
    grant(all);
    QStringList everyEntry;
    // Kept in table order, which is also the order in which the offered titles are gathered, so
    // the comparison below covers order and content.
    for (const auto& e : HomeMenu::table())
        everyEntry << e.title;
    const QStringList everyGroup{"收银", "库存", "营销", "报表", "其他"};

    // With every right the drawer offers every entry; away from Windows all
    // but the hotkey settings.
    struct Case {
        const char* what;
        kit::Platform platform;
        QStringList hidden;
    } cases[] = {
        {"Windows", kit::Platform::Windows, {}},
        {"elsewhere", kit::Platform::Android, {QStringLiteral("快捷键设置")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::ScopedPlatform platform(c.platform);
        // Stands alone without a parent or window. It is made after the platform is set, which the
        // expected entries depend on.
        const shell::HomeMenuDrawer drawer({});
        QStringList offered;
        for (const QString& title : everyEntry)
            if (drawer.entryCell(title))
                offered << title;
        QStringList expected = everyEntry;
        for (const QString& h : c.hidden)
            expected.removeAll(h);
        EXPECT_EQ(offered, expected);
        // The groups stay complete even without the hotkey settings, since their group has other
        // entries left.
        EXPECT_EQ(drawer.groupNames(), everyGroup);
    }

    // An entry whose screen is taken away is hidden, and a group left
    // without entries goes with it.
    kit::ScopedPlatform platform(kit::Platform::Windows);
    // An empty opener takes the screen away again. That hides the entry although its right is
    // still granted.
    ASSERT_TRUE(HomeMenu::setOpener(QStringLiteral("销售单据查询"), {}));
    const QStringList offered = titles(HomeMenu::visibleGroups(HomeMenu::currentRights()));
    EXPECT_FALSE(offered.contains(QStringLiteral("销售单据查询")));
    // Exactly one entry fewer, so nothing else went with it. The report group below disappears
    // because this was its only entry.
    EXPECT_EQ(offered.size(), everyEntry.size() - 1);
    EXPECT_FALSE(groupNames(HomeMenu::visibleGroups(HomeMenu::currentRights())).contains(QStringLiteral("报表")));
}

TEST_F(HomeFrameTest, ReturnAndExchangeAskForTheirRights)
{
    wireEveryEntry();
    openHome();
    int memberReloads = 0;
    // Counts the member reloads, which are expected once for each screen opened and not at all
    // after a refusal.
    sale::SaleEventBus::listen(sale::SaleEvents::updateVip, frame, [&] { ++memberReloads; });
    struct Case {
        const char* what;
        // nullopt leaves the storage untouched, which differs from storing an empty map: the
        // exchange is let through in the first case and refused in the second.
        std::optional<core::Json> stored;
        const char* title;
        const char* refusal; // none: the screen opens
    } cases[] = {
        // Without any stored record (the first case: a record once stored stays)
        // the exchange right is unset and lets through.
        {"exchange, nothing stored", std::nullopt, "换货单", nullptr},
        {"return, no rights", core::Json::object(), "退货单", "没有销售单查看权限!"},
        {"return, view only", core::Json{{"recordsheetSaleBillview", true}}, "退货单", "没有退货单开单权限!"},
        {"return, both", core::Json{{"recordsheetSaleBillview", true}, {"recordsheetSaleBackBillcreate", true}}, "退货单",
         nullptr},
        // A stored map without the code reads it as false.
        {"exchange, code missing", core::Json::object(), "换货单", "没有销售换货单创建权限!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored)
            testsupport::waitFor(settings::SpTool::savePermission(c.stored));
        screensOpened.clear();
        // Toasts of earlier cases may still be on the window, so the test looks for one more than
        // before instead of exactly one.
        const int toastsBefore = int(toasts().size());
        const int reloadsBefore = memberReloads;
        testsupport::waitFor(HomeMenu::open(frame, QString::fromUtf8(c.title)));
        settle();
        // A refusal shows one message and stops there. Otherwise the screen opens and the member
        // data is reloaded once.
        if (c.refusal) {
            EXPECT_TRUE(screensOpened.isEmpty());
            ASSERT_EQ(int(toasts().size()), toastsBefore + 1);
            EXPECT_TRUE(toasts().contains(QString::fromUtf8(c.refusal)));
            EXPECT_EQ(memberReloads, reloadsBefore);
        } else {
            EXPECT_EQ(screensOpened, QStringList{QString::fromUtf8(c.title)});
            EXPECT_EQ(memberReloads, reloadsBefore + 1);
        }
    }
}

TEST(BackOfficeTarget, TheTokenGoesOnlyToAnHttpsLoginAddress)
{
    const QString publicAddress = QStringLiteral("https://bo.example/");
    // Wraps a JSON text as a request that succeeded, so a code of 500 in it is a refusal by the
    // back end; the failed request in the table is a separate kind of result.
    auto reply = [](const char* json) {
        return backend::Result<backend::ResponseModel>(backend::ResponseModel::fromJson(core::Json::parse(json)));
    };
    // Only a reply with code 200 and an https login address yields a logged-in target. The token
    // is percent-encoded there: a+b/c=d&e becomes a%2Bb%2Fc%3Dd%26e, since a bare & would cut it
    // short and a + may be read as a space. The first rejected address is the four-letter text
    // "null", not a JSON null.
    struct Case {
        const char* what;
        backend::Result<backend::ResponseModel> reply;
        const char* address;
        bool loggedIn;
    } cases[] = {
        {"logged in", reply(R"({"code":200,"data":{"loginUrl":"https://bo.example/sso","accessToken":"a+b/c=d&e"}})"),
         "https://bo.example/sso?accesstoken=a%2Bb%2Fc%3Dd%26e", true},
        {"loginUrl null", reply(R"({"code":200,"data":{"loginUrl":"null","accessToken":"t"}})"), "https://bo.example/", false},
        {"loginUrl blank", reply(R"({"code":200,"data":{"loginUrl":"  ","accessToken":"t"}})"), "https://bo.example/", false},
        {"no data", reply(R"({"code":200})"), "https://bo.example/", false},
        {"refused", reply(R"({"code":500,"data":{"loginUrl":"https://bo.example/sso","accessToken":"t"}})"),
         "https://bo.example/", false},
        {"plain http", reply(R"({"code":200,"data":{"loginUrl":"http://bo.example/sso","accessToken":"t"}})"),
         "https://bo.example/", false},
        {"another scheme", reply(R"({"code":200,"data":{"loginUrl":"file:///etc/passwd","accessToken":"t"}})"),
         "https://bo.example/", false},
        {"failed request", backend::Result<backend::ResponseModel>(backend::RequestError::handled()),
         "https://bo.example/", false},
    };
    for (const auto& c : cases) {
        const auto t = BackOffice::target(c.reply, publicAddress);
        // A rejected reply gives the public address exactly as passed in, with no token appended.
        EXPECT_EQ(t.address, QString::fromUtf8(c.address)) << c.what;
        EXPECT_EQ(t.loggedIn, c.loggedIn) << c.what;
    }
}

TEST_F(HomeFrameTest, TheBackOfficeEntryNeverSendsTheTokenOverPlainHttp)
{
    QStringList logLines;
    // The sink writes to a local list, so it has to be taken out again before the test returns.
    backend::LogInterceptor::setSink([&](const QString& line) { logLines << line; });
    testsupport::waitFor(settings::SpTool::saveBackOfficeUrl(QStringLiteral("https://bo.example/home")));
    openHome();
    // The simulator's login link is plain http: the public address opens instead.
    testsupport::waitFor(HomeMenu::open(frame, QStringLiteral("进入后台")));
    settle();
    backend::LogInterceptor::setSink({});
    // The login link was really asked for, so the public address comes from rejecting the reply
    // and not from skipping the request.
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/systemConfig/registerLoginUsing").size(), 1u);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://bo.example/home")});
    EXPECT_TRUE(toasts().contains(BackOffice::kLoginFailed));
    // Guards against an empty pass: if no log line named the token, the loop would check nothing.
    bool sawToken = false;
    for (const QString& line : logLines)
        if (line.contains(QStringLiteral("accessToken"))) {
            sawToken = true;
            EXPECT_TRUE(line.contains(QStringLiteral("******"))) << line.toStdString();
        }
    EXPECT_TRUE(sawToken);
}

TEST_F(HomeFrameTest, ThePromotionPageListsWhatRunsAndRefreshesOnlyOnline)
{
    // The store's name appears in the detail lines checked further down.
    settings::StoreInfo store;
    store.otypeId = QStringLiteral("300001");
    store.fullname = QStringLiteral("演示超市一店");
    testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    openHome();
    int repriced = 0;
    // Counts the events that tell the sale screen to refresh its goods; one is expected for each
    // download and none for an offline refresh.
    sale::SaleEventBus::listen(sale::SaleEvents::updateGoodsDetail, frame, [&] { ++repriced; });
    tap(frame->appBar()->promotionButton());
    auto* page = qobject_cast<shell::PromotionPage*>(window->navigator()->top());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->promotions().empty()); // nothing kept yet
    auto names = [page] {
        QStringList out;
        for (const auto& p : page->promotions())
            out << p->fullname.value_or(QString());
        return out;
    };
    // The offline switch is process-wide, so it is turned back as soon as the refresh is over.
    auto refresh = [&](bool offline) {
        backend::OfflineMode::setOffline(offline);
        testsupport::waitFor(page->refresh());
        settle();
        backend::OfflineMode::setOffline(false);
    };
    const auto fetches = [this] { return sim().requestsTo("/sale/shopsale/promotionExecute/getFullPromotionList").size(); };

    refresh(true);
    EXPECT_TRUE(page->promotions().empty());
    EXPECT_EQ(repriced, 0);
    // Offline, the list is not even requested, which an empty page alone would not show.
    EXPECT_EQ(fetches(), 0u);

    refresh(false);
    // Points exchanges (kind 4) and stopped promotions never show.
    const QStringList running = {"可乐特价", "满100减10", "第二件半价", "买三送一", "满200送券"};
    EXPECT_EQ(names(), running);
    EXPECT_EQ(page->list()->itemCount(), int(running.size()));
    EXPECT_EQ(repriced, 1);
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/promotion/getPromotionAutomation").size(), 1u);
    EXPECT_EQ(shell::PromotionPage::detailLines(*page->promotions().front()),
              (QStringList{"促销门店:演示超市一店", "促销方式:特价", "活动时间:2026-01-01~2099-12-31  每天00:00:00~23:59:59"}));

    // Going offline after a download keeps the list that was fetched and causes no new pricing.
    refresh(true);
    EXPECT_EQ(names(), running);
    EXPECT_EQ(repriced, 1);

    // Downloaded but outside today's daily window: kept, not shown.
    const bool morning = QTime::currentTime().hour() < 12;
    // Picks a daily window that cannot contain the present time: at 09:30 it is 13:00 to 14:00, at
    // 15:00 it is 01:00 to 02:00. The hour is read once, so start and end always belong together.
    const std::string start = morning ? "13:00:00" : "01:00:00";
    const std::string end = morning ? "14:00:00" : "02:00:00";
    // Changes only the two times in the stored JSON of one promotion, the one that heads the list.
    sim().withStore([&](backendsim::Store& s) {
        s.run("UPDATE sim_promotion SET info = json_set(info, '$.startTime', ?, '$.endTime', ?) WHERE id = '910000'",
              {backendsim::Json(start), backendsim::Json(end)});
    });
    refresh(false);
    // The first name drops out and the others keep their order.
    EXPECT_EQ(names(), running.mid(1));
    // The download itself triggers the event, even though one promotion is now held back.
    EXPECT_EQ(repriced, 2);

    // A tap beside the page leaves it open; its close icon closes it.
    QTest::mouseClick(page->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    // The click went to the area around the page, near its corner; the page must still be on top.
    ASSERT_EQ(window->navigator()->top(), page);
    tap(page->closeButton());
    EXPECT_EQ(window->navigator()->top(), frame);
}

// A picture of the home with the sale screen, for a reviewer.
TEST_F(HomeFrameTest, ScreenshotOfTheHomeWithTheSaleScreen)
{
    // The real sale bodies are installed next, so the factory set by the fixture is remembered
    // here and put back when the test ends.
    const ScopedSaleBody restored;
    shell::installSaleBodies();
    settings::StoreCashier cashier;
    cashier.id = QStringLiteral("400001");
    cashier.fullname = QStringLiteral("一号收银台");
    testsupport::waitFor(settings::SpTool::saveCashierInfo(cashier));
    settings::StoreInfo store;
    store.otypeId = QStringLiteral("300001");
    store.fullname = QStringLiteral("演示超市一店");
    testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    // The cashier's name is added to the stored user, so the bar in the picture has its register,
    // store and cashier texts filled.
    auto user = settings::SpTool::getLoginUser();
    user.etypeName = QStringLiteral("张三");
    testsupport::waitFor(settings::SpTool::saveLoginUser(user));
    grant({{"shopsaleshiftchangesview", true}, {"analysiscloudinventoryPositionview", true},
           {"recordsheetSaleBillQueryview", true}, {"recordsheetSaleBillcreate", true}});
    openHome();
    // Without the real sale page in the frame the pictures would show only a placeholder, so the
    // test stops here.
    ASSERT_NE(qobject_cast<sale::BillEditSaleNormalPage*>(frame->body()), nullptr);
    const QString dir = testsupport::artefactDir();
    EXPECT_TRUE(window->grab().save(QDir(dir).filePath(QStringLiteral("home-frame-1920x1080.png"))));
    // The second picture is taken with the drawer open over the same home.
    tap(frame->appBar()->menuButton());
    EXPECT_TRUE(window->grab().save(QDir(dir).filePath(QStringLiteral("home-frame-menu-1920x1080.png"))));
}

// The sale screen's return button leads into the menu's return flow.
TEST_F(HomeFrameTest, TheSaleScreenReachesTheMenusScreens)
{
    // Puts the placeholder factory back after installSaleBodies has replaced it.
    const ScopedSaleBody restored;
    shell::installSaleBodies();
    wireEveryEntry();
    // The return flow asks for both the view right and the return-create right; lacking either, it
    // would show a message instead of opening the screen.
    grant({{"recordsheetSaleBillcreate", true}, {"recordsheetSaleBillview", true}, {"recordsheetSaleBackBillcreate", true}});
    openHome();
    auto* back = frame->body()->findChild<QAbstractButton*>(QStringLiteral("saleBackButton"));
    ASSERT_NE(back, nullptr);
    // Triggers the button directly, so the result does not depend on where the sale screen's
    // layout puts it.
    back->click();
    settle();
    EXPECT_EQ(screensOpened, QStringList{QStringLiteral("退货单")});
}
