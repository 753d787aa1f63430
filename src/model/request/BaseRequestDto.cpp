/*
 * Reads and writes the common request fields, the sort orders and the grid filter conditions, each
 * through its own field table. Sort and QueryFilterItem build a new object from a map, while
 * BaseRequestDto refills an existing one. For that, fromMap works on a temporary and leaves the
 * reading to readBase, which subclass readers can also call.
 */
#include "model/request/BaseRequestDto.h"

#include "model/json/FieldForms.h"

namespace model {

namespace f = core::fields;
using fieldforms::textList;
using fieldforms::textListJson;

namespace {

const auto& sortFields()
{
    static const auto table = f::table(f::field("dataField", &Sort::dataField), f::field("ascending", &Sort::ascending),
                                       f::field("sysCase", &Sort::sysCase));
    return table;
}

const auto& filterFields()
{
    static const auto table = f::table(
        f::field("dataField", &QueryFilterItem::dataField), f::field("type", &QueryFilterItem::type),
        f::field("value", &QueryFilterItem::value).orElse(nullptr),
        f::field("value1", &QueryFilterItem::value1).orElse(nullptr),
        f::field("value2", &QueryFilterItem::value2).orElse(nullptr));
    return table;
}

const auto& baseFields()
{
    using B = BaseRequestDto;
    // The key "Logs" is capitalised on the wire although the member is logs, and it needs its own
    // pair of functions to read and write the text list.
    static const auto table = f::table(
        f::field("profileId", &B::profileId), f::field("employeeId", &B::employeeId),
        f::field("pageSize", &B::pageSize), f::field("pageIndex", &B::pageIndex),
        f::field("source", &B::source).orElse(QStringLiteral("POS")), f::field("printfrom", &B::printfrom),
        f::field("isEtypeLimited", &B::isEtypeLimited), f::field("isKtypeLimited", &B::isKtypeLimited),
        f::field("isOtypeLimited", &B::isOtypeLimited), f::field("isPtypeLimited", &B::isPtypeLimited),
        f::field("isBtypeLimited", &B::isBtypeLimited), f::field("Logs", &B::logs).with(textList, textListJson),
        f::field("gridFilter", &B::gridFilter), f::field("sorts", &B::sorts));
    return table;
}

} // namespace

Sort Sort::fromMap(const core::Json& map) { return f::readNew<Sort>(sortFields(), map, "sort"); }

core::Json Sort::toJson() const { return f::write(sortFields(), *this); }

QueryFilterItem QueryFilterItem::fromMap(const core::Json& map)
{
    return f::readNew<QueryFilterItem>(filterFields(), map, "gridFilter item");
}

core::Json QueryFilterItem::toJson() const { return f::write(filterFields(), *this); }

void BaseRequestDto::fromMap(const core::Json& map)
{
    // The copy takes only the base part of the object. If readBase throws, the temporary is
    // dropped and this instance has not been touched.
    BaseRequestDto read(*this);
    read.readBase(map);
    // Only the base part is replaced; a subclass's own fields stay.
    BaseRequestDto::operator=(std::move(read));
}

void BaseRequestDto::readBase(const core::Json& map)
{
    // Null is not an object either, so it is rejected here, unlike in StockStatisticsDto::fromMap,
    // which accepts it.
    if (!map.is_object())
        core::strict::typeError("request", "object", map);
    f::read(baseFields(), map, *this);
}

core::Json BaseRequestDto::toJson() const { return f::write(baseFields(), *this); }

} // namespace model
