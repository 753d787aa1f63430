#include "settings/ModuleVersion.h"

#include "settings/RecordFields.h"

namespace settings {

using core::Json;
namespace f = core::fields;

namespace {

// The back end always sends the version; the employee may be missing.
const auto& moduleFields()
{
    static const auto table =
        f::table(fields::object("versionInfo", &ModuleVersion::versionInfo).required(),
                 f::field("employeeInfo", &ModuleVersion::employeeInfo));
    return table;
}

} // namespace

ModuleVersion ModuleVersion::fromMap(const Json& m) { return fields::readFresh<ModuleVersion>(moduleFields(), m); }

Json ModuleVersion::toJson() const { return f::write(moduleFields(), *this); }

} // namespace settings
