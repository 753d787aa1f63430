#pragma once

#include "core/Json.h"

#include <string>
#include <vector>

namespace modeltest {

inline core::Json J(const char* text) { return core::Json::parse(text); }

inline std::vector<std::string> keysOf(const core::Json& j)
{
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

inline bool allNull(const core::Json& j)
{
    for (const auto& v : j)
        if (!v.is_null())
            return false;
    return true;
}

} // namespace modeltest
