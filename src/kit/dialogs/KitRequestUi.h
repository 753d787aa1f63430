#pragma once

#include "backend/RequestUi.h"
#include "kit/dialogs/ZeltoDialog.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>

namespace kit {

class Navigator;

// What requests show, with the kit's own toast, loading dialog and alert,
// over the window of the given navigator (the global one when none is given).
class KitRequestUi : public backend::RequestUi {
public:
    // `loginPage` makes the login screen (the login folder owns it).
    explicit KitRequestUi(std::function<QWidget*()> loginPage = {}, Navigator* navigator = nullptr);
    ~KitRequestUi() override;

    void setLoginPage(std::function<QWidget*()> loginPage) { loginPage_ = std::move(loginPage); }

    void showToast(const QString& message) override;
    int showLoading(const QString& text) override;
    void closeLoading(int handle) override;
    void whenLoadingLeft(int handle, std::function<void()> left) override;
    QCoro::Task<void> showReLogin(const QString& message) override;
    void showLoginScreen() override;

    // Loading dialogs opened and not yet closed through closeLoading.
    int openLoadingCount() const;

private:
    QWidget* context() const;
    Navigator* navigator() const;

    std::function<QWidget*()> loginPage_;
    QPointer<Navigator> navigator_;
    bool ownNavigator_;
    std::map<int, DialogHandle> loading_;
    int nextHandle_ = 0;
    // Goes first when this goes: a loading dialog closed afterwards tells no
    // one.
    std::unique_ptr<QObject> watcher_ = std::make_unique<QObject>();
};

} // namespace kit
