#include "login/sync/InfoSyncRun.h"

#include "backend/Connectivity.h"
#include "backend/HttpClientManager.h"
#include "backend/ShopConfigModel.h"
#include "backend/StoreModel.h"
#include "core/Alive.h"
#include "localdb/GoodsDownload.h"
#include "localdb/OfflineSellingValues.h"
#include "model/calls/BillModelOther.h"
#include "pricing/promotion/PromotionList.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpTool.h"

namespace login {

namespace {

using Status = SyncStepOutcome::Status;

SyncStepOutcome failedWith(const backend::RequestError& e) { return {Status::Failed, e.message}; }

// A step whose dialog went, or that the cashier left, while it fetched:
// it keeps nothing of the late answer.
SyncStepOutcome leftBehind() { return {Status::Failed, QString()}; }

// A store that did not keep the value fails the step; the stores report no
// reason of their own.
SyncStepOutcome stored(bool kept)
{
    return kept ? SyncStepOutcome{} : SyncStepOutcome{Status::Failed, QString()};
}

class BackendSyncSteps : public SyncSteps {
public:
    QCoro::Task<SyncStepOutcome> syncInfo(QObject* context, SyncInfoType type) override
    {
        switch (type) {
        case SyncInfoType::permissionConfig:
            co_return co_await permissionConfig(context);
        case SyncInfoType::storeInfo:
            co_return co_await storeInfo(context);
        case SyncInfoType::promotion:
            co_return co_await promotion(context);
        case SyncInfoType::scoreConfiguration:
            co_return co_await scoreConfiguration(context);
        case SyncInfoType::pType:
            break;
        }
        co_return SyncStepOutcome{Status::Failed, QString()};
    }

    QCoro::Task<SyncStepOutcome> downloadGoods(QObject* context, GoodsSyncProgress progress) override
    {
        // The download stops when the dialog goes: nothing is switched then.
        const auto cancel = localdb::DownloadCancel::whenDestroyed(context);
        auto download = localdb::GoodsDownload::startSync(std::move(progress), cancel, context);
        const auto r = co_await std::move(download);
        if (r.ok())
            co_return SyncStepOutcome{};
        // Without a network, that is the reason, whatever the transport
        // made of it.
        if (backend::connectivity().state() == backend::Connectivity::State::None)
            co_return SyncStepOutcome{Status::Failed, QString::fromUtf8(backend::kNoNetworkMessage)};
        co_return SyncStepOutcome{Status::Failed, r.error};
    }

private:
    static QCoro::Task<SyncStepOutcome> permissionConfig(QObject* context)
    {
        const core::Alive alive(context);
        const auto r = co_await backend::ShopConfigModel::getSysConfigAndPermission(context);
        if (!alive)
            co_return leftBehind();
        if (!r)
            co_return failedWith(r.error());
        // Each part is kept as it came; an absent part keeps nothing.
        if (r->permissions && !co_await settings::SpTool::savePermission(r->permissions))
            co_return stored(false);
        if (r->qiniuConfigDTO && !co_await settings::SpTool::saveQiNiuConfig(r->qiniuConfigDTO))
            co_return stored(false);
        co_await backend::ShopConfigModel::saveAllSystemConfig(r->systemConfig);
        // The rights and the configuration as an offline sale will need them.
        localdb::OfflineSellingValues::keepLater();
        co_return SyncStepOutcome{};
    }

    static QCoro::Task<SyncStepOutcome> storeInfo(QObject* context)
    {
        const auto saved = settings::SpTool::getStoreInfo();
        const QString otypeId = saved ? saved->otypeId.value_or(QString()) : QString();
        const core::Alive alive(context);
        const auto r = co_await backend::StoreModel::getStoreInfo(context, otypeId, false);
        if (!alive)
            co_return leftBehind();
        if (!r)
            co_return failedWith(r.error());
        const bool kept = co_await settings::SpTool::saveStoreInfo(r.value());
        localdb::OfflineSellingValues::keepLater();
        co_return stored(kept);
    }

    static QCoro::Task<SyncStepOutcome> promotion(QObject* context)
    {
        const core::Alive alive(context);
        const auto automation = co_await model::BillModelOther::getPromotionAutomation(context);
        if (!automation)
            co_return failedWith(automation.error());
        // A dialog closed meanwhile fetches nothing more.
        if (!alive)
            co_return SyncStepOutcome{Status::Empty, QString()};
        const auto r = co_await pricing::PromotionModel::getFullPromotionList(context, false);
        if (!alive)
            co_return leftBehind();
        if (!r)
            co_return failedWith(r.error());
        if (!r.value())
            co_return SyncStepOutcome{Status::Empty, QString()};
        co_return stored(co_await pricing::PromotionListCache::savePromotionList(*r.value()));
    }

    static QCoro::Task<SyncStepOutcome> scoreConfiguration(QObject* context)
    {
        const core::Alive alive(context);
        const auto r = co_await model::BillModelOther::getScoreConfiguration(context);
        if (!alive)
            co_return leftBehind();
        if (!r)
            co_return failedWith(r.error());
        // No rules is an answer too: what was kept before goes.
        if (!r.value())
            co_return stored(co_await settings::prefs::remove(settings::keys::scoreConfiguration));
        co_return stored(co_await settings::SpTool::saveScoreConfiguration(*r.value()));
    }
};

} // namespace

SyncSteps& backendSyncSteps()
{
    static BackendSyncSteps steps;
    return steps;
}

} // namespace login
