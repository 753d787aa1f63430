#include "kit/dialogs/KitRequestUi.h"

#include "backend/ReplyReader.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/Navigator.h"

#include <QStackedWidget>

namespace kit {

KitRequestUi::KitRequestUi(std::function<QWidget*()> loginPage, Navigator* navigator)
    : loginPage_(std::move(loginPage)), navigator_(navigator), ownNavigator_(navigator != nullptr)
{
}

KitRequestUi::~KitRequestUi()
{
    watcher_.reset();
    for (auto& [handle, dialog] : loading_)
        dialog.close();
}

namespace {

// Runs `then` once the dialog has closed, unless `owner` is gone by then.
QCoro::Task<void> whenDialogClosed(DialogHandle dialog, QPointer<QObject> owner, std::function<void()> then)
{
    co_await dialog.result();
    if (owner)
        then();
}

} // namespace

Navigator* KitRequestUi::navigator() const { return ownNavigator_ ? navigator_.data() : Navigator::global(); }

QWidget* KitRequestUi::context() const
{
    // Any widget of the navigator's window serves as the context of its dialogs.
    if (Navigator* nav = navigator())
        return nav->topPage();
    return nullptr;
}

// A server's message can run to megabytes: the toast shows its start. (The
// request entry cuts a message shorter and adds the status after it; this
// bound only keeps whatever else comes from filling the window.)
void KitRequestUi::showToast(const QString& message)
{
    ZeltoToast::show(context(), backend::clipMessage(message, 2 * backend::kShownMessageLength));
}

int KitRequestUi::showLoading(const QString& text)
{
    ZeltoDialog dialog(context());
    dialog.isShowProgress = true;
    dialog.title = text;
    dialog.dismissOnTouchOutside = false;
    const int handle = ++nextHandle_;
    loading_[handle] = dialog.showDetached();
    return handle;
}

void KitRequestUi::closeLoading(int handle)
{
    auto it = loading_.find(handle);
    if (it == loading_.end())
        return;
    // Exactly this request's dialog, wherever it is among the open routes.
    const DialogHandle dialog = it->second;
    loading_.erase(it);
    dialog.close();
}

void KitRequestUi::whenLoadingLeft(int handle, std::function<void()> left)
{
    const auto it = loading_.find(handle);
    if (it == loading_.end() || !left)
        return;
    // closeLoading forgets the handle before it closes the dialog, so only
    // the cashier's own close finds it still here.
    whenDialogClosed(it->second, watcher_.get(), [this, handle, left = std::move(left)] {
        const auto open = loading_.find(handle);
        if (open == loading_.end())
            return;
        loading_.erase(open);
        left();
    }).then([] {});
}

int KitRequestUi::openLoadingCount() const
{
    int n = 0;
    for (const auto& [handle, dialog] : loading_)
        n += dialog.isOpen() ? 1 : 0;
    return n;
}

QCoro::Task<void> KitRequestUi::showReLogin(const QString& message)
{
    AlertDialogOptions options;
    options.title = QStringLiteral("重新登录");
    options.content = message;
    options.dismissOnTouchOutside = false;
    ZeltoDialog dialog = DialogUtil::alertDialog(context(), options);
    // Only its button ends it: the session is over either way, so the back
    // key must not leave the cashier on a screen whose requests all fail.
    dialog.dismissOnBackKeyPress = false;
    const DialogHandle handle = dialog.showDetached();
    co_await handle.result();
}

void KitRequestUi::showLoginScreen()
{
    Navigator* nav = navigator();
    if (!nav || !loginPage_)
        return;
    QWidget* login = loginPage_();
    if (!login)
        return;
    // Dialogs and pages above the first go; the first page is replaced.
    while (nav->depth() > 1) {
        if (!nav->pop())
            break;
    }
    if (nav->depth() == 0)
        nav->push(login);
    else
        nav->pushReplacement(login);
}

} // namespace kit
