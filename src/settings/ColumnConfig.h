#pragma once

#include "core/Json.h"

#include <QString>
#include <optional>
#include <vector>

namespace settings {

// What a column of a goods table shows. `all` is the row that switches every
// optional column at once.
enum class ColumnType {
    all,
    userCode,
    barCode,
    pName,
    number,
    price,
    discount,
    reducedPrice,
    currentPrice,
    subtotalPrice,
    unit,
    stockQty,
};
QString columnTypeName(ColumnType t);     // "stockQty"
QString toString(ColumnType t);           // "ColumnType.stockQty"

// The three tables whose columns the cashier chooses.
enum class ColumnPagesType { ColumnPagesBillingSale, ColumnPagesBillingSaleBack, ColumnPagesBills };
QString toString(ColumnPagesType t);      // "ColumnPagesType.ColumnPagesBills"

// One column of a goods table.
class ColumnConfig {
public:
    QString title;
    bool isShow = true;
    bool isRequired = false;
    std::optional<ColumnType> type;

    // "type", "title", "isShow", "isRequired" must all be present with their
    // kinds; anything else throws core::JsonReadError.
    static ColumnConfig fromMap(const core::Json& map);
    core::Json toJson() const; // "type" ("0" without a type), "title", "isShow", "isRequired"
    // The type of that exact name (case counts); `all` when none matches.
    static ColumnType typeFromString(const QString& text);

    friend bool operator==(const ColumnConfig&, const ColumnConfig&) = default;
};

// The default column lists, as lists of JSON objects.
const std::vector<core::Json>& columnBillsConfigList();
const std::vector<core::Json>& columnBillingConfigListSaleBack();
const std::vector<core::Json>& columnBillingConfigListSale();
const std::vector<core::Json>& columnBillingConfigListSaleNoStockQty();

} // namespace settings
