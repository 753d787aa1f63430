/*
 * Turns the region file's JSON into a tree of CityItem values and back. loadRegionFile() fetches
 * the bundled text and passes it to readRegionFile(), which checks the outer object and has
 * fromMap() read each province with its subtree. A value of the wrong kind anywhere throws, so a
 * caller gets the complete tree or none of it.
 */
#include "kit/region/CityItem.h"

#include "core/Json.h"

#include <QFile>

// The region file is a resource of the kit's static library: referencing its
// initialiser keeps the linker from dropping it.
static void initKitAssets()
{
    // Qt's macro has to be used outside any namespace, which is why this function stands before
    // kit.
    Q_INIT_RESOURCE(kit_assets);
}

namespace kit {

CityItem CityItem::fromMap(const core::Json& map)
{
    if (!map.is_object())
        throw core::JsonReadError("region: an item is no object");
    CityItem item;
    // A missing key and a null both leave the field empty; a number written as text, such as "12",
    // is refused.
    if (const core::Json* id = core::find(map, "id"); id && !id->is_null()) {
        if (!id->is_number_integer())
            throw core::JsonReadError("region: \"id\" is no whole number");
        item.id = id->get<qint64>();
    }
    if (const core::Json* name = core::find(map, "name"); name && !name->is_null()) {
        if (!name->is_string())
            throw core::JsonReadError("region: \"name\" is no text");
        item.name = core::qstr(name->get<std::string>());
    }
    if (const core::Json* child = core::find(map, "child"); child && !child->is_null()) {
        if (!child->is_array())
            throw core::JsonReadError("region: \"child\" is no list");
        item.child.reserve(child->size());
        for (const core::Json& c : *child)
            item.child.push_back(fromMap(c));
    }
    return item;
}

core::Json CityItem::toJson() const
{
    // A region without children is written with an empty list and missing fields as null, a form
    // that fromMap() reads back to the same item.
    core::Json out = core::Json::object();
    core::Json children = core::Json::array();
    for (const CityItem& c : child)
        children.push_back(c.toJson());
    out["child"] = std::move(children);
    out["id"] = id ? core::Json(*id) : core::Json(nullptr);
    out["name"] = name ? core::Json(core::sstr(*name)) : core::Json(nullptr);
    return out;
}

QString pickerTypeText(PickerType type)
{
    switch (type) {
    case PickerType::PROVINCE: return QStringLiteral("PICKER_TYPE.PROVINCE");
    case PickerType::CITY: return QStringLiteral("PICKER_TYPE.CITY");
    case PickerType::DISTRICT: return QStringLiteral("PICKER_TYPE.DISTRICT");
    case PickerType::STREET: return QStringLiteral("PICKER_TYPE.STREET");
    }
    return {};
}

std::vector<CityItem> readRegionFile(const QByteArray& text)
{
    std::optional<core::Json> doc = core::parseJson(text);
    if (!doc || !doc->is_object())
        throw core::JsonReadError("region file: no JSON object");
    const core::Json* data = core::find(*doc, "data");
    if (!data || !data->is_array())
        throw core::JsonReadError("region file: \"data\" is no list");
    std::vector<CityItem> provinces;
    provinces.reserve(data->size());
    for (const core::Json& p : *data)
        provinces.push_back(CityItem::fromMap(p));
    return provinces;
}

std::vector<CityItem> loadRegionFile()
{
    // The text is read once and kept; every picker decodes its own lists.
    static const QByteArray text = [] {
        initKitAssets();
        QFile file(QStringLiteral(":/assets/city.json"));
        // A resource that does not open gives empty text, which readRegionFile() refuses by
        // throwing. The text is static, so later calls do not try the file again.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return readRegionFile(text);
}

} // namespace kit
