/*
 * Small helpers for the model tests: parsing JSON literals and inspecting written records.
 */
#pragma once

#include "JsonKeys.h"
#include "core/Json.h"

#include <string>
#include <vector>

namespace modeltest {

inline core::Json J(const char* text) { return core::Json::parse(text); }

using testsupport::keysOf;

// An empty object or array passes as well.
inline bool allNull(const core::Json& j)
{
    for (const auto& v : j)
        if (!v.is_null())
            return false;
    return true;
}

} // namespace modeltest
