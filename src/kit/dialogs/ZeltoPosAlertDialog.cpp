/*
 * Builds a confirmation box and runs it as the child of a ZeltoDialog. showAlertDialog() opens the
 * dialog and waits on its handle; the button handlers run the caller's callback and then close the
 * dialog around the box, which ends the wait. The waiting caller gets no value back, so the choice
 * reaches it only through the callbacks.
 */
#include "kit/dialogs/ZeltoPosAlertDialog.h"

#include "kit/dialogs/ZeltoDialog.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/theme/AppColorHelper.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace kit {

// The box starts without a parent; `context` serves only to scale sizes and pick the title colour.
// Sizes are converted once, here, so a later change of scale doesn't reach an open box.
ZeltoPosAlertDialog::ZeltoPosAlertDialog(const std::optional<QString>& content, PosAlertOptions options, QWidget* context)
    : QWidget(nullptr), options_(std::move(options))
{
    setObjectName(QStringLiteral("ZeltoPosAlertDialog"));
    const auto w = [context](double v) { return ScreenAdapter::wi(v, context); };
    const auto h = [context](double v) { return ScreenAdapter::hi(v, context); };
    setFixedWidth(w(500));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(w(24), 0, w(24), 0);
    column->setSpacing(0);

    if (options_.showTitle) {
        heading_ = new QWidget(this);
        heading_->setObjectName(QStringLiteral("heading"));
        heading_->setFixedHeight(h(48));
        auto* row = new QHBoxLayout(heading_);
        row->setContentsMargins(0, 0, 0, 0);
        auto* title = new QLabel(QStringLiteral("请确认"), heading_);
        QFont f = title->font();
        // QFont accepts only pixel sizes above zero, hence the floor of 1 when scaling rounds down
        // to nothing.
        f.setPixelSize(std::max(1, qRound(ScreenAdapter::sp(28, context))));
        f.setWeight(QFont::Bold);
        title->setFont(f);
        QPalette p = title->palette();
        p.setColor(QPalette::WindowText, AppColorHelper(context).getTitleTextColor());
        title->setPalette(p);
        row->addWidget(title, 0, Qt::AlignLeft | Qt::AlignVCenter);
        column->addWidget(heading_);
        auto* line = new QFrame(this);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background:#E0E0E0;"));
        column->addWidget(line);
        column->addSpacing(h(12));
    } else {
        column->addSpacing(h(16));
    }

    ZeltoPosLabelOptions lo;
    lo.maxLines = 100;
    TextStyle style;
    style.fontSize = ScreenAdapter::sp(22, context);
    lo.textStyle = style;
    message_ = new ZeltoPosLabel(content.value_or(QString()), lo, this);
    message_->setObjectName(QStringLiteral("message"));
    column->addWidget(message_);

    auto* buttons = new QWidget(this);
    buttons->setFixedHeight(h(60));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch comes first, so it takes the spare width and pushes the buttons to the right
    // edge.
    row->addStretch(1);

    // The handlers hold a guarded pointer because a callback may close or destroy the box. It is
    // therefore tested once before the callback and again before the box is used to find its
    // dialog.
    QPointer<ZeltoPosAlertDialog> self(this);
    ZeltoButtonOptions so;
    so.text = options_.button1Text.value_or(QStringLiteral("确定"));
    so.height = ScreenAdapter::h(42, context);
    so.outLineWidth = ScreenAdapter::h(1, context);
    so.fontSize = ScreenAdapter::sp(22, context);
    so.onPressed = [self] {
        if (!self)
            return;
        if (self->options_.onSubmitCallBack)
            self->options_.onSubmitCallBack();
        // With autoAfterSubmit off, the dialog stays open after submitting and the callback's
        // owner decides when to close it, for instance after checking the input.
        if (self && self->options_.autoAfterSubmit)
            ZeltoDialog::closeDialogOf(self);
    };
    submit_ = new ZeltoButton(ZeltoButtonType::elevatedButton, so, buttons);
    submit_->setObjectName(QStringLiteral("submit"));
    row->addWidget(submit_, 0, Qt::AlignVCenter);
    if (options_.showCancel) {
        row->addSpacing(w(40));
        ZeltoButtonOptions co;
        co.text = QStringLiteral("取消");
        co.height = so.height;
        co.outLineWidth = so.outLineWidth;
        co.fontSize = so.fontSize;
        co.onPressed = [self] {
            if (!self)
                return;
            if (self->options_.onCancelCallBack)
                self->options_.onCancelCallBack();
            // Unlike submit, cancel doesn't look at autoAfterSubmit: it closes the dialog whether
            // or not a callback is set.
            if (self)
                ZeltoDialog::closeDialogOf(self);
        };
        cancel_ = new ZeltoButton(ZeltoButtonType::outlinedButton, co, buttons);
        cancel_->setObjectName(QStringLiteral("cancel"));
        row->addWidget(cancel_, 0, Qt::AlignVCenter);
    }
    column->addSpacing(h(12));
    column->addWidget(buttons);
    column->addSpacing(h(8));
    adjustSize();
}

void ZeltoPosAlertDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The corners outside the rounded path are left unpainted, so they don't show as white
    // squares.
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, Qt::white);
}

QCoro::Task<void> ZeltoPosAlertDialog::showAlertDialog(QWidget* context, const std::optional<QString>& content,
                                                       PosAlertOptions options)
{
    ZeltoDialog dialog(context);
    // Both flags must be read before `options` is moved into the box below.
    dialog.dismissOnTouchOutside = options.dismissOnTouchOutside;
    dialog.dismissOnBackKeyPress = options.dismissOnBackKeyPress;
    dialog.child = new ZeltoPosAlertDialog(content, std::move(options), context);
    const DialogHandle handle = dialog.showDetached();
    // The barrier and the back key end this wait too, without either callback being run. `content`
    // is a reference that may be gone once the coroutine suspends, so it must not be read after
    // this point.
    co_await handle.result();
}

} // namespace kit
