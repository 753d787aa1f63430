#include "checkout/PendingPayment.h"

#include "core/Alive.h"
#include "model/calls/BillModel.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <utility>

namespace checkout {

namespace {

QHash<QString, QString>& unsettledTrades()
{
    static QHash<QString, QString> trades;
    return trades;
}

} // namespace

// The till's own pause: a timer, or the cashier's leave, whichever comes
// first. It outlives the poller, so a poller deleted while it waits is
// resumed by the timer and finds itself gone.
struct PendingPaymentPoller::Wake {
    std::coroutine_handle<> waiter;
    bool woken = false;

    void wakeUp()
    {
        if (woken)
            return;
        woken = true;
        if (waiter)
            std::exchange(waiter, {}).resume();
    }
    bool await_ready() const noexcept { return woken; }
    void await_suspend(std::coroutine_handle<> h) noexcept { waiter = h; }
    void await_resume() const noexcept {}
};

PollPace PollPace::fromTill()
{
    PollPace p;
    p.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return p;
}

PayOutcome PendingPaymentPoller::Answer::outcome() const
{
    if (!last)
        return PayOutcome::Pending;
    return PaymentResult::outcomeOf(last->status.trimmed());
}

PendingPaymentPoller::PendingPaymentPoller(PollPace pace, QObject* parent)
    : QObject(parent), pace_(std::move(pace))
{
    if (!pace_.nowMs)
        pace_.nowMs = PollPace::fromTill().nowMs;
}

QCoro::Task<PendingPaymentPoller::Answer> PendingPaymentPoller::poll(PaymentWaitingUi* waiting, QString outNo,
                                                                    QString paywayId, core::Json billMap)
{
    const core::Alive alive(this);
    Answer answer;
    leave_ = false;
    running_ = true;
    if (waiting) {
        QPointer<PendingPaymentPoller> self(this);
        waiting->showPaymentWaiting([self] {
            if (self)
                self->leave();
        });
    }
    const qint64 start = pace_.nowMs();
    for (;;) {
        // Quiet: the waiting dialog shows the wait, and a question that
        // fails is only asked again.
        auto reply = co_await model::BillModel::queryPayStatus(this, outNo, paywayId, billMap, true);
        if (!alive)
            co_return answer;
        if (reply.ok())
            answer.last = reply.value();
        if (answer.outcome() != PayOutcome::Pending || leave_
            || pace_.nowMs() - start + kIntervalMs > kLimitMs)
            break;
        co_await pause(kIntervalMs);
        if (!alive)
            co_return answer;
        if (leave_)
            break;
    }
    answer.left = leave_;
    running_ = false;
    if (waiting)
        waiting->hidePaymentWaiting();
    co_return answer;
}

QCoro::Task<void> PendingPaymentPoller::pause(int ms)
{
    if (pace_.sleep) {
        co_await pace_.sleep(this, ms);
        co_return;
    }
    auto wake = std::make_shared<Wake>();
    wake_ = wake;
    QTimer::singleShot(ms, [wake] { wake->wakeUp(); });
    co_await *wake;
}

void PendingPaymentPoller::leave()
{
    leave_ = true;
    // Resumed from the event loop, not from inside the button's click.
    if (auto wake = std::exchange(wake_, nullptr))
        QTimer::singleShot(0, [wake] { wake->wakeUp(); });
}

std::optional<QString> PendingPaymentPoller::unsettledTrade(const QString& vchcode)
{
    const auto it = unsettledTrades().constFind(vchcode);
    if (vchcode.isEmpty() || it == unsettledTrades().constEnd())
        return std::nullopt;
    return *it;
}

void PendingPaymentPoller::keepUnsettledTrade(const QString& vchcode, const QString& outNo)
{
    if (!vchcode.isEmpty() && !outNo.isEmpty())
        unsettledTrades().insert(vchcode, outNo);
}

void PendingPaymentPoller::forgetUnsettledTrade(const QString& vchcode) { unsettledTrades().remove(vchcode); }

} // namespace checkout
