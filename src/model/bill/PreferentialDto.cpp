/*
 * Reads and writes preferential entries and keeps them in a small map that remembers the order of
 * filing. The map is a vector of name and entry pairs searched from the front, and set looks for
 * the name first, so filing cannot create a second entry of the same name. Reading a whole map
 * files its keys one by one through set.
 */
#include "model/bill/PreferentialDto.h"

#include "core/Fields.h"

namespace model {

namespace f = core::fields;

namespace {

const auto& preferentialFields()
{
    using P = PreferentialDto;
    // A missing key keeps the entry's default.
    static const auto table = f::table(f::field("helpId", &P::helpId).readOnly(), f::field("type", &P::type),
                                       f::field("typeId", &P::typeId), f::field("discount", &P::discount),
                                       f::field("total", &P::total), f::field("value", &P::value));
    return table;
}

} // namespace

PreferentialDto PreferentialDto::fromMap(const core::Json& map)
{
    return f::readNew<PreferentialDto>(preferentialFields(), map, "preferential", true);
}

core::Json PreferentialDto::toJson() const { return f::write(preferentialFields(), *this); }

void PreferentialMap::set(const QString& name, PreferentialDto entry)
{
    if (PreferentialDto* existing = find(name)) {
        *existing = std::move(entry);
        return;
    }
    entries_.emplace_back(name, std::move(entry));
}

// The pointer goes into the vector, so filing a new name, removing one or clearing can leave it
// dangling; use it before the next such change.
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
            // Erasing invalidates the iterator, so the loop must end here; names filed through set
            // are unique, so nothing further is left to find.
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
    core::strict::asObject(map, "preferentialHelp");
    for (auto it = map.begin(); it != map.end(); ++it) {
        // Checked here because PreferentialDto::fromMap alone would take a null and give an entry
        // with the defaults.
        core::strict::asObject(it.value(), it.key());
        m.set(core::qstr(it.key()), PreferentialDto::fromMap(it.value()));
    }
    return m;
}

core::Json PreferentialMap::toJson() const
{
    // Starting from an object makes an empty map come out as {} and not as null.
    core::Json j = core::Json::object();
    for (const auto& [name, entry] : entries_)
        j[core::sstr(name)] = entry.toJson();
    return j;
}

} // namespace model
