#include "login/sync/InfoSyncRun.h"

#include "core/Alive.h"

#include <QTimer>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>

namespace login {

namespace {
int g_closeDelayMs = 3000;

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

InfoSyncRun::InfoSyncRun(SyncSteps& steps, QObject* parent) : QObject(parent), steps_(steps) {}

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
    emit changed();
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
    emit changed();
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
    SyncStepOutcome outcome;
    try {
        auto step = steps_.syncInfo(this, type);
        outcome = co_await std::move(step);
    } catch (const std::exception& e) {
        outcome = {SyncStepOutcome::Status::Failed, QString::fromUtf8(e.what())};
    }
    if (!alive)
        co_return;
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
    emit changed();
}

QCoro::Task<void> InfoSyncRun::refreshGoods()
{
    const core::Alive alive(this);
    const QString before = message_;
    // Named before the co_await: the report outlives no temporary.
    GoodsSyncProgress report = [this, alive, before](double p, const QString& text) {
        if (!alive)
            return;
        progress_ = p;
        message_ = before + text;
        // Goods leave the failed list as soon as the download reports.
        markDone(SyncInfoType::pType);
        emit changed();
    };
    SyncStepOutcome outcome;
    try {
        auto download = steps_.downloadGoods(this, std::move(report));
        outcome = co_await std::move(download);
    } catch (const std::exception& e) {
        outcome = {SyncStepOutcome::Status::Failed, QString::fromUtf8(e.what())};
    }
    if (!alive || outcome.status == SyncStepOutcome::Status::Done)
        co_return;
    progress_ = 0;
    markFailed(SyncInfoType::pType);
    message_ += QStringLiteral("商品信息同步失败 \n");
    emit changed();
}

} // namespace login
