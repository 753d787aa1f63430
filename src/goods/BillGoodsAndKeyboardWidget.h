#pragma once

#include "goods/GoodsPanel.h"
#include "kit/hotkeys/ScannerKeys.h"
#include "kit/lists/ZeltoList.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QHBoxLayout;
class QScrollArea;

namespace goods {

// The goods panel of the weighed-goods screen: a row of goods classes, the
// paged grid of goods, the search field and an on-screen keyboard of letters
// and digits. A tapped goods, or the single hit of a search the cashier
// submitted, goes to `onGoodsSelected`; in goods display mode a goods with
// several unit and SKU records passes the unit and SKU choice first.
//
// A scanner types into the search field. Codes it types while a choice is
// open over the screen (the unit and SKU choice here, the screen's batch or
// serial-number choice of the goods handed on) are searched in turn once that
// goods is done with, as if typed after it.
class BillGoodsAndKeyboardWidget : public QWidget {
    Q_OBJECT
public:
    using OnGoodsSelected = std::function<void(const model::PtypeListModel&)>;

    // `focusField` is the screen's search field (the panel places it); none:
    // the panel makes its own.
    BillGoodsAndKeyboardWidget(OnGoodsSelected onGoodsSelected, bool searchByPtype, QLineEdit* focusField = nullptr,
                               QWidget* parent = nullptr);

    GoodsPanel& panel() { return *panel_; }
    QLineEdit* searchField() const { return field_; }
    kit::ZeltoList* grid() const { return grid_; }
    QWidget* keyboard() const { return keyboard_; }
    bool showKeyboard() const { return showKeyboard_; }
    // A class chip, a key by its label ("Enter", "" for the blank key,
    // "delete"), the keyboard toggle.
    QPushButton* classChip(int index) const;
    QPushButton* key(const QString& label) const;
    QPushButton* keyboardToggle() const { return toggle_; }
    // The texts of a grid cell (name, properties, stock, price; empty lines
    // left out).
    QStringList cellTexts(int recordIndex) const;
    // Opens the unit and SKU choice instead of the dialog (tests).
    void setUnitSkuChooser(std::function<QCoro::Task<std::optional<model::PtypeListModel>>(model::PtypeListModel)> chooser);

    // When the cashier submits a search: the screen's check whether the
    // search's single hit, once found, may still go to the bill
    // (GoodsPanel::Hooks::searchedFor).
    void setSearchedFor(std::function<std::function<bool()>()> searchedFor) { searchedFor_ = std::move(searchedFor); }

    // The screen holds this while it works on a goods handed to it (its own
    // choices over the screen): codes scanned meanwhile wait for it.
    kit::ScannerKeys::Hold holdScans() { return scannerKeys_->hold(); }

    // A new display mode from the till settings: reset.
    void setSearchByPtype(bool searchByPtype);
    // After a goods sync: reset and load the classes again.
    void goodsSynced();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildClassRow();
    QWidget* buildSearchBar();
    QWidget* buildKeyboard();
    QWidget* buildGridRow(int row);
    QWidget* buildCell(int recordIndex);
    void showClasses();
    void showGoods(bool replaced);
    void onKey(int kind, const QString& label);
    void runSearch();
    // A search of `text` as the cashier submits it, and the goods it hands on.
    QCoro::Task<void> submit(QString text);
    QCoro::Task<void> tapped(model::PtypeListModel record);
    void run(QCoro::Task<void>&& task);

    OnGoodsSelected onGoodsSelected_;
    std::function<std::function<bool()>()> searchedFor_;
    std::unique_ptr<GoodsPanel> panel_;
    std::function<QCoro::Task<std::optional<model::PtypeListModel>>(model::PtypeListModel)> unitSkuChooser_;
    QPointer<QLineEdit> field_;
    kit::ScannerKeys* scannerKeys_ = nullptr;
    QPointer<kit::ZeltoList> grid_;
    QPointer<QWidget> keyboard_;
    QPointer<QPushButton> toggle_;
    QPointer<QHBoxLayout> classes_;
    QPointer<QScrollArea> classScroll_;
    std::vector<QPointer<QPushButton>> chips_;
    std::vector<QPointer<QPushButton>> keys_;
    bool showKeyboard_ = true;
    bool started_ = false;
    QSizeF panelSize_;
};

} // namespace goods
