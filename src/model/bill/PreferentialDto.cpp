#include "model/bill/PreferentialDto.h"

#include "model/json/Wire.h"

namespace model {

using namespace wire;

PreferentialDto PreferentialDto::fromMap(const core::Json& map)
{
    requireObject(map, "preferential", true);
    PreferentialDto p;
    if (map.is_null())
        return p;
    p.helpId = optText(map, "helpId");
    p.type = intOr(map, "type", 0);
    p.typeId = textOr(map, "typeId", QStringLiteral("0"));
    p.discount = numOr(map, "discount", p.discount);
    p.total = numOr(map, "total", p.total);
    p.value = numOr(map, "value", p.value);
    return p;
}

core::Json PreferentialDto::toJson() const
{
    core::Json j = core::Json::object();
    j["type"] = integer(type);
    j["typeId"] = text(typeId);
    j["discount"] = num(discount);
    j["total"] = num(total);
    j["value"] = num(value);
    return j;
}

void PreferentialMap::set(const QString& name, PreferentialDto entry)
{
    if (PreferentialDto* existing = find(name)) {
        *existing = std::move(entry);
        return;
    }
    entries_.emplace_back(name, std::move(entry));
}

PreferentialDto* PreferentialMap::find(const QString& name)
{
    for (auto& e : entries_)
        if (e.first == name)
            return &e.second;
    return nullptr;
}

const PreferentialDto* PreferentialMap::find(const QString& name) const
{
    for (const auto& e : entries_)
        if (e.first == name)
            return &e.second;
    return nullptr;
}

bool PreferentialMap::remove(const QString& name)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == name) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

PreferentialMap PreferentialMap::fromMap(const core::Json& map)
{
    PreferentialMap m;
    if (map.is_null())
        return m;
    requireObject(map, "preferentialHelp");
    for (auto it = map.begin(); it != map.end(); ++it) {
        requireObject(it.value(), it.key());
        m.set(core::qstr(it.key()), PreferentialDto::fromMap(it.value()));
    }
    return m;
}

core::Json PreferentialMap::toJson() const
{
    core::Json j = core::Json::object();
    for (const auto& [name, entry] : entries_)
        j[core::sstr(name)] = entry.toJson();
    return j;
}

} // namespace model
