#pragma once

#include "core/Json.h"
#include "core/UserInfo.h"
#include "settings/LoginRecords.h"

namespace settings {

// The version-and-employee reply that the login fetches with the version
// check.
class ModuleVersion {
public:
    core::VersionInfo versionInfo;
    EtypeItemDto employeeInfo;

    // "versionInfo" must be an object (a missing one throws
    // core::JsonReadError: the back end always sends it); a missing or null
    // "employeeInfo" gives an empty employee record.
    static ModuleVersion fromMap(const core::Json& map);
    core::Json toJson() const; // "versionInfo", "employeeInfo"
};

} // namespace settings
