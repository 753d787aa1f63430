#pragma once

// The dialogs of a scan payment that the checkout, the sale screens and the
// member payment page share: the waiting dialog while a pending payment is
// asked about, the "交易失败" dialog and its second question.

#include "checkout/PendingPayment.h"
#include "kit/pages/BaseCommonDialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QLabel;

namespace checkout {

// Shown while a pending scan payment (or refund) is asked about: what is
// going on, and "停止等待" (the back key too), which stops the asking. It
// does not close itself: whoever asks closes it when the asking ends.
class PaymentWaitingDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    explicit PaymentWaitingDialog(std::function<void()> leave, PayDirection direction = PayDirection::Payment,
                                  QWidget* parent = nullptr);

    QAbstractButton* leaveButton() const { return leave_; }
    // The first line: what is waited for.
    QString waitingText() const;
    // The second line: asking, then how often the provider was asked.
    QString askingText() const;
    void setAsked(int times, const QString& backEndSaid = QString());

    static QString waitingText(PayDirection direction)
    {
        return direction == PayDirection::Refund ? QStringLiteral("等待退款完成...") : QStringLiteral("等待顾客支付...");
    }
    static QString askingText(PayDirection direction)
    {
        return QStringLiteral("正在查询%1结果，请稍候").arg(resultWord(direction));
    }
    // With the back end's own words when it refused the questions: the
    // cashier sees what it said while still waiting.
    static QString askedText(int times, PayDirection direction = PayDirection::Payment,
                             const QString& backEndSaid = QString())
    {
        if (backEndSaid.isEmpty())
            return QStringLiteral("已查询%1次，仍在等待%2结果").arg(times).arg(resultWord(direction));
        return QStringLiteral("已查询%1次，后台答复：%2，仍在等待%3结果")
            .arg(times)
            .arg(backEndSaid, resultWord(direction));
    }
    static inline const QString kLeave = QStringLiteral("停止等待");

protected:
    double dialogWidth() const override { return 560; }
    double dialogHeight() const override { return 380; }
    QWidget* buildTitle() override { return nullptr; }
    QWidget* buildContent() override;
    void onCloseButtonClick() override;

private:
    static QString resultWord(PayDirection direction)
    {
        return direction == PayDirection::Refund ? QStringLiteral("退款") : QStringLiteral("支付");
    }

    std::function<void()> onLeave_;
    PayDirection direction_;
    QAbstractButton* leave_ = nullptr;
    QLabel* waiting_ = nullptr;
    QLabel* asking_ = nullptr;
};

// The waiting dialog over a screen: opened over `over` when the asking
// starts, closed when it ends or when this goes.
class ScreenPaymentWaiting : public PaymentWaitingUi {
public:
    explicit ScreenPaymentWaiting(QWidget* over = nullptr) : over_(over) {}
    ~ScreenPaymentWaiting() override;
    ScreenPaymentWaiting(const ScreenPaymentWaiting&) = delete;
    ScreenPaymentWaiting& operator=(const ScreenPaymentWaiting&) = delete;

    void setOver(QWidget* over) { over_ = over; }
    void showPaymentWaiting(std::function<void()> leave, PayDirection direction) override;
    void hidePaymentWaiting() override;
    void paymentAsked(int times, const QString& backEndSaid) override;

private:
    QPointer<QWidget> over_;
    QPointer<PaymentWaitingDialog> dialog_;
};

// The dialog of a scan payment that did not go through or whose outcome is
// not known ("交易失败"), over `over`: true for `received` (the cashier has
// seen the money arrive: "已收到钱款"), false for "取消" or the back key. A
// touch outside does not close it.
QCoro::Task<bool> askFailedScanPayment(QWidget* over, QString title, QString content, QString received);
// The second question before such a payment counts as received: true for
// "确定".
QCoro::Task<bool> confirmMoneyReceived(QWidget* over, QString text);

} // namespace checkout
