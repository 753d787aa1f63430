#pragma once

#include "settings/SpTool.h"

#include <QString>
#include <exception>
#include <optional>

namespace transfer {

// A setting of the till read for a transfer screen or rule: `fallback` when
// it cannot be read (nobody logged in yet, a damaged record), so the screen
// still opens, without the right or the value.
template <class F>
auto storedOr(F read, decltype(read()) fallback = {}) -> decltype(read())
{
    try {
        return read();
    } catch (const std::exception&) {
        return fallback;
    }
}

// The rights of the logged-in cashier; none granted when they cannot be read.
inline settings::PermissionDto transferRights() { return storedOr(&settings::SpTool::getPermission); }

// The store's own warehouse, none when the store is not known.
inline std::optional<QString> storeWarehouse()
{
    if (const auto store = storedOr(&settings::SpTool::getStoreInfo))
        return store->ktypeId;
    return std::nullopt;
}

} // namespace transfer
