#pragma once

#include "core/Json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace transfer {

// The columns of the transfer tables (the receipt and the ship table). A
// column is keyed in the stored maps by its index as decimal text. Its own
// enumeration, apart from the sale table's columns.
enum class ColumnType {
    userCode,
    barcode,
    ptypeName,
    shouldReceiveQty,
    uncomplateQty,
    actualQty,
    unit,
    batch,
    produceDate,
    protectDays,
    sn,
    qty,
};
// "商品编码" ... "数量"; empty for an index outside 0..11.
QString columnTitle(int index);
// The column of a stored key; none for a key that is no index 0..11.
std::optional<ColumnType> columnOfKey(const QString& key);

// Which settings a column drawer edits: the ship columns (send) or the
// receipt columns with the automatic print switch (receive).
enum class Type { send, receive };
QString toString(Type t); // "Type.send"

// Column key -> shown, in the order the table lays them out.
using ColumnMap = std::vector<std::pair<QString, bool>>;

// The column settings of one table, kept per login.
class TransferColumnConfig {
public:
    ColumnMap columnConfig;

    // The flag of a key; none when the table has no such column.
    std::optional<bool> flag(const QString& key) const;
    void setFlag(const QString& key, bool on);
    // The columns shown, in order. Keys that are no column index are left
    // out, so a damaged stored map can never name a column that does not
    // exist.
    std::vector<ColumnType> shownColumns() const;

protected:
    static ColumnMap readMap(const core::Json& map, const ColumnMap& fallback);
    core::Json mapJson() const;
};

// The receipt table's columns and "确认后自动打印单据".
class TenderManageConfig : public TransferColumnConfig {
public:
    bool autoPrint = false;

    TenderManageConfig();
    static const ColumnMap& defaultColumnConfig();
    static TenderManageConfig fromJson(const core::Json& map);
    core::Json toJson() const; // "columnConfig", then "autoPrint"

    // The stored record; the default one when nothing (or no object) is
    // stored. Reading never writes.
    static TenderManageConfig stored();
    QCoro::Task<bool> save() const;
};

// The ship table's columns.
class TransferAndAllocateConfig : public TransferColumnConfig {
public:
    TransferAndAllocateConfig();
    static const ColumnMap& defaultColumnConfig();
    static TransferAndAllocateConfig fromJson(const core::Json& map);
    core::Json toJson() const; // "columnConfig"

    static TransferAndAllocateConfig stored();
    QCoro::Task<bool> save() const;
};

// A column is fixed (always shown, no switch) when the default map of its
// table shows it.
bool isFixedColumn(Type type, const QString& key);

} // namespace transfer
