#pragma once

#include "goods/SelectGoodsAndCombo.h"
#include "model/goods/PtypePriceDto.h"
#include "model/item/PtypeListModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

namespace goods {

// What the goods panel finds and hands to the bill, without a window: the
// class row, the paged goods, the search, and the record that goes to the
// bill. A single hit goes to the bill by itself only right after the cashier
// submitted a search; a refresh, a reset or a goods sync that happens to find
// one record leaves it on the grid, and so does a search answered after the
// bill it was made for was paid, cleared or held. A search that fails is
// told, never left to read as a grid of no goods.
class GoodsPanel {
public:
    static inline const QString allGoodsText = QStringLiteral("全部商品");

    struct Hooks {
        // The chosen record for the bill.
        std::function<void(const model::PtypeListModel&)> onGoodsSelected;
        // After every page: the search field empties and takes the focus.
        std::function<void()> afterPage;
        // The unit and SKU choice of a goods with several records.
        std::function<QCoro::Task<std::optional<model::PtypeListModel>>(model::PtypeListModel)> chooseUnitSku;
        // The words of a search that failed (SelectGoodsAndCombo::failure).
        std::function<void(const QString&)> tellFailure;
        // Asked when the cashier submits a search: a check that tells, once
        // the answer is in, whether its single hit may still go to the bill
        // (the bill it was searched for is still the one being sold). None:
        // it always may.
        std::function<std::function<bool()>()> searchedFor;
    };

    GoodsPanel(QObject* host, bool searchByPtype, Hooks hooks);

    SelectGoodsAndCombo& paging() { return paging_; }
    const std::vector<model::PtypeListModel>& dataList() const { return paging_.searchResults; }
    // The class chips: the all-goods entry first.
    const std::vector<model::GoodsType>& typeList() const { return typeList_; }
    int selectedType() const { return selected_; }
    bool searchByPtype() const { return paging_.searchByPtype; }
    const QString& searchText() const { return paging_.searchText; }

    // Loads the class row; a failure leaves only the all-goods entry.
    QCoro::Task<void> loadClasses();
    // The cashier's search (the search key or the field's submit): over all
    // classes from page 1.
    QCoro::Task<void> search(QString text);
    // A class chip: that class only, without a text filter.
    QCoro::Task<void> chooseClass(int index);
    // Page 1 again (pulling the grid down, and the first page).
    QCoro::Task<void> refresh();
    QCoro::Task<void> loadMore();
    // Empties the grid, selects all goods and reloads page 1; the filter text
    // stays. After a goods sync and a change of the display mode.
    QCoro::Task<void> reset();
    void setSearchByPtype(bool searchByPtype);
    // A tap on a grid cell.
    QCoro::Task<void> returnGoodsToBill(model::PtypeListModel record);

private:
    QCoro::Task<void> request(bool submitted);
    void selectAll();

    QPointer<QObject> host_;
    Hooks hooks_;
    SelectGoodsAndCombo paging_;
    std::vector<model::GoodsType> typeList_;
    int selected_ = 0;
    // The check of the search submitted last (Hooks::searchedFor).
    std::function<bool()> searchedFor_;
};

} // namespace goods
