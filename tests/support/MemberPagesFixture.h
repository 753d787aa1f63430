#pragma once

// The member pages over a main window against the simulator: logged in, the
// demo store with a cash way and an aggregated way, the real member openers
// installed, a home page under them. Pages left open are popped at the end.

#include "DemoStore.h"
#include "SimFixture.h"
#include "checkout/MemberPaymentPage.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "localdb/DatabaseHelper.h"
#include "member/MemberPageOpeners.h"
#include "member/MemberPaymentOpener.h"
#include "member/SVipLevelSelectPage.h"

#include <QApplication>
#include <QLabel>
#include <QCoro/QCoroTask>
#include <optional>

class MemberPagesTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        testsupport::saveDemoStore({testsupport::demoPayway("1", "PW1", 0, "现金"),
                                    testsupport::demoPayway("3", "PW3", 2, "聚合支付")});
        checkout::installMemberOpeners();
        window.navigator()->push(new QLabel("home"));
        window.resize(1400, 900);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override
    {
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        QApplication::processEvents();
        localdb::DatabaseHelper::instance().close();
        member::memberPaymentOpener() = {};
        member::memberPageOpeners() = {};
        SimTest::TearDown();
    }

    checkout::MemberPaymentPage* paymentPage()
    {
        return qobject_cast<checkout::MemberPaymentPage*>(window.navigator()->topPage());
    }

    // The renewal page of 王芳 with its first rule chosen.
    member::SVipLevelSelectPage* openRenewal()
    {
        renewalOpen = member::SVipLevelSelectPage::open(window.navigator()->top(), QStringLiteral("950001"));
        member::SVipLevelSelectPage* levels = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            levels = qobject_cast<member::SVipLevelSelectPage*>(window.navigator()->topPage());
            return levels != nullptr;
        }));
        if (!levels)
            return nullptr;
        levels->ensureBuilt();
        EXPECT_TRUE(waitUntil([&] { return levels->selectedLevel().has_value() && !levels->rightsShown().isEmpty(); }));
        levels->selectRule(0);
        return levels;
    }

    kit::MainWindow window;
    std::optional<QCoro::Task<void>> renewalOpen;
};
