#pragma once

#include "kit/dialogs/ZeltoDialog.h"

#include <QStringList>

namespace kit {

struct ConfirmDialogOptions {
    QString title = QStringLiteral("提示");
    QString content;
    QWidget* childContent = nullptr;
    std::function<void()> confirmCallback; // the action at index 1 of two
    std::function<void()> cancelCallback;  // the action at index 0 of two
};

struct AlertDialogOptions {
    QString title;                          // empty: no title line
    QString content;
    QWidget* child = nullptr;               // a body of its own (no labels then)
    QWidget* childContent = nullptr;
    std::optional<QStringList> actionLabels; // none or empty: one "确定"
    bool dismissOnTouchOutside = true;
    // 1 for the only button, 0 or 1 for two buttons, the index for three or more.
    std::function<void(int)> onActionListener;
};

// The two everyday dialogs. Each returns the dialog's result (the index of
// the tapped action, or an invalid QVariant for the barrier or back key).
class DialogUtil {
public:
    static QCoro::Task<QVariant> showConfirmDialog(QWidget* context, const QStringList& labels, ConfirmDialogOptions options = {});
    static QCoro::Task<QVariant> showAlertDialog(QWidget* context, AlertDialogOptions options = {});

    // The dialogs ready to show, for openers that keep a handle.
    static ZeltoDialog confirmDialog(QWidget* context, const QStringList& labels, ConfirmDialogOptions options = {});
    static ZeltoDialog alertDialog(QWidget* context, AlertDialogOptions options = {});
};

} // namespace kit
