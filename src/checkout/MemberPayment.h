#pragma once

#include "checkout/PaymentLine.h"
#include "checkout/PendingPayment.h"
#include "member/MemberPaymentOpener.h"
#include "model/pay/PayResult.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace checkout {

// What the paid-membership payment needs of the till; tests put doubles in.
struct MemberPaymentServices {
    // The payment-code scan dialog: the code, or none when closed without.
    std::function<QCoro::Task<std::optional<QString>>()> scan;
    std::function<void(const QString&)> toast;
    std::function<void(const QString&)> errorToast;
    std::function<void(const QString&)> speak;
    std::function<void(bool success)> sound;
    std::function<QCoro::Task<bool>(QObject* context, model::CashBoxPaymentRequestDto record)> uploadCashBox;
    std::function<QCoro::Task<void>(QObject* context)> openDrawer;
    std::function<qint64()> nowMs;
    // The pause between two questions about a pending payment; none: the
    // till's own, which the cashier's leave cuts short.
    std::function<QCoro::Task<void>(QObject* context, int ms)> sleep;
    // The waiting dialog while a pending payment is asked about (may be none).
    std::shared_ptr<PaymentWaitingUi> waiting;
    // The till's log (a paid outside payment left unsaved, by whom, when).
    std::function<void(const QString&)> log;

    // The till's own, over the page `page`.
    static MemberPaymentServices fromTill(QWidget* page);
};

// The money side of the paid-membership payment page, without widgets: the
// payment lines, what was received and the change, scan-to-pay, the save
// the money is for, and the cash record with the drawer after it.
class MemberPayment : public QObject {
    Q_OBJECT
public:
    MemberPayment(member::MemberPaymentRequest request, std::vector<settings::StorePayway> ways,
                  MemberPaymentServices services, QObject* parent = nullptr);

    const member::MemberPaymentRequest& request() const { return request_; }
    const PaymentLines& lines() const { return lines_; }
    const core::Decimal& received() const { return received_; }
    const core::Decimal& change() const { return change_; }
    bool isCombiPay() const { return isCombiPay_; }
    bool isPrint() const { return isPrint_; }
    bool paid() const { return paid_; }
    bool busy() const { return paying_ || committing_; }
    // A scan payment went through and no save has recorded it yet: leaving
    // now loses the money's record.
    bool paidUnsaved() const { return paid_ && !saved_; }
    // The outside number and amount of that payment; empty without one.
    QString paidOutNo() const;
    core::Decimal paidAmount() const;
    // Logs the paid outside payment being left unsaved, with who and when.
    void logLeftUnsaved() const;

    const std::optional<settings::StoreEtype>& salesman() const { return salesman_; }
    void setSalesman(std::optional<settings::StoreEtype> etype) { salesman_ = std::move(etype); }
    QString memo;

    // The panel's change report. Once a scan payment went through, its line
    // keeps the amount charged and stays chosen.
    void onChange(const PaymentEditChange& change);

    // The confirm key: checks the money, takes a scan payment when one is
    // due, then the save. True once the save was recorded (the page then
    // closes). A confirm while a payment or a save runs does nothing.
    QCoro::Task<bool> submit();

    // The lines the save carries: the chosen ones in order, a cash line at
    // its amount less the change.
    std::vector<model::PaymentDto> paidLines() const;

    static inline const QString shortMessage = QStringLiteral("还未收齐款项，请检查付款金额");
    static inline const QString cashBoxFailed = QStringLiteral("新增钱箱记录失败");
    static inline const QString zeroScanMessage = QStringLiteral("聚合支付金额不能为0，请重新输入！");
    static inline const QString leaveUnsavedQuestion =
        QStringLiteral("扫码支付已收款，但还未保存成功。离开后这笔收款需要人工处理，确定离开吗？");

signals:
    void changed();

private:
    void refreshMoney();
    std::optional<std::size_t> scanLine() const;
    QCoro::Task<bool> scanPay(QString code);
    QCoro::Task<bool> commit();
    QCoro::Task<void> checkCash();

    member::MemberPaymentRequest request_;
    MemberPaymentServices services_;
    PaymentLines lines_;
    core::Decimal received_{0};
    core::Decimal change_{0};
    bool isCombiPay_ = false;
    bool isPrint_ = false;
    bool paid_ = false;
    bool saved_ = false;
    bool paying_ = false;
    bool committing_ = false;
    PendingPaymentPoller* poller_ = nullptr;
    std::optional<AtypeInfoBean> paidLine_;
    std::optional<settings::StoreEtype> salesman_;
};

} // namespace checkout
