/*
 * Logs out by blanking the saved secrets first and calling the caller's callback afterwards.
 */
#include "backend/LoginCenter.h"

#include "settings/SpTool.h"

#include <QDebug>

namespace backend {

QCoro::Task<void> LoginCenter::loginOut(std::function<void()> loginOutSuccess)
{
    try {
        co_await settings::SpTool::clearLoginSecrets();
    } catch (const std::exception& ex) {
        // A failed clearing is only logged, so the callback below still runs.
        qWarning() << "logout:" << ex.what();
    }
    if (loginOutSuccess)
        loginOutSuccess();
}

QCoro::Task<bool> LoginCenter::setFirstInstall() { co_return false; }

} // namespace backend
