#pragma once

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
    std::function<QCoro::Task<void>(QObject* context, int ms)> sleep;
    // The till's log (who confirmed a payment by hand, and when).
    std::function<void(const QString&)> log;

    static ScanPayServices fromTill();
};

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
    // screen disables the button and hotkey meanwhile); a start while it is
    // true does nothing, so one bill never has two payments under way.
    bool running() const { return running_; }

    // The entry: the scan-pay button and hotkey.
    QCoro::Task<void> quickScanPayBill();
    // Scans the payment code for a validated copy and pays.
    QCoro::Task<void> checkPay(model::GoodsBillDto copy);
    QCoro::Task<void> payAndSaveGoods(model::GoodsBillDto copy);
    // The failure dialog. finalFailure: the provider said the payment did
    // not go through, so "取消" may drop the saved bill; an unknown outcome
    // (still pending, no answer) keeps it.
    QCoro::Task<void> showErrorInfo(QString message, model::GoodsBillDto bill, QString status = QStringLiteral("-1"),
                                    bool finalFailure = true);
    QCoro::Task<void> scanPaySuccessAndNewGoodsBill(model::GoodsBillDto bill);
    // A paid bill makes way for a new empty bill without member.
    void setScanPaySuccess();
    // The cashier leaves the waiting dialog of a pending payment: no more
    // queries, the payment counts as not known.
    void leaveWaiting() { leaveWaiting_ = true; }

    // A pending payment is asked about again at this pace, for this long.
    static constexpr int kPollIntervalMs = 3000;
    static constexpr int kPollLimitMs = 60000;

    static inline const QString kFailedTitle = QStringLiteral("交易失败");
    static inline const QString kFailedContent = QStringLiteral("如果确认已收到钱款，可以手动选择！错误信息：");
    static inline const QString kCancelledSpeech = QStringLiteral("顾客取消扫码支付");
    static inline const QString kFailedSpeech = QStringLiteral("扫码支付失败，请稍后再试");
    static inline const QString kConfirmReceived = QStringLiteral("请再次确认已收到顾客的钱款");

private:
    QCoro::Task<void> paid(model::GoodsBillDto copy);
    // Asks about a pending payment until it is known, the cashier leaves or
    // the time is up, and acts on the last answer.
    QCoro::Task<void> pollPending(model::GoodsBillDto copy, model::GoodsBillDto saved);

    BillSubmit& submit_;
    ScanPayServices services_;
    bool running_ = false;
    bool leaveWaiting_ = false;
};

} // namespace sale
