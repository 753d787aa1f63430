/*
 * Turns a few options into configured ZeltoDialog values for confirm and alert questions. Both
 * builders start from everydayDialog, which sets the common look, and then add their own
 * callbacks. The two show methods go through the same builders and return the task of the dialog's
 * show.
 */
#include "kit/dialogs/DialogUtil.h"

#include "kit/theme/ZeltoScreenUtil.h"

namespace kit {

namespace {

// What both everyday dialogs share: their actions (400 units wide each), a
// grey title of 36 units (`titleSize` in pixels), the text and the content
// below it, the half-dark barrier, 600 units of margin at each side and
// actions 100 units high.
ZeltoDialog everydayDialog(QWidget* context, const QStringList& labels, double titleSize, const QString& title,
                           const QString& content, QWidget* childContent)
{
    ZeltoDialog d(context);
    std::vector<CustomButtonModel> actions;
    // One action per label, in the given order. The width goes in as a plain 400, while margin and
    // action height below pass through ScreenAdapter first.
    for (const QString& l : labels)
        actions.push_back(CustomButtonModel{l, 400});
    TextStyle style;
    style.color = QColor::fromRgba(0xFF9E9E9Eu);
    style.fontSize = titleSize;
    d.title = title;
    d.titleTextStyle = style;
    d.desc = content;
    d.contentWidget = childContent;
    d.actionModels = std::move(actions);
    // fromRgba keeps the alpha, which the QColor constructor for a QRgb ignores: 0x7F is 127 of
    // 255, about half.
    d.barrierColor = QColor::fromRgba(0x7F000000u);
    d.marginHorizontal = ScreenAdapter::w(600, context);
    d.actionHeight = ScreenAdapter::w(100, context);
    return d;
}

} // namespace

ZeltoDialog DialogUtil::confirmDialog(QWidget* context, const QStringList& labels, ConfirmDialogOptions options)
{
    // The title size is scaled with w here but with sp in alertDialog, which is why everydayDialog
    // takes it ready in pixels.
    ZeltoDialog d = everydayDialog(context, labels, ScreenAdapter::w(36, context), options.title, options.content,
                                   options.childContent);
    d.okActionListener = std::move(options.confirmCallback);
    d.cancelActionListener = std::move(options.cancelCallback);
    return d;
}

ZeltoDialog DialogUtil::alertDialog(QWidget* context, AlertDialogOptions options)
{
    // A missing list and an empty one both fall back to the single button "确定".
    const QStringList labels = options.actionLabels && !options.actionLabels->isEmpty() ? *options.actionLabels
                                                                                          : QStringList{QStringLiteral("确定")};
    ZeltoDialog d = everydayDialog(context, labels, ScreenAdapter::sp(36, context), options.title, options.content,
                                   options.childContent);
    d.child = options.child;
    d.dismissOnTouchOutside = options.dismissOnTouchOutside;
    // Taken out of options once, then copied into both lambdas, so each keeps its own after this
    // method returns. OK reports 1 and cancel 0; without a listener they do nothing.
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
