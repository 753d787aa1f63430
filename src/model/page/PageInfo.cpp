/*
 * Reads and writes the head of a page, the nine keys before the rows, through one table that pairs
 * each key with its member. Both directions share the table, so a key added there is read and
 * written alike. PageInfo calls readHead before it reads its rows and writeHead before it adds
 * them.
 */
#include "model/page/PageInfo.h"

#include "core/BaseTypeUtil.h"
#include "core/Fields.h"

namespace model {

namespace f = core::fields;

namespace {

// "total" is read loosely: "35" gives 35, while 35.0 or "35.5" give 0.
long long looseTotal(const core::Json& v, std::string_view) { return core::BaseTypeUtil::toInt(v).value_or(0); }
// Goes out as a number, so a total read from the text "35" is written as 35.
core::Json wholeTotal(const long long& v) { return core::Json(static_cast<std::int64_t>(v)); }

const auto& pageHeadFields()
{
    using P = PageInfoBase;
    static const auto table = f::table(
        f::field("pageNum", &P::pageNum).orElse(0), f::field("pageSize", &P::pageSize).orElse(0),
        f::field("size", &P::size).orElse(0), f::field("pages", &P::pages).orElse(0),
        f::field("isFirstPage", &P::isFirstPage).orElse(false), f::field("isLastPage", &P::isLastPage).orElse(false),
        f::field("hasPreviousPage", &P::hasPreviousPage).orElse(false),
        f::field("hasNextPage", &P::hasNextPage).orElse(false),
        f::field("total", &P::total).orElse(0).with(looseTotal, wholeTotal));
    return table;
}

} // namespace

void PageInfoBase::readHead(const core::Json& map)
{
    // Null counts as a wrong type here, so it does not pass for an empty page.
    if (!map.is_object())
        core::strict::typeError("page", "object", map);
    f::read(pageHeadFields(), map, *this);
}

void PageInfoBase::writeHead(core::Json& json) const { f::writeInto(pageHeadFields(), *this, json); }

} // namespace model
