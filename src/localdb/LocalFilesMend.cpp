#include "localdb/LocalFilesMend.h"

#include "backend/OfflineMode.h"
#include "backend/OfflineModeChanges.h"
#include "core/Alive.h"
#include "localdb/DatabaseConfig.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/GoodsDownload.h"
#include "localdb/PtypeDbManager.h"
#include "settings/SpTool.h"

#include <exception>

namespace localdb {

namespace {

QPointer<LocalFilesMend>& newestMend()
{
    static QPointer<LocalFilesMend> newest;
    return newest;
}

QString loggedInProfile()
{
    try {
        return settings::SpTool::getLoginUser().profileId.value_or(QString());
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

LocalFilesMend::LocalFilesMend(LocalFilesUi& ui, QObject* screen)
    : QObject(screen)
    , ui_(ui)
    , screen_(screen)
{
    newestMend() = this;
    connect(&DamageNotices::instance(), &DamageNotices::goodsDamaged, this,
            [this](const QString& profileId, qint64) { goodsDamaged(profileId).then([] {}); });
    connect(&DamageNotices::instance(), &DamageNotices::profileDamaged, this,
            [this](const QString& profileId) { mendProfile(profileId).then([] {}); });
    // Back online: a generation still damaged is downloaded now.
    connect(&backend::OfflineModeChanges::instance(), &backend::OfflineModeChanges::changed, this, [this](bool offline) {
        if (!offline && answers() && goodsStillDamaged(loggedInProfile()))
            goodsDamaged(loggedInProfile()).then([] {});
    });
}

bool LocalFilesMend::answers() const { return newestMend() == this; }

bool LocalFilesMend::goodsStillDamaged(const QString& profileId) const
{
    if (profileId.isEmpty() || profileId != loggedInProfile())
        return false;
    try {
        const DatabaseConfig config = DatabaseConfig::load();
        return config.useLocalGoods() && DatabaseHelper::instance().isGoodsDamaged(config.ptypeTableTimestamp);
    } catch (const std::exception&) {
        return false;
    }
}

QCoro::Task<void> LocalFilesMend::atStart()
{
    const core::Alive alive(this);
    const QString profileId = loggedInProfile();
    if (profileId.isEmpty())
        co_return;
    bool profileDamaged = false;
    try {
        DatabaseHelper::instance().database();
    } catch (const DatabaseError& e) {
        profileDamaged = e.damaged();
    }
    if (profileDamaged) {
        co_await mendProfile(profileId);
        if (!alive)
            co_return;
    }
    // The goods file in use, when the goods are read locally: a damaged one
    // is marked there, and its notice sets the mend off. One marked before
    // (a read while the home frame was built, or under a frame gone since)
    // gave its notice to nobody: it is mended from here, in the background
    // as a notice would set it off.
    const bool markedBefore = goodsStillDamaged(profileId);
    try {
        if (DatabaseConfig::load().useLocalGoods())
            PtypeDbManager::currentGeneration();
    } catch (const std::exception&) {
    }
    if (markedBefore)
        goodsDamaged(profileId).then([] {});
}

QCoro::Task<void> LocalFilesMend::goodsDamaged(QString profileId)
{
    if (!answers() || !goodsStillDamaged(profileId) || downloading_)
        co_return;
    const bool offline = backend::OfflineMode::isOffline();
    ui_.tell(offline ? kGoodsDamagedOffline : kGoodsDamaged);
    if (!offline)
        co_await downloadGoods();
}

QCoro::Task<void> LocalFilesMend::downloadGoods()
{
    // A download that runs already (a sync) brings the new generation.
    if (downloading_ || GoodsDownload::isRunning())
        co_return;
    const core::Alive alive(this);
    downloading_ = true;
    const GoodsDownloadResult result =
        co_await GoodsDownload::startSync({}, DownloadCancel::whenDestroyed(this), screen_.data());
    if (!alive)
        co_return;
    downloading_ = false;
    if (result.ok())
        ui_.tell(kGoodsRepaired);
    else if (result.status == GoodsDownloadResult::Status::Failed)
        ui_.tellFailure(kGoodsRepairFailed.arg(result.error));
}

QCoro::Task<void> LocalFilesMend::mendProfile(QString profileId)
{
    if (!answers() || mendingProfile_ || !DatabaseHelper::instance().isProfileDamaged(profileId))
        co_return;
    const core::Alive alive(this);
    mendingProfile_ = true;
    const ProfileRescueReport report = co_await ProfileRescue::run(profileId);
    if (!alive)
        co_return;
    co_await ui_.showReport(ProfileRescue::kTitle, ProfileRescue::describe(report));
    if (alive)
        mendingProfile_ = false;
}

} // namespace localdb
