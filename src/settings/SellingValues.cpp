#include "settings/SellingValues.h"

#include "core/StringUtil.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpTool.h"

#include <vector>

namespace settings {

using core::Json;

namespace {

// What an offline sale reads of the preferences beyond the login user: the
// store with its ways of payment (and the warehouse and partner its bills
// name), the cash register, the rights, the system configuration (decimal
// places, limits) and where the local goods are. The till settings
// (printer, screens) are not among them: their defaults sell, and the
// cashier is told to set them again.
template <class F>
void forEachOfflineSellingKey(F&& f)
{
    f(keys::storeInfo);
    f(keys::cashierInfo);
    f(keys::permission);
    f(keys::systemConfig);
    f(keys::databaseConfig);
}

// The object stored under the key for the logged-in user; none when nothing
// is stored, the text cannot be read or there is no login to form the key.
template <class T>
std::optional<Json> storedObject(const PreferenceKey<T, form::Object>& key)
{
    try {
        return prefs_detail::readObject(prefs::keyText(key), key.absent);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Whether the key's record reads the object.
template <class T>
bool readable(const PreferenceKey<T, form::Object>&, const Json& map)
{
    try {
        (void)RecordMap<T>::read(map);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QString idText(const Json& record, const char* key)
{
    const Json* v = core::find(record, key);
    return v && v->is_string() ? core::qstr(v->get<std::string>()) : QString();
}

} // namespace

Json SellingValues::current()
{
    LoginUserModel user;
    try {
        user = SpTool::getLoginUser();
    } catch (const std::exception&) {
        user = LoginUserModel();
    }
    Json kept = Json::object();
    kept["profileId"] = core::jsonOf(user.profileId);
    kept["employeeId"] = core::jsonOf(user.employeeId);
    Json values = Json::object();
    forEachOfflineSellingKey([&](const auto& key) {
        const auto map = storedObject(key);
        values[key.name] = map ? *map : Json();
    });
    kept["values"] = std::move(values);
    return kept;
}

QCoro::Task<QStringList> SellingValues::putBack(Json kept)
{
    QStringList restored;
    const LoginUserModel user = SpTool::getLoginUser();
    const QString profile = user.profileId.value_or(QString());
    const QString employee = user.employeeId.value_or(QString());
    // Kept for this very login (company profile and employee), or not at
    // all: another employee's store or rights are not this one's.
    if (!kept.is_object() || core::StringUtil::isEmpty(profile) || idText(kept, "profileId") != profile
        || idText(kept, "employeeId") != employee)
        co_return restored;
    const Json* values = core::find(kept, "values");
    if (!values || !values->is_object())
        co_return restored;
    std::vector<QCoro::Task<bool>> writes;
    forEachOfflineSellingKey([&](const auto& key) {
        const Json* map = core::find(*values, key.name);
        if (!map || !map->is_object() || storedObject(key) || !readable(key, *map))
            return;
        writes.push_back(prefs_detail::writeJson(prefs::keyText(key), *map));
        restored << QString::fromUtf8(key.name);
    });
    for (auto& write : writes)
        co_await write;
    co_return restored;
}

QStringList SellingValues::missingForSale()
{
    QStringList missing;
    const auto lacks = [&missing](const auto& key, auto&& holds) {
        try {
            if (holds())
                return;
        } catch (const std::exception&) {
            // No login to form the key, or a text that cannot be read.
        }
        missing << QString::fromUtf8(key.name);
    };
    lacks(keys::storeInfo, [] {
        const auto store = SpTool::getStoreInfo();
        return store && !core::StringUtil::isEmpty(store->otypeId);
    });
    lacks(keys::cashierInfo, [] { return !core::StringUtil::isEmpty(SpTool::getCashierInfo().id); });
    lacks(keys::permission, [] { return storedObject(keys::permission).has_value(); });
    return missing;
}

} // namespace settings
