#pragma once

#include "checkout/PendingPayment.h"
#include "core/Decimal.h"
#include "core/Json.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "sale/BillSubmit.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

namespace sale {

// What quick scan pay uses of the till besides the back end; tests replace
// single members (a test clock above all).
struct ScanPayServices {
    std::function<void(const QString&)> speak;
    // The short success or failure sound.
    std::function<void(bool success)> sound;
    // Prints a paid sale bill; vipStore is the member's stored value.
    std::function<QCoro::Task<void>(QObject* context, model::GoodsBillDto bill, core::Decimal vipStore)> print;
    std::function<qint64()> nowMs;
    // The pause between two questions about a pending payment; none: the
    // till's own, which the cashier's leave cuts short.
    std::function<QCoro::Task<void>(QObject* context, int ms)> sleep;
    // The till's log (who confirmed a payment by hand, and when).
    std::function<void(const QString&)> log;

    static ScanPayServices fromTill();
    checkout::PollPace pace() const { return {nowMs, sleep}; }
};

// A scan payment that did not go through, or whose outcome is not known, as
// the dialog about it shows it.
struct FailedScanPayment {
    // Shown after "错误信息：" (not at all when empty).
    QString message;
    // Status "4": the customer cancelled (the speech says so).
    bool cancelledByCustomer = false;
    // The provider said the payment did not go through, so "取消" drops the
    // saved bill; an unknown outcome (still pending, no answer) keeps it.
    bool finalFailure = true;
    // The back end's own words refusing the last question about an unknown
    // payment ("支付单号不存在"): the dialog names them, and so does the
    // second question before the money counts as received.
    QString backEndSaid;
};

// Whether the money of `bill` goes back to the customer: a return, or an
// exchange whose total is below 0.
bool paysBack(const model::GoodsBillDto& bill);

// What the dialog about a payment that did not end paid says. A final
// failure is "交易失败"; an outcome not known says so, never "failed". A
// refund speaks of the refund the customer got, not of money received.
struct FailedPaymentWords {
    QString title;
    QString content;
    // The button by which the cashier marks it done by hand.
    QString received;
    // The second question before it counts as done.
    QString confirm;

    static FailedPaymentWords of(const FailedScanPayment& failed, bool refund);
};

// How the "交易失败" dialog ended: the money was marked received by hand,
// the cashier cancelled, or the screen went meanwhile.
enum class FailedPaymentEnd { Received, Cancelled, Gone };

// Sounds the failure (and speaks it when it is known), then shows the "交易失败" dialog until the
// cashier cancels or the payment is marked received. Marking it received
// needs a second yes, is logged with who and when, and posts the saved
// bill's pay state (`bill` takes whetherPost); a failed post is said and the
// dialog comes again. The bill's code and salesman are then kept as the last
// ones. "取消" drops the saved bill only after a final failure. `bill` must
// outlive the task; nothing is touched once `context` is gone.
QCoro::Task<FailedPaymentEnd> askAboutFailedPayment(QObject* context, SubmitUi& ui, const ScanPayServices& services,
                                                    FailedScanPayment failed, model::GoodsBillDto& bill);

// Quick scan pay: closes a sale without the checkout. The bill is checked,
// validated by the back end on a copy, the customer's payment code is
// scanned, and the bill is saved and paid in one call; a paid bill makes way
// for a new one, a failed payment ends in the "交易失败" dialog.
class ScanPay : public QObject {
public:
    // The submission and its page outlive this object.
    explicit ScanPay(BillSubmit& submit, ScanPayServices services = ScanPayServices::fromTill(),
                     QObject* parent = nullptr);

    // The pay request of the last accepted code: "paywayId", "tradeAmount",
    // "authCode", "outNo".
    core::Json scanPayInfo = core::Json::object();
    // From an accepted code until the payment's outcome is known.
    bool scanPaying = false;
    std::function<void()> onScanPaySuccess;

    // True from the start of quick scan pay until it is idle again (the
    // screen disables the button and hotkey meanwhile, and the submission
    // refuses every other settling action); a start while it is true does
    // nothing, so one bill never has two payments under way.
    bool running() const { return running_; }
    // Called each time running() turns true or false.
    std::function<void()> onRunningChanged;

    // The entry: the scan-pay button and hotkey.
    QCoro::Task<void> quickScanPayBill();
    // Scans the payment code for a validated copy and pays.
    QCoro::Task<void> checkPay(model::GoodsBillDto copy);
    QCoro::Task<void> payAndSaveGoods(model::GoodsBillDto copy);
    // The failure dialog; `bill` is the saved bill. A payment known failed
    // (`failedNote`) ends its record failed only once the cashier did not
    // mark the money received; marked received, it ends saved.
    QCoro::Task<void> showErrorInfo(FailedScanPayment failed, model::GoodsBillDto bill, QString failedNote = {});
    QCoro::Task<void> scanPaySuccessAndNewGoodsBill(model::GoodsBillDto bill);
    // A paid bill makes way for a new empty bill without member.
    void setScanPaySuccess();
    // The cashier leaves the waiting dialog of a pending payment: no more
    // queries, the payment counts as not known.
    void leaveWaiting() { poller_->leave(); }

    // What the flow uses of the till; tests on the real screens put their
    // own printer and voice in (the pace is taken when this is made).
    ScanPayServices& services() { return services_; }

    static inline const QString kFailedTitle = QStringLiteral("交易失败");
    static inline const QString kFailedContent = QStringLiteral("如果确认已收到钱款，可以手动选择！错误信息：");
    static inline const QString kRefundFailedContent = QStringLiteral("如果确认顾客已收到退款，可以手动选择！错误信息：");
    static inline const QString kUnknownTitle = QStringLiteral("支付结果未知");
    static inline const QString kRefundUnknownTitle = QStringLiteral("退款结果未知");
    static inline const QString kUnknownContent =
        QStringLiteral("未能确认顾客是否已付款，如果确认已收到钱款，可以手动选择！");
    static inline const QString kRefundUnknownContent =
        QStringLiteral("未能确认退款是否已到账，如果确认顾客已收到退款，可以手动选择！");
    static inline const QString kErrorInfo = QStringLiteral("错误信息：");
    static inline const QString kBackEndSaid = QStringLiteral("后台答复：");
    static inline const QString kReceived = QStringLiteral("已收到钱款");
    static inline const QString kRefunded = QStringLiteral("已完成退款");
    static inline const QString kCancelledSpeech = QStringLiteral("顾客取消扫码支付");
    static inline const QString kFailedSpeech = QStringLiteral("扫码支付失败，请稍后再试");
    static inline const QString kConfirmReceived = QStringLiteral("请再次确认已收到顾客的钱款");
    static inline const QString kConfirmRefunded = QStringLiteral("请再次确认顾客已收到退款");
    // The record of the payment could not be written: nothing is sent.
    static inline const QString kNotRecorded = QStringLiteral("支付记录无法保存，未发起支付：");

private:
    // `how` goes into the payment's record when it ends.
    QCoro::Task<void> paid(model::GoodsBillDto copy, QString how);
    // Asks about a payment whose outcome is not known until it is, the
    // cashier leaves or the time is up, and acts on the last answer.
    QCoro::Task<void> pollPending(model::GoodsBillDto copy, model::GoodsBillDto saved);

    BillSubmit& submit_;
    ScanPayServices services_;
    checkout::PendingPaymentPoller* poller_ = nullptr;
    // The record of the running payment.
    BillFlight flight_;
    bool running_ = false;
};

} // namespace sale
