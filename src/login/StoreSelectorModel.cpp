/*
 * Holds the chosen store and register beside the names shown for them, and carries them from
 * preselection to saving. start() and chooseStore() both end in load(), which fetches the full
 * record and settles the register. generation_ marks the newest load and pending_ counts the
 * unanswered ones; save() sleeps on loadFinished until that count is zero.
 */
#include "login/StoreSelectorModel.h"

#include "backend/LoginCenter.h"
#include "core/Alive.h"
#include "core/StringUtil.h"
#include "localdb/OfflineSellingValues.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroSignal>

namespace login {

using core::StringUtil;

StoreSelectorModel::StoreSelectorModel(std::vector<settings::StoreInfo> stores, Loader loader, QObject* parent)
    : QObject(parent), stores_(std::move(stores)), loader_(std::move(loader))
{
}

QCoro::Task<void> StoreSelectorModel::start()
{
    try {
        store_ = settings::SpTool::getStoreInfo();
    } catch (const std::exception&) {
        // Saved settings that cannot be read count as nothing saved, so the login goes on with the
        // first store offered.
        store_.reset();
    }
    try {
        cashier_ = settings::SpTool::getCashierInfo();
    } catch (const std::exception&) {
        cashier_ = settings::StoreCashier{};
    }
    if (stores_.empty())
        co_return;
    QString id;
    if (store_ && store_->otypeId) {
        for (const auto& s : stores_)
            if (s.otypeId == store_->otypeId)
                id = *s.otypeId;
    }
    if (id.isEmpty()) {
        // The saved store is not offered: it must not be saved again unseen.
        store_ = stores_.front();
        id = stores_.front().otypeId.value_or(QString());
    }
    co_await load(id);
}

QCoro::Task<void> StoreSelectorModel::load(QString otypeId)
{
    const core::Alive alive(this);
    // Each load remembers its own number. If loads 2 and 3 are both under way, the answer to 2
    // finds generation_ at 3 and is dropped, whichever arrives first.
    const auto generation = ++generation_;
    ++pending_;
    std::optional<settings::StoreInfo> record = co_await loader_(otypeId);
    if (!alive)
        co_return;
    // The count must fall before loadFinished is emitted on either path, because save() tests
    // loading() again as soon as it wakes.
    --pending_;
    if (generation != generation_) {
        // A later choice owns the fields now.
        emit changed();
        emit loadFinished();
        co_return;
    }
    // chooseStore() has already shown the new name while store_ still held the former record. It
    // also cleared the register, so after such a failure save() refuses until one is picked.
    if (!record) {
        // Show again what a save would take.
        storeName_ = store_ ? store_->getFullname() : QString();
        if (cashier_)
            cashierName_ = cashier_->getFullname();
    } else {
        store_ = std::move(record);
        storeName_ = store_->getFullname();
        const auto& list = store_->cashiers;
        if (!list.empty()) {
            // The first register is the default, and one with the id already held wins over it.
            // With registers A and B, a held B stays B, while a held C that is not in the list
            // becomes A.
            const settings::StoreCashier* pick = &list.front();
            if (cashier_ && StringUtil::isNotEmpty(cashier_->id)) {
                for (const auto& c : list)
                    if (c.id == cashier_->id) {
                        pick = &c;
                        break;
                    }
            }
            cashier_ = *pick;
            cashierName_ = cashier_->getFullname();
        } else {
            cashier_.reset();
            if (toast)
                toast(QStringLiteral("门店【%1】不存在可用收银机，请在pc端进行添加").arg(storeName_));
        }
    }
    emit changed();
    emit loadFinished();
}

QCoro::Task<void> StoreSelectorModel::chooseStore(int index)
{
    if (index < 0 || index >= int(stores_.size()))
        co_return;
    // The name changes at once but store_ waits for the load. The register is cleared now, since
    // it belonged to the former choice.
    storeName_ = stores_[index].getFullname();
    cashierName_.clear();
    cashier_.reset();
    emit changed();
    co_await load(stores_[index].otypeId.value_or(QString()));
}

std::optional<QString> StoreSelectorModel::cashierListRefusal() const
{
    if (!store_)
        return QStringLiteral("请选择门店");
    if (store_->cashiers.empty())
        return QStringLiteral("该门店不存在可用收银机，请在pc端先设置");
    return std::nullopt;
}

void StoreSelectorModel::chooseCashier(int index)
{
    if (!store_ || index < 0 || index >= int(store_->cashiers.size()))
        return;
    cashier_ = store_->cashiers[index];
    cashierName_ = cashier_->getFullname();
    emit changed();
}

QCoro::Task<std::optional<QString>> StoreSelectorModel::save()
{
    const core::Alive alive(this);
    // A loop is needed because overtaken loads emit loadFinished too: with two pending, the first
    // signal leaves one and the wait starts again. `alive` is tested first so that loading() is
    // not read from a deleted model.
    while (alive && loading())
        co_await qCoro(this, &StoreSelectorModel::loadFinished);
    if (!alive)
        co_return QString();
    if (!store_ || StringUtil::isEmpty(store_->otypeId))
        co_return QStringLiteral("请选择门店");
    if (!cashier_ || StringUtil::isEmpty(cashier_->id))
        co_return QStringLiteral("请选择收银机");
    // The register must be one of the shown store's: a register kept from the
    // last login at another store is no choice.
    bool ofStore = false;
    for (const auto& c : store_->cashiers)
        ofStore = ofStore || c.id == cashier_->id;
    if (!ofStore)
        co_return QStringLiteral("请选择收银机");
    // Both writes change what the next read sees at once; the file follows.
    settings::SpTool::saveCashierInfo(*cashier_);
    settings::SpTool::saveStoreInfo(*store_);
    localdb::OfflineSellingValues::keepLater();
    co_return std::nullopt;
}

QCoro::Task<void> StoreSelectorModel::cancel()
{
    co_await backend::LoginCenter::loginOut();
}

} // namespace login
