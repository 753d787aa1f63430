/*
 * Holds the goods sales report of a shift, sorts it by a tapped column and turns its rows and
 * their sum into table texts. Column positions tie the parts together: headers(), columnWidths()
 * and both cells() methods must keep the same ten columns in the same order. setRows() starts a
 * fresh table, tapHeader() sorts it, and the resorted_ flag set by that sort changes how cells()
 * prints a row.
 */
#include "checkout/ShiftSaleReport.h"

#include "checkout/ShiftRules.h"

#include <algorithm>

namespace checkout {

using core::Decimal;

namespace {

QString reportFixed2(const Decimal& v) { return QString::fromStdString(v.toFixed(2)); }
QString reportYuan(const QString& text) { return QStringLiteral("¥") + text; }

// The number a column sorts by; the start value "" and the text columns
// sort by the quantity sold.
Decimal reportSortKey(const ShiftChangesSaleRecord& r, const QString& column)
{
    // Columns are matched by their header text, so a title changed in headers() but not here would
    // silently sort by the quantity sold.
    if (column == QStringLiteral("销售金额"))
        return r.saleTotal;
    if (column == QStringLiteral("退货数量"))
        return r.returnNum;
    if (column == QStringLiteral("退货金额"))
        return r.returnTotal;
    if (column == QStringLiteral("退货率"))
        return r.returnRate;
    if (column == QStringLiteral("实际销售数量"))
        return r.actualSaleNum;
    if (column == QStringLiteral("实际销售金额"))
        return r.actualSaleTotal;
    return r.saleNum;
}

} // namespace

// Adds to what is already there, so a new report needs a fresh object. The return rate is left out
// because rates cannot be summed.
void ShiftChangeRecordSum::add(const std::vector<ShiftChangesSaleRecord>& rows)
{
    for (const ShiftChangesSaleRecord& r : rows) {
        saleNum += r.saleNum;
        saleTotal += r.saleTotal;
        returnNum += r.returnNum;
        returnTotal += r.returnTotal;
        actualSaleNum += r.actualSaleNum;
        actualSaleTotal += r.actualSaleTotal;
    }
}

QStringList ShiftChangeRecordSum::cells() const
{
    return {QStringLiteral("合计"),        QString(),
            QString(),                     reportFixed2(saleNum),
            reportYuan(reportFixed2(saleTotal)), reportFixed2(returnNum),
            reportYuan(reportFixed2(returnTotal)), QString(),
            reportFixed2(actualSaleNum),   reportYuan(reportFixed2(actualSaleTotal))};
}

const QStringList& ShiftSaleReport::headers()
{
    static const QStringList h = {QStringLiteral("商品名称/编号"), QStringLiteral("属性组合"),
                                  QStringLiteral("sku条码"),       QStringLiteral("销售数量"),
                                  QStringLiteral("销售金额"),      QStringLiteral("退货数量"),
                                  QStringLiteral("退货金额"),      QStringLiteral("退货率"),
                                  QStringLiteral("实际销售数量"),  QStringLiteral("实际销售金额")};
    return h;
}

const std::vector<double>& ShiftSaleReport::columnWidths()
{
    static const std::vector<double> w = {1.0, 1, 1, 1, 1, 1, 1, 1, 0.6, 0.6};
    return w;
}

// The rows stay in the order given until a header is tapped, and cells() returns to its unsorted
// form.
void ShiftSaleReport::setRows(std::vector<ShiftChangesSaleRecord> rows)
{
    rows_ = std::move(rows);
    loaded_ = true;
    resorted_ = false;
}

void ShiftSaleReport::clear()
{
    rows_.clear();
    loaded_ = false;
    resorted_ = false;
}

// Only the number columns, from index 3 on, can be tapped. The first tap on a column sorts from
// high to low and a second reverses it. Without loaded rows the choice is just remembered; the
// result tells whether the column was accepted.
bool ShiftSaleReport::tapHeader(int column)
{
    if (column < 3 || column >= headers().size())
        return false;
    const QString& header = headers()[column];
    if (header == sortColumn_) {
        ascending_ = !ascending_;
    } else {
        sortColumn_ = header;
        ascending_ = false;
    }
    if (loaded_)
        sortRows();
    return true;
}

void ShiftSaleReport::sortRows()
{
    // Rows with equal keys keep their previous order. Descending swaps the operands instead of
    // negating the comparison, because a comparator that returns true for equal keys breaks the
    // sort's requirements.
    std::stable_sort(rows_.begin(), rows_.end(), [this](const auto& a, const auto& b) {
        const Decimal ka = reportSortKey(a, sortColumn_);
        const Decimal kb = reportSortKey(b, sortColumn_);
        return ascending_ ? ka < kb : kb < ka;
    });
    resorted_ = true;
}

QStringList ShiftSaleReport::cells(const ShiftChangesSaleRecord& r) const
{
    // Before sorting, the name carries the code on a second line and a quantity of 3 prints as
    // "3.00"; afterwards the name stands alone and the quantity prints as "3.0".
    const QString name = resorted_ || r.usercode.isEmpty() ? r.fullname : r.fullname + QLatin1Char('\n') + r.usercode;
    return {name,
            r.propNames,
            r.fullbarcode,
            resorted_ ? ShiftRules::plainText(r.saleNum) : reportFixed2(r.saleNum),
            reportYuan(ShiftRules::plainText(r.saleTotal)),
            ShiftRules::plainText(r.returnNum),
            reportYuan(ShiftRules::plainText(r.returnTotal)),
            reportFixed2(r.returnRate) + QLatin1Char('%'),
            reportFixed2(r.actualSaleNum),
            reportYuan(reportFixed2(r.actualSaleTotal))};
}

} // namespace checkout
