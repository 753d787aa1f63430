#pragma once

#include "TestSupport.h"
#include "backend/HttpClientManager.h"
#include "backend/HttpUtil.h"
#include "backend/OfflineMode.h"
#include "backend/RequestUi.h"
#include "backendsim/Simulator.h"
#include "login/LoginSequence.h"
#include "login/OfflineLoginStore.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <optional>

namespace logintest {

// What the request layer would have shown.
class ToastRecorder : public backend::RequestUi {
public:
    void showToast(const QString& message) override { toasts << message; }
    int showLoading(const QString&) override { return ++handle; }
    void closeLoading(int) override {}
    QCoro::Task<void> showReLogin(const QString& message) override
    {
        toasts << message;
        co_return;
    }
    void showLoginScreen() override { ++loginScreens; }
    QStringList toasts;
    int handle = 0;
    int loginScreens = 0;
};

// Runs the event loop until pred holds or the time is up.
template <class Pred>
bool waitUntil(Pred pred, int ms = 8000)
{
    QDeadlineTimer deadline(ms);
    while (!pred() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

// A fresh application support folder and preference store, the simulator
// on a free loopback port as the login centre, the request entry set up, a
// recording request UI and an in-memory offline store with few rounds.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_.emplace();
        settings::SpCustomUtil::open();
        sim_.emplace();
        sim_->start();
        QCoro::waitFor(settings::SpTool::saveLoginCenterUrl(QString::fromStdString(sim_->baseUrl())));
        backend::OfflineMode::setOffline(false);
        backend::HttpUtil::getInstance();
        backend::setRequestUi(&requestUi);
        login::setOfflineLoginStore(&offline);
    }

    void TearDown() override
    {
        login::setOfflineLoginStore(nullptr);
        backend::setRequestUi(nullptr);
        backend::OfflineMode::setOffline(false);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        backend::HttpClientManager::instance().network().clearConnectionCache();
        sim_->stop();
        sim_.reset();
        settings::SpCustomUtil::close();
        home_.reset();
    }

    backendsim::Simulator& sim() { return *sim_; }
    QString simUrl() const { return QString::fromStdString(sim_->baseUrl()); }

    // A saved login user of the demo company with a token of the simulator.
    void loginAs(const std::string& profileId = "100001", const std::string& employeeId = "200001")
    {
        const QString token = QString::fromStdString(sim_->issueToken(profileId, employeeId));
        settings::LoginUserModel user = settings::SpTool::decodeJWtAndUpdateUser(token);
        user.authorization = token;
        user.requestUrl = simUrl();
        user.company = QStringLiteral("演示超市");
        user.user = QStringLiteral("zhangsan");
        user.pwd = QStringLiteral("demo123");
        user.isPhoneLogin = false;
        QCoro::waitFor(settings::SpTool::saveLoginUser(user));
    }

    std::size_t requestsTo(const std::string& path) { return sim_->requestsTo(path).size(); }

    ToastRecorder requestUi;
    login::MemoryOfflineLoginStore offline{1000};

private:
    std::optional<testsupport::TempDataHome> home_;
    std::optional<backendsim::Simulator> sim_;
};

} // namespace logintest
