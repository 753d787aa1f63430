#include "checkout/PendingPayment.h"

#include "core/Alive.h"
#include "model/calls/BillModel.h"
#include "settings/PreferenceKeys.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <utility>

namespace checkout {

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

int PendingPaymentPoller::intervalMs()
{
    const long long ms = settings::prefs::get(settings::keys::payQueryIntervalMs);
    return ms > 0 && ms <= kLimitMs ? int(ms) : kIntervalMs;
}

int PendingPaymentPoller::limitMs()
{
    const long long ms = settings::prefs::get(settings::keys::payQueryLimitMs);
    return ms > 0 && ms <= 10 * kLimitMs ? int(ms) : kLimitMs;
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
    const int interval = intervalMs();
    const int limit = limitMs();
    for (int asked = 1;; ++asked) {
        // Quiet: the waiting dialog shows the wait, and a question that
        // fails is only asked again.
        auto reply = co_await model::BillModel::queryPayStatus(this, outNo, paywayId, billMap, true);
        if (!alive)
            co_return answer;
        if (reply.ok())
            answer.last = reply.value();
        if (answer.outcome() != PayOutcome::Pending || leave_
            || pace_.nowMs() - start + interval > limit)
            break;
        if (waiting)
            waiting->paymentAsked(asked);
        co_await pause(interval);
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
    // QCoro's own timer await: the waiting coroutine is registered on the
    // timer itself, which nothing can copy away. The timer belongs to no
    // one, so a poller deleted meanwhile is still resumed when it fires and
    // finds itself gone.
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    pauseTimer_ = timer;
    timer->start(ms);
    co_await timer;
    timer->deleteLater();
}

void PendingPaymentPoller::leave()
{
    leave_ = true;
    // The pause times out on the next turn of the event loop, not from
    // inside the button's click.
    if (pauseTimer_ && pauseTimer_->isActive())
        pauseTimer_->start(0);
}

} // namespace checkout
