#pragma once

// Header only: the support library does not link the simulator, the test
// executables that include this do.

#include "SentRequests.h"
#include "TestSupport.h"
#include "backend/HttpClientManager.h"
#include "backend/HttpUtil.h"
#include "backend/OfflineMode.h"
#include "backendsim/Simulator.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"
#include "settings/StoreInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace testsupport {

// A test against the simulator: a fresh application support folder and
// preference store, the simulator on a free loopback port as login centre,
// online, and the request entry set up. Fixtures add their doubles after
// SimTestBase::SetUp and remove them before SimTestBase::TearDown.
class SimTestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_.emplace();
        settings::SpCustomUtil::open();
        sim_.emplace();
        sim_->start();
        testsupport::waitFor(settings::SpTool::saveLoginCenterUrl(simUrl()));
        backend::OfflineMode::setOffline(false);
        backend::HttpUtil::getInstance();
    }

    void TearDown() override
    {
        // Idle kept-alive connections would hold the server's workers.
        backend::HttpClientManager::instance().network().clearConnectionCache();
        // A test may have shortened them.
        backend::HttpClientManager::instance().deadlines() = {};
        sim_->stop();
        sim_.reset();
        settings::SpCustomUtil::close();
        home_.reset();
    }

    backendsim::Simulator& sim() { return *sim_; }
    QString simUrl() const { return QString::fromStdString(sim_->baseUrl()); }

    // Saves a logged-in user of the demo company as a login would, with a
    // token the simulator issued.
    QString loginAs(const std::string& profileId = "100001", const std::string& employeeId = "200001")
    {
        const QString token = QString::fromStdString(sim_->issueToken(profileId, employeeId));
        settings::LoginUserModel user = settings::SpTool::decodeJWtAndUpdateUser(token);
        user.authorization = token;
        user.requestUrl = simUrl();
        user.company = QStringLiteral("演示超市");
        user.user = QStringLiteral("zhangsan");
        user.pwd = QStringLiteral("demo123");
        user.isPhoneLogin = false;
        testsupport::waitFor(settings::SpTool::saveLoginUser(user));
        return token;
    }

    // The store and register a login would have chosen: the demo store 一店
    // (300001, warehouse 600001, customer 700001) and its register 400001.
    void chooseDemoStore()
    {
        settings::StoreCashier cashier;
        cashier.id = QStringLiteral("400001");
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveCashierInfo(cashier)));
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.otypeFullname = QStringLiteral("演示超市一店");
        store.ktypeId = QStringLiteral("600001");
        store.ktypeName = QStringLiteral("一店仓库");
        store.btypeId = QStringLiteral("700001");
        store.btypeName = QStringLiteral("零售客户");
        ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveStoreInfo(store)));
    }

private:
    std::optional<TempDataHome> home_;
    std::optional<backendsim::Simulator> sim_;
};

} // namespace testsupport
