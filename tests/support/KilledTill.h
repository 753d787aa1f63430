#pragma once

// The till killed (SIGKILL) while a request is in flight, for the tests of
// what its next start finds. The parent, a test against the simulator,
// starts its own test program again as the till: one disabled test of it,
// with a mode in the environment. That child runs the real screens on the
// parent's data folder and simulator, logged in as the parent left it, sends
// the request and waits; the parent kills it once the simulator has the
// request. Header only, for the GUI test programs that link the simulator.

#include "ChildTest.h"
#include "SimTestBase.h"
#include "backend/HttpUtil.h"
#include "devices/voice/NotifyVoice.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"

#include <QCoreApplication>
#include <QTest>
#include <QCoro/QCoroTask>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace testsupport {

// Parent side: runs `childTest` ("Suite.DISABLED_Name") of this program as
// the till with `modeVar` set to `mode`, waits until `arrived` holds (the
// simulator has the request the child was to send) while the child still
// runs, then kills it. `what` names the request in a failure.
inline void killChildTillWhen(const char* modeVar, const QString& mode, const QString& childTest,
                              const std::function<bool()>& arrived, const std::string& what)
{
    // The child reads the preferences from the disk.
    settings::SpCustomUtil::flush();
    QProcess till;
    till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ASSERT_NO_FATAL_FAILURE(startChildTest(till, modeVar, mode, childTest));
    const bool got = waitUntil([&] { return arrived() || till.state() != QProcess::Running; }, 60000);
    ASSERT_TRUE(got && till.state() == QProcess::Running)
        << "the till did not get as far as " << what << ": " << till.readAllStandardOutput().constData();
    // The request is handled (or held) by now; the till waits for its answer.
    ASSERT_TRUE(waitUntil(arrived, 1000));
    till.kill(); // SIGKILL: no chance to finish anything
    ASSERT_TRUE(till.waitForFinished(10000));
    EXPECT_EQ(till.exitStatus(), QProcess::CrashExit);
}

// What the child plays: nothing, for a run without a sound device.
class SilentClip : public devices::ClipPlayer {
public:
    void play() override {}
};

// Child side: the till as it starts in the child, in a 1920 x 1080 window
// shown; `installSeams` fills the seams its screens need.
class ChildTill {
public:
    void start(const std::function<void()>& installSeams)
    {
        settings::SpCustomUtil::open();
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::loadCredentials()));
        backend::HttpUtil::getInstance();
        kit::HotkeyManager::resetForTests();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        kit::ZeltoScreenUtil::init(QSizeF(1920, 1080));
        installSeams();
        devices::NotifyVoicePlugin::setPlayerFactory([](const QString&) { return std::make_unique<SilentClip>(); });
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Says the request went, then waits to be killed: bounded, in case the
    // parent goes away without killing it.
    static void waitToBeKilled()
    {
        std::printf("asked\n");
        std::fflush(stdout);
        waitUntil([] { return false; }, 60000);
    }

    std::unique_ptr<kit::MainWindow> window;
};

} // namespace testsupport
