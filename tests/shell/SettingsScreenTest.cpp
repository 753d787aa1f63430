/*
 * Opens the settings screen in a real main window and checks how rights decide what each tab
 * shows. A tap moves the current tab and its highlight whether or not the right is there; without
 * the right the content stays null and a toast names the reason. Rights and tab contents are set
 * before the screen opens, because the general tab is shown at once.
 */
#include "StoreFixture.h"

#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "settings/SpTool.h"
#include "HomeBody.h"
#include "shell/home/HomeFrame.h"
#include "shell/settings/NormalSettingPage.h"
#include "shell/settings/SystemConfigPage.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

using shell::ConfigType;
using shell::SystemConfigPage;

namespace {

class SettingsScreenTest : public StoreTest {
protected:
    void TearDown() override
    {
        // The window and its pages go before the print tab's factory is put back and before the
        // base fixture tears down.
        window.reset();
        // The print tab of the program (installed once per run) comes back.
        shell::setConfigTabContent(ConfigType::PRINT, programPrintTab);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        StoreTest::TearDown();
    }
    static void grant(std::initializer_list<const char*> rights)
    {
        // The map names only the rights passed in, each as true; a right left out is simply absent
        // from it.
        core::Json map = core::Json::object();
        for (const char* r : rights)
            map[r] = true;
        testsupport::waitFor(settings::SpTool::savePermission(map));
    }
    // Read when the fixture is constructed, ahead of the test body, so it holds the factory from
    // before a test sets its own.
    const shell::SettingsContentFactory programPrintTab = shell::configTabContent(ConfigType::PRINT);

    SystemConfigPage* openScreen()
    {
        // The first call makes the window with a blank page at the bottom. A later call pushes
        // another settings screen over the earlier one, which stays in the same window.
        if (!window) {
            window = std::make_unique<kit::MainWindow>();
            window->resize(1280, 720);
            window->navigator()->push(new QWidget);
            window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        auto* page = new SystemConfigPage;
        window->navigator()->push(page);
        QCoreApplication::processEvents();
        page->ensureBuilt();
        return page;
    }
    // Gathers every toast view still in the window, not just the latest, so expected lists grow
    // with each refused tap.
    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window->findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    // Judged by colour alone: the first label of the row must be exactly red 39, green 105, blue
    // 255. A change of the highlight colour has to be made here too.
    static bool highlighted(SystemConfigPage* page, ConfigType tab)
    {
        auto* label = page->tabRow(tab)->findChild<QLabel*>();
        return label->palette().color(QPalette::WindowText) == QColor(0x27, 0x69, 0xFF);
    }

    std::unique_ptr<kit::MainWindow> window;
};

} // namespace

TEST_F(SettingsScreenTest, WithoutRightsEveryTabIsListedAndATapHighlightsItAndSaysWhy)
{
    auto* page = openScreen();
    for (ConfigType t : {ConfigType::NORMAL, ConfigType::PRINT, ConfigType::SCREEN})
        EXPECT_TRUE(page->tabRow(t)->isVisibleTo(page));
    EXPECT_EQ(page->content(), nullptr);
    EXPECT_TRUE(toasts().isEmpty()); // opening shows no toast

    struct Case {
        ConfigType tab;
        QString toast;
    } cases[] = {
        {ConfigType::PRINT, "没有打印设置权限"},
        {ConfigType::SCREEN, "没有副屏设置权限"},
        {ConfigType::NORMAL, "没有通用设置权限"},
        {ConfigType::NORMAL, "没有通用设置权限"}, // the current tab again checks again
    };
    // Grows by one message per tap: after the fourth it holds four, the last two equal, which
    // shows that tapping the current tab again is not ignored.
    QStringList expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast.toStdString());
        QTest::mouseClick(page->tabRow(c.tab), Qt::LeftButton);
        expected << c.toast;
        EXPECT_EQ(toasts(), expected);
        EXPECT_EQ(page->state().current(), c.tab);
        EXPECT_TRUE(highlighted(page, c.tab));
        EXPECT_EQ(page->content(), nullptr);
    }
}

TEST_F(SettingsScreenTest, EachTabShowsItsContentOnlyWithItsRightAndEveryOpeningStartsAtTheGeneralTab)
{
    grant({"shopsalesettingedit", "shopsaleprintedit"});
    // A plain label serves as the print tab's content, so it can be told by its text. TearDown()
    // undoes this, as the factory is shared by the whole run.
    shell::setConfigTabContent(ConfigType::PRINT, [] { return new QLabel(QStringLiteral("print cards")); });
    auto* page = openScreen();
    EXPECT_NE(qobject_cast<shell::NormalSettingPage*>(page->content()), nullptr);

    page->tapTab(ConfigType::PRINT);
    auto* print = qobject_cast<QLabel*>(page->content());
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), QStringLiteral("print cards"));

    // The right for this tab was not granted, so the print label must be gone too, not left
    // showing under the new tab.
    page->tapTab(ConfigType::SCREEN);
    EXPECT_EQ(page->content(), nullptr);
    EXPECT_EQ(toasts(), QStringList{"没有副屏设置权限"});

    // The first screen was left on the third tab; a new one must not take that over.
    auto* again = openScreen();
    EXPECT_EQ(again->state().current(), ConfigType::NORMAL);
    EXPECT_TRUE(highlighted(again, ConfigType::NORMAL));
    EXPECT_NE(qobject_cast<shell::NormalSettingPage*>(again->content()), nullptr);
}

TEST_F(SettingsScreenTest, TheHomeMenuOpensTheSettingsScreen)
{
    const ScopedSaleBody noSaleScreen;
    // The window is built here and not by openScreen(), because the home has to be the bottom page
    // and the settings screen has to come from the menu.
    window = std::make_unique<kit::MainWindow>();
    window->resize(1280, 720);
    auto* home = new shell::HomeFrame;
    window->navigator()->push(home);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    home->openDrawer();
    QCoreApplication::processEvents();
    ASSERT_NE(home->drawer()->entryCell(QStringLiteral("系统配置")), nullptr);
    QTest::mouseClick(home->drawer()->entryCell(QStringLiteral("系统配置")), Qt::LeftButton);
    // Waits for the page on top, since the click need not have pushed it by the time mouseClick()
    // returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<SystemConfigPage*>(window->navigator()->topPage()) != nullptr; }));
}
