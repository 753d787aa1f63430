#pragma once

#include "checkout/MemberFlights.h"
#include "checkout/PaymentLine.h"
#include "checkout/PendingPayment.h"
#include "localdb/PaymentsInFlight.h"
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
    // The slip of a payment an earlier page took, found recorded: printed
    // when receipt printing is on, as the answered payment's would have been.
    std::function<void(const devices::RechargeSlipTexts& texts)> printSlip;
    std::function<qint64()> nowMs;
    // The pause between two questions about a pending payment; none: the
    // till's own, which the cashier's leave cuts short.
    std::function<QCoro::Task<void>(QObject* context, int ms)> sleep;
    // The waiting dialog while a pending payment is asked about (may be none).
    std::shared_ptr<PaymentWaitingUi> waiting;
    // The till's log (a paid outside payment left unsaved, by whom, when).
    std::function<void(const QString&)> log;
    // What the cashier says of a payment whose outcome the provider cannot
    // tell (`content` says which): it was received, it was not, or ask later.
    // Either claim is confirmed by `confirm` (true for "确定") and logged.
    enum class UnknownChoice { Later, Received, NotReceived };
    std::function<QCoro::Task<UnknownChoice>(QString content)> askUnknown;
    std::function<QCoro::Task<bool>(QString text)> confirm;
    // What the cashier says of an earlier payment taken by hand whose post
    // is not found among the member's records (`content` says which): true
    // to give it up ("作废上一笔"; confirmed by `confirm`, logged), false to
    // see to it later.
    std::function<QCoro::Task<bool>(QString content)> askUnposted;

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
    // now leaves it to be posted later.
    bool paidUnsaved() const { return paid_ && !saved_; }
    // A scan payment of this page whose outcome is not known: not failed,
    // and asked about again before anything else is taken.
    bool outcomeUnknown() const { return unknown_; }
    // The outside number and amount of that payment; empty without one.
    QString paidOutNo() const;
    core::Decimal paidAmount() const;
    // The record of this page's outside payment (0 before one was asked).
    qint64 flightId() const { return flightId_; }
    // The post of money taken by hand (cash, no outside payment) got no
    // answer: it may have been recorded. Its record stays open; the next
    // confirm looks for it before posting again.
    bool postUnknown() const { return handFlightId_ != 0 && postUnknown_; }
    // The record of this page's payment taken by hand (0 before its first
    // post).
    qint64 handFlightId() const { return handFlightId_; }
    // Logs the page being left with its paid or unknown outside payment, or
    // its post of unknown outcome, open, with who and when; the record stays
    // open.
    void logLeftOpen() const;

    const std::optional<settings::StoreEtype>& salesman() const { return salesman_; }
    void setSalesman(std::optional<settings::StoreEtype> etype) { salesman_ = std::move(etype); }
    QString memo;

    // The panel's change report. Once a scan payment went through, its line
    // keeps the amount charged and stays chosen.
    void onChange(const PaymentEditChange& change);

    // The confirm key: first a payment of the same thing left open (on
    // this page or an earlier one) is asked about and settled; then it
    // checks the money, takes a scan payment when one is due (its record
    // written before the request goes out, with a trade number of the
    // till's own), then the save. True once the save was recorded, and
    // also once an earlier page's payment of the same thing is found
    // recorded: that one is completed as its answer would have completed it
    // (its cash booked from its record, the drawer, its slip), nothing is
    // taken here, and the page closes so that a new payment starts with the
    // amount entered again. A confirm while a payment or a save runs does
    // nothing; one after the payment was booked takes nothing and answers
    // true again.
    QCoro::Task<bool> submit();

    // A trade number of the till's own for a member payment: "M", the time
    // in milliseconds and four random digits.
    static QString newTradeNo(qint64 nowMs);

    // The lines the save carries: the chosen ones in order, a cash line at
    // its amount less the change.
    std::vector<model::PaymentDto> paidLines() const;

    static inline const QString shortMessage = QStringLiteral("还未收齐款项，请检查付款金额");
    static inline const QString cashBoxFailed = QStringLiteral("新增钱箱记录失败");
    static inline const QString cashBoxUnsure = QStringLiteral("钱箱记录是否已保存未知，请核对钱箱");
    static inline const QString zeroScanMessage = QStringLiteral("聚合支付金额不能为0，请重新输入！");
    static inline const QString leaveUnsavedQuestion = QStringLiteral(
        "扫码支付已收款，但还未保存成功。离开后这笔收款保留在未完成的支付中，下次收款或启动时会再次提交，确定离开吗？");
    static inline const QString leaveUnknownQuestion = QStringLiteral(
        "扫码支付的结果还未确认。离开后这笔支付保留在未完成的支付中，下次收款或启动时会再次查询，确定离开吗？");
    static inline const QString leaveUnpostedQuestion = QStringLiteral(
        "收款已提交，但结果未知。离开后这笔收款保留在未完成的支付中，下次收款或启动时会先核对是否已入账，确定离开吗？");
    static inline const QString voidQuestion =
        QStringLiteral("确认作废上一笔收款？作废后上一笔不再提交，钱款请按实际情况退还或重新收款。");
    // A confirm in another way while this page's post of money taken by
    // hand (%1: its ways) is of unknown outcome.
    static inline const QString handPostOpenMessage =
        QStringLiteral("收款已提交，但结果未知。请仍用%1确认，系统会先核对上次提交；核对前不能改用其他方式收款");
    static inline const QString busyMessage = QStringLiteral("正在收款，请稍候");
    static inline const QString unknownMessage = QStringLiteral("支付结果未知，请稍后再次确认");
    static inline const QString notRecordedMessage = QStringLiteral("无法记录这笔支付，请稍后再试");
    static inline const QString earlierFailedMessage = QStringLiteral("上一笔扫码支付未成功，请重新收款");
    static inline const QString receivedQuestion = QStringLiteral("确认已收到顾客的这笔扫码付款？确认后将按已收款保存。");
    static inline const QString notReceivedQuestion =
        QStringLiteral("确认顾客没有付这笔款？确认后这笔支付作废，可以重新收款。");

signals:
    void changed();

private:
    // Go on to take the money; stop here; or an earlier payment of the same
    // thing was found recorded and completed (this page is done).
    enum class Consult { Go, Stop, Found };

    void refreshMoney();
    std::optional<std::size_t> scanLine() const;
    QCoro::Task<Consult> consultOpenPayment();
    QCoro::Task<Consult> consultHandPayment(localdb::PaymentInFlight record);
    bool announceHandPost(const member::MemberPost& post, const core::Json& evidence);
    // The names of the chosen payment ways, as a record of money taken by
    // hand keeps them ("现金", "现金、银行卡").
    QString chosenWayNames() const;
    QCoro::Task<PayOutcome> askAbout(const localdb::PaymentInFlight& record);
    bool adopt(const localdb::PaymentInFlight& record);
    QString flightTitle(const member::MemberPost& post) const;
    QCoro::Task<bool> scanPay(QString code);
    QCoro::Task<bool> commit();
    QCoro::Task<void> checkCash();
    // The cash box record of the cash this payment keeps now; none without
    // a cash line or an id of the till's.
    std::optional<model::CashBoxPaymentRequestDto> cashBoxRecord() const;
    // The drawer after a completed record's cash was booked.
    QCoro::Task<void> openDrawerFor(const MemberFlightEnd& end);
    // An earlier page's payment found recorded and completed: told, its
    // slip and gifts seen to, the drawer open, and the caller handed the
    // answer (Consult::Found).
    QCoro::Task<Consult> endFoundEarlier(localdb::PaymentInFlight record, MemberFlightEnd end);
    void log(const QString& what, const QString& outNo, const core::Decimal& amount) const;

    member::MemberPaymentRequest request_;
    MemberPaymentServices services_;
    PaymentLines lines_;
    core::Decimal received_{0};
    core::Decimal change_{0};
    bool isCombiPay_ = false;
    bool isPrint_ = false;
    bool paid_ = false;
    bool saved_ = false;
    bool unknown_ = false;
    bool paying_ = false;
    bool committing_ = false;
    qint64 flightId_ = 0;
    qint64 handFlightId_ = 0;
    QString handTradeNo_;
    bool postUnknown_ = false;
    QString flightTitle_;
    member::PostOnce once_;
    // What the last post sent carried, as its record was written with it.
    std::optional<member::MemberPost> announced_;
    core::Json announcedEvidence_;
    PendingPaymentPoller* poller_ = nullptr;
    std::optional<AtypeInfoBean> paidLine_;
    std::optional<settings::StoreEtype> salesman_;
};

} // namespace checkout
