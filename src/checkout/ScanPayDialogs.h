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

// Shown while a pending scan payment is asked about: what is going on, and
// "停止等待" (the back key too), which stops the asking. It does not close
// itself: whoever asks closes it when the asking ends.
class PaymentWaitingDialog : public kit::BaseCommonDialog {
    Q_OBJECT
public:
    explicit PaymentWaitingDialog(std::function<void()> leave, QWidget* parent = nullptr);

    QAbstractButton* leaveButton() const { return leave_; }
    // The second line: asking, then how often the provider was asked.
    QString askingText() const;
    void setAsked(int times);

    static inline const QString kWaiting = QStringLiteral("等待顾客支付...");
    static inline const QString kAsking = QStringLiteral("正在查询支付结果，请稍候");
    static QString askedText(int times) { return QStringLiteral("已查询%1次，仍在等待支付结果").arg(times); }
    static inline const QString kLeave = QStringLiteral("停止等待");

protected:
    double dialogWidth() const override { return 560; }
    double dialogHeight() const override { return 380; }
    QWidget* buildTitle() override { return nullptr; }
    QWidget* buildContent() override;
    void onCloseButtonClick() override;

private:
    std::function<void()> onLeave_;
    QAbstractButton* leave_ = nullptr;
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
    void showPaymentWaiting(std::function<void()> leave) override;
    void hidePaymentWaiting() override;
    void paymentAsked(int times) override;

private:
    QPointer<QWidget> over_;
    QPointer<PaymentWaitingDialog> dialog_;
};

// The "交易失败" dialog of a scan payment that did not go through, over
// `over`: true for "已收到钱款", false for "取消" or the back key. A touch
// outside does not close it.
QCoro::Task<bool> askFailedScanPayment(QWidget* over, QString title, QString content);
// The second question before such a payment counts as received: true for
// "确定".
QCoro::Task<bool> confirmMoneyReceived(QWidget* over, QString text);

} // namespace checkout
