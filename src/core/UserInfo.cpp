#include "core/UserInfo.h"

#include "core/Fields.h"

#include <QStringList>

namespace core {

namespace {

// None for a missing or null map; a map that is no object fails.
template <class R, class Table>
std::optional<R> readOptional(const Table& table, const Json* map, const char* what)
{
    if (map == nullptr || map->is_null())
        return std::nullopt;
    if (!map->is_object())
        throw JsonReadError(std::string(what) + ": expected object, got " + map->type_name());
    R r;
    fields::read(table, *map, r);
    return r;
}

const auto& userFields()
{
    using U = UserInfo;
    static const auto table = fields::table(
        fields::field("fullname", &U::fullname), fields::field("shortname", &U::shortname),
        fields::field("isadmin", &U::isadmin), fields::field("companyName", &U::companyName),
        fields::field("gwProductId", &U::gwProductId), fields::field("groupId", &U::groupId),
        fields::field("ptypeLimited", &U::ptypeLimited));
    return table;
}

const auto& viewConfigFields()
{
    using Q = QiniuViewConfig;
    static const auto table = fields::table(fields::field("domain", &Q::domain), fields::field("region", &Q::region),
                                            fields::field("thumbnailCode", &Q::thumbnailCode));
    return table;
}

const auto& versionFields()
{
    using V = VersionInfo;
    static const auto table = fields::table(
        fields::field("updateUrl", &V::updateUrl), fields::field("fullVersionAndroid", &V::fullVersionAndroid),
        fields::field("forceUpdateAndroid", &V::forceUpdateAndroid), fields::field("minVersion", &V::minVersion),
        fields::field("apiVersion", &V::apiVersion));
    return table;
}

} // namespace

std::optional<UserInfo> UserInfo::fromMap(const Json* map)
{
    return readOptional<UserInfo>(userFields(), map, "userInfo");
}

Json UserInfo::toJson() const { return fields::write(userFields(), *this); }

std::optional<QiniuViewConfig> QiniuViewConfig::fromMap(const Json* map)
{
    return readOptional<QiniuViewConfig>(viewConfigFields(), map, "qiniu view config");
}

Json QiniuViewConfig::toJson() const { return fields::write(viewConfigFields(), *this); }

VersionInfo VersionInfo::fromJson(const Json& map)
{
    if (!map.is_object())
        throw JsonReadError(std::string("version info: expected object, got ") + map.type_name());
    VersionInfo r;
    fields::read(versionFields(), map, r);
    return r;
}

Json VersionInfo::toJson() const { return fields::write(versionFields(), *this); }

QString VersionInfo::versionName() const
{
    const QStringList fields = fullVersionAndroid.split(QLatin1Char('|'));
    return fields.size() >= 3 ? fields.at(1) : QString();
}

QString VersionInfo::updateMsg() const
{
    const QStringList fields = fullVersionAndroid.split(QLatin1Char('|'));
    if (fields.size() < 3)
        return QString();
    return fields.at(2).chopped(fields.at(2).isEmpty() ? 0 : 1);
}

} // namespace core
