#pragma once

#include "backend/Connectivity.h"

#include <QWidget>

#include <functional>

namespace kit {
class ZeltoButton;
}

namespace login {

enum class OfflineDialogType { useOffline, syncBill, onlineBill };

// The notices of the offline switch, titled "提示". "确定" (and "取消" where
// there is one) closes the dialog first and then runs its callback.
class OfflineDialog : public QWidget {
    Q_OBJECT
public:
    OfflineDialog(OfflineDialogType type, std::function<void()> onSubmit = {}, std::function<void()> onCancel = {},
                  QWidget* parent = nullptr);

    static QString content(OfflineDialogType type);
    kit::ZeltoButton* submitButton() const { return submit_; }
    kit::ZeltoButton* cancelButton() const { return cancel_; } // null but for useOffline

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void finish(const std::function<void()>& callback);

    std::function<void()> onSubmit_;
    std::function<void()> onCancel_;
    kit::ZeltoButton* submit_;
    kit::ZeltoButton* cancel_ = nullptr;
};

// Opens the dialogs over the window of `context`, without waiting for them.
class OfflineDialogTool : public backend::OfflineDialogs {
public:
    void showOfflineDialog(QObject* context, std::function<void()> onCancel, std::function<void()> onSubmit) override;
    void showOnlineBillDialog(QObject* context, std::function<void()> onSubmit) override;
    // After a bill was kept while offline; "确定" only closes it.
    static void showSyncBillDialog(QWidget* context);

    static OfflineDialogTool& instance();
};

} // namespace login
