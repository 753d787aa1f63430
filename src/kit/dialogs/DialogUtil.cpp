#include "kit/dialogs/DialogUtil.h"

#include "kit/theme/ZeltoScreenUtil.h"

namespace kit {

ZeltoDialog DialogUtil::confirmDialog(QWidget* context, const QStringList& labels, ConfirmDialogOptions options)
{
    ZeltoDialog d(context);
    std::vector<CustomButtonModel> actions;
    for (const QString& l : labels)
        actions.push_back(CustomButtonModel{l, 400});
    TextStyle style;
    style.color = QColor::fromRgba(0xFF9E9E9Eu);
    style.fontSize = ScreenAdapter::w(36, context);
    d.title = options.title;
    d.titleTextStyle = style;
    d.desc = options.content;
    d.contentWidget = options.childContent;
    d.barrierColor = QColor::fromRgba(0x7F000000u);
    d.marginHorizontal = ScreenAdapter::w(600, context);
    d.actionHeight = ScreenAdapter::w(100, context);
    d.actionModels = std::move(actions);
    d.okActionListener = std::move(options.confirmCallback);
    d.cancelActionListener = std::move(options.cancelCallback);
    return d;
}

ZeltoDialog DialogUtil::alertDialog(QWidget* context, AlertDialogOptions options)
{
    ZeltoDialog d(context);
    std::vector<CustomButtonModel> actions;
    const QStringList labels = options.actionLabels && !options.actionLabels->isEmpty() ? *options.actionLabels
                                                                                          : QStringList{QStringLiteral("确定")};
    for (const QString& l : labels)
        actions.push_back(CustomButtonModel{l, 400});
    TextStyle style;
    style.color = QColor::fromRgba(0xFF9E9E9Eu);
    style.fontSize = ScreenAdapter::sp(36, context);
    d.title = options.title;
    d.titleTextStyle = style;
    d.desc = options.content;
    d.contentWidget = options.childContent;
    d.child = options.child;
    d.dismissOnTouchOutside = options.dismissOnTouchOutside;
    d.actionModels = std::move(actions);
    d.barrierColor = QColor::fromRgba(0x7F000000u);
    d.marginHorizontal = ScreenAdapter::w(600, context);
    d.actionHeight = ScreenAdapter::w(100, context);
    auto listener = std::move(options.onActionListener);
    d.onMultiActionListener = listener;
    d.okActionListener = [listener] {
        if (listener)
            listener(1);
    };
    d.cancelActionListener = [listener] {
        if (listener)
            listener(0);
    };
    return d;
}

QCoro::Task<QVariant> DialogUtil::showConfirmDialog(QWidget* context, const QStringList& labels, ConfirmDialogOptions options)
{
    ZeltoDialog d = confirmDialog(context, labels, std::move(options));
    return d.show();
}

QCoro::Task<QVariant> DialogUtil::showAlertDialog(QWidget* context, AlertDialogOptions options)
{
    ZeltoDialog d = alertDialog(context, std::move(options));
    return d.show();
}

} // namespace kit
