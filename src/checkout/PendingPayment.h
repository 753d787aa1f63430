#pragma once

// A scan payment whose outcome is not known yet - the provider answered
// "waiting" (9), or the save with the payment got no answer at all - is asked
// about again before it counts as failed, so that the customer is never
// charged a second time for money that is still on its way. The quick scan
// pay of the sale screens, the checkout and the member payment page all ask
// through the one poller here; the payment itself stays in the record of
// payments in flight (localdb::PaymentsInFlight) until it is settled.

#include "backend/RequestError.h"
#include "checkout/PaymentResult.h"
#include "core/Json.h"
#include "model/pay/PayResult.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace checkout {

// Which way the money of a scan payment goes: taken from the customer, or
// paid back to them (a refund). The dialogs about it say it in its words.
enum class PayDirection { Payment, Refund };

// What the cashier sees while a pending payment is asked about: the waiting
// dialog. `leave` stops the asking at once; the payment's outcome then counts
// as not known.
class PaymentWaitingUi {
public:
    virtual ~PaymentWaitingUi() = default;
    virtual void showPaymentWaiting(std::function<void()> leave, PayDirection direction) = 0;
    virtual void hidePaymentWaiting() = 0;
    // The provider was asked `times` times so far and the payment is still
    // not known; the next question follows after the pause. `backEndSaid`:
    // the back end's own words refusing the questions ("支付单号不存在"),
    // empty while it gave none.
    virtual void paymentAsked(int /*times*/, const QString& /*backEndSaid*/) {}
};

// The clock and the pause between two questions; tests put their own in.
struct PollPace {
    std::function<qint64()> nowMs;
    // None: the till's own pause, which the cashier's leave cuts short.
    std::function<QCoro::Task<void>(QObject* context, int ms)> sleep;

    static PollPace fromTill();
};

class PendingPaymentPoller : public QObject {
public:
    // Asked again at this pace, for this long, unless the installation
    // settings "pay_query_interval_ms" and "pay_query_limit_ms" say otherwise.
    static constexpr int kIntervalMs = 3000;
    static constexpr int kLimitMs = 60000;
    // The pace and the limit in use (the settings, read at each poll).
    static int intervalMs();
    static int limitMs();

    explicit PendingPaymentPoller(PollPace pace = PollPace::fromTill(), QObject* parent = nullptr);
    ~PendingPaymentPoller() override;

    struct Answer {
        // The provider's last answer; none while no question got through.
        std::optional<model::PayResultDtoEntity> last;
        // The cashier stopped waiting.
        bool left = false;
        // The back end's own words when it refused the last question it
        // answered ("支付单号不存在"): the payment stays unknown, the cashier
        // is shown them. Empty once it answered with a state, or while it
        // gave no words (a question without answer keeps what it said).
        QString backEndSaid;
        // Pending while there is no answer or it still says "9".
        PayOutcome outcome() const;
    };

    // Asks about the payment `outNo` at once, then every intervalMs() until
    // its outcome is known, the cashier leaves or limitMs() have passed;
    // `waiting` (may be null) shows meanwhile. A question that fails, or
    // that the back end refuses, leaves the payment unknown and is asked
    // again at the next turn. `billMap` is the bill the payment is for
    // (an empty map for a payment without bill).
    QCoro::Task<Answer> poll(PaymentWaitingUi* waiting, QString outNo, QString paywayId, core::Json billMap,
                             PayDirection direction = PayDirection::Payment);
    // The cashier's "停止等待": the wait ends on the next turn of the event
    // loop, in a pause as while a question is out. Such a question is not
    // waited for; its answer, when it comes, is not read.
    void leave();
    bool running() const { return running_; }


private:
    // One question; none when the cashier left before its answer came.
    QCoro::Task<std::optional<backend::Result<model::PayResultDtoEntity>>> ask(QString outNo, QString paywayId,
                                                                                core::Json billMap);
    QCoro::Task<void> pause(int ms);
    // Suspends until `wake` times out: at its interval, or at once when
    // the cashier leaves or the question it stands for is answered.
    static QCoro::Task<void> sleepOn(QTimer* wake);

    PollPace pace_;
    bool leave_ = false;
    bool running_ = false;
    // What the poll waits on now (the till's own pause, or a question); the
    // cashier's leave, or the poller's end, makes it time out at once.
    QPointer<QTimer> wake_;
};

} // namespace checkout
