/*
 * Shows the state of a scan payment while its outcome is open, and asks the cashier what to do
 * when it fails. ScreenPaymentWaiting holds at most one PaymentWaitingDialog for a screen: it
 * opens it, passes on each count of questions and closes it. The dialog itself only reports
 * through its callback that the cashier wants to leave. The two coroutines at the end show an
 * alert and turn the index of the chosen button into a bool.
 */
#include "checkout/ScanPayDialogs.h"

#include "kit/dialogs/DialogUtil.h"
#include "kit/icons/IconFont.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace checkout {

PaymentWaitingDialog::PaymentWaitingDialog(std::function<void()> leave, PayDirection direction, QWidget* parent)
    : BaseCommonDialog(parent), onLeave_(std::move(leave)), direction_(direction)
{
    setObjectName(QStringLiteral("PaymentWaitingDialog"));
}

QWidget* PaymentWaitingDialog::buildContent()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(new kit::IconFont(QStringLiteral("saomiao"), 120, QStringLiteral("#2869FD"), body), 0,
                      Qt::AlignHCenter);
    auto* waiting = new QLabel(waitingText(direction_), body);
    waiting->setStyleSheet(QStringLiteral("font-size:24px;color:#333333;"));
    column->addWidget(waiting, 0, Qt::AlignHCenter);
    waiting_ = waiting;
    auto* asking = new QLabel(askingText(direction_), body);
    asking->setObjectName(QStringLiteral("paymentWaitingAsking"));
    asking->setStyleSheet(QStringLiteral("font-size:20px;color:#999999;"));
    // The back end's own words may follow: the line wraps within the dialog.
    asking->setWordWrap(true);
    asking->setAlignment(Qt::AlignCenter);
    column->addWidget(asking);
    asking_ = asking;
    auto* leave = new QPushButton(kLeave, body);
    leave->setObjectName(QStringLiteral("paymentWaitingLeave"));
    leave->setFocusPolicy(Qt::NoFocus);
    leave->setMinimumSize(200, 52);
    leave->setStyleSheet(QStringLiteral(
        "QPushButton{background:white;color:#333333;border:1px solid #DDDDDD;border-radius:4px;font-size:20px;}"));
    // Takes the same path as the dialog's own close action, so both disable the button and report
    // to onLeave_.
    connect(leave, &QPushButton::clicked, this, [this] { onCloseButtonClick(); });
    leave_ = leave;
    column->addWidget(leave, 0, Qt::AlignHCenter);
    return body;
}

// Reads the label itself; before the content is built the answer is an empty string.
QString PaymentWaitingDialog::waitingText() const { return waiting_ ? waiting_->text() : QString(); }

QString PaymentWaitingDialog::askingText() const { return asking_ ? asking_->text() : QString(); }

// Builds the content first, so a count that arrives before the dialog is drawn is not lost. Three
// questions about a payment with no answer from the back end give "已查询3次，仍在等待支付结果".
void PaymentWaitingDialog::setAsked(int times, const QString& backEndSaid)
{
    ensureBuilt();
    if (asking_)
        asking_->setText(askedText(times, direction_, backEndSaid));
}

// Replaces the closing of the base class: the dialog stays open until its owner calls closeDialog.
void PaymentWaitingDialog::onCloseButtonClick()
{
    if (leave_)
        leave_->setEnabled(false); // asked once is enough
    if (onLeave_)
        onLeave_();
}

// Closes a dialog still open, since its owner can no longer do so afterwards.
ScreenPaymentWaiting::~ScreenPaymentWaiting() { hidePaymentWaiting(); }

void ScreenPaymentWaiting::showPaymentWaiting(std::function<void()> leave, PayDirection direction)
{
    // Closes the previous dialog first, because dialog_ can follow only one and the older would
    // stay on the screen. If the screen is gone or was not set, nothing opens and leave is dropped
    // without a call.
    hidePaymentWaiting();
    if (!over_)
        return;
    auto* dialog = new PaymentWaitingDialog(std::move(leave), direction);
    dialog_ = dialog;
    dialog->show(over_).then([](const QVariant&) {});
}

void ScreenPaymentWaiting::paymentAsked(int times, const QString& backEndSaid)
{
    if (dialog_)
        dialog_->setAsked(times, backEndSaid);
}

void ScreenPaymentWaiting::hidePaymentWaiting()
{
    if (dialog_)
        dialog_->closeDialog();
    // dialog_ is a QPointer and also turns null by itself when the dialog is destroyed, so a
    // repeated call does nothing.
    dialog_ = nullptr;
}

QCoro::Task<bool> askFailedScanPayment(QWidget* over, QString title, QString content, QString received)
{
    kit::AlertDialogOptions o;
    o.title = title;
    o.content = content;
    o.actionLabels = QStringList{received, QStringLiteral("取消")};
    o.dismissOnTouchOutside = false;
    const QVariant chosen = co_await kit::DialogUtil::showAlertDialog(over, o);
    // The labels count from 0, so 0 is the received button. The isValid check matters here: a
    // dialog left without a choice gives an invalid QVariant, whose toInt is also 0 and would
    // count as money received.
    co_return chosen.isValid() && chosen.toInt() == 0;
}

QCoro::Task<bool> confirmMoneyReceived(QWidget* over, QString text)
{
    kit::AlertDialogOptions o;
    o.content = text;
    o.actionLabels = QStringList{QStringLiteral("取消"), QStringLiteral("确定")};
    o.dismissOnTouchOutside = false;
    const QVariant chosen = co_await kit::DialogUtil::showAlertDialog(over, o);
    // The buttons stand the other way round than in askFailedScanPayment, so the confirming index
    // is 1 here. Reordering the labels means changing this number too.
    co_return chosen.isValid() && chosen.toInt() == 1;
}

} // namespace checkout
