#include "checkout/PendingPayment.h"

#include "core/Alive.h"
#include "model/calls/BillModel.h"
#include "settings/PreferenceKeys.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <limits>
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

namespace {

// One question on its own: the poll waits for it only as long as the
// cashier does. Its answer lands here and wakes the poll; after the cashier
// left, nobody reads it.
struct OneQuestion {
    std::optional<backend::Result<model::PayResultDtoEntity>> reply;
    QPointer<QTimer> wake;
};

QCoro::Task<void> askOnce(std::shared_ptr<OneQuestion> question, QObject* context, QString outNo, QString paywayId,
                          core::Json billMap)
{
    // Quiet: the waiting dialog shows the wait, and a question that fails
    // is only asked again. Not spoken here: an answer that comes after the
    // cashier left is not read, and says nothing.
    auto reply = co_await model::BillModel::queryPayStatus(context, outNo, paywayId, billMap, true, false);
    question->reply = std::move(reply);
    if (question->wake)
        question->wake->start(0);
}

// Longer than any question may take: the question's answer, the cashier's
// leave or the poller's end wakes it first.
constexpr int kQuestionWakeMs = std::numeric_limits<int>::max();

} // namespace

PendingPaymentPoller::~PendingPaymentPoller()
{
    // A poll waiting on a pause or a question resumes now and finds the
    // poller gone.
    if (wake_)
        wake_->start(0);
}

QCoro::Task<PendingPaymentPoller::Answer> PendingPaymentPoller::poll(PaymentWaitingUi* waiting, QString outNo,
                                                                    QString paywayId, core::Json billMap,
                                                                    PayDirection direction)
{
    const core::Alive alive(this);
    Answer answer;
    leave_ = false;
    running_ = true;
    if (waiting) {
        QPointer<PendingPaymentPoller> self(this);
        waiting->showPaymentWaiting(
            [self] {
                if (self)
                    self->leave();
            },
            direction);
    }
    const qint64 start = pace_.nowMs();
    const int interval = intervalMs();
    const int limit = limitMs();
    // A question is sent only while the cashier still waits.
    for (int asked = 1; !leave_; ++asked) {
        auto reply = co_await ask(outNo, paywayId, billMap);
        if (!alive)
            co_return answer;
        // Once the cashier left, even an answer that came in the same turn
        // is not taken: the payment stays unknown, as leaving said.
        if (leave_)
            break;
        if (reply && reply->ok()) {
            answer.last = reply->value();
            answer.backEndSaid.clear();
        } else if (reply) {
            // A refusal is an answer: the back end knows nothing of the
            // payment now, which the cashier has to weigh. Nothing is read
            // into it here; the payment stays unknown.
            const QString said = PaymentResult::refusalOf(reply->error());
            if (!said.isEmpty()) {
                answer.last.reset();
                answer.backEndSaid = said;
            }
        }
        if (answer.outcome() == PayOutcome::Paid)
            model::BillModel::speakPaidScan(billMap);
        if (answer.outcome() != PayOutcome::Pending || pace_.nowMs() - start + interval > limit)
            break;
        if (waiting)
            waiting->paymentAsked(asked, answer.backEndSaid);
        co_await pause(interval);
        if (!alive)
            co_return answer;
    }
    answer.left = leave_;
    running_ = false;
    if (waiting)
        waiting->hidePaymentWaiting();
    co_return answer;
}

QCoro::Task<std::optional<backend::Result<model::PayResultDtoEntity>>> PendingPaymentPoller::ask(QString outNo,
                                                                                                  QString paywayId,
                                                                                                  core::Json billMap)
{
    auto question = std::make_shared<OneQuestion>();
    auto* wake = new QTimer;
    wake->setSingleShot(true);
    wake->start(kQuestionWakeMs);
    question->wake = wake;
    wake_ = wake;
    {
        // Not awaited: it runs on by itself, and ends by itself when its
        // answer comes, whether anyone still waits for it or not.
        QCoro::Task<void> asking = askOnce(question, this, outNo, paywayId, std::move(billMap));
    }
    if (!question->reply && !leave_)
        co_await sleepOn(wake);
    wake->deleteLater();
    co_return std::move(question->reply);
}

QCoro::Task<void> PendingPaymentPoller::pause(int ms)
{
    if (pace_.sleep) {
        co_await pace_.sleep(this, ms);
        co_return;
    }
    auto* wake = new QTimer;
    wake->setSingleShot(true);
    wake->start(ms);
    wake_ = wake;
    co_await sleepOn(wake);
    wake->deleteLater();
}

QCoro::Task<void> PendingPaymentPoller::sleepOn(QTimer* wake)
{
    // QCoro's own timer await: the waiting coroutine is registered on the
    // timer itself, which nothing can copy away. The timer belongs to no
    // one, so a poller deleted meanwhile is still resumed when it fires and
    // finds itself gone.
    co_await wake;
}

void PendingPaymentPoller::leave()
{
    leave_ = true;
    // The wait times out on the next turn of the event loop, not from
    // inside the button's click.
    if (wake_ && wake_->isActive())
        wake_->start(0);
}

} // namespace checkout
