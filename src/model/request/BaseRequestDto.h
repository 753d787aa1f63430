#pragma once

#include "core/Json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace model {

// One sort order of a query.
class Sort {
public:
    std::optional<QString> dataField;
    std::optional<bool> ascending;
    std::optional<bool> sysCase;

    static Sort fromMap(const core::Json& map);
    core::Json toJson() const;
};

// One filter condition of a grid query; the values are kept as they came.
class QueryFilterItem {
public:
    std::optional<QString> dataField;
    std::optional<QString> type;
    core::Json value;  // null when absent
    core::Json value1;
    core::Json value2;

    static QueryFilterItem fromMap(const core::Json& map);
    core::Json toJson() const;
};

// The base of every request body and every bill record: tenant and paging
// fields, the source tag ("POS" unless set otherwise), the data-permission
// switches, a grid filter and sort orders. Every key is written, null values
// included, so the back end always receives the full key set.
class BaseRequestDto {
public:
    std::optional<QString> profileId;
    std::optional<QString> employeeId;
    std::optional<long long> pageSize;
    std::optional<long long> pageIndex;
    QString source = QStringLiteral("POS");
    std::optional<QString> printfrom;
    std::optional<bool> isEtypeLimited;
    std::optional<bool> isKtypeLimited;
    std::optional<bool> isOtypeLimited;
    std::optional<bool> isPtypeLimited;
    std::optional<bool> isBtypeLimited;
    std::optional<QStringList> logs;                       // "Logs"
    std::optional<std::vector<QueryFilterItem>> gridFilter;
    std::optional<std::vector<Sort>> sorts;

    BaseRequestDto() = default;
    BaseRequestDto(const BaseRequestDto&) = default;
    BaseRequestDto(BaseRequestDto&&) = default;
    BaseRequestDto& operator=(const BaseRequestDto&) = default;
    BaseRequestDto& operator=(BaseRequestDto&&) = default;
    virtual ~BaseRequestDto() = default;

    // Refills this instance from a JSON object. All values are read first and
    // stored together, so a failed read (core::JsonReadError) leaves the
    // instance as it was. Keys the record does not name are ignored.
    void fromMap(const core::Json& map);
    // The fourteen keys in wire order; subclasses add theirs to this map.
    core::Json toJson() const;

protected:
    // Reads the base keys into this instance without the all-or-nothing
    // guard; subclass readers call it on their own temporary.
    void readBase(const core::Json& map);
};

} // namespace model
