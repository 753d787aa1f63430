#include "settings/ModuleVersion.h"

namespace settings {

using core::Json;

ModuleVersion ModuleVersion::fromMap(const Json& m)
{
    const Json* version = core::find(m, "versionInfo");
    if (!version || !version->is_object())
        throw core::JsonReadError("\"versionInfo\": expected object");
    ModuleVersion r;
    r.versionInfo = core::VersionInfo::fromJson(*version);
    r.employeeInfo = EtypeItemDto::fromMap(core::find(m, "employeeInfo"));
    return r;
}

Json ModuleVersion::toJson() const
{
    Json j = Json::object();
    j["versionInfo"] = versionInfo.toJson();
    j["employeeInfo"] = employeeInfo.toJson();
    return j;
}

} // namespace settings
