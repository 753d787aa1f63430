#pragma once

#include "backend/RequestUi.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <set>

namespace testsupport {

// Records what the request entry would show. Loading dialogs are tracked by
// handle so a test can check that each request closes its own.
class RecordingRequestUi : public backend::RequestUi {
public:
    void showToast(const QString& message) override { toasts << message; }

    int showLoading(const QString& text) override
    {
        const int handle = ++lastHandle;
        loadingTexts << text;
        openLoadings.insert(handle);
        return handle;
    }

    void closeLoading(int handle) override
    {
        closedLoadings << handle;
        openLoadings.erase(handle);
        leaves.erase(handle);
    }

    void whenLoadingLeft(int handle, std::function<void()> left) override { leaves[handle] = std::move(left); }

    // The cashier closes the loading dialog of this handle with the back
    // key: false when it is not open.
    bool leaveLoading(int handle)
    {
        if (!openLoadings.erase(handle))
            return false;
        const auto it = leaves.find(handle);
        if (it != leaves.end()) {
            const auto left = std::move(it->second);
            leaves.erase(it);
            left();
        }
        return true;
    }

    QCoro::Task<void> showReLogin(const QString& message) override
    {
        reLogins << message;
        co_return;
    }

    void showLoginScreen() override { ++loginScreens; }

    QStringList toasts;
    QStringList loadingTexts;
    std::set<int> openLoadings;
    QList<int> closedLoadings;
    // What each open loading dialog's close by the cashier calls.
    std::map<int, std::function<void()>> leaves;
    QStringList reLogins;
    int lastHandle = 0;
    int loginScreens = 0;
};

// Installs a recording double for the lifetime of the object.
class ScopedRequestUi {
public:
    ScopedRequestUi() { backend::setRequestUi(&ui); }
    ~ScopedRequestUi() { backend::setRequestUi(nullptr); }
    RecordingRequestUi ui;
};

} // namespace testsupport
