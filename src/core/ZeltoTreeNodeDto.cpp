/*
 * Turns one tree node from JSON into a record and back. It works on a single node and never links
 * it: childNodes stays unset after reading and is skipped on writing, so a tree has to be rebuilt
 * from typeid and partypeid after a round trip.
 */
#include "core/ZeltoTreeNodeDto.h"

#include "core/Json.h"

namespace core {

ZeltoTreeNodeDto ZeltoTreeNodeDto::fromJson(const Json& map)
{
    if (!map.is_object())
        throw JsonReadError(std::string("tree node: expected object, got ") + map.type_name());
    ZeltoTreeNodeDto r;
    r.basicname = strict::string(map, "basicname");
    r.fullname = strict::string(map, "fullname");
    r.icon = strict::string(map, "icon");
    r.id = strict::string(map, "id");
    r.leveal = strict::integer(map, "leveal");
    r.partypeid = strict::string(map, "partypeid");
    r.rowindex = strict::string(map, "rowindex");
    r.typeid_ = strict::string(map, "typeid");
    // The one member with a default: an absent key becomes false, and toJson then writes false.
    r.expand = strict::boolean(map, "expand").value_or(false);
    return r;
}

Json ZeltoTreeNodeDto::toJson() const
{
    Json j = Json::object();
    j["basicname"] = jsonOf(basicname);
    j["fullname"] = jsonOf(fullname);
    j["icon"] = jsonOf(icon);
    j["id"] = jsonOf(id);
    j["leveal"] = jsonOf(leveal);
    j["partypeid"] = jsonOf(partypeid);
    j["rowindex"] = jsonOf(rowindex);
    j["typeid"] = jsonOf(typeid_);
    j["expand"] = expand;
    return j;
}

} // namespace core
