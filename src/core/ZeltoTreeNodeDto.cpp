#include "core/ZeltoTreeNodeDto.h"

#include "core/Fields.h"

namespace core {

namespace {

// The child nodes are the tree's own links, not part of the record.
const auto& nodeFields()
{
    using N = ZeltoTreeNodeDto;
    static const auto table = fields::table(
        fields::field("basicname", &N::basicname), fields::field("fullname", &N::fullname),
        fields::field("icon", &N::icon), fields::field("id", &N::id), fields::field("leveal", &N::leveal),
        fields::field("partypeid", &N::partypeid), fields::field("rowindex", &N::rowindex),
        fields::field("typeid", &N::typeid_), fields::field("expand", &N::expand));
    return table;
}

} // namespace

ZeltoTreeNodeDto ZeltoTreeNodeDto::fromJson(const Json& map)
{
    if (!map.is_object())
        throw JsonReadError(std::string("tree node: expected object, got ") + map.type_name());
    ZeltoTreeNodeDto r;
    fields::read(nodeFields(), map, r);
    return r;
}

Json ZeltoTreeNodeDto::toJson() const { return fields::write(nodeFields(), *this); }

} // namespace core
