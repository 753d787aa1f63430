#pragma once

#include "core/Json.h"
#include "core/UserInfo.h"
#include "settings/ColumnConfig.h"
#include "settings/LoginUserModel.h"
#include "settings/PermissionDto.h"
#include "settings/ScoreConfiguration.h"
#include "settings/SettingDto.h"
#include "settings/StoreInfo.h"
#include "settings/SystemConfigDto.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <QCoro/QCoroTask>
#include <optional>
#include <vector>

namespace settings {

// The till's kept values under the names callers use. Each key (its name,
// scope, fallback and how it is kept) is declared once in PreferenceKeys.h;
// the operations here are uses of those keys through prefs::get and
// prefs::save over the preference store (SpCustomUtil), plus the rules that
// span keys (the shift start, running promotions, the login user's secrets).
//
// Getters hold no cache: each call reads and decodes the stored text again.
// Saves change the value seen by the next read at once; their tasks complete
// when the file has been written (callers may leave them unawaited).
//
// Failures: a getter whose stored text is not JSON of the expected shape
// throws core::JsonReadError; an operation whose key cannot be formed (no
// login, no cash register) or a token that cannot be decoded throws
// PreferenceError.
class SpTool {
public:
    // ---- keys ----
    static QString loginKey();       // profileId "_" employeeId, "null" for an absent part
    static QString loginStoreKey();  // profileId "_" store otypeId

    // ---- login user ----
    // Stores the token's "profile" claim under "profile", then the user under
    // "login_user". The user's secrets (token, password and the session ids
    // "qxrSessionId" and "redisKey") go to the credential store; the file
    // holds none of them. Throws PreferenceError (before storing anything)
    // when the token cannot be decoded. A credential store that refuses the
    // write does not fail the save: the secrets stay in memory for this run
    // and secretsKept() turns false.
    static QCoro::Task<void> saveLoginUser(LoginUserModel user);
    // The stored user with its secrets filled in from the credential store
    // (loaded at start-up by loadCredentials or set by the last
    // saveLoginUser); an empty record when nothing is stored.
    static LoginUserModel getLoginUser();
    // Start-up: reads the stored user's secrets from the credential store into
    // memory. True when they were found. Session ids that an earlier version
    // left in the file move to the credential store.
    static QCoro::Task<bool> loadCredentials();
    // False when the credential store refused to keep the secrets of the last
    // saveLoginUser: a new start would not find them, so it cannot log in by
    // itself.
    static bool secretsKept();

    // The login token's "profile" claim (the JSON text of the profile); the
    // empty text for an empty token. Throws PreferenceError with the message
    // the cashier is shown.
    static QString parseJwt(const QString& token);
    // The token's "profile" claim decoded into a login user.
    static LoginUserModel decodeJWtAndUpdateUser(const QString& token);

    // ---- store and cash register ----
    static QCoro::Task<bool> saveStoreInfo(const StoreInfo& store);
    static std::optional<StoreInfo> getStoreInfo();
    static QCoro::Task<bool> saveCashierInfo(const StoreCashier& cashier);
    static StoreCashier getCashierInfo();

    // ---- till settings, configuration and rights ----
    // Kept per login and per store.
    static QCoro::Task<bool> saveSetting(const SettingDto& setting);
    static SettingDto getSetting();
    // The back end's maps are kept as they came.
    static QCoro::Task<bool> saveAllSystemConfig(const core::Json& map);
    static SystemConfigDto getSystemConfig();
    // False without storing anything when there is no map.
    static QCoro::Task<bool> savePermission(const std::optional<core::Json>& map);
    static PermissionDto getPermission();
    // Stores nothing when there is no map.
    static QCoro::Task<bool> saveQiNiuConfig(const std::optional<core::Json>& map);
    static std::optional<core::QiniuViewConfig> getQiNiuViewConfig();
    // domain + "/" + key + thumbnailCode; "" for an empty key. Throws
    // PreferenceError when no usable view configuration is stored.
    static QString getQiNiuThumbnail(const QString& key);
    static QCoro::Task<bool> saveScoreConfiguration(const ScoreConfiguration& config);
    static std::optional<ScoreConfiguration> getScoreConfiguration();
    static QCoro::Task<bool> saveVersionInfo(const core::VersionInfo& info);
    static std::optional<core::VersionInfo> getVersionInfo();

    // ---- records other layers own, kept as their JSON ----
    // With nothing stored: loginSync and autoSyncStock true, the rest false
    // and every table time stamp 0.
    static QCoro::Task<bool> saveDatabaseConfig(const core::Json& config);
    static core::Json getDatabaseConfig();
    static core::Json defaultDatabaseConfig();
    // With nothing stored: an empty object, which the owner's reader fills
    // with its default column map (and autoPrint false).
    static QCoro::Task<bool> saveTransferConfig(const core::Json& config);
    static core::Json getTransferConfig();
    static QCoro::Task<bool> cleanTransferConfig();
    static QCoro::Task<bool> saveTenderManageConfig(const core::Json& config);
    static core::Json getTenderManageConfig();
    static QCoro::Task<bool> cleanTenderManageConfig();

    // ---- column layouts ----
    // A stored list absent or empty: the default list is stored (without
    // waiting) and returned.
    static QCoro::Task<bool> saveBillsColumnConfig(const std::vector<core::Json>& columns);
    static std::vector<ColumnConfig> getBillsColumnConfig();
    static QCoro::Task<bool> saveBillingColumnConfigSale(const std::vector<core::Json>& columns);
    static std::vector<ColumnConfig> getBillingColumnConfigSale(); // with the stock column when openStock
    static QCoro::Task<bool> saveBillingColumnConfigSaleBack(const std::vector<core::Json>& columns);
    static std::vector<ColumnConfig> getBillingColumnConfigSaleBack();

    // ---- login values ----
    static QCoro::Task<bool> saveAutoLogin(bool autoLogin);
    static bool getAutoLogin();
    static QCoro::Task<bool> saveLoginTime(long long msSinceEpoch);
    // The start of the current shift: the last shift-change time when it is
    // set and at most 12 whole hours before the login time, else the login
    // time. Without a cash register (no shift key) the login time.
    static long long getLoginTime();
    static QCoro::Task<bool> saveEtypeInfo(const QString& etypeId, const QString& etypeName);
    static QString getEtypeId();
    static QString getEtypeName();
    static QCoro::Task<bool> saveLastVchCode(const QString& vchcode);
    static QString getLastVchCode();
    // The shift key needs the profile, the cash register and the store.
    static QCoro::Task<bool> saveShiftChangesInfo();
    static long long getShiftChangesInfo();

    // ---- print switches and fields ----
    static QCoro::Task<bool> savePrint(bool print);
    static bool getPrint();
    static QCoro::Task<bool> savePrintShiftChanges(bool print);
    static bool getPrintShiftChanges();
    static QCoro::Task<bool> savePrintField(const QString& billType, const core::Json& fields);
    static core::Json getPrintField(const QString& billType);

    // ---- promotions (the stored list is kept as plain JSON objects) ----
    static QCoro::Task<bool> savePromotionList(const std::vector<core::Json>& promotions);
    // The stored promotions that are running at `now` (local time), in
    // stored order.
    static std::vector<core::Json> getPromotionList();
    static std::vector<core::Json> getPromotionList(const QDateTime& now);
    static QCoro::Task<bool> clearPromotionList();

    // ---- installation settings (global keys, defaults below) ----
    static QString getLoginCenterUrl();
    static QCoro::Task<bool> saveLoginCenterUrl(const QString& url);
    static QString getOfficialSiteUrl();
    static QCoro::Task<bool> saveOfficialSiteUrl(const QString& url);
    static QString getSupportPhone();
    static QCoro::Task<bool> saveSupportPhone(const QString& phone);
    static QString getSupportPhoneExtension();
    static QCoro::Task<bool> saveSupportPhoneExtension(const QString& extension);
    static QString getBackOfficeUrl();
    static QCoro::Task<bool> saveBackOfficeUrl(const QString& url);

    // ---- logout ----
    // Empties the stored user's secrets (here and in the credential store)
    // and stores the user again.
    static QCoro::Task<void> clearLoginSecrets();
    // The clean-up after a shift-handover logout or a forced re-login: the
    // shift key to 0, the promotion list, the requisition layouts, the
    // auto-login flag and the salesman. Each step runs on its own, so one that
    // cannot run (no cash register) does not skip the others. True when every
    // step ran.
    static QCoro::Task<bool> logoutCleanUp();

    // ---- the installation settings' defaults ----
    static const QString kDefaultLoginCenterUrl;
    static const QString kDefaultOfficialSiteUrl;
    static const QString kDefaultSupportPhone;
    static const QString kDefaultSupportPhoneExtension;
    static const QString kDefaultBackOfficeUrl;

    // Per-login key: loginKey "_" name.
    static QString perLoginKey(const QString& name);
    // Per-profile key parts; throw PreferenceError without a profile id.
    static QString profileId();
    static QString shiftKey();

    // The empty test of kept texts (core::StringUtil::isEmpty): absent,
    // blank or "null".
    static bool isEmptyText(const QString& text);
};

} // namespace settings
