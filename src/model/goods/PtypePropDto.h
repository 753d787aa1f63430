#pragma once

#include "core/Json.h"

#include <QString>
#include <cstddef>
#include <optional>

namespace model {

// One property value of a SKU. Equal by propvalueId alone (two empty ids are
// equal); the hash follows the id.
class PtypePropDto {
public:
    core::Json propIndex; // as it came (an integer), null when absent
    std::optional<QString> propvalueId;
    std::optional<QString> propvalueName;

    // Null gives an empty value. The id is read from "propvalueId", else
    // "propValueId"; the name likewise.
    static PtypePropDto fromMap(const core::Json& map);
    // "propIndex", "propValueId", "propValueName".
    core::Json toJson() const;

    friend bool operator==(const PtypePropDto& a, const PtypePropDto& b) { return a.propvalueId == b.propvalueId; }
    std::size_t hashCode() const;
};

} // namespace model
