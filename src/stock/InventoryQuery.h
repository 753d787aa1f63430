#pragma once

#include "model/page/SmallRequests.h"
#include "model/report/StockStatisticsDto.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QWidget>
#include <vector>

class QVBoxLayout;

namespace kit {
class ZeltoSearch;
}

// The inventory query: the stock of goods in the store's own warehouse, and
// for one goods item its stock in every active warehouse.
namespace stock {

using StockRows = std::vector<model::StockStatisticsDto>;

class InventoryHelper {
public:
    // One copy per answer row (never merged), in order, for a warehouse: the
    // copy's stock is the row's "<ktypeId>_inventoryQty" (none when missing).
    static StockRows reconsitutionDataList(const StockRows& rows, const QString& ktypeId);
    // One row per "<ktypeId>_inventoryQty" entry of the row's answer, in the
    // answer's key order, for the warehouses among the given ones only.
    static StockRows reconsitutionDataListForKtype(
        const model::StockStatisticsDto& row, const std::vector<model::KtypeItemDto>& warehouses);
    // The stock as a row shows it: "0" when none, else the number without
    // trailing zeros ("12.50" -> "12.5", 3.000 -> "3").
    static QString stockText(const core::Json& stockQty);
    // The answer row the distribution of a goods item is taken from: the
    // first of the same SKU (of the same goods when the row has no SKU id);
    // nullptr when the answer has none.
    static const model::StockStatisticsDto* rowOfGoods(const StockRows& answer, const model::StockStatisticsDto& row);
};

// What the query screen holds, without a window: the search text and the
// rows of the own warehouse.
class InventoryQueryState : public QObject {
    Q_OBJECT
public:
    explicit InventoryQueryState(QObject* context = nullptr);

    const QString& searchText() const { return searchText_; }
    const StockRows& dataList() const { return dataList_; }

    // Asks for the goods matching the text (an empty text too) in the own
    // warehouse and shows them; a failure keeps the rows shown. Only the
    // latest search is shown: an earlier one answered later is dropped.
    QCoro::Task<void> search(QString text);

signals:
    void changed();

private:
    QString searchText_;
    StockRows dataList_;
    int searches_ = 0;
};

// The distribution of one goods item over the active warehouses.
class InventoryDistributionState : public QObject {
    Q_OBJECT
public:
    explicit InventoryDistributionState(model::StockStatisticsDto row, QObject* context = nullptr);

    const model::StockStatisticsDto& stockStatistics() const { return row_; }
    const StockRows& ktypeDataList() const { return ktypeDataList_; }

    // The active warehouses, then the goods' stock rows; empty until both
    // answers are in and when either fails.
    QCoro::Task<void> load();

signals:
    void changed();

private:
    model::StockStatisticsDto row_;
    StockRows ktypeDataList_;
};

// "库存查询": the search box and the rows; "查看" opens the distribution.
class InventoryQuery : public QWidget {
    Q_OBJECT
public:
    explicit InventoryQuery(QWidget* parent = nullptr);

    InventoryQueryState* state() const { return state_; }
    kit::ZeltoSearch* searchBox() const { return search_; }

    // Shows the query as the content of a modal dialog over the window of
    // `context`, as large as sizeIn gives.
    static QCoro::Task<void> show(QWidget* context);
    // The query's box over `window`: 300 units from its sides and 80 from
    // its top and bottom, at most 830 units high.
    static QSize sizeIn(const QWidget* window);

signals:
    void closeRequested();

private:
    void rebuildRows();

    InventoryQueryState* state_;
    kit::ZeltoSearch* search_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
};

// "库存分布" of one row.
class InventoryDialog : public QWidget {
    Q_OBJECT
public:
    explicit InventoryDialog(model::StockStatisticsDto row, QWidget* parent = nullptr);

    InventoryDistributionState* state() const { return state_; }

private:
    void rebuildRows();

    InventoryDistributionState* state_;
    QVBoxLayout* rows_ = nullptr;
};

} // namespace stock
