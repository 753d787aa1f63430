#include "FakeConnectivity.h"
#include "StoreFixture.h"

#include "backend/Connectivity.h"
#include "backend/OfflineMode.h"
#include "settings/SpTool.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using backend::ConnectTool;
using backend::OfflineMode;
using State = backend::Connectivity::State;

namespace connecttooltest {

// Keeps the dialogs asked for, with their callbacks, so that a test presses
// their buttons.
class RecordingDialogs : public backend::OfflineDialogs {
public:
    struct Shown {
        bool offline; // the "no network" dialog, else "network back"
        QObject* context;
        std::function<void()> onCancel;
        std::function<void()> onSubmit;
    };
    void showOfflineDialog(QObject* context, std::function<void()> onCancel, std::function<void()> onSubmit) override
    {
        shown.push_back({true, context, std::move(onCancel), std::move(onSubmit)});
    }
    void showOnlineBillDialog(QObject* context, std::function<void()> onSubmit) override
    {
        shown.push_back({false, context, {}, std::move(onSubmit)});
    }
    std::vector<Shown> shown;
};

class ConnectToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OfflineMode::setOffline(false);
        ConnectTool::addConnectListen(home.get(), &dialogs);
    }
    void TearDown() override
    {
        ConnectTool::removeConnectListen();
        OfflineMode::setOffline(false);
    }

    testsupport::FakeConnectivity net;
    std::unique_ptr<QObject> home = std::make_unique<QObject>();
    RecordingDialogs dialogs;
};

TEST_F(ConnectToolTest, TheButtonsSetTheOfflineMode)
{
    enum class Press { submit, cancel };
    struct Case {
        const char* name;
        State state;
        bool offlineBefore;
        bool offlineDialog;
        Press press;
        bool offlineAfter;
    };
    const Case cases[] = {
        {"no network, 确定", State::None, false, true, Press::submit, true},
        {"no network, 取消", State::None, true, true, Press::cancel, false},
        {"network back, 确定", State::Online, true, false, Press::submit, false},
        // Also when the till was online: a move from Wi-Fi to Ethernet.
        {"medium changed while online", State::Online, false, false, Press::submit, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        OfflineMode::setOffline(c.offlineBefore);
        net.set(c.state, QStringLiteral("x"));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        const auto& d = dialogs.shown[0];
        EXPECT_EQ(d.offline, c.offlineDialog);
        EXPECT_EQ(d.context, home.get());
        // Nothing changes until the cashier answers.
        EXPECT_EQ(OfflineMode::isOffline(), c.offlineBefore);
        (c.press == Press::submit ? d.onSubmit : d.onCancel)();
        EXPECT_EQ(OfflineMode::isOffline(), c.offlineAfter);
    }
}

TEST_F(ConnectToolTest, TwoQuickChangesShowTwoDialogsAndTheLastAnswerStands)
{
    net.set(State::None, QStringLiteral("none"));
    net.set(State::Online, QStringLiteral("wifi"));
    ASSERT_EQ(dialogs.shown.size(), 2u);
    dialogs.shown[1].onSubmit();
    dialogs.shown[0].onSubmit();
    EXPECT_TRUE(OfflineMode::isOffline());
}

TEST_F(ConnectToolTest, OnlyTheLatestSubscriptionAndOnlyWhileItsScreenLives)
{
    // A state the platform cannot tell offers nothing.
    net.set(State::Unknown, QStringLiteral("unknown"));
    EXPECT_TRUE(dialogs.shown.empty());

    auto next = std::make_unique<QObject>();
    ConnectTool::addConnectListen(next.get(), &dialogs);
    net.set(State::None, QStringLiteral("none"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].context, next.get());

    // After logout the home screen is gone: changes are ignored.
    next.reset();
    EXPECT_FALSE(ConnectTool::listening());
    net.set(State::Online, QStringLiteral("wifi"));
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

// The platform's own reachabilities, through the mapping the till uses: a
// network without the internet ("Local", "Site") counts as a network only
// when the login centre is reached without the internet.
TEST(SystemConnectivityMapping, ReachabilityAndTheLoginCentresHost)
{
    using R = QNetworkInformation::Reachability;
    using backend::SystemConnectivity;
    const QString remote = QStringLiteral("pos.example.com");
    const struct {
        R reachability;
        const char* host;
        State state;
    } cases[] = {
        {R::Unknown, "pos.example.com", State::Unknown},
        {R::Disconnected, "127.0.0.1", State::None},
        {R::Online, "pos.example.com", State::Online},
        {R::Local, "pos.example.com", State::None},
        {R::Site, "pos.example.com", State::None},
        {R::Site, "203.0.113.9", State::None},
        {R::Local, "127.0.0.1", State::Online},
        {R::Local, "localhost", State::Online},
        {R::Local, "::1", State::Online},
        {R::Site, "10.2.3.4", State::Online},
        {R::Site, "172.16.0.8", State::Online},
        {R::Site, "172.32.0.8", State::None},
        {R::Site, "192.168.1.20", State::Online},
        {R::Local, "169.254.10.1", State::Online},
        {R::Site, "fd12:3456::1", State::Online},
        {R::Local, "", State::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + std::to_string(int(c.reachability)));
        EXPECT_EQ(SystemConnectivity::stateFor(c.reachability, QString::fromLatin1(c.host)), c.state);
    }
}

class SystemConnectivityTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        OfflineMode::setOffline(false);
        system = std::make_unique<backend::SystemConnectivity>(); // reads the store opened above
        backend::setConnectivity(system.get());
        ConnectTool::addConnectListen(&home, &dialogs);
    }
    void TearDown() override
    {
        ConnectTool::removeConnectListen();
        backend::setConnectivity(nullptr);
        system.reset();
        OfflineMode::setOffline(false);
        StoreTest::TearDown();
    }
    std::unique_ptr<backend::SystemConnectivity> system;
    QObject home;
    RecordingDialogs dialogs;
};

// What the cashier is asked when a desktop reports a network without the
// internet: offline work while the back end is outside, nothing new while it
// is on the loopback (the demo's simulator).
TEST_F(SystemConnectivityTest, ANetworkWithoutTheInternetOffersOfflineWorkUnlessTheBackEndIsLocal)
{
    using R = QNetworkInformation::Reachability;
    system->report(R::Online, QStringLiteral("ethernet"));
    dialogs.shown.clear();

    // The default login centre is the local simulator.
    system->report(R::Local, QStringLiteral("ethernet"));
    EXPECT_TRUE(dialogs.shown.empty()) << "still the same network for a loopback back end";
    EXPECT_EQ(backend::connectivity().state(), State::Online);

    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveLoginCenterUrl(QStringLiteral("https://pos.example.com/"))));
    system->report(R::Online, QStringLiteral("ethernet"));
    system->report(R::Site, QStringLiteral("ethernet"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].offline) << "offered offline work, not told the network is back";
    EXPECT_EQ(backend::connectivity().state(), State::None);
    dialogs.shown[0].onSubmit();
    EXPECT_TRUE(OfflineMode::isOffline());

    // Back on the internet: the network is back; a medium change while online
    // is a change too, a second report of the same state is not.
    system->report(R::Online, QStringLiteral("ethernet"));
    system->report(R::Online, QStringLiteral("ethernet"));
    system->report(R::Online, QStringLiteral("wifi"));
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_FALSE(dialogs.shown[1].offline);
    EXPECT_FALSE(dialogs.shown[2].offline);
}

TEST(SwitchFileConnectivityContent, OnlyTheWordOfflineIsNoNetwork)
{
    const struct {
        const char* content;
        State state;
    } cases[] = {
        {"offline", State::None},   {"offline\n", State::None}, {"  OffLine \r\n", State::None},
        {"online\n", State::Online}, {"", State::Online},         {"off", State::Online},
        {"offline now", State::Online},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(backend::SwitchFileConnectivity::stateOf(QByteArray(c.content)), c.state);
    }
}

// The network switch by hand, as a newcomer flips it from a shell: each way
// of changing the file reaches the till's offline offer through its own
// file watch.
class SwitchFileConnectivityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        OfflineMode::setOffline(false);
    }
    void TearDown() override
    {
        ConnectTool::removeConnectListen();
        backend::setConnectivity(nullptr);
        OfflineMode::setOffline(false);
    }
    QString path() const { return folder.filePath(QStringLiteral("network")); }
    void writeInPlace(const QByteArray& text) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    void replaceByRename(const QByteArray& text) const
    {
        QSaveFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        ASSERT_TRUE(f.commit());
    }

    QTemporaryDir folder;
    QObject home;
    RecordingDialogs dialogs;
};

TEST_F(SwitchFileConnectivityTest, WritingRenamingAndRemovingTheFileTurnTheNetworkOffAndOn)
{
    backend::SwitchFileConnectivity net(path());
    EXPECT_EQ(net.state(), State::Online) << "no file: a network";
    backend::setConnectivity(&net);
    ConnectTool::addConnectListen(&home, &dialogs);
    QSignalSpy changes(&net, &backend::Connectivity::changed);

    const struct {
        const char* step;
        std::function<void()> act;
        State state;
        bool offlineOffered;
    } steps[] = {
        {"echo offline > file", [&] { writeInPlace("offline\n"); }, State::None, true},
        {"echo online > file", [&] { writeInPlace("online\n"); }, State::Online, false},
        {"an editor's save (rename over)", [&] { replaceByRename("offline\n"); }, State::None, true},
        {"the file removed", [&] { ASSERT_TRUE(QFile::remove(path())); }, State::Online, false},
        {"made again", [&] { writeInPlace("OFFLINE"); }, State::None, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        dialogs.shown.clear();
        changes.clear();
        s.act();
        ASSERT_TRUE(changes.wait(5000) || !changes.isEmpty());
        EXPECT_EQ(net.state(), s.state);
        EXPECT_EQ(changes.last().at(0).value<State>(), s.state);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].offline, s.offlineOffered);
        dialogs.shown[0].onSubmit();
        EXPECT_EQ(OfflineMode::isOffline(), s.offlineOffered);
    }

    // A write that leaves the state as it was reports nothing.
    changes.clear();
    writeInPlace("offline");
    replaceByRename("offline\n");
    writeInPlace("online");
    ASSERT_TRUE(changes.wait(5000) || !changes.isEmpty());
    ASSERT_EQ(changes.count(), 1) << "only the move to online";
    EXPECT_EQ(changes.last().at(0).value<State>(), State::Online);
}

// A till started with the switch already off has seen no change: the first
// screen that listens offers offline work, once for that loss; a till
// already offline, or a switch on, is offered nothing.
TEST_F(SwitchFileConnectivityTest, ASwitchOffBeforeTheStartIsOfferedOnceToTheFirstScreenThatListens)
{
    const struct {
        const char* content;
        bool offlineBefore;
        bool offered;
    } cases[] = {
        {"offline\n", false, true},
        {"offline\n", true, false},
        {"online\n", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.content) + (c.offlineBefore ? " offline before" : ""));
        writeInPlace(c.content);
        OfflineMode::setOffline(c.offlineBefore);
        dialogs.shown.clear();
        backend::SwitchFileConnectivity net(path());
        backend::setConnectivity(&net);
        ConnectTool::addConnectListen(&home, &dialogs);
        ASSERT_EQ(dialogs.shown.size(), c.offered ? 1u : 0u);
        if (c.offered) {
            EXPECT_TRUE(dialogs.shown[0].offline);
            EXPECT_EQ(dialogs.shown[0].context, &home);
            dialogs.shown[0].onSubmit();
            EXPECT_TRUE(OfflineMode::isOffline());
            // The next home screen (a logout and a login later) is not asked
            // again about the same loss, whatever was answered.
            OfflineMode::setOffline(false);
            QObject nextHome;
            ConnectTool::addConnectListen(&nextHome, &dialogs);
            EXPECT_EQ(dialogs.shown.size(), 1u);
        }
        ConnectTool::removeConnectListen();
        backend::setConnectivity(nullptr);
    }

    // After that, the network's moves are told as changes.
    writeInPlace("offline");
    OfflineMode::setOffline(false);
    backend::SwitchFileConnectivity net(path());
    backend::setConnectivity(&net);
    ConnectTool::addConnectListen(&home, &dialogs);
    QSignalSpy changes(&net, &backend::Connectivity::changed);
    dialogs.shown.clear();
    for (const bool off : {false, true}) {
        changes.clear();
        writeInPlace(off ? "offline" : "online");
        ASSERT_TRUE(changes.wait(5000) || !changes.isEmpty());
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.back().offline, off);
    }
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(SwitchFileConnectivityTest, TheEnvironmentChoosesTheSwitchFile)
{
    const QByteArray before = qgetenv(backend::kNetworkSwitchVariable);
    const bool hadBefore = qEnvironmentVariableIsSet(backend::kNetworkSwitchVariable);
    writeInPlace("offline");

    qputenv(backend::kNetworkSwitchVariable, path().toUtf8());
    auto chosen = backend::makeConnectivityFromEnvironment();
    auto* file = dynamic_cast<backend::SwitchFileConnectivity*>(chosen.get());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->path(), path());
    EXPECT_EQ(file->state(), State::None) << "a switch already off at start";

    qputenv(backend::kNetworkSwitchVariable, QByteArray());
    EXPECT_NE(dynamic_cast<backend::SystemConnectivity*>(backend::makeConnectivityFromEnvironment().get()), nullptr);
    qunsetenv(backend::kNetworkSwitchVariable);
    EXPECT_NE(dynamic_cast<backend::SystemConnectivity*>(backend::makeConnectivityFromEnvironment().get()), nullptr);

    if (hadBefore)
        qputenv(backend::kNetworkSwitchVariable, before);
}

} // namespace connecttooltest
