#pragma once

#include "kit/lists/LoadState.h"
#include "kit/lists/ZeltoList.h"
#include "kit/widgets/WeightedRow.h"

#include <QWidget>

#include <map>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>

namespace kit {

// One body row of a table: its cells, in column order.
using TableRowCells = std::vector<QWidget*>;

// A row of a bordered table: left, right and bottom lines, no top line.
class TableRowFrame : public WeightedRow {
    Q_OBJECT
public:
    TableRowFrame(TableRowCells cells, std::vector<ColumnWidth> widths, bool topLine, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool topLine_;
};

struct TableListOptions {
    bool enableRefresh = false; // pull down to reload from page 1
    bool showLoadMore = true;   // the load-more footer under the rows
};

// The base of the bordered, paged tables: a fixed header row above rows that
// load further pages of 20 when scrolled to their end.
class TableList : public QWidget {
    Q_OBJECT
public:
    // Columns without a width of their own share the rest with weight 0.4.
    static constexpr double defaultFlex = 0.4;

    explicit TableList(TableListOptions options = {}, QWidget* parent = nullptr);

    int pageIndex = 1;
    int pageSize = defaultPageSize;
    bool isLoading() const { return loading_; }
    bool hasMore = true;
    int rowCount() const { return int(rows_.size()); }
    const std::vector<TableRowCells>& rows() const { return rows_; }

    // Builds the table and loads the first page (done on first show).
    void ensureBuilt();
    QCoro::Task<LoadState> onLoadData();
    // The next page. One that yields no list is asked again next time.
    QCoro::Task<LoadState> onLoadMore();
    // Pull to refresh: page 1 again, without waiting for the answer.
    void refresh();

    ZeltoList* body() const { return body_; }
    WeightedRow* header() const { return header_; }
    LoadMoreFooter* footer() const { return body_ ? body_->footer() : nullptr; }

protected:
    virtual QCoro::Task<std::optional<std::vector<TableRowCells>>> onRequestData() = 0;
    virtual std::map<int, ColumnWidth> getColumnWidths() = 0;
    virtual TableRowCells getTopList() = 0;

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<ColumnWidth> widthsFor(std::size_t columns);
    void showRows(bool replaced);
    QCoro::Task<void> runLoadMore();

    TableListOptions options_;
    bool built_ = false;
    bool loading_ = false;
    std::vector<TableRowCells> rows_;
    std::vector<ColumnWidth> widths_;
    WeightedRow* header_ = nullptr;
    ZeltoList* body_ = nullptr;
    int generation_ = 0;
};

} // namespace kit
