#pragma once

#include "core/JsonFwd.h"

#include <QString>
#include <optional>
#include <vector>

namespace core {

// One node of a class tree as the back end sends it (goods classes arrive as a
// flat list). The tree that uses the records links them by typeid/partypeid
// into childNodes and keeps each node's open state in expand.
struct ZeltoTreeNodeDto {
    std::optional<QString> basicname;
    std::optional<QString> fullname;
    std::optional<QString> icon;
    std::optional<QString> id;
    std::optional<long long> leveal; // the wire's spelling; a root made in code holds 0
    std::optional<QString> partypeid;
    std::optional<QString> rowindex;
    std::optional<QString> typeid_; // "typeid" (a reserved word in C++)
    bool expand = false;
    std::optional<std::vector<ZeltoTreeNodeDto>> childNodes; // never read or written as JSON

    // Throws JsonReadError when map is no object or a member has another type.
    static ZeltoTreeNodeDto fromJson(const Json& map);
    // The nine keys in wire order, absent values as null; childNodes left out.
    Json toJson() const;
};

} // namespace core
