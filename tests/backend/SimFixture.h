#pragma once

#include "FakeConnectivity.h"
#include "RecordingRequestUi.h"
#include "TestSupport.h"
#include "backend/HttpClientManager.h"
#include "backend/HttpInterceptor.h"
#include "backend/HttpUtil.h"
#include "backend/LogInterceptor.h"
#include "backend/OfflineMode.h"
#include "backendsim/Simulator.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <optional>
#include <set>

// A test against the simulator: a fresh application support folder and
// preference store, the simulator on a free loopback port as login centre,
// the request entry configured, and doubles for what would be shown and for
// the connectivity. The debug log is captured in `logLines`.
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
        backend::LogInterceptor::setSink([this](const QString& line) { logLines << line; });
    }

    void TearDown() override
    {
        // A re-login still running would outlive the store.
        waitUntil([] { return !backend::HttpInterceptor::reLoginRunning(); });
        backend::LogInterceptor::setSink({});
        backend::OfflineMode::setOffline(false);
        // Idle kept-alive connections would hold the server's workers.
        backend::HttpClientManager::instance().network().clearConnectionCache();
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
        QCoro::waitFor(settings::SpTool::saveLoginUser(user));
        return token;
    }

    template <class T>
    static T run(QCoro::Task<T>&& task)
    {
        return QCoro::waitFor(std::move(task));
    }

    // Runs the event loop until pred holds or the time is up.
    template <class Pred>
    static bool waitUntil(Pred pred, int ms = 5000)
    {
        QDeadlineTimer deadline(ms);
        while (!pred() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return pred();
    }

    // Headers the client adds to every request; what remains is ours.
    static std::vector<std::string> customHeaders(const backendsim::RecordedRequest& r)
    {
        static const std::set<std::string> transport = {"host", "content-type", "content-length", "connection",
                                                        "accept-encoding", "accept-language", "user-agent",
                                                        "remote-addr", "remote-port", "local-addr", "local-port"};
        std::vector<std::string> out;
        for (const auto& [name, value] : r.headers)
            if (!transport.count(name))
                out.push_back(name);
        return out;
    }

    testsupport::ScopedRequestUi ui_;
    testsupport::FakeConnectivity connectivity_;
    QStringList logLines;

private:
    std::optional<testsupport::TempDataHome> home_;
    std::optional<backendsim::Simulator> sim_;
};
