/*
 * Reads and writes the login's records as JSON and picks the version name and notes out of the
 * version text. UserInfo and QiniuViewConfig pass through objectOrNone, so a missing map gives no
 * record, while VersionInfo demands an object and fills gaps with defaults. Each reader and its
 * toJson must use the same keys, or a saved record does not read back equal.
 */
#include "core/UserInfo.h"

#include "core/Json.h"

#include <QStringList>

namespace core {

namespace {

// Treats a null pointer and a JSON null alike. The result points into the caller's map and is not
// owned; `what` only labels the error text.
const Json* objectOrNone(const Json* map, const char* what)
{
    if (map == nullptr || map->is_null())
        return nullptr;
    if (!map->is_object())
        throw JsonReadError(std::string(what) + ": expected object, got " + map->type_name());
    return map;
}

} // namespace

std::optional<UserInfo> UserInfo::fromMap(const Json* map)
{
    const Json* m = objectOrNone(map, "userInfo");
    if (!m)
        return std::nullopt;
    UserInfo r;
    // A member of the wrong type throws out of fromMap, so the caller never gets a half-filled
    // record.
    r.fullname = strict::string(*m, "fullname");
    r.shortname = strict::string(*m, "shortname");
    r.isadmin = strict::boolean(*m, "isadmin");
    r.companyName = strict::string(*m, "companyName");
    r.gwProductId = strict::integer(*m, "gwProductId");
    r.groupId = strict::integer(*m, "groupId");
    r.ptypeLimited = strict::integer(*m, "ptypeLimited");
    return r;
}

Json UserInfo::toJson() const
{
    Json j = Json::object();
    j["fullname"] = jsonOf(fullname);
    j["shortname"] = jsonOf(shortname);
    j["isadmin"] = jsonOf(isadmin);
    j["companyName"] = jsonOf(companyName);
    j["gwProductId"] = jsonOf(gwProductId);
    j["groupId"] = jsonOf(groupId);
    j["ptypeLimited"] = jsonOf(ptypeLimited);
    return j;
}

std::optional<QiniuViewConfig> QiniuViewConfig::fromMap(const Json* map)
{
    const Json* m = objectOrNone(map, "qiniu view config");
    if (!m)
        return std::nullopt;
    QiniuViewConfig r;
    r.domain = strict::string(*m, "domain");
    r.region = strict::string(*m, "region");
    r.thumbnailCode = strict::string(*m, "thumbnailCode");
    return r;
}

Json QiniuViewConfig::toJson() const
{
    Json j = Json::object();
    j["domain"] = jsonOf(domain);
    j["region"] = jsonOf(region);
    j["thumbnailCode"] = jsonOf(thumbnailCode);
    return j;
}

VersionInfo VersionInfo::fromJson(const Json& map)
{
    // A JSON null is refused here too, unlike in the two fromMap readers.
    if (!map.is_object())
        throw JsonReadError(std::string("version info: expected object, got ") + map.type_name());
    VersionInfo r;
    // These fallbacks repeat the member defaults in the struct, false and 500 among them; change
    // both together.
    r.updateUrl = strict::string(map, "updateUrl").value_or(QString());
    r.fullVersionAndroid = strict::string(map, "fullVersionAndroid").value_or(QString());
    r.forceUpdateAndroid = strict::boolean(map, "forceUpdateAndroid").value_or(false);
    r.minVersion = strict::string(map, "minVersion").value_or(QString());
    r.apiVersion = strict::integer(map, "apiVersion").value_or(500);
    return r;
}

Json VersionInfo::toJson() const
{
    Json j = Json::object();
    j["updateUrl"] = jsonOf(updateUrl);
    j["fullVersionAndroid"] = jsonOf(fullVersionAndroid);
    j["forceUpdateAndroid"] = forceUpdateAndroid;
    j["minVersion"] = jsonOf(minVersion);
    j["apiVersion"] = static_cast<std::int64_t>(apiVersion);
    return j;
}

QString VersionInfo::versionName() const
{
    // Empty fields count: "1||" has three fields and gives "", while "3|2.1.0|Notes?" gives
    // "2.1.0". With only two fields, as in "3|2.1.0", the name is not used.
    const QStringList fields = fullVersionAndroid.split(QLatin1Char('|'));
    return fields.size() >= 3 ? fields.at(1) : QString();
}

QString VersionInfo::updateMsg() const
{
    const QStringList fields = fullVersionAndroid.split(QLatin1Char('|'));
    if (fields.size() < 3)
        return QString();
    // "Notes?" becomes "Notes". An empty field has no character to drop, and chopped must not be
    // asked for more than the text holds.
    return fields.at(2).chopped(fields.at(2).isEmpty() ? 0 : 1);
}

} // namespace core
