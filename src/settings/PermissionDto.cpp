#include "settings/PermissionDto.h"

#include <string_view>

namespace settings {

using core::Json;

namespace {

bool staysUnsetWhenAbsent(std::string_view code)
{
    return code == "baseinfoptypeadd" || code == "shopsalesalesettingsaveGraft"
        || code == "shopsalesalesettingeditRetailPrice";
}

bool leftOutOfJson(std::string_view code)
{
    return code == "recordsheetSaleChangeBillcreate" || code == "shopsalesalesettingeditDetailDiscount"
        || code == "shopsalesalesettingeditDetailPrice" || code == "shopsalesalesettingeditOrderPreferential"
        || code == "shopsalesalesettingeditGift";
}

std::optional<bool> readFlag(const Json& m, std::string_view code)
{
    const Json* v = core::find(m, code);
    if (v && v->is_boolean())
        return v->get<bool>();
    if (staysUnsetWhenAbsent(code) && (!v || v->is_null()))
        return std::nullopt;
    return false;
}

std::optional<Json> objectOrNone(const Json& m, const char* key)
{
    const Json* v = core::strict::object(m, key);
    return v ? std::optional<Json>(*v) : std::nullopt;
}

} // namespace

PermissionDto PermissionDto::fromMap(const Json* m)
{
    PermissionDto r;
    if (!m || !m->is_object())
        return r;
#define TILL_READ(code) r.code = readFlag(*m, #code);
    TILL_PERMISSION_CODES(TILL_READ)
#undef TILL_READ
    return r;
}

Json PermissionDto::toJson() const
{
    Json j = Json::object();
#define TILL_WRITE(code)                                                                                           \
    if (!leftOutOfJson(#code))                                                                                     \
        j[#code] = core::jsonOf(code);
    TILL_PERMISSION_CODES(TILL_WRITE)
#undef TILL_WRITE
    return j;
}

PermissionConfig PermissionConfig::fromMap(const Json& m)
{
    PermissionConfig r;
    r.permissions = objectOrNone(m, "permissions");
    r.qiniuConfigDTO = objectOrNone(m, "qiniuConfigDTO");
    r.systemConfig = objectOrNone(m, "systemConfig");
    if (const Json* menus = core::strict::array(m, "menus"))
        r.menus = *menus;
    return r;
}

Json PermissionConfig::toJson() const
{
    Json j = Json::object();
    j["permissions"] = permissions ? *permissions : Json(nullptr);
    j["qiniuConfigDTO"] = qiniuConfigDTO ? *qiniuConfigDTO : Json(nullptr);
    j["menus"] = menus;
    j["systemConfig"] = systemConfig ? *systemConfig : Json(nullptr);
    return j;
}

} // namespace settings
