#pragma once

#include "SimTestBase.h"
#include "backend/OfflineMode.h"
#include "backend/RequestUi.h"
#include "login/LoginSequence.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/LoginUserDBManager.h"
#include "login/OfflineLoginStore.h"

#include <QCoreApplication>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <string>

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
bool waitUntil(Pred pred, int ms = 30000)
{
    return testsupport::waitUntil(pred, ms);
}

// A test against the simulator (see SimTestBase) with a recording request
// UI and an offline-login store with few rounds (its copies go to the local
// database of the saved user's profile, in the test's own data folder).
class SimTest : public testsupport::SimTestBase {
protected:
    void SetUp() override
    {
        SimTestBase::SetUp();
        backend::setRequestUi(&requestUi);
        login::setOfflineLoginStore(&offline);
    }

    void TearDown() override
    {
        login::setOfflineLoginStore(nullptr);
        localdb::DatabaseHelper::instance().close();
        backend::setRequestUi(nullptr);
        backend::OfflineMode::setOffline(false);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        SimTestBase::TearDown();
    }

    std::size_t requestsTo(const std::string& path) { return sim().requestsTo(path).size(); }

    // The offline copies kept in the saved user's profile database.
    static std::vector<settings::LoginUserModel> storedLogins()
    {
        try {
            QSqlDatabase db = localdb::DatabaseHelper::instance().database();
            const auto all = localdb::LoginUserDBManager::selectLoginUserAll(db);
            return all ? all.value() : std::vector<settings::LoginUserModel>{};
        } catch (const localdb::DatabaseError&) {
            return {};
        }
    }

    ToastRecorder requestUi;
    login::OfflineLoginStore offline{1000};
};

} // namespace logintest
