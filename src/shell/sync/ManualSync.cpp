/*
 * Holds the ticked rows of the manual sync and runs the sync without knowing its window. steps()
 * turns the ticks into sync steps, and syncNow() passes them through the replace gate and the
 * opener before firing the sale events. The gate is shared by all instances and is set from
 * outside.
 */
#include "shell/sync/ManualSync.h"

#include "core/Seams.h"
#include "sale/SaleEventBus.h"

#include <algorithm>

namespace shell {

using login::SyncInfoType;

std::function<QCoro::Task<bool>()>& ManualSyncChoice::replaceGate()
{
    static std::function<QCoro::Task<bool>()> gate;
    return gate;
}
TILL_SEAM("shell::ManualSyncChoice::setReplaceGate", ManualSyncChoice::replaceGate());

void ManualSyncChoice::setReplaceGate(std::function<QCoro::Task<bool>()> gate) { replaceGate() = std::move(gate); }

ManualSyncChoice::ManualSyncChoice()
    : rows_{{QStringLiteral("商品信息"), false, SyncInfoType::pType},
            {QStringLiteral("门店资料和设置"), false, SyncInfoType::storeInfo},
            {QStringLiteral("职员权限和系统配置"), false, SyncInfoType::permissionConfig}}
{
}

// An index outside the rows is ignored.
void ManualSyncChoice::toggle(int row)
{
    if (row >= 0 && row < static_cast<int>(rows_.size()))
        rows_[row].selected = !rows_[row].selected;
}

std::vector<SyncInfoType> ManualSyncChoice::steps() const
{
    std::vector<SyncInfoType> steps;
    for (const auto& row : rows_)
        if (row.selected)
            steps.push_back(row.syncInfoType);
    // With the first two rows ticked the result is pType, storeInfo, scoreConfiguration. The check
    // keeps scoreConfiguration from appearing twice should a row ever carry it.
    const auto has = [&steps](SyncInfoType t) { return std::find(steps.begin(), steps.end(), t) != steps.end(); };
    if (has(SyncInfoType::storeInfo) && !has(SyncInfoType::scoreConfiguration))
        steps.push_back(SyncInfoType::scoreConfiguration);
    return steps;
}

QCoro::Task<ManualSyncChoice::Outcome> ManualSyncChoice::syncNow(Opener open,
                                                                 std::function<void(const QString&)> notify) const
{
    // Taken before the first suspension, so ticks changed during the sync have no effect on it.
    // Nothing after this line reads rows_.
    const auto chosen = steps();
    if (chosen.empty()) {
        if (notify)
            notify(QString::fromUtf8(kNothingChosenMessage));
        co_return Outcome::NothingChosen;
    }
    // The sale screen starts over after the sync: its bill passes the gate
    // of its payments in flight before anything is loaded.
    if (replaceGate()) {
        // An empty gate function must not be called, hence the test above; with no gate the sync
        // goes straight on.
        auto gate = replaceGate()();
        if (!co_await gate)
            co_return Outcome::Blocked;
    }
    const bool goods = std::find(chosen.begin(), chosen.end(), SyncInfoType::pType) != chosen.end();
    // False means the sync dialog was left for the login, so no sale screen is told anything.
    if (!co_await open(chosen))
        co_return Outcome::Left;
    // The sale screens start over with what was loaded.
    if (goods) {
        sale::SaleEventBus::fire(sale::SaleEvents::doClear);
        sale::SaleEventBus::fire(sale::SaleEvents::refreshSearchedGoods);
    }
    sale::SaleEventBus::fire(sale::SaleEvents::updateSaleBillView);
    co_return Outcome::Synced;
}

} // namespace shell
