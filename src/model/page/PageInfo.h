#pragma once

#include "core/Json.h"

#include <functional>
#include <optional>
#include <vector>

namespace model {

// What every page of a paged reply shares, whatever its rows.
class PageInfoBase {
public:
    long long pageNum = 0;
    long long pageSize = 0;
    long long size = 0;  // rows on this page
    long long pages = 0; // number of pages
    bool isFirstPage = false;
    bool isLastPage = false;
    bool hasPreviousPage = false;
    bool hasNextPage = false;
    long long total = 0; // rows in all pages

    virtual ~PageInfoBase() = default;

protected:
    // The key of the rows, after the head's keys.
    static constexpr const char* kRowsKey = "list";

    // Reads the head keys into this page (the map must be an object):
    // integers and booleans strictly (null or missing gives the default);
    // "total" loosely, so "35" gives 35 while 35.0 or "35.5" give 0.
    void readHead(const core::Json& map);
    void writeHead(core::Json& json) const;
};

// One page of a list.
template <typename Row>
class PageInfo : public PageInfoBase {
public:
    std::vector<Row> list;

    using RowReader = std::function<Row(const core::Json&)>;
    using RowWriter = std::function<core::Json(const Row&)>;

    // The map must be an object; "list" missing or null gives no rows, any
    // other non-list fails. Each element goes through readRow.
    static PageInfo fromMap(const core::Json& map, const RowReader& readRow)
    {
        PageInfo page;
        page.readHead(map);
        if (const core::Json* rows = core::strict::array(map, kRowsKey)) {
            page.list.reserve(rows->size());
            for (const core::Json& row : *rows)
                page.list.push_back(readRow(row));
        }
        return page;
    }

    // "pageNum" … "total", then "list" with each row written by writeRow.
    core::Json toJson(const RowWriter& writeRow) const
    {
        core::Json json = core::Json::object();
        writeHead(json);
        core::Json rows = core::Json::array();
        for (const Row& row : list)
            rows.push_back(writeRow(row));
        json[kRowsKey] = std::move(rows);
        return json;
    }

    // For rows that write themselves.
    core::Json toJson() const
    {
        return toJson([](const Row& row) { return row.toJson(); });
    }
};

template <>
inline core::Json PageInfo<core::Json>::toJson() const
{
    return toJson([](const core::Json& row) { return row; });
}

} // namespace model
