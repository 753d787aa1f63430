#include "settings/SpTool.h"

#include "core/StringUtil.h"
#include "settings/CredentialStore.h"
#include "settings/PreferenceError.h"
#include "settings/SpCustomUtil.h"

#include <QByteArray>
#include <QDateTime>
#include <QDebug>

namespace settings {

using core::Json;

const QString SpTool::kDefaultLoginCenterUrl = QStringLiteral("http://127.0.0.1:18080/");
const QString SpTool::kDefaultOfficialSiteUrl = QStringLiteral("http://127.0.0.1:18080/");
const QString SpTool::kDefaultSupportPhone = QStringLiteral("400-000-0000");
const QString SpTool::kDefaultSupportPhoneExtension = QString();
const QString SpTool::kDefaultBackOfficeUrl = QStringLiteral("http://127.0.0.1:18080/");

namespace {

const QString kLoginUser = QStringLiteral("login_user");
const QString kProfile = QStringLiteral("profile");
const QString kLoginCenterUrl = QStringLiteral("login_center_url");
const QString kOfficialSiteUrl = QStringLiteral("official_site_url");
const QString kSupportPhone = QStringLiteral("support_phone");
const QString kSupportPhoneExtension = QStringLiteral("support_phone_extension");
const QString kBackOfficeUrl = QStringLiteral("back_office_url");

QString orNull(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }

// The token and password held for the stored login user. They live in the
// credential store; this copy lets the synchronous getter fill them in.
struct Secrets {
    QString owner;
    std::optional<QString> authorization;
    std::optional<QString> pwd;
};

Secrets& secrets()
{
    static Secrets s;
    return s;
}

QString credentialKey(const LoginUserModel& user)
{
    return QStringLiteral("login\x1f") + orNull(user.company) + QChar(0x1f) + orNull(user.user);
}

bool hasText(const std::optional<QString>& v) { return v && !v->isEmpty(); }

// Reads a stored JSON text; nullopt when the text is empty by the empty test.
std::optional<Json> storedJson(const QString& key)
{
    const QString text = SpCustomUtil::getString(key);
    if (core::StringUtil::isEmpty(text))
        return std::nullopt;
    auto j = core::parseJson(text.toUtf8());
    if (!j)
        throw core::JsonReadError("\"" + key.toStdString() + "\": stored text is not JSON");
    return j;
}

std::optional<Json> storedObject(const QString& key)
{
    auto j = storedJson(key);
    if (j && !j->is_object())
        throw core::JsonReadError("\"" + key.toStdString() + "\": stored text is not a JSON object");
    return j;
}

QString textOf(const Json& j) { return QString::fromUtf8(core::dumpJson(j)); }

QString installationValue(const QString& key, const QString& fallback)
{
    const QString v = SpCustomUtil::getString(key);
    return v.trimmed().isEmpty() ? fallback : v;
}

QDateTime readDateTime(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

bool SpTool::isEmptyText(const QString& text) { return core::StringUtil::isEmpty(text); }

// ---------------------------------------------------------------- keys

QString SpTool::loginKey()
{
    const LoginUserModel user = getLoginUser();
    return orNull(user.profileId) + QLatin1Char('_') + orNull(user.employeeId);
}

QString SpTool::loginStoreKey()
{
    const LoginUserModel user = getLoginUser();
    const auto store = getStoreInfo();
    return orNull(user.profileId) + QLatin1Char('_') + orNull(store ? store->otypeId : std::nullopt);
}

QString SpTool::perLoginKey(const QString& name) { return loginKey() + QLatin1Char('_') + name; }

QString SpTool::profileId()
{
    const LoginUserModel user = getLoginUser();
    if (!user.profileId || core::StringUtil::isEmpty(*user.profileId))
        throw PreferenceError(QStringLiteral("未找到登录信息，请重新登录"));
    return *user.profileId;
}

QString SpTool::shiftKey()
{
    const QString profile = profileId();
    const StoreCashier cashier = getCashierInfo();
    const auto store = getStoreInfo();
    if (!cashier.id || core::StringUtil::isEmpty(*cashier.id) || !store || !store->otypeId || core::StringUtil::isEmpty(*store->otypeId))
        throw PreferenceError(QStringLiteral("未找到门店或收银机信息，请重新选择"));
    return profile + *cashier.id + *store->otypeId;
}

// ---------------------------------------------------------------- login user

QString SpTool::parseJwt(const QString& token)
{
    if (core::StringUtil::isEmpty(token))
        return {};
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        throw PreferenceError(QStringLiteral("登录中心验证异常，请稍候再试"));
    QByteArray middle = parts[1].toLatin1();
    middle.replace('-', '+').replace('_', '/');
    switch (middle.size() % 4) {
    case 0:
        break;
    case 2:
        middle.append("==");
        break;
    case 3:
        middle.append("=");
        break;
    default:
        throw PreferenceError(QStringLiteral("Illegal base64url string!\""));
    }
    const auto decoded = QByteArray::fromBase64Encoding(middle, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw PreferenceError(QStringLiteral("登录中心异常，请稍候再试"));
    auto payload = core::parseJson(*decoded);
    if (!payload || !payload->is_object())
        throw PreferenceError(QStringLiteral("登录中心异常，请稍候再试"));
    const Json* profile = core::find(*payload, "profile");
    if (!profile || profile->is_null())
        return {};
    if (profile->is_string())
        return core::qstr(profile->get_ref<const std::string&>());
    return textOf(*profile);
}

LoginUserModel SpTool::decodeJWtAndUpdateUser(const QString& token)
{
    const QString profile = parseJwt(token);
    if (profile.isEmpty())
        throw PreferenceError(QStringLiteral("登录中心异常，请稍候再试"));
    auto j = core::parseJson(profile.toUtf8());
    if (!j || !j->is_object())
        throw PreferenceError(QStringLiteral("登录中心异常，请稍候再试"));
    return LoginUserModel::fromMap(*j);
}

QCoro::Task<void> SpTool::saveLoginUser(LoginUserModel user)
{
    // Never the field values: the record holds the token and password.
    qInfo().noquote() << QStringLiteral("*****登陆成功账号信息*****") << QStringLiteral("LoginUserModel");
    const QString profile = parseJwt(user.authorization.value_or(QString()));

    const QString owner = credentialKey(user);
    const QString previousOwner = secrets().owner;
    secrets() = Secrets{owner, user.authorization, user.pwd};

    auto profileWrite = SpCustomUtil::putString(kProfile, profile);
    auto userWrite = SpCustomUtil::putString(kLoginUser, textOf(user.toJson()));

    // Only the last login user's secrets are remembered.
    if (!previousOwner.isEmpty() && previousOwner != owner)
        co_await CredentialStore::remove(previousOwner);
    if (hasText(user.authorization) || hasText(user.pwd)) {
        Json entry = Json::object();
        entry["authorization"] = core::jsonOf(user.authorization);
        entry["pwd"] = core::jsonOf(user.pwd);
        co_await CredentialStore::write(owner, textOf(entry));
    } else {
        co_await CredentialStore::remove(owner);
    }
    co_await profileWrite;
    co_await userWrite;
}

LoginUserModel SpTool::getLoginUser()
{
    const QString text = SpCustomUtil::getString(kLoginUser);
    if (core::StringUtil::isEmpty(text))
        return {};
    auto j = core::parseJson(text.toUtf8());
    if (!j || !j->is_object())
        throw core::JsonReadError("\"login_user\": stored text is not a JSON object");
    LoginUserModel user = LoginUserModel::fromMap(*j);
    const Secrets& s = secrets();
    if (!s.owner.isEmpty() && s.owner == credentialKey(user)) {
        user.authorization = s.authorization;
        user.pwd = s.pwd;
    }
    return user;
}

QCoro::Task<bool> SpTool::loadCredentials()
{
    secrets() = Secrets{};
    const QString text = SpCustomUtil::getString(kLoginUser);
    if (core::StringUtil::isEmpty(text))
        co_return false;
    auto j = core::parseJson(text.toUtf8());
    if (!j || !j->is_object())
        co_return false;
    const LoginUserModel user = LoginUserModel::fromMap(*j);
    const QString owner = credentialKey(user);
    const auto read = co_await CredentialStore::read(owner);
    if (read.status != CredentialStore::Status::Ok)
        co_return false;
    auto entry = core::parseJson(read.secret.toUtf8());
    if (!entry || !entry->is_object())
        co_return false;
    secrets() = Secrets{owner, core::lenient::string(*entry, "authorization"), core::lenient::string(*entry, "pwd")};
    co_return true;
}

QCoro::Task<void> SpTool::clearLoginSecrets()
{
    LoginUserModel user = getLoginUser();
    user.pwd = QString();
    user.authorization = QString();
    co_await saveLoginUser(std::move(user));
}

// ---------------------------------------------------------------- store and register

QCoro::Task<bool> SpTool::saveStoreInfo(const StoreInfo& store)
{
    return SpCustomUtil::putString(perLoginKey(QStringLiteral("STORE_INFO")), textOf(store.toJson()));
}

std::optional<StoreInfo> SpTool::getStoreInfo()
{
    auto j = storedObject(perLoginKey(QStringLiteral("STORE_INFO")));
    if (!j)
        return std::nullopt;
    return StoreInfo::fromMap(*j);
}

QCoro::Task<bool> SpTool::saveCashierInfo(const StoreCashier& cashier)
{
    return SpCustomUtil::putString(profileId() + QStringLiteral("CASHIER_INFO"), textOf(cashier.toJson()));
}

StoreCashier SpTool::getCashierInfo()
{
    auto j = storedObject(profileId() + QStringLiteral("CASHIER_INFO"));
    if (!j)
        return {};
    return StoreCashier::fromMap(*j);
}

// ---------------------------------------------------------------- settings, configuration, rights

namespace {
QString settingKey()
{
    const auto store = SpTool::getStoreInfo();
    return SpTool::perLoginKey(QStringLiteral("system_setting")) + QLatin1Char('_')
        + orNull(store ? store->otypeId : std::nullopt);
}
} // namespace

QCoro::Task<bool> SpTool::saveSetting(const SettingDto& setting)
{
    return SpCustomUtil::putString(settingKey(), textOf(setting.toJson()));
}

SettingDto SpTool::getSetting()
{
    auto j = SpCustomUtil::getObject(settingKey()); // only the empty text counts as absent
    if (!j)
        return SettingDto();
    return SettingDto::read(*j);
}

QCoro::Task<bool> SpTool::saveAllSystemConfig(const Json& map)
{
    return SpCustomUtil::putString(perLoginKey(QStringLiteral("system_config")), textOf(map));
}

SystemConfigDto SpTool::getSystemConfig()
{
    auto j = storedObject(perLoginKey(QStringLiteral("system_config")));
    return SystemConfigDto::fromMap(j ? &*j : nullptr);
}

QCoro::Task<bool> SpTool::savePermission(const std::optional<Json>& map)
{
    if (!map || map->is_null())
        co_return false;
    co_return co_await SpCustomUtil::putString(perLoginKey(QStringLiteral("permission")), textOf(*map));
}

PermissionDto SpTool::getPermission()
{
    auto j = storedObject(perLoginKey(QStringLiteral("permission")));
    return PermissionDto::fromMap(j ? &*j : nullptr);
}

QCoro::Task<bool> SpTool::saveQiNiuConfig(const std::optional<Json>& map)
{
    if (!map || map->is_null())
        co_return false;
    co_return co_await SpCustomUtil::putString(perLoginKey(QStringLiteral("qiniu_viewconfig")), textOf(*map));
}

std::optional<core::QiniuViewConfig> SpTool::getQiNiuViewConfig()
{
    auto j = storedObject(perLoginKey(QStringLiteral("qiniu_viewconfig")));
    if (!j)
        return std::nullopt;
    return core::QiniuViewConfig::fromMap(*j);
}

QString SpTool::getQiNiuThumbnail(const QString& key)
{
    if (core::StringUtil::isEmpty(key))
        return {};
    const auto config = getQiNiuViewConfig();
    if (!config || !config->domain || !config->thumbnailCode)
        throw PreferenceError(QStringLiteral("初始数据加载异常，请检查baseinfo/common/qiniu/viewconfig"));
    return *config->domain + QLatin1Char('/') + key + *config->thumbnailCode;
}

QCoro::Task<bool> SpTool::saveScoreConfiguration(const ScoreConfiguration& config)
{
    return SpCustomUtil::putString(perLoginKey(QStringLiteral("SCORE_CONFIGRATION")), textOf(config.toJson()));
}

std::optional<ScoreConfiguration> SpTool::getScoreConfiguration()
{
    auto j = storedObject(perLoginKey(QStringLiteral("SCORE_CONFIGRATION")));
    if (!j)
        return std::nullopt;
    return ScoreConfiguration::read(*j);
}

QCoro::Task<bool> SpTool::saveVersionInfo(const core::VersionInfo& info)
{
    const QString text = textOf(info.toJson());
    qInfo().noquote() << QStringLiteral("*****versionInfo信息*****") << text;
    return SpCustomUtil::putString(perLoginKey(QStringLiteral("version_info")), text);
}

std::optional<core::VersionInfo> SpTool::getVersionInfo()
{
    auto j = storedObject(perLoginKey(QStringLiteral("version_info")));
    if (!j)
        return std::nullopt;
    return core::VersionInfo::fromJson(*j);
}

// ---------------------------------------------------------------- records of other layers

Json SpTool::defaultDatabaseConfig()
{
    Json j = Json::object();
    j["loginSync"] = true;
    j["autoSyncStock"] = true;
    j["enableLocalPtype"] = false;
    j["hasLocalData"] = false;
    for (const char* table : {"ptypeTableTimestamp", "skuTableTimestamp", "unitTableTimestamp",
                              "ptypePriceTableTimestamp", "otypePriceTableTimestamp", "stockTableTimestamp",
                              "ptypeLimitTableTimestamp", "comboDetailTableTimestamp", "fullBarcodeTableTimestamp",
                              "xcodeTableTimestamp"})
        j[table] = 0;
    return j;
}

QCoro::Task<bool> SpTool::saveDatabaseConfig(const Json& config)
{
    return SpCustomUtil::putString(QStringLiteral("database_config") + profileId(), textOf(config));
}

Json SpTool::getDatabaseConfig()
{
    auto j = SpCustomUtil::getObject(QStringLiteral("database_config") + profileId());
    return j ? *j : defaultDatabaseConfig();
}

QCoro::Task<bool> SpTool::saveTransferConfig(const Json& config)
{
    return SpCustomUtil::putString(perLoginKey(QStringLiteral("transfer_and_allocate_config")), textOf(config));
}

Json SpTool::getTransferConfig()
{
    auto j = SpCustomUtil::getObject(perLoginKey(QStringLiteral("transfer_and_allocate_config")));
    return j ? *j : Json::object();
}

QCoro::Task<bool> SpTool::cleanTransferConfig()
{
    return SpCustomUtil::remove(perLoginKey(QStringLiteral("transfer_and_allocate_config")));
}

QCoro::Task<bool> SpTool::saveTenderManageConfig(const Json& config)
{
    return SpCustomUtil::putString(perLoginKey(QStringLiteral("tender_manage_config")), textOf(config));
}

Json SpTool::getTenderManageConfig()
{
    auto j = SpCustomUtil::getObject(perLoginKey(QStringLiteral("tender_manage_config")));
    return j ? *j : Json::object();
}

QCoro::Task<bool> SpTool::cleanTenderManageConfig()
{
    return SpCustomUtil::remove(perLoginKey(QStringLiteral("tender_manage_config")));
}

// ---------------------------------------------------------------- column layouts

namespace {
std::vector<ColumnConfig> columns(const QString& name, const std::vector<Json>& defaults)
{
    const QString key = SpTool::perLoginKey(name);
    auto stored = SpCustomUtil::getObjectList(key);
    const std::vector<Json>* maps = stored && !stored->empty() ? &*stored : &defaults;
    if (maps == &defaults)
        SpCustomUtil::putObjectList(key, defaults);
    std::vector<ColumnConfig> out;
    out.reserve(maps->size());
    for (const auto& m : *maps)
        out.push_back(ColumnConfig::fromMap(m));
    return out;
}
} // namespace

QCoro::Task<bool> SpTool::saveBillsColumnConfig(const std::vector<Json>& list)
{
    return SpCustomUtil::putObjectList(perLoginKey(QStringLiteral("bills_column_config")), list);
}

std::vector<ColumnConfig> SpTool::getBillsColumnConfig()
{
    return columns(QStringLiteral("bills_column_config"), columnBillsConfigList());
}

QCoro::Task<bool> SpTool::saveBillingColumnConfigSale(const std::vector<Json>& list)
{
    return SpCustomUtil::putObjectList(perLoginKey(QStringLiteral("billing_column_config_sale")), list);
}

std::vector<ColumnConfig> SpTool::getBillingColumnConfigSale()
{
    return columns(QStringLiteral("billing_column_config_sale"),
                   getSetting().openStock ? columnBillingConfigListSale() : columnBillingConfigListSaleNoStockQty());
}

QCoro::Task<bool> SpTool::saveBillingColumnConfigSaleBack(const std::vector<Json>& list)
{
    return SpCustomUtil::putObjectList(perLoginKey(QStringLiteral("billing_column_config_sale_back")), list);
}

std::vector<ColumnConfig> SpTool::getBillingColumnConfigSaleBack()
{
    return columns(QStringLiteral("billing_column_config_sale_back"), columnBillingConfigListSaleBack());
}

// ---------------------------------------------------------------- login values

QCoro::Task<bool> SpTool::saveAutoLogin(bool autoLogin)
{
    return SpCustomUtil::putBool(perLoginKey(QStringLiteral("autoLoign")), autoLogin);
}

bool SpTool::getAutoLogin() { return SpCustomUtil::getBool(perLoginKey(QStringLiteral("autoLoign"))); }

QCoro::Task<bool> SpTool::saveLoginTime(long long msSinceEpoch)
{
    return SpCustomUtil::putInt(perLoginKey(QStringLiteral("LOGIN_TIME")), msSinceEpoch);
}

long long SpTool::getLoginTime()
{
    const long long login = SpCustomUtil::getInt(perLoginKey(QStringLiteral("LOGIN_TIME")));
    long long shift = 0;
    try {
        shift = getShiftChangesInfo();
    } catch (const PreferenceError&) {
        shift = 0; // no cash register chosen: no shift recorded
    }
    const long long hours = (login - shift) / (3600LL * 1000LL); // truncated toward zero
    if (shift != 0 && hours <= 12)
        return shift;
    return login;
}

QCoro::Task<bool> SpTool::saveEtypeInfo(const QString& etypeId, const QString& etypeName)
{
    Json j = Json::object();
    j["etypeId"] = etypeId.toStdString();
    j["etypeName"] = etypeName.toStdString();
    return SpCustomUtil::putString(perLoginKey(QStringLiteral("BILLS_ETYPEINFO")), textOf(j));
}

namespace {
QString etypeField(const char* field)
{
    auto j = storedObject(SpTool::perLoginKey(QStringLiteral("BILLS_ETYPEINFO")));
    if (!j)
        return {};
    const Json* v = core::find(*j, field);
    if (!v || !v->is_string())
        return {};
    const QString text = core::qstr(v->get_ref<const std::string&>());
    return core::StringUtil::isEmpty(text) ? QString() : text;
}
} // namespace

QString SpTool::getEtypeId() { return etypeField("etypeId"); }
QString SpTool::getEtypeName() { return etypeField("etypeName"); }

QCoro::Task<bool> SpTool::saveLastVchCode(const QString& vchcode)
{
    return SpCustomUtil::putString(perLoginKey(QStringLiteral("last_vchcode")), vchcode);
}

QString SpTool::getLastVchCode() { return SpCustomUtil::getString(perLoginKey(QStringLiteral("last_vchcode"))); }

QCoro::Task<bool> SpTool::saveShiftChangesInfo() { return SpCustomUtil::putInt(shiftKey(), 0); }

long long SpTool::getShiftChangesInfo() { return SpCustomUtil::getInt(shiftKey()); }

// ---------------------------------------------------------------- print switches

namespace {
// The switch under the per-login key, else under the global key of an
// earlier layout, else the fallback.
bool printSwitch(const QString& name, const char* field, bool fallback)
{
    auto flag = [&](const QString& key) -> std::optional<bool> {
        auto j = storedObject(key);
        if (!j)
            return std::nullopt;
        const Json* v = core::find(*j, field);
        if (!v || !v->is_boolean())
            return std::nullopt;
        return v->get<bool>();
    };
    if (auto v = flag(SpTool::perLoginKey(name)))
        return *v;
    return flag(name).value_or(fallback);
}
} // namespace

QCoro::Task<bool> SpTool::savePrint(bool print)
{
    Json j = Json::object();
    j["print"] = print;
    return SpCustomUtil::putString(perLoginKey(QStringLiteral("BILLS_PRINT")), textOf(j));
}

bool SpTool::getPrint() { return printSwitch(QStringLiteral("BILLS_PRINT"), "print", true); }

QCoro::Task<bool> SpTool::savePrintShiftChanges(bool print)
{
    Json j = Json::object();
    j["printShiftChanges"] = print;
    return SpCustomUtil::putString(perLoginKey(QStringLiteral("SHIFTCHANGES_PRINT")), textOf(j));
}

bool SpTool::getPrintShiftChanges()
{
    return printSwitch(QStringLiteral("SHIFTCHANGES_PRINT"), "printShiftChanges", false);
}

namespace {
Json printConfig()
{
    if (auto j = storedObject(SpTool::loginStoreKey() + QStringLiteral("_print_config")))
        return *j;
    if (auto j = storedObject(SpTool::perLoginKey(QStringLiteral("print_config"))))
        return *j;
    return Json::object();
}
} // namespace

QCoro::Task<bool> SpTool::savePrintField(const QString& billType, const Json& fields)
{
    Json all = printConfig();
    all[billType.toStdString()] = fields;
    return SpCustomUtil::putString(loginStoreKey() + QStringLiteral("_print_config"), textOf(all));
}

Json SpTool::getPrintField(const QString& billType)
{
    const Json all = printConfig();
    const Json* entry = core::find(all, billType.toStdString());
    if (!entry || !entry->is_object())
        return Json::object();
    return *entry;
}

// ---------------------------------------------------------------- promotions

QCoro::Task<bool> SpTool::savePromotionList(const std::vector<Json>& promotions)
{
    Json list = Json::array();
    for (const auto& p : promotions)
        list.push_back(p);
    return SpCustomUtil::putString(profileId() + QStringLiteral("PROMOTION_LIST"), textOf(list));
}

std::vector<Json> SpTool::getPromotionList() { return getPromotionList(QDateTime::currentDateTime()); }

std::vector<Json> SpTool::getPromotionList(const QDateTime& nowIn)
{
    std::vector<Json> out;
    auto list = storedJson(profileId() + QStringLiteral("PROMOTION_LIST"));
    if (!list)
        return out;
    if (!list->is_array())
        throw core::JsonReadError("promotion list: stored text is not a JSON list");

    QDateTime now = nowIn;
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    auto text = [](const Json& p, const char* key) {
        const Json* v = core::find(p, key);
        return v && v->is_string() ? core::qstr(v->get_ref<const std::string&>()) : QString();
    };
    for (const auto& p : *list) {
        if (!p.is_object())
            throw core::JsonReadError("promotion list: an element is not an object");
        const QString startDate = text(p, "startDate");
        const QString endDate = text(p, "endDate");
        // A promotion without readable dates and daily times is not running.
        if (startDate.size() < 10 || endDate.size() < 10)
            continue;
        const QDateTime start = readDateTime(startDate.left(10) + QStringLiteral(" 00:00:00"));
        const QDateTime end = readDateTime(endDate.left(10) + QStringLiteral(" 23:59:59"));
        const QDateTime dailyStart = readDateTime(today + QLatin1Char(' ') + text(p, "startTime"));
        const QDateTime dailyEnd = readDateTime(today + QLatin1Char(' ') + text(p, "endTime"));
        if (!start.isValid() || !end.isValid() || !dailyStart.isValid() || !dailyEnd.isValid())
            continue;
        if (now > start && now < end && now > dailyStart && now < dailyEnd)
            out.push_back(p);
    }
    return out;
}

QCoro::Task<bool> SpTool::clearPromotionList() { return savePromotionList({}); }

// ---------------------------------------------------------------- installation settings

QString SpTool::getLoginCenterUrl() { return installationValue(kLoginCenterUrl, kDefaultLoginCenterUrl); }
QCoro::Task<bool> SpTool::saveLoginCenterUrl(const QString& url) { return SpCustomUtil::putString(kLoginCenterUrl, url); }
QString SpTool::getOfficialSiteUrl() { return installationValue(kOfficialSiteUrl, kDefaultOfficialSiteUrl); }
QCoro::Task<bool> SpTool::saveOfficialSiteUrl(const QString& url) { return SpCustomUtil::putString(kOfficialSiteUrl, url); }
QString SpTool::getSupportPhone() { return installationValue(kSupportPhone, kDefaultSupportPhone); }
QCoro::Task<bool> SpTool::saveSupportPhone(const QString& phone) { return SpCustomUtil::putString(kSupportPhone, phone); }
QString SpTool::getSupportPhoneExtension()
{
    return installationValue(kSupportPhoneExtension, kDefaultSupportPhoneExtension);
}
QCoro::Task<bool> SpTool::saveSupportPhoneExtension(const QString& extension)
{
    return SpCustomUtil::putString(kSupportPhoneExtension, extension);
}
QString SpTool::getBackOfficeUrl() { return installationValue(kBackOfficeUrl, kDefaultBackOfficeUrl); }
QCoro::Task<bool> SpTool::saveBackOfficeUrl(const QString& url) { return SpCustomUtil::putString(kBackOfficeUrl, url); }

// ---------------------------------------------------------------- logout

QCoro::Task<bool> SpTool::logoutCleanUp()
{
    bool all = true;
    auto step = [&all](auto&& run) -> std::optional<QCoro::Task<bool>> {
        try {
            return run();
        } catch (const std::exception& e) {
            qWarning("logout clean-up: a step was skipped (%s)", e.what());
            all = false;
            return std::nullopt;
        }
    };
    std::vector<QCoro::Task<bool>> writes;
    auto add = [&writes](std::optional<QCoro::Task<bool>> t) {
        if (t)
            writes.push_back(std::move(*t));
    };
    add(step([] { return saveShiftChangesInfo(); }));
    add(step([] { return clearPromotionList(); }));
    add(step([] { return cleanTenderManageConfig(); }));
    add(step([] { return cleanTransferConfig(); }));
    add(step([] { return saveAutoLogin(false); }));
    add(step([] { return saveEtypeInfo(QString(), QString()); }));
    for (auto& w : writes)
        co_await w;
    co_return all;
}

} // namespace settings
