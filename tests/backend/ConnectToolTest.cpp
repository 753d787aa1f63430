#include "FakeConnectivity.h"

#include "backend/Connectivity.h"
#include "backend/OfflineMode.h"

#include <QCoreApplication>
#include <QObject>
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

} // namespace connecttooltest
