#pragma once

#include <QString>
#include <QCoro/QCoroTask>

namespace backend {

// What the request entry shows a person while it works: a short notice, a
// loading dialog per request, and the dialog that ends a session the back end
// no longer accepts. The widget kit implements it; tests use a recording
// double. Without an installed implementation nothing is shown.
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

    // The session was refused (HTTP 401): shows the message in a dialog with
    // one button; once confirmed the user is logged out and the login screen
    // is shown. Completes when the dialog is gone. While one re-login dialog
    // is open, further calls complete without opening another.
    virtual QCoro::Task<void> showReLogin(const QString& message) = 0;
};

// The implementation the request entry uses; may be null (nothing is shown).
// Not owned.
void setRequestUi(RequestUi* ui);
RequestUi* requestUi();

} // namespace backend
