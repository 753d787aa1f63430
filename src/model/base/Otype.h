#pragma once

#include "core/Json.h"

#include <QString>
#include <optional>

namespace model {

// A store of the company as the back end's store list gives it.
class Otype {
public:
    std::optional<QString> id;
    std::optional<QString> profileId;
    std::optional<QString> fullname;
    std::optional<bool> enable;
    std::optional<long long> ocategory;

    static Otype fromJson(const core::Json& map);
    core::Json toJson() const;
};

} // namespace model
