#pragma once

// The login screens in the till's 1920 x 1080 window against the simulator:
// no privacy notice, the window's navigator the global one. Each test's
// changes to the login's process-wide slots (the home page factory, the sync
// dialog's delays) are put back afterwards.

#include "LoginSimFixture.h"

#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "login/LoginPage.h"
#include "login/sync/InfoSyncRun.h"

#include <QCoreApplication>
#include <memory>

namespace logintest {

class LoginWindowTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        kit::ZeltoScreenUtil::init(QSizeF(1920, 1080));
        login::LoginPage::setShowPrivacyNotice(false);
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
    }
    void TearDown() override
    {
        window.reset();
        kit::Navigator::setGlobal(nullptr);
        login::setHomePageFactory({});
        login::InfoSyncRun::setDefaultStallMsForTests(20000);
        login::InfoSyncRun::setDefaultCloseDelayMsForTests(3000);
        login::LoginPage::setShowPrivacyNotice(true);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        SimTest::TearDown();
    }

    std::unique_ptr<kit::MainWindow> window;
};

} // namespace logintest
