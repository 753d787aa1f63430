#pragma once

#include "kit/lists/TableList.h"
#include "stock/StockCheckTableRows.h"

#include <vector>

class QLabel;
class QLineEdit;

namespace stock {

// The paged goods table of the stocktaking bill screen, a thin widget over
// StockCheckTableRows: it loads the pages and draws the rows; every change
// of a row goes to the rows' change and delete callbacks.
class StockCheckTableWidget : public kit::TableList {
    Q_OBJECT
public:
    explicit StockCheckTableWidget(QWidget* parent = nullptr);

    StockCheckTableRows& model() { return rows_; }

    // Page 1 again for the stocktaking id.
    void reloadData(const QString& checkId, bool scanFlag);
    // The rows drawn again from their present values, without a request.
    void refreshItem();
    // Marks the count fields whose change the back end has not taken, and
    // only those (what is being typed elsewhere stays).
    void showUnsent();
    // A new mode reloads from page 1; the same mode loads nothing.
    void setMode(CheckTableType mode);

    // Before a save: every count typed and not yet checked is checked now;
    // the message naming the first refused row, empty when none is refused.
    QString checkTypedBeforeSave();

    QLineEdit* countField(int index) const;
    // The reason shown under a refused count.
    QLabel* refusalLabel(int index) const;
    QLabel* adjustLabel(int index) const;
    // What the row's icons and serial-number cell do.
    QCoro::Task<void> tapClear(int index);
    QCoro::Task<void> tapMore(int index);
    QCoro::Task<void> tapSerials(int index);

protected:
    QCoro::Task<std::optional<std::vector<kit::TableRowCells>>> onRequestData() override;
    std::map<int, kit::ColumnWidth> getColumnWidths() override;
    kit::TableRowCells getTopList() override;

private:
    kit::TableRowCells rowCells(int index);
    void showEffect(const StockCheckTableRows::Effect& e);

    StockCheckTableRows rows_;
    struct Drawn {
        QLabel* number = nullptr;
        QLineEdit* count = nullptr;
        QLabel* refusal = nullptr;
        QLabel* adjust = nullptr;
    };
    std::vector<Drawn> drawn_;
};

} // namespace stock
