#pragma once

#include "settings/StoreInfo.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>
#include <vector>

namespace login {

// The rules of the store and register choice. The shown names and the chosen
// records are kept apart (a name shows at once, its record arrives later), but
// what is saved is always the store whose name is shown: "确定" waits for a
// pending load, a failed load puts the chosen store's name back, and a reply
// that a later tap has overtaken is dropped.
class StoreSelectorModel : public QObject {
    Q_OBJECT
public:
    // Loads the full record of a store id; none when it failed (the loader
    // has shown why).
    using Loader = std::function<QCoro::Task<std::optional<settings::StoreInfo>>(QString otypeId)>;

    StoreSelectorModel(std::vector<settings::StoreInfo> stores, Loader loader, QObject* parent = nullptr);

    const std::vector<settings::StoreInfo>& stores() const { return stores_; }
    const std::optional<settings::StoreInfo>& chosenStore() const { return store_; }
    const std::optional<settings::StoreCashier>& chosenCashier() const { return cashier_; }
    QString shownStoreName() const { return storeName_; }
    QString shownCashierName() const { return cashierName_; }
    bool loading() const { return pending_ > 0; }

    // Preselects the saved store (when still offered) or the first one, and
    // loads its record.
    QCoro::Task<void> start();
    // Row i of the store list.
    QCoro::Task<void> chooseStore(int index);
    // What the register field answers: a toast text, or none when its list
    // may open.
    std::optional<QString> cashierListRefusal() const;
    void chooseCashier(int index);

    // "确定": the toast text when nothing may be saved, else none after the
    // register and the store were written.
    QCoro::Task<std::optional<QString>> save();
    // "取消": logs out (the saved token and password are emptied).
    QCoro::Task<void> cancel();

    // Shows the loader's "no register" notice.
    std::function<void(const QString&)> toast;

signals:
    void changed();
    void loadFinished();

private:
    QCoro::Task<void> load(QString otypeId);

    std::vector<settings::StoreInfo> stores_;
    Loader loader_;
    std::optional<settings::StoreInfo> store_;
    std::optional<settings::StoreCashier> cashier_;
    QString storeName_;
    QString cashierName_;
    unsigned long long generation_ = 0;
    int pending_ = 0;
};

} // namespace login
