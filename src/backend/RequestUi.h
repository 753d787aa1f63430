#pragma once

#include "core/Alive.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <functional>

namespace backend {

// What the request entry shows a person while it works: a short notice, a
// loading dialog per request, the dialog that ends a session the back end no
// longer accepts, and the way back to the login screen. The widget kit
// implements it; tests use a recording double. Without an installed
// implementation nothing is shown.
class RequestUi {
public:
    virtual ~RequestUi() = default;

    // A short notice (a toast) that goes away by itself.
    virtual void showToast(const QString& message) = 0;

    // Opens a loading dialog with the given text and returns a handle to it.
    // Handles are never reused while the dialog is open.
    virtual int showLoading(const QString& text) = 0;

    // Closes exactly the dialog opened under this handle (never whichever
    // dialog happens to be on top). Unknown or already closed handles are
    // ignored.
    virtual void closeLoading(int handle) = 0;

    // Calls `left` once when the cashier closes the loading dialog of this
    // handle (the back key), never after closeLoading closed it. Without it
    // (the default) a loading dialog the cashier closes changes nothing.
    virtual void whenLoadingLeft(int handle, std::function<void()> left)
    {
        (void)handle;
        (void)left;
    }

    // The session was refused (HTTP 401): shows the alert titled "重新登录"
    // with the message and one button "确定", not closed by a tap outside.
    // Completes when the button was pressed. The request entry then logs out
    // and clears the login's working data itself, and calls showLoginScreen.
    virtual QCoro::Task<void> showReLogin(const QString& message) = 0;

    // Replaces the whole navigation stack by the login screen.
    virtual void showLoginScreen() = 0;
};

// The implementation the request entry uses; may be null (nothing is shown).
// Not owned.
void setRequestUi(RequestUi* ui);
RequestUi* requestUi();
// A toast for the screen that started a step; nothing when that screen is
// gone or no interface is installed.
void toastFor(const core::Alive& screen, const QString& text);

} // namespace backend
