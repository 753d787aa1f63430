/*
 * Puts the payment panel of one bill over the window and carries data both ways: the panel's
 * reports go to the rules, which recompute, and the panel is then refreshed from the rules. The
 * rules must be started before the panel is built, because its first inputs are read from them. A
 * confirm runs the injected submit step as a coroutine. A settled submit, a dismissal and the back
 * key all end in closeWith(), whose bool travels through the navigator to the caller awaiting
 * open().
 */
#include "checkout/CheckoutDialog.h"

#include "checkout/PaymentPanel.h"
#include "checkout/RemarkDialog.h"

#include "core/Alive.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "settings/SpTool.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace checkout {

CheckoutDialog::CheckoutDialog(CheckoutRequest request, Submit submit, QWidget* parent,
                               std::optional<PaymentPanelConfig> panelConfig)
    : QWidget(parent), rules_(std::move(request)), submit_(std::move(submit))
{
    setObjectName(QStringLiteral("CheckoutDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);

    settings::StoreEtype etype;
    etype.etypeId = settings::SpTool::getEtypeId();
    etype.etypeName = settings::SpTool::getEtypeName();
    // panelInputs() below reads what this computes; without it the panel would open with no lines
    // and an amount due of 0.
    rules_.start(etype, settings::SpTool::getPrint());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addSpacing(kit::ScreenAdapter::wi(kTopMargin));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    panelArea_ = new QWidget(this);
    panelArea_->setObjectName(QStringLiteral("checkoutPanelArea"));
    panelArea_->setAutoFillBackground(true);
    auto* panelLayout = new QVBoxLayout(panelArea_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panel_ = new PaymentPanel(panelInputs(), panelArea_, panelConfig.value_or(PaymentPanelConfig::fromSystemConfig()));
    panelLayout->addWidget(panel_);
    row->addWidget(panelArea_, 2);
    outer->addLayout(row, 1);

    // The remark key edits the bill's remark; the text is kept on the bill
    // the checkout works on, so the save sends it.
    connect(this, &CheckoutDialog::remarkRequested, this, [this] {
        QPointer<CheckoutDialog> self(this);
        AddTipsPage::show(this, rules_.bill().tips, [self](const QString& text) {
            if (self)
                self->rules_.bill().tips = text;
        });
    });
}

PaymentPanelInputs CheckoutDialog::panelInputs()
{
    // The callbacks hold a guarded pointer, so one that fires after the dialog is destroyed does
    // nothing.
    QPointer<CheckoutDialog> self(this);
    return rules_.panelInputs(
        [self] {
            if (self)
                self->submit();
        },
        [self] {
            if (self)
                emit self->remarkRequested();
        },
        [self](const PaymentEditChange& change) {
            if (self)
                self->onPanelChange(change);
        });
}

void CheckoutDialog::onPanelChange(const PaymentEditChange& change)
{
    rules_.takeChange(change);
    // The rules have recomputed by now, so the panel gets the new change amount, and listeners of
    // the signal below read finished amounts.
    panel_->update(panelInputs());
    emit amountsChanged();
}

QSize CheckoutDialog::sizeHint() const
{
    // As large as the window: the dialog box is bounded to it.
    return {1 << 20, 1 << 20};
}

QCoro::Task<bool> CheckoutDialog::open(QWidget* context, CheckoutRequest request, Submit submit)
{
    kit::Navigator* nav = kit::Navigator::of(context);
    if (!nav)
        co_return false;
    // Its own route: the back key reaches the checkout itself, which decides.
    kit::DialogOptions options;
    options.barrierDismissible = false;
    options.barrierColor = QColor(Qt::transparent);
    // A route that ends without a value gives an invalid QVariant, which counts as not settled.
    const QVariant result = co_await nav->showDialog(new CheckoutDialog(std::move(request), std::move(submit)), options);
    co_return result.isValid() && result.toBool();
}

void CheckoutDialog::submit()
{
    if (!submit_) {
        emit submitRequested();
        return;
    }
    // The returned task is dropped on purpose of the flow: a QCoro task starts at once and runs on
    // without its Task object, and it sets submitting_ before it can suspend.
    if (!submitting_)
        runSubmit();
}

QCoro::Task<void> CheckoutDialog::runSubmit()
{
    // One submit at a time: a second confirm while the first is checking or
    // saving must not save the bill twice.
    submitting_ = true;
    QPointer<CheckoutDialog> self(this);
    const bool settled = co_await submit_(*this);
    // The dialog may have been deleted while the step was suspended, so no member may be touched
    // before this check.
    if (!self)
        co_return;
    // Reset on both answers: after a false the dialog stays open and can be submitted or closed
    // again.
    submitting_ = false;
    if (settled)
        settle();
}

void CheckoutDialog::dismiss() { closeWith(false); }

void CheckoutDialog::settle() { closeWith(true); }

void CheckoutDialog::handleBack()
{
    if (!submitting_)
        dismiss();
}

void CheckoutDialog::closeWith(bool settled)
{
    // Removing the route with the flag is what resumes open(). A dialog shown outside a navigator
    // just closes, and the flag goes nowhere.
    if (kit::Navigator* nav = kit::Navigator::of(this); nav && nav->contains(this))
        nav->removeRoute(this, settled);
    else
        close();
}

// panelArea_ is a direct child, so its geometry and the event position share the dialog's
// coordinates.
void CheckoutDialog::mousePressEvent(QMouseEvent* event)
{
    // Touches on the panel are the panel's; everything else here lies outside it.
    if (!panelArea_->geometry().contains(event->position().toPoint())) {
        event->accept();
        handleBack();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CheckoutDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        handleBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace checkout
