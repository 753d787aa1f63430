#pragma once

#include "core/JsonFwd.h"

#include <QMap>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace kit {

// One region of the region file: a province, city, district or street with
// the regions of the next level.
struct CityItem {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::vector<CityItem> child;
    // The item chosen on its level; never read from or written to the file.
    bool isChecked = false;

    // Reads the item and its whole subtree; a missing or null "child" is
    // read as none. Throws core::JsonReadError on a value of the wrong kind.
    static CityItem fromMap(const core::Json& map);
    // {"child": [...], "id": ..., "name": ...}
    core::Json toJson() const;
};

enum class PickerType { PROVINCE, CITY, DISTRICT, STREET };
// "PICKER_TYPE.PROVINCE" …
QString pickerTypeText(PickerType type);

// The address the picker exchanges with its host: "province", "city",
// "district" and "street", each a region's name. An absent key and an empty
// value mean the same.
using CityAddress = QMap<QString, QString>;

// The region file "assets/city.json" as shipped with the till ({"data":
// [provinces]}). Throws core::JsonReadError when it cannot be read.
std::vector<CityItem> loadRegionFile();
// The provinces of a region file's text.
std::vector<CityItem> readRegionFile(const QByteArray& text);

} // namespace kit
