/*
 * Declares the paged table of stocktakings and the page around it. The page creates the filter
 * boxes and gives the table a function to read them; the table reports a clicked record back
 * through onClickRecord, and the page opens it.
 */
#pragma once

#include "kit/lists/TableList.h"
#include "kit/pages/BaseStatefulPage.h"
#include "stock/StockRecordRules.h"
#include "stock/StocktakingRecords.h"

#include <functional>
#include <vector>

namespace kit {
class FilterBox;
}

namespace stock {

// The paged table of stocktakings. Without the right to view them it asks
// for nothing and says so.
class StockRecordTableWidget : public kit::TableList {
    Q_OBJECT
public:
    StockRecordTableWidget(RecordRights rights, std::function<RecordFilter()> filter, QWidget* parent = nullptr);

    // Left empty, a click on a row does nothing. The record passed is a reference into records_,
    // so take a copy if it is needed after a reload.
    std::function<void(const StockCheckRecordEntity&)> onClickRecord;
    const std::vector<StockCheckRecordEntity>& records() const { return records_; }
    QWidget* cell(int row, int column) const;
    QCoro::Task<void> deleteCheck(int index);

protected:
    QCoro::Task<std::optional<std::vector<kit::TableRowCells>>> onRequestData() override;
    std::map<int, kit::ColumnWidth> getColumnWidths() override;
    kit::TableRowCells getTopList() override;

private:
    RecordRights rights_;
    std::function<RecordFilter()> filter_;
    // records_ and cells_ run in parallel: the same index means the same row, counted across the
    // pages loaded so far.
    std::vector<StockCheckRecordEntity> records_;
    std::vector<kit::TableRowCells> cells_;
};

// "库存盘点记录": the stocktakings of the store's warehouse, the entry to
// every stocktaking.
class StockCheckRecord : public kit::BaseStatefulPage {
    Q_OBJECT
public:
    explicit StockCheckRecord(QDateTime now = QDateTime::currentDateTime());

    StockRecordTableWidget* table() const { return table_; }
    kit::FilterBox* numberBox() const { return number_; }
    kit::FilterBox* finishBox() const { return finish_; }
    kit::FilterBox* checkerBox() const { return checker_; }
    RecordFilter filter() const;

    // "查询": page 1 with the filter as it stands.
    void query();
    QCoro::Task<void> openRecord(StockCheckRecordEntity record);
    QCoro::Task<void> newCheck();

protected:
    QString getActionBarTitle() override { return QStringLiteral("库存盘点记录"); }
    QWidget* buildLeftBody() override;

private:
    RecordRights rights_;
    RecordFilter defaults_;
    QDateTime latest_;
    // The widgets below are null until buildLeftBody() has run; filter() and query() allow for
    // that.
    StockRecordTableWidget* table_ = nullptr;
    kit::FilterBox* range_ = nullptr;
    kit::FilterBox* checker_ = nullptr;
    kit::FilterBox* number_ = nullptr;
    kit::FilterBox* finish_ = nullptr;
};

} // namespace stock
