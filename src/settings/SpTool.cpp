/*
 * Reads and writes the till's persisted login, store, settings, layout, promotion and installation
 * records through the typed entries in keys and the prefs functions. The login user is split in
 * two: its token, password and session ids go to the credential store with a copy in memory, while
 * the remaining fields go to the preference file. getLoginUser joins the halves again without
 * waiting, so loadCredentials has to run after start-up before a remembered login shows its
 * secrets. Several record keys are built from the current login, store and register, so those have
 * to be saved before such keys can be formed. logoutCleanUp resets the per-session records but
 * leaves the login secrets to clearLoginSecrets.
 */
#include "settings/SpTool.h"

#include "core/StringUtil.h"
#include "settings/CredentialStore.h"
#include "settings/PreferenceError.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpCustomUtil.h"

#include <QByteArray>
#include <QDateTime>
#include <QDebug>

namespace settings {

using core::Json;

// These are copies of the fallbacks held by the key entries, so each default has one home. A value
// saved later does not change them; the matching getter returns the saved one.
const QString SpTool::kDefaultLoginCenterUrl = keys::loginCenterUrl.fallback();
const QString SpTool::kDefaultOfficialSiteUrl = keys::officialSiteUrl.fallback();
const QString SpTool::kDefaultSupportPhone = keys::supportPhone.fallback();
const QString SpTool::kDefaultSupportPhoneExtension = keys::supportPhoneExtension.fallback();
const QString SpTool::kDefaultBackOfficeUrl = keys::backOfficeUrl.fallback();

namespace {

// An absent value becomes the text "null" inside a composed key. Changing this word would change
// the keys built from it, and records already kept under the old keys would no longer be found.
QString orNull(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }

// The secrets of the stored login user: its token, password and server
// session ids. They live in the credential store; this copy lets the
// synchronous getter fill them in.
struct Secrets {
    // The credentialKey of the user these values belong to; empty while no user's secrets are
    // loaded. getLoginUser compares it with the stored user before using the values.
    QString owner;
    std::optional<QString> authorization;
    std::optional<QString> pwd;
    std::optional<QString> qxrSessionId;
    std::optional<QString> redisKey;
};

// One instance for the whole process, shared by saveLoginUser, loadCredentials and getLoginUser.
// Access is not locked, so the callers belong on one thread.
Secrets& secrets()
{
    static Secrets s;
    return s;
}

// False while the credential store holds something else than the secrets
// above, because it refused the last write (or removal) for their owner.
bool& secretsKeptFlag()
{
    // Starts as true because no write has been refused yet. loadCredentials and saveLoginUser
    // replace it with the result of storeSecrets.
    static bool kept = true;
    return kept;
}

Secrets secretsOf(const QString& owner, const LoginUserModel& user)
{
    return Secrets{owner, user.authorization, user.pwd, user.qxrSessionId, user.redisKey};
}

// The separator 0x1f keeps the two parts apart: company "ab" with user "c" and company "a" with
// user "bc" give different keys, which plain joining would not. The key names the credential
// entry, so a change of format would orphan entries already stored.
QString credentialKey(const LoginUserModel& user)
{
    return QStringLiteral("login\x1f") + orNull(user.company) + QChar(0x1f) + orNull(user.user);
}

// Absent and empty count alike. clearLoginSecrets relies on this: the empty password and token it
// sets lead to the removal of the entry, not to an entry full of empty texts.
bool hasText(const std::optional<QString>& v) { return v && !v->isEmpty(); }

QString textOf(const Json& j) { return QString::fromUtf8(core::dumpJson(j)); }

bool holdsSecrets(const Secrets& s)
{
    return hasText(s.authorization) || hasText(s.pwd) || hasText(s.qxrSessionId) || hasText(s.redisKey);
}

// Writes the owner's entry, or removes it when there is nothing to keep.
// True when the credential store now holds what `s` holds.
QCoro::Task<bool> storeSecrets(Secrets s)
{
    // The parameter is taken by value so that the coroutine keeps its own copy; the shared secrets
    // may be replaced while it waits.
    if (!holdsSecrets(s))
        co_return co_await CredentialStore::remove(s.owner);
    // All four values share one JSON entry, so they are replaced together. The field names must
    // match those loadCredentials reads back.
    Json entry = Json::object();
    entry["authorization"] = core::jsonOf(s.authorization);
    entry["pwd"] = core::jsonOf(s.pwd);
    entry["qxrSessionId"] = core::jsonOf(s.qxrSessionId);
    entry["redisKey"] = core::jsonOf(s.redisKey);
    co_return co_await CredentialStore::write(s.owner, textOf(entry));
}

// The token's profile claim as kept in the file: without the session ids
// that identify the login on the server.
QString profileWithoutSessionIds(const QString& text)
{
    // Text that is not a JSON object, or holds neither id, is returned unchanged rather than
    // parsed and written again. loadCredentials compares the result with its input, and a mere
    // difference in formatting would cause a needless save.
    auto profile = core::parseJson(text.toUtf8());
    if (!profile || !profile->is_object() || (!profile->contains("qxrSessionId") && !profile->contains("redisKey")))
        return text;
    profile->erase("qxrSessionId");
    profile->erase("redisKey");
    return textOf(*profile);
}

// Text that does not fit the pattern gives an invalid QDateTime, not an exception;
// getPromotionList tests for that.
QDateTime readDateTime(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

bool SpTool::isEmptyText(const QString& text) { return core::StringUtil::isEmpty(text); }

// ---------------------------------------------------------------- keys

QString SpTool::loginKey()
{
    // With profile 7 and employee 12 the key is "7_12". Missing ids do not fail: without both the
    // key is "null_null", unlike profileId, which throws.
    const LoginUserModel user = getLoginUser();
    return orNull(user.profileId) + QLatin1Char('_') + orNull(user.employeeId);
}

QString SpTool::loginStoreKey()
{
    // With profile 7 and store 3 the key is "7_3"; with no store chosen it is "7_null".
    const LoginUserModel user = getLoginUser();
    const auto store = getStoreInfo();
    return orNull(user.profileId) + QLatin1Char('_') + orNull(store ? store->otypeId : std::nullopt);
}

// For example, login "7_12" and name "print" give "7_12_print".
QString SpTool::perLoginKey(const QString& name) { return loginKey() + QLatin1Char('_') + name; }

QString SpTool::profileId()
{
    // Throws instead of returning an empty id, so that a caller cannot build a key that belongs to
    // no login.
    const LoginUserModel user = getLoginUser();
    if (!user.profileId || core::StringUtil::isEmpty(*user.profileId))
        throw PreferenceError(QStringLiteral("未找到登录信息，请重新登录"));
    return *user.profileId;
}

QString SpTool::shiftKey()
{
    // The three ids are joined in the order profile, register, store with no separator: 7, 45 and
    // 3 give "7453". All three must be present, otherwise a PreferenceError is thrown;
    // getLoginTime catches it for a till with no register chosen.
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
    // An empty token is not an error and gives an empty text. That lets saveLoginUser store a user
    // whose token was cleared.
    if (core::StringUtil::isEmpty(token))
        return {};
    // A JWT is header, payload and signature separated by dots; only the payload in the middle is
    // decoded here.
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        throw PreferenceError(QStringLiteral("登录中心验证异常，请稍候再试"));
    // JWT parts use the URL alphabet of base64 and drop the padding, so both are put back before
    // decoding. A length of 10 leaves 2 and gets "==", 11 leaves 3 and gets "=", and both reach
    // 12. A remainder of 1, as with 13, cannot come from whole bytes and is rejected.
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
    // Without the abort option Qt skips invalid characters and returns whatever is left; with it a
    // corrupted payload is reported as an error.
    const auto decoded = QByteArray::fromBase64Encoding(middle, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw PreferenceError(QStringLiteral("登录中心异常，请稍候再试"));
    auto payload = core::parseJson(*decoded);
    if (!payload || !payload->is_object())
        throw PreferenceError(QStringLiteral("登录中心异常，请稍候再试"));
    // The claim may be JSON text inside a string or a nested value. Both come back as text, so
    // callers parse one form. A missing or null claim gives an empty text, which
    // decodeJWtAndUpdateUser turns into an exception.
    const Json* profile = core::find(*payload, "profile");
    if (!profile || profile->is_null())
        return {};
    if (profile->is_string())
        return core::qstr(profile->get_ref<const std::string&>());
    return textOf(*profile);
}

LoginUserModel SpTool::decodeJWtAndUpdateUser(const QString& token)
{
    // Nothing is stored here: the method only builds a user from the token's profile claim, and
    // the caller has to pass it to saveLoginUser to keep it.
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
    // parseJwt throws on a malformed token. Because this comes before any state is changed, such a
    // token leaves the previous login as it was, in memory and on disk.
    const QString profile = profileWithoutSessionIds(parseJwt(user.authorization.value_or(QString())));

    const QString owner = credentialKey(user);
    // Must be read before the next statement replaces the shared secrets, or the previous user's
    // credential entry could no longer be found for removal.
    const QString previousOwner = secrets().owner;
    secrets() = secretsOf(owner, user);

    // QCoro tasks start running when they are called, so both preference writes are under way
    // before the slower credential store is awaited. Their completion is awaited at the end.
    auto profileWrite = prefs::save(keys::profile, profile);
    auto userWrite = prefs::save(keys::loginUser, user.withoutSecrets());

    // Only the last login user's secrets are remembered.
    if (!previousOwner.isEmpty() && previousOwner != owner)
        co_await CredentialStore::remove(previousOwner);
    secretsKeptFlag() = co_await storeSecrets(secrets());
    co_await profileWrite;
    co_await userWrite;
}

LoginUserModel SpTool::getLoginUser()
{
    auto user = prefs::find(keys::loginUser);
    if (!user)
        return keys::loginUser.fallback();
    // The secrets are filled in only when they belong to the stored user, so one user's token
    // never ends up on another's record. On a match all four fields are replaced, including by
    // absent values. Without a match the record is returned as the file holds it.
    const Secrets& s = secrets();
    if (!s.owner.isEmpty() && s.owner == credentialKey(*user)) {
        user->authorization = s.authorization;
        user->pwd = s.pwd;
        user->qxrSessionId = s.qxrSessionId;
        user->redisKey = s.redisKey;
    }
    return *user;
}

QCoro::Task<bool> SpTool::loadCredentials()
{
    // Clears what an earlier login left before the first wait. Until the read finishes,
    // getLoginUser returns the stored user without secrets from memory.
    secrets() = Secrets{};
    secretsKeptFlag() = true;
    std::optional<LoginUserModel> user;
    try {
        // Reads the raw record rather than calling getLoginUser, because the step further down
        // must see which session ids the file itself still holds.
        user = prefs::find(keys::loginUser);
    } catch (const core::JsonReadError&) {
        user.reset(); // a damaged record has no credentials to load
    }
    if (!user) {
        // Nothing to read now: the store's first job will be the login's
        // write, which then finds its library loaded.
        CredentialStore::loadClientAhead();
        co_return false;
    }
    const QString owner = credentialKey(*user);
    // When the read fails or the entry is not a JSON object, the secrets stay empty and the result
    // is false; no exception is raised for either case.
    const auto read = co_await CredentialStore::read(owner);
    bool found = false;
    if (read.status == CredentialStore::Status::Ok) {
        if (auto entry = core::parseJson(read.secret.toUtf8()); entry && entry->is_object()) {
            secrets() = Secrets{owner, core::lenient::string(*entry, "authorization"), core::lenient::string(*entry, "pwd"),
                                core::lenient::string(*entry, "qxrSessionId"), core::lenient::string(*entry, "redisKey")};
            found = true;
        }
    }
    if (user->qxrSessionId || user->redisKey) {
        // An earlier version kept the session ids in the file: move them to
        // the credential store (they leave the file also when it refuses).
        Secrets moved = secrets();
        // The owner is set again because it is still empty when no entry could be read. Ids from
        // the credential store win over those in the file, which only fill the gaps.
        moved.owner = owner;
        if (!moved.qxrSessionId)
            moved.qxrSessionId = user->qxrSessionId;
        if (!moved.redisKey)
            moved.redisKey = user->redisKey;
        secrets() = moved;
        secretsKeptFlag() = co_await storeSecrets(moved);
        co_await prefs::save(keys::loginUser, user->withoutSecrets());
    }
    // The stored profile claim can hold the same session ids as the user record, so it is cleaned
    // too, and saved only if something was removed.
    const QString profile = prefs::get(keys::profile);
    if (const QString kept = profileWithoutSessionIds(profile); kept != profile)
        co_await prefs::save(keys::profile, kept);
    // True only when a readable entry was found in the credential store; session ids moved over
    // from the file do not count.
    co_return found;
}

bool SpTool::secretsKept() { return secretsKeptFlag(); }

QCoro::Task<void> SpTool::clearLoginSecrets()
{
    // The password and token become empty texts and the ids absent, so saveLoginUser finds nothing
    // to keep and removes the credential entry. The rest of the user stays stored, and the saved
    // profile becomes empty because there is no token to read it from.
    LoginUserModel user = getLoginUser();
    user.pwd = QString();
    user.authorization = QString();
    // The session ended with the token.
    user.qxrSessionId.reset();
    user.redisKey.reset();
    co_await saveLoginUser(std::move(user));
}

// ---------------------------------------------------------------- store and register

QCoro::Task<bool> SpTool::saveStoreInfo(const StoreInfo& store) { return prefs::save(keys::storeInfo, store); }
std::optional<StoreInfo> SpTool::getStoreInfo() { return prefs::get(keys::storeInfo); }
QCoro::Task<bool> SpTool::saveCashierInfo(const StoreCashier& cashier) { return prefs::save(keys::cashierInfo, cashier); }
StoreCashier SpTool::getCashierInfo() { return prefs::get(keys::cashierInfo); }

// ---------------------------------------------------------------- settings, configuration, rights

QCoro::Task<bool> SpTool::saveSetting(const SettingDto& setting) { return prefs::save(keys::setting, setting); }
SettingDto SpTool::getSetting() { return prefs::get(keys::setting); }
// The map is saved as it came, and getSystemConfig reads the same key back as a typed
// SystemConfigDto.
QCoro::Task<bool> SpTool::saveAllSystemConfig(const Json& map) { return prefs::saveMap(keys::systemConfig, map); }
SystemConfigDto SpTool::getSystemConfig() { return prefs::get(keys::systemConfig); }

QCoro::Task<bool> SpTool::savePermission(const std::optional<Json>& map)
{
    // A missing or null map writes nothing and returns false, so the rights saved earlier stay in
    // force. saveQiNiuConfig follows the same rule.
    if (!map || map->is_null())
        co_return false;
    co_return co_await prefs::saveMap(keys::permission, *map);
}

PermissionDto SpTool::getPermission() { return prefs::get(keys::permission); }

QCoro::Task<bool> SpTool::saveQiNiuConfig(const std::optional<Json>& map)
{
    if (!map || map->is_null())
        co_return false;
    co_return co_await prefs::saveMap(keys::qiniuViewConfig, *map);
}

std::optional<core::QiniuViewConfig> SpTool::getQiNiuViewConfig() { return prefs::get(keys::qiniuViewConfig); }

QString SpTool::getQiNiuThumbnail(const QString& key)
{
    // No image key gives an empty address without looking at the configuration, so an item without
    // a picture does not raise the error below.
    if (core::StringUtil::isEmpty(key))
        return {};
    const auto config = getQiNiuViewConfig();
    if (!config || !config->domain || !config->thumbnailCode)
        throw PreferenceError(QStringLiteral("初始数据加载异常，请检查baseinfo/common/qiniu/viewconfig"));
    // Only the slash is added here. The thumbnail code follows the key directly and must bring its
    // own leading separator.
    return *config->domain + QLatin1Char('/') + key + *config->thumbnailCode;
}

QCoro::Task<bool> SpTool::saveScoreConfiguration(const ScoreConfiguration& config)
{
    return prefs::save(keys::scoreConfiguration, config);
}

std::optional<ScoreConfiguration> SpTool::getScoreConfiguration() { return prefs::get(keys::scoreConfiguration); }

QCoro::Task<bool> SpTool::saveVersionInfo(const core::VersionInfo& info)
{
    qInfo().noquote() << QStringLiteral("*****versionInfo信息*****") << textOf(info.toJson());
    return prefs::save(keys::versionInfo, info);
}

std::optional<core::VersionInfo> SpTool::getVersionInfo() { return prefs::get(keys::versionInfo); }

// ---------------------------------------------------------------- records of other layers

Json SpTool::defaultDatabaseConfig() { return keys::databaseConfig.fallback(); }
QCoro::Task<bool> SpTool::saveDatabaseConfig(const Json& config) { return prefs::save(keys::databaseConfig, config); }
Json SpTool::getDatabaseConfig() { return prefs::get(keys::databaseConfig); }

QCoro::Task<bool> SpTool::saveTransferConfig(const Json& config) { return prefs::save(keys::transferConfig, config); }
Json SpTool::getTransferConfig() { return prefs::get(keys::transferConfig); }
QCoro::Task<bool> SpTool::cleanTransferConfig() { return prefs::remove(keys::transferConfig); }

QCoro::Task<bool> SpTool::saveTenderManageConfig(const Json& config)
{
    return prefs::save(keys::tenderManageConfig, config);
}
Json SpTool::getTenderManageConfig() { return prefs::get(keys::tenderManageConfig); }
QCoro::Task<bool> SpTool::cleanTenderManageConfig() { return prefs::remove(keys::tenderManageConfig); }

// ---------------------------------------------------------------- column layouts

namespace {
// Layouts are saved as raw JSON maps and become ColumnConfig only on reading, one for each map and
// in the stored order.
std::vector<ColumnConfig> columnsOf(const std::vector<Json>& maps)
{
    std::vector<ColumnConfig> out;
    out.reserve(maps.size());
    for (const auto& m : maps)
        out.push_back(ColumnConfig::fromMap(m));
    return out;
}
} // namespace

QCoro::Task<bool> SpTool::saveBillsColumnConfig(const std::vector<Json>& list)
{
    return prefs::save(keys::billsColumns, list);
}
std::vector<ColumnConfig> SpTool::getBillsColumnConfig() { return columnsOf(prefs::get(keys::billsColumns)); }

QCoro::Task<bool> SpTool::saveBillingColumnConfigSale(const std::vector<Json>& list)
{
    return prefs::save(keys::billingColumnsSale, list);
}
std::vector<ColumnConfig> SpTool::getBillingColumnConfigSale()
{
    return columnsOf(prefs::get(keys::billingColumnsSale));
}

QCoro::Task<bool> SpTool::saveBillingColumnConfigSaleBack(const std::vector<Json>& list)
{
    return prefs::save(keys::billingColumnsSaleBack, list);
}
std::vector<ColumnConfig> SpTool::getBillingColumnConfigSaleBack()
{
    return columnsOf(prefs::get(keys::billingColumnsSaleBack));
}

// ---------------------------------------------------------------- login values

QCoro::Task<bool> SpTool::saveAutoLogin(bool autoLogin) { return prefs::save(keys::autoLogin, autoLogin); }
bool SpTool::getAutoLogin() { return prefs::get(keys::autoLogin); }
QCoro::Task<bool> SpTool::saveLoginTime(long long msSinceEpoch) { return prefs::save(keys::loginTime, msSinceEpoch); }

long long SpTool::getLoginTime()
{
    const long long login = prefs::get(keys::loginTime);
    long long shift = 0;
    try {
        // Forming the shift's key can throw when the login or register is missing. Only
        // PreferenceError is treated as "no shift"; other exceptions reach the caller.
        shift = getShiftChangesInfo();
    } catch (const PreferenceError&) {
        shift = 0; // no cash register chosen: no shift recorded
    }
    // Whole hours are compared, so the limit is just under 13 hours. With a shift recorded at
    // 08:00, a login at 20:59 gives 12 and returns the shift time, while one at 21:00 gives 13 and
    // returns the login time. A shift later than the login gives zero or less and is returned as
    // well.
    const long long hours = (login - shift) / (3600LL * 1000LL); // truncated toward zero
    if (shift != 0 && hours <= 12)
        return shift;
    return login;
}

QCoro::Task<bool> SpTool::saveEtypeInfo(const QString& etypeId, const QString& etypeName)
{
    // Id and name go into one record, so a reader never gets the id of one save with the name of
    // another.
    return prefs::save(keys::etypeInfo, EtypeInfo{etypeId, etypeName});
}
QString SpTool::getEtypeId() { return prefs::get(keys::etypeInfo).etypeId; }
QString SpTool::getEtypeName() { return prefs::get(keys::etypeInfo).etypeName; }

QCoro::Task<bool> SpTool::saveLastVchCode(const QString& vchcode) { return prefs::save(keys::lastVchCode, vchcode); }
QString SpTool::getLastVchCode() { return prefs::get(keys::lastVchCode); }

// Stores 0 rather than the current time. getLoginTime reads 0 as no shift recorded, and
// logoutCleanUp uses this call as its reset.
QCoro::Task<bool> SpTool::saveShiftChangesInfo() { return prefs::save(keys::shiftChange, 0); }
long long SpTool::getShiftChangesInfo() { return prefs::get(keys::shiftChange); }

// ---------------------------------------------------------------- print switches

QCoro::Task<bool> SpTool::savePrint(bool print) { return prefs::save(keys::print, print); }
bool SpTool::getPrint() { return prefs::get(keys::print); }
QCoro::Task<bool> SpTool::savePrintShiftChanges(bool print) { return prefs::save(keys::printShiftChanges, print); }
bool SpTool::getPrintShiftChanges() { return prefs::get(keys::printShiftChanges); }

// The first save moves the fields kept per login to the per-store key.
QCoro::Task<bool> SpTool::savePrintField(const QString& billType, const Json& fields)
{
    // The record holds the fields of all bill types, so it is read whole, one entry is replaced
    // and the whole is saved. No wait lies between the read and the save, so a change from another
    // coroutine on the same thread cannot be lost.
    Json all = prefs::get(keys::printConfig);
    all[billType.toStdString()] = fields;
    return prefs::save(keys::printConfig, all);
}

Json SpTool::getPrintField(const QString& billType)
{
    const Json all = prefs::get(keys::printConfig);
    const Json* entry = core::find(all, billType.toStdString());
    // An unknown bill type or an entry of the wrong kind gives an empty object, so callers can
    // look up fields without a null check.
    if (!entry || !entry->is_object())
        return Json::object();
    return *entry;
}

// ---------------------------------------------------------------- promotions

QCoro::Task<bool> SpTool::savePromotionList(const std::vector<Json>& promotions)
{
    return prefs::save(keys::promotionList, promotions);
}

std::vector<Json> SpTool::getPromotionList() { return getPromotionList(QDateTime::currentDateTime()); }

std::vector<Json> SpTool::getPromotionList(const QDateTime& nowIn)
{
    std::vector<Json> out;
    const std::vector<Json> list = prefs::get(keys::promotionList);

    QDateTime now = nowIn;
    // Drops the milliseconds, since the limits are whole seconds. With the strict comparison
    // below, a daily start of 08:00:00 takes effect at 08:00:01, not at 08:00:00.500.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    // A missing field and one that is not a string both give an empty text, which then fails the
    // length or validity check.
    auto text = [](const Json& p, const char* key) {
        const Json* v = core::find(p, key);
        return v && v->is_string() ? core::qstr(v->get_ref<const std::string&>()) : QString();
    };
    for (const auto& p : list) {
        const QString startDate = text(p, "startDate");
        const QString endDate = text(p, "endDate");
        // A promotion without readable dates and daily times is not running.
        if (startDate.size() < 10 || endDate.size() < 10)
            continue;
        // Only the first ten characters, the date, are used, and a time after them is ignored. The
        // range covers the last day too: an end date of 2024-05-03 runs until 23:59:59 that day.
        const QDateTime start = readDateTime(startDate.left(10) + QStringLiteral(" 00:00:00"));
        const QDateTime end = readDateTime(endDate.left(10) + QStringLiteral(" 23:59:59"));
        // The daily times are placed on today's date so that they compare directly with now. They
        // need seconds: "08:00" does not fit the pattern and the promotion is skipped.
        const QDateTime dailyStart = readDateTime(today + QLatin1Char(' ') + text(p, "startTime"));
        const QDateTime dailyEnd = readDateTime(today + QLatin1Char(' ') + text(p, "endTime"));
        if (!start.isValid() || !end.isValid() || !dailyStart.isValid() || !dailyEnd.isValid())
            continue;
        // Both windows must hold and their limits are excluded: with a daily end of 18:00:00 the
        // last matching second is 17:59:59.
        if (now > start && now < end && now > dailyStart && now < dailyEnd)
            out.push_back(p);
    }
    return out;
}

// Saves an empty list under the key instead of removing the key.
QCoro::Task<bool> SpTool::clearPromotionList() { return savePromotionList({}); }

// ---------------------------------------------------------------- installation settings

QString SpTool::getLoginCenterUrl() { return prefs::get(keys::loginCenterUrl); }
QCoro::Task<bool> SpTool::saveLoginCenterUrl(const QString& url) { return prefs::save(keys::loginCenterUrl, url); }
QString SpTool::getOfficialSiteUrl() { return prefs::get(keys::officialSiteUrl); }
QCoro::Task<bool> SpTool::saveOfficialSiteUrl(const QString& url) { return prefs::save(keys::officialSiteUrl, url); }
QString SpTool::getSupportPhone() { return prefs::get(keys::supportPhone); }
QCoro::Task<bool> SpTool::saveSupportPhone(const QString& phone) { return prefs::save(keys::supportPhone, phone); }
QString SpTool::getSupportPhoneExtension() { return prefs::get(keys::supportPhoneExtension); }
QCoro::Task<bool> SpTool::saveSupportPhoneExtension(const QString& extension)
{
    return prefs::save(keys::supportPhoneExtension, extension);
}
QString SpTool::getBackOfficeUrl() { return prefs::get(keys::backOfficeUrl); }
QCoro::Task<bool> SpTool::saveBackOfficeUrl(const QString& url) { return prefs::save(keys::backOfficeUrl, url); }

// ---------------------------------------------------------------- logout

QCoro::Task<bool> SpTool::logoutCleanUp()
{
    bool all = true;
    // Catches what a step throws while it is being started, for example when no key can be formed,
    // so that one failing step does not stop the others. An empty optional marks the skipped step.
    auto step = [&all](auto&& run) -> std::optional<QCoro::Task<bool>> {
        try {
            return run();
        } catch (const std::exception& e) {
            qWarning("logout clean-up: a step was skipped (%s)", e.what());
            all = false;
            return std::nullopt;
        }
    };
    // Every write is started before the first is awaited, so the preference store can cover them
    // with one flush instead of one for each record. The tasks can only be moved, not copied.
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
    // Tells whether every step could be started; the results of the awaited writes are not part of
    // it.
    co_return all;
}

} // namespace settings
