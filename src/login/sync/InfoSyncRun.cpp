#include "login/sync/InfoSyncRun.h"

#include "core/Alive.h"

#include <QTimer>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>

namespace login {

namespace {
int g_closeDelayMs = 3000;
int g_stallMs = 20000;

// A step, run on its own: its end goes to `end`, where it counts only if
// the step was not left meanwhile (the first end counts). A run that went
// meanwhile hears it too, and so stops waiting.
QCoro::Task<void> runSyncStep(std::function<QCoro::Task<SyncStepOutcome>(QObject*)> call, QPointer<QObject> context,
                              std::shared_ptr<SyncStepEnd> end)
{
    SyncStepOutcome outcome;
    try {
        auto step = call(context.data());
        outcome = co_await std::move(step);
    } catch (const std::exception& e) {
        outcome = {SyncStepOutcome::Status::Failed, QString::fromUtf8(e.what())};
    }
    end->end(std::move(outcome));
}

const QString& leftText()
{
    static const QString text = QStringLiteral("已取消");
    return text;
}

bool isBasicInfo(SyncInfoType type)
{
    return type == SyncInfoType::permissionConfig || type == SyncInfoType::promotion
        || type == SyncInfoType::storeInfo;
}
} // namespace

QString syncLabel(SyncInfoType type)
{
    switch (type) {
    case SyncInfoType::pType:
        return QStringLiteral("商品信息");
    case SyncInfoType::permissionConfig:
        return QStringLiteral("职员权限和系统配置");
    case SyncInfoType::storeInfo:
        return QStringLiteral("门店资料和设置");
    case SyncInfoType::promotion:
        return QStringLiteral("促销信息");
    case SyncInfoType::scoreConfiguration:
        return QStringLiteral("积分策略");
    }
    return {};
}

int InfoSyncRun::defaultCloseDelayMs() { return g_closeDelayMs; }
void InfoSyncRun::setDefaultCloseDelayMsForTests(int ms) { g_closeDelayMs = ms; }
int InfoSyncRun::defaultStallMs() { return g_stallMs; }
void InfoSyncRun::setDefaultStallMsForTests(int ms) { g_stallMs = ms; }

void SyncStepEnd::end(std::optional<SyncStepOutcome> outcome)
{
    if (over_)
        return;
    over_ = true;
    outcome_ = std::move(outcome);
    emit ended();
}

InfoSyncRun::InfoSyncRun(SyncSteps& steps, QObject* parent) : QObject(parent), steps_(steps)
{
    stall_.setSingleShot(true);
    connect(&stall_, &QTimer::timeout, this, [this] {
        if (!stepContext_)
            return;
        stalled_ = true;
        emit changed();
    });
}

void InfoSyncRun::progressed()
{
    stalled_ = false;
    if (stepContext_)
        stall_.start(std::max(stallMs, 1));
    else
        stall_.stop();
    emit changed();
}

void InfoSyncRun::leaveStep()
{
    if (!stepContext_ || !stepEnd_)
        return;
    // Gone first, so that nothing of the step reaches the run any more.
    delete stepContext_.data();
    stepEnd_->end(std::nullopt);
}

QCoro::Task<std::optional<SyncStepOutcome>> InfoSyncRun::awaitStep(StepCall& call)
{
    const core::Alive alive(this);
    const QPointer<QObject> context = new QObject(this);
    auto end = std::make_shared<SyncStepEnd>();
    stepContext_ = context;
    stepEnd_ = end;
    // The step's stall clock starts; the dialog hears of it with the step's
    // first change.
    stalled_ = false;
    stall_.start(std::max(stallMs, 1));
    runSyncStep(std::move(call), context, end).then([] {});
    // A step that ended before it ever waited has its outcome already.
    if (!end->over())
        co_await qCoro(end.get(), &SyncStepEnd::ended);
    // The run may be gone by now (the dialog closed): only `end` is ours.
    if (!alive)
        co_return end->outcome();
    stepContext_ = nullptr;
    stepEnd_.reset();
    stalled_ = false;
    stall_.stop();
    // The step is over; its context goes with it.
    if (context)
        context->deleteLater();
    co_return end->outcome();
}

void InfoSyncRun::markFailed(SyncInfoType type)
{
    if (std::find(failed_.begin(), failed_.end(), type) == failed_.end())
        failed_.push_back(type);
}

void InfoSyncRun::markDone(SyncInfoType type)
{
    failed_.erase(std::remove(failed_.begin(), failed_.end(), type), failed_.end());
}

QCoro::Task<bool> InfoSyncRun::start(std::vector<SyncInfoType> types)
{
    if (running_)
        co_return false;
    const core::Alive alive(this);
    running_ = true;
    progressed();
    for (const auto type : types) {
        if (type == SyncInfoType::pType)
            co_await refreshGoods();
        else
            co_await syncInfo(type);
        if (!alive)
            co_return false;
    }
    if (!failed_.empty())
        basicInfoFailed_ = std::any_of(failed_.begin(), failed_.end(), isBasicInfo);
    running_ = false;
    progressed();
    // A precise timer: a coarse one may fire up to 5 % early.
    QTimer wait;
    wait.setTimerType(Qt::PreciseTimer);
    wait.setSingleShot(true);
    wait.start(closeDelayMs);
    co_await wait;
    if (alive && !running_ && failed_.empty())
        emit finished();
    co_return true;
}

QCoro::Task<void> InfoSyncRun::syncInfo(SyncInfoType type)
{
    const core::Alive alive(this);
    const QString label = syncLabel(type);
    message_ += QStringLiteral("开始同步") + label + QStringLiteral("... \n");
    progress_ = 0;
    emit changed();
    SyncSteps& steps = steps_;
    // Named, not a temporary of the co_await (GCC 12 destroys such a
    // temporary twice).
    StepCall fetch = [&steps, type](QObject* context) { return steps.syncInfo(context, type); };
    const std::optional<SyncStepOutcome> ended = co_await awaitStep(fetch);
    if (!alive)
        co_return;
    const SyncStepOutcome outcome = ended.value_or(SyncStepOutcome{SyncStepOutcome::Status::Failed, leftText()});
    switch (outcome.status) {
    case SyncStepOutcome::Status::Done:
        progress_ = 1;
        markDone(type);
        message_ += label + QStringLiteral("同步完成。 \n\n");
        break;
    case SyncStepOutcome::Status::Empty:
        markFailed(type);
        message_ += label + QStringLiteral("同步失败。 \n\n");
        break;
    case SyncStepOutcome::Status::Failed:
        markFailed(type);
        message_ += label + QStringLiteral("同步失败。") + outcome.error + QStringLiteral(" \n\n");
        break;
    }
    progressed();
}

QCoro::Task<void> InfoSyncRun::refreshGoods()
{
    const core::Alive alive(this);
    const QString before = message_;
    SyncSteps& steps = steps_;
    // Named, not a temporary of the co_await (GCC 12 destroys such a
    // temporary twice).
    StepCall download = [this, alive, before, &steps](QObject* context) {
        // Reports only while the step is the one under way: a download left
        // behind writes nothing here.
        const QPointer<QObject> step(context);
        GoodsSyncProgress report = [this, alive, before, step](double p, const QString& text) {
            if (!alive || !step)
                return;
            progress_ = p;
            message_ = before + text;
            // Goods leave the failed list as soon as the download reports.
            markDone(SyncInfoType::pType);
            progressed();
        };
        return steps.downloadGoods(context, std::move(report));
    };
    const std::optional<SyncStepOutcome> ended = co_await awaitStep(download);
    if (!alive)
        co_return;
    const SyncStepOutcome outcome = ended.value_or(SyncStepOutcome{SyncStepOutcome::Status::Failed, leftText()});
    if (outcome.status == SyncStepOutcome::Status::Done)
        co_return;
    progress_ = 0;
    markFailed(SyncInfoType::pType);
    // Why, as the other steps say it: too large, not an answer the till
    // reads, the back end's refusal, no network.
    if (outcome.error.isEmpty())
        message_ += QStringLiteral("商品信息同步失败 \n");
    else
        message_ += QStringLiteral("商品信息同步失败。") + outcome.error + QStringLiteral(" \n");
    progressed();
}

} // namespace login
