#pragma once

#include "settings/LoginUserModel.h"
#include "settings/StoreInfo.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace settings {
class SettingDto;
}

namespace shell {

// Stores one change of the till settings at once: reads the stored settings,
// applies `change`, stores them and, when `tellSaleScreens`, fires
// "updateSaleBillView" so the home frame rebuilds the sale screen from them.
// False, with nothing stored and nothing fired, when the stored settings
// cannot be read.
bool storeTillSetting(const std::function<void(settings::SettingDto&)>& change, bool tellSaleScreens = true);

// The choice of how a sale is rung up, with the options of the goods grid.
// It loads the stored values when made; each operation stores at once and
// changes the card's value only when it was stored.
class BillTypeSettingState {
public:
    BillTypeSettingState();

    int pageKind() const { return pageKind_; }
    bool searchByPtype() const { return searchByPtype_; }
    bool weighing() const { return weighing_; }
    bool retailPrice() const { return retailPrice_; }
    // The goods grid's options show only for the scan-and-select page.
    bool showsGridOptions() const;

    // A page kind row's check box reported `value`: only a row that was not
    // ticked (value true) changes and stores anything. True when stored.
    bool pageKindTapped(int index, bool value);
    // Stored again even when it is already the shown value.
    bool chooseSearchByPtype(bool byPtype);
    bool toggleWeighing();
    bool toggleRetailPrice();

private:
    int pageKind_ = 0;
    bool searchByPtype_ = false;
    bool weighing_ = false;
    bool retailPrice_ = false;
};

// Whether the sale shows stock. A change also replaces the stored sale
// columns with the default list for the new value (the cashier's own choice
// of sale columns is discarded), and only then tells the sale screens.
class StockSettingState {
public:
    StockSettingState();
    bool openStock() const { return openStock_; }
    // Completes when the columns are stored; false when nothing was stored.
    QCoro::Task<bool> setOpenStock(bool on);

private:
    bool openStock_ = false;
};

// The general tab of the settings screen: a column of settings cards (page
// kind, stock, the other features' cards, the store information).
class NormalSettingPage : public QWidget {
    Q_OBJECT
public:
    NormalSettingPage(std::optional<settings::StoreInfo> store, settings::LoginUserModel user, QWidget* parent = nullptr);

    QWidget* billTypeCard() const { return billTypeCard_; }
    QWidget* stockCard() const { return stockCard_; }
    QWidget* storeCard() const { return storeCard_; }
    const BillTypeSettingState& billType() const { return billType_; }
    const StockSettingState& stock() const { return stock_; }

private:
    void rebuildBillType();
    void rebuildStock();
    static void replaceContent(QWidget* card, QPointer<QWidget>& content, QWidget* next);

    BillTypeSettingState billType_;
    StockSettingState stock_;
    QWidget* billTypeCard_ = nullptr;
    QWidget* stockCard_ = nullptr;
    QWidget* storeCard_ = nullptr;
    QPointer<QWidget> billTypeContent_;
    QPointer<QWidget> stockContent_;
};

} // namespace shell
