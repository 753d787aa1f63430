#pragma once

#include "model/bill/BillSaveResultDto.h"
#include "model/bill/PreferentialDto.h"
#include "model/goods/GoodsDetailDto.h"

#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace checkout {

// One row of the preferential detail: a plain line with its own entries, or a
// combo row with its details' entries summed kind by kind.
struct PreferentialDetailRow {
    model::GoodsDetailDto line;
    model::PreferentialMap entries;
};

// The rows the preferential detail shows for a bill's out-lines, in the
// order of the lines: every line that is no combo detail. A combo row sums
// the entries of its details; details of a combo row that is not among the
// lines are left out.
std::vector<PreferentialDetailRow> preferentialDetailRows(std::vector<model::GoodsDetailDto> lines);

// The exception list of a refused bill check or save, placed inside its alert
// or confirm dialog: a box as wide as the screen and 600 design units high
// that scrolls one row per exception, in list order, each made by `builder`.
class ExceptionWidget : public QWidget {
    Q_OBJECT
public:
    using RowBuilder = std::function<QWidget*(QWidget* parent, int index, const model::BillSaveExceptionDto& record)>;

    ExceptionWidget(std::vector<model::BillSaveExceptionDto> records, RowBuilder builder, QWidget* parent = nullptr);
    // Rows made already, in order (the screens above the checkout make their
    // own expandable rows); the box takes them over.
    explicit ExceptionWidget(std::vector<QWidget*> rows, QWidget* parent = nullptr);

    // The checkout's rows: the record's message as title ("保存失败，请联系管理员！"
    // without one) over one text line per detail.
    static QWidget* checkoutRow(QWidget* parent, int index, const model::BillSaveExceptionDto& record);

    int rowCount() const { return rowCount_; }

private:
    void build(const std::vector<QWidget*>& rows);

    QWidget* column_ = nullptr;
    int rowCount_ = 0;
};

} // namespace checkout
