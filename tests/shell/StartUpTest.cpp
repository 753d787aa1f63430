#include "LoginSimFixture.h"

#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "login/LoginPage.h"
#include "shell/home/HomeAppBar.h"
#include "HomeBody.h"
#include "shell/home/HomeFrame.h"
#include "shell/StartUp.h"

#include "ChildTest.h"
#include "TestSupport.h"

#include <QLabel>
#include <QLibraryInfo>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <dlfcn.h>
#include <stdexcept>

using namespace logintest;
using shell::StartUpSteps;
using shell::WelcomeWidget;

namespace {

class StartUpTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        login::LoginPage::setShowPrivacyNotice(false);
    }
    void TearDown() override
    {
        window.reset();
        shell::setStartUpErrorHandler({});
        login::LoginPage::setShowPrivacyNotice(true);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        SimTest::TearDown();
    }

    StartUpSteps recordingSteps()
    {
        StartUpSteps s;
        s.initApplication = [this](QWidget*) { steps << "init"; };
        s.initLoginCenter = [this] { steps << "loginCenter"; };
        s.openPreferences = [this]() -> QCoro::Task<void> {
            steps << "preferences";
            if (failPreferences)
                throw std::runtime_error("preferences unreadable");
            co_return;
        };
        s.initHttp = [this] { steps << "http"; };
        s.initScanner = [this] { steps << "scanner"; };
        s.loginPage = [this] {
            steps << (errors.isEmpty() ? "login" : "login after error");
            return new QLabel(QStringLiteral("login"));
        };
        return s;
    }

    void start(StartUpSteps s)
    {
        window = shell::StartUpPage::build(std::move(s));
        window->resize(1280, 720);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QStringList steps;
    QStringList errors;
    bool failPreferences = false;
    std::unique_ptr<kit::MainWindow> window;
};

} // namespace

TEST_F(StartUpTest, WelcomeRunsItsStepsInOrderThenGivesWayToTheLoginScreen)
{
    start(recordingSteps());
    ASSERT_TRUE(waitUntil([&] { return steps.contains("login"); }));
    EXPECT_EQ(steps, (QStringList{"init", "loginCenter", "preferences", "http", "scanner", "login"}));
    EXPECT_EQ(window->navigator()->pageCount(), 1); // no way back to the welcome screen
    EXPECT_EQ(qobject_cast<QLabel*>(window->navigator()->topPage())->text(), QStringLiteral("login"));
}

TEST_F(StartUpTest, FailingStepStillShowsTheLoginScreenThenReportsTheError)
{
    failPreferences = true;
    shell::setStartUpErrorHandler([this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    start(recordingSteps());
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    // The HTTP client and the scanner stay unconfigured; the login screen
    // came before the error went on.
    EXPECT_EQ(steps, (QStringList{"init", "loginCenter", "preferences", "login"}));
    EXPECT_EQ(errors, QStringList{"preferences unreadable"});
}

TEST_F(StartUpTest, StandardStartReachesTheLoginScreen)
{
    start(StartUpSteps::standard());
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<login::LoginPage*>(window->navigator()->topPage()) != nullptr; }));
    EXPECT_EQ(window->navigator()->pageCount(), 1);
}

TEST_F(StartUpTest, HomeShowsWhereTheTillIsLoggedIn)
{
    const ScopedSaleBody noSaleScreen;
    loginAs();
    settings::StoreInfo store;
    store.otypeId = QStringLiteral("300001");
    store.fullname = QStringLiteral("演示超市一店");
    testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    settings::StoreCashier cashier;
    cashier.id = QStringLiteral("400001");
    cashier.fullname = QStringLiteral("一号收银台");
    testsupport::waitFor(settings::SpTool::saveCashierInfo(cashier));
    shell::HomeFrame home;
    EXPECT_TRUE(home.appBar()->storeText().contains(QStringLiteral("演示超市一店")));
    EXPECT_TRUE(home.appBar()->registerText().contains(QStringLiteral("一号收银台")));
}

namespace {

constexpr const char* kStartChildVar = "TILL_START_UP_CHILD";

bool sqliteDriverLoaded()
{
    const QByteArray plugin =
        (QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/sqldrivers/libqsqlite.so")).toLocal8Bit();
    void* handle = dlopen(plugin.constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace

// Run only as the child of the test below: a fresh process runs the till's
// own step that opens the preferences, and says whether the local
// database's driver got loaded meanwhile.
TEST(StartUpChild, DISABLED_OpensThePreferences)
{
    if (qEnvironmentVariableIsEmpty(kStartChildVar))
        GTEST_SKIP() << "run by StartUpLoads only";
    const testsupport::TempDataHome home;
    std::printf("before %s\n", sqliteDriverLoaded() ? "loaded" : "missing");
    testsupport::waitFor(StartUpSteps::standard().openPreferences());
    std::printf("after %s\n", QTest::qWaitFor(sqliteDriverLoaded, 20000) ? "loaded" : "missing");
    std::fflush(stdout);
}

// The first login's open of the local database must not wait for its driver
// to load (the loader's lock holds the event loop when it starts a thread
// meanwhile): the start loads it before the login screen, on a worker. In a
// child process, as no other test of this program may have loaded it yet.
TEST(StartUpLoads, TheLocalDatabasesDriverBeforeAnyLogin)
{
    QProcess child;
    ASSERT_NO_FATAL_FAILURE(testsupport::startChildTest(child, kStartChildVar, QStringLiteral("1"),
                                                         QStringLiteral("StartUpChild.DISABLED_OpensThePreferences")));
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("before missing"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("after loaded"))) << out.toStdString() << child.readAllStandardError().toStdString();
}
