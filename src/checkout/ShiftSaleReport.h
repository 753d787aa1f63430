#pragma once

#include "checkout/ShiftRecords.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace checkout {

// The six running totals of the goods sales report.
struct ShiftChangeRecordSum {
    core::Decimal saleNum;
    core::Decimal saleTotal;
    core::Decimal returnNum;
    core::Decimal returnTotal;
    core::Decimal actualSaleNum;
    core::Decimal actualSaleTotal;

    // Adds every row; a second delivery adds to what is there.
    void add(const std::vector<ShiftChangesSaleRecord>& rows);
    // The totals row's cells, column by column.
    QStringList cells() const;
};

// The goods sales report of a shift: the rows as loaded, the sort column
// and order, and the cells of each row. The report arrives in one piece; a
// header tap sorts the loaded rows again without asking the back end.
class ShiftSaleReport {
public:
    static const QStringList& headers();
    // Relative widths: the name 1, the two actual-sale columns 0.6, every
    // other column the default 1. The totals row uses the same.
    static const std::vector<double>& columnWidths();

    bool loaded() const { return loaded_; }
    // Keeps the rows of a load in the back end's order.
    void setRows(std::vector<ShiftChangesSaleRecord> rows);
    // Forgets the rows: the next load asks again (after a failed load).
    void clear();
    const std::vector<ShiftChangesSaleRecord>& rows() const { return rows_; }

    // A tap on a header: the three text columns ignore it (false); the sort
    // column flips its order; another column becomes the sort column,
    // greatest first. Then the rows are sorted.
    bool tapHeader(int column);
    const QString& sortColumn() const { return sortColumn_; }
    bool ascending() const { return ascending_; }
    // After a re-sort the rows show their second form.
    bool resorted() const { return resorted_; }

    // The ten cells of a row in the current form.
    QStringList cells(const ShiftChangesSaleRecord& row) const;

private:
    void sortRows();

    std::vector<ShiftChangesSaleRecord> rows_;
    QString sortColumn_;
    bool ascending_ = false;
    bool loaded_ = false;
    bool resorted_ = false;
};

} // namespace checkout
