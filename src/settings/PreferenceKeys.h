#pragma once

#include "core/Json.h"
#include "core/UserInfo.h"
#include "settings/ColumnConfig.h"
#include "settings/LoginUserModel.h"
#include "settings/PermissionDto.h"
#include "settings/PreferenceKey.h"
#include "settings/ScoreConfiguration.h"
#include "settings/SettingDto.h"
#include "settings/StoreInfo.h"
#include "settings/SystemConfigDto.h"

#include <QString>
#include <optional>
#include <vector>

namespace settings {

// The salesman chosen for new bills. An id or name that is empty by the
// empty test reads as the empty text.
struct EtypeInfo {
    QString etypeId;
    QString etypeName;
};

// ---- records whose reader has another name than fromMap

template <>
struct RecordMap<SettingDto> {
    static SettingDto read(const core::Json& map) { return SettingDto::read(map); }
    static core::Json write(const SettingDto& s) { return s.toJson(); }
};

template <>
struct RecordMap<ScoreConfiguration> {
    static ScoreConfiguration read(const core::Json& map) { return ScoreConfiguration::read(map); }
    static core::Json write(const ScoreConfiguration& c) { return c.toJson(); }
};

template <>
struct RecordMap<core::VersionInfo> {
    static core::VersionInfo read(const core::Json& map) { return core::VersionInfo::fromJson(map); }
    static core::Json write(const core::VersionInfo& v) { return v.toJson(); }
};

template <>
struct RecordMap<EtypeInfo> {
    static EtypeInfo read(const core::Json& map);
    static core::Json write(const EtypeInfo& e);
};

// A record that may be missing: nothing stored reads as nullopt.
template <class R>
struct RecordMap<std::optional<R>> {
    static std::optional<R> read(const core::Json& map) { return RecordMap<R>::read(map); }
    static core::Json write(const std::optional<R>& r) { return r ? RecordMap<R>::write(*r) : core::Json(); }
};

// The view configuration's reader itself says whether the map is usable.
template <>
struct RecordMap<std::optional<core::QiniuViewConfig>> {
    static std::optional<core::QiniuViewConfig> read(const core::Json& map)
    {
        return core::QiniuViewConfig::fromMap(map);
    }
    static core::Json write(const std::optional<core::QiniuViewConfig>& c) { return c ? c->toJson() : core::Json(); }
};

// Every value the till keeps in its preference file, declared once: the key
// name, where it is kept (its scope), what reads back when nothing is stored,
// and how it is kept. SpTool's getters and savers are one-line uses of these;
// tests/settings/PreferenceKeysTest.cpp shows each key's full text.
namespace keys {

using core::Json;
using S = PreferenceScope;
using A = PreferenceAbsent;
using Maps = std::vector<Json>;

// ---- the login user (its token, password and session ids live in the
// credential store)
inline constexpr PreferenceKey<LoginUserModel, form::Object> loginUser{
    .name = "login_user", .scope = S::Global, .fallback = [] { return LoginUserModel(); }};
// The token's "profile" claim, as the JSON text it came in, less the session
// ids.
inline constexpr PreferenceKey<QString, form::Text> profile{
    .name = "profile", .scope = S::Global, .fallback = [] { return QString(); }, .absent = A::EmptyText};

// ---- store and cash register
inline constexpr PreferenceKey<std::optional<StoreInfo>, form::Object> storeInfo{
    .name = "STORE_INFO", .scope = S::Login, .fallback = [] { return std::optional<StoreInfo>(); }};
inline constexpr PreferenceKey<StoreCashier, form::Object> cashierInfo{
    .name = "CASHIER_INFO", .scope = S::ProfilePrefix, .fallback = [] { return StoreCashier(); }};

// ---- till settings, configuration and rights
inline constexpr PreferenceKey<SettingDto, form::Object> setting{.name = "system_setting",
                                                                 .scope = S::LoginAndStore,
                                                                 .fallback = [] { return SettingDto(); },
                                                                 .absent = A::EmptyText};
// Kept as the back end's map; read through the record.
inline constexpr PreferenceKey<SystemConfigDto, form::Object> systemConfig{
    .name = "system_config", .scope = S::Login,
    .fallback = [] { return SystemConfigDto::fromMap(static_cast<const Json*>(nullptr)); }};
inline constexpr PreferenceKey<PermissionDto, form::Object> permission{
    .name = "permission", .scope = S::Login,
    .fallback = [] { return PermissionDto::fromMap(static_cast<const Json*>(nullptr)); }};
inline constexpr PreferenceKey<std::optional<core::QiniuViewConfig>, form::Object> qiniuViewConfig{
    .name = "qiniu_viewconfig", .scope = S::Login,
    .fallback = [] { return std::optional<core::QiniuViewConfig>(); }};
inline constexpr PreferenceKey<std::optional<ScoreConfiguration>, form::Object> scoreConfiguration{
    .name = "SCORE_CONFIGRATION", .scope = S::Login, .fallback = [] { return std::optional<ScoreConfiguration>(); }};
inline constexpr PreferenceKey<std::optional<core::VersionInfo>, form::Object> versionInfo{
    .name = "version_info", .scope = S::Login, .fallback = [] { return std::optional<core::VersionInfo>(); }};

// ---- records other layers own, kept as their JSON
inline constexpr PreferenceKey<Json, form::Object> databaseConfig{
    .name = "database_config",
    .scope = S::ProfileSuffix,
    .fallback =
        [] {
            Json j = Json::object();
            j["loginSync"] = true;
            j["autoSyncStock"] = true;
            j["enableLocalPtype"] = false;
            j["hasLocalData"] = false;
            for (const char* table :
                 {"ptypeTableTimestamp", "skuTableTimestamp", "unitTableTimestamp", "ptypePriceTableTimestamp",
                  "otypePriceTableTimestamp", "stockTableTimestamp", "ptypeLimitTableTimestamp",
                  "comboDetailTableTimestamp", "fullBarcodeTableTimestamp", "xcodeTableTimestamp"})
                j[table] = 0;
            return j;
        },
    .absent = A::EmptyText};
// Nothing stored reads as an empty object, which the owner's reader fills.
inline constexpr PreferenceKey<Json, form::Object> transferConfig{.name = "transfer_and_allocate_config",
                                                                  .scope = S::Login,
                                                                  .fallback = [] { return Json::object(); },
                                                                  .absent = A::EmptyText};
inline constexpr PreferenceKey<Json, form::Object> tenderManageConfig{.name = "tender_manage_config",
                                                                      .scope = S::Login,
                                                                      .fallback = [] { return Json::object(); },
                                                                      .absent = A::EmptyText};

// ---- column layouts: an absent or empty list reads as the default layout,
// which is then stored
inline constexpr PreferenceKey<Maps, form::ObjectList> billsColumns{.name = "bills_column_config",
                                                                     .scope = S::Login,
                                                                     .fallback = [] { return columnBillsConfigList(); },
                                                                     .keepsFallback = true};
// The default layout has the stock column when the till shows stock.
inline constexpr PreferenceKey<Maps, form::ObjectList> billingColumnsSale{
    .name = "billing_column_config_sale",
    .scope = S::Login,
    .fallback =
        [] {
            return prefs::get(setting).openStock ? columnBillingConfigListSale()
                                                 : columnBillingConfigListSaleNoStockQty();
        },
    .keepsFallback = true};
inline constexpr PreferenceKey<Maps, form::ObjectList> billingColumnsSaleBack{
    .name = "billing_column_config_sale_back",
    .scope = S::Login,
    .fallback = [] { return columnBillingConfigListSaleBack(); },
    .keepsFallback = true};

// ---- login values
inline constexpr PreferenceKey<bool, form::Bool> autoLogin{
    .name = "autoLoign", .scope = S::Login, .fallback = [] { return false; }};
// Milliseconds since the epoch.
inline constexpr PreferenceKey<long long, form::Int> loginTime{
    .name = "LOGIN_TIME", .scope = S::Login, .fallback = [] { return 0LL; }};
inline constexpr PreferenceKey<EtypeInfo, form::Object> etypeInfo{
    .name = "BILLS_ETYPEINFO", .scope = S::Login, .fallback = [] { return EtypeInfo(); }};
inline constexpr PreferenceKey<QString, form::Text> lastVchCode{
    .name = "last_vchcode", .scope = S::Login, .fallback = [] { return QString(); }, .absent = A::EmptyText};
// The last shift change (0 after a handover) for this login, register and store.
inline constexpr PreferenceKey<long long, form::Int> shiftChange{
    .name = "", .scope = S::Shift, .fallback = [] { return 0LL; }};

// ---- print switches and fields (an earlier layout kept them one scope wider)
inline constexpr PreferenceKey<bool, form::Flag> print{.name = "BILLS_PRINT",
                                                       .scope = S::Login,
                                                       .fallback = [] { return true; },
                                                       .earlier = S::Global,
                                                       .field = "print"};
inline constexpr PreferenceKey<bool, form::Flag> printShiftChanges{.name = "SHIFTCHANGES_PRINT",
                                                                   .scope = S::Login,
                                                                   .fallback = [] { return false; },
                                                                   .earlier = S::Global,
                                                                   .field = "printShiftChanges"};
// Bill type -> its print fields.
inline constexpr PreferenceKey<Json, form::Object> printConfig{.name = "print_config",
                                                               .scope = S::ProfileStore,
                                                               .fallback = [] { return Json::object(); },
                                                               .earlier = S::Login};

// ---- promotions, kept as plain JSON objects
inline constexpr PreferenceKey<Maps, form::ObjectArray> promotionList{
    .name = "PROMOTION_LIST", .scope = S::ProfilePrefix, .fallback = [] { return Maps(); }};

// ---- installation settings: a blank text reads as the default
inline constexpr PreferenceKey<QString, form::Text> loginCenterUrl{
    .name = "login_center_url", .scope = S::Global,
    .fallback = [] { return QStringLiteral("http://127.0.0.1:18080/"); }, .absent = A::Blank};
inline constexpr PreferenceKey<QString, form::Text> officialSiteUrl{
    .name = "official_site_url", .scope = S::Global,
    .fallback = [] { return QStringLiteral("http://127.0.0.1:18080/"); }, .absent = A::Blank};
inline constexpr PreferenceKey<QString, form::Text> supportPhone{
    .name = "support_phone", .scope = S::Global, .fallback = [] { return QStringLiteral("400-000-0000"); },
    .absent = A::Blank};
inline constexpr PreferenceKey<QString, form::Text> supportPhoneExtension{
    .name = "support_phone_extension", .scope = S::Global, .fallback = [] { return QString(); },
    .absent = A::Blank};
inline constexpr PreferenceKey<QString, form::Text> backOfficeUrl{
    .name = "back_office_url", .scope = S::Global,
    .fallback = [] { return QStringLiteral("http://127.0.0.1:18080/"); }, .absent = A::Blank};

// ---- devices: a file that takes every print job and drawer pulse instead of
// the printer (blank: none), for running the till without one
inline constexpr PreferenceKey<QString, form::Text> printerFileSink{
    .name = "printer_file_sink", .scope = S::Global, .fallback = [] { return QString(); }, .absent = A::Blank};

// ---- payments whose outcome is not known: how often, and how long, the
// provider is asked about them (milliseconds)
inline constexpr PreferenceKey<long long, form::Int> payQueryIntervalMs{
    .name = "pay_query_interval_ms", .scope = S::Global, .fallback = [] { return 3000LL; }};
inline constexpr PreferenceKey<long long, form::Int> payQueryLimitMs{
    .name = "pay_query_limit_ms", .scope = S::Global, .fallback = [] { return 60000LL; }};
// ---- the start's check of payments in flight: how long it waits, in all,
// for the answers about the open records before it lists them (milliseconds)
inline constexpr PreferenceKey<long long, form::Int> flightCheckLimitMs{
    .name = "flight_check_limit_ms", .scope = S::Global, .fallback = [] { return 15000LL; }};

// Calls f with every key above (for the key table's test).
template <class F>
void forEachKey(F&& f)
{
    f(loginUser), f(profile);
    f(storeInfo), f(cashierInfo);
    f(setting), f(systemConfig), f(permission), f(qiniuViewConfig), f(scoreConfiguration), f(versionInfo);
    f(databaseConfig), f(transferConfig), f(tenderManageConfig);
    f(billsColumns), f(billingColumnsSale), f(billingColumnsSaleBack);
    f(autoLogin), f(loginTime), f(etypeInfo), f(lastVchCode), f(shiftChange);
    f(print), f(printShiftChanges), f(printConfig);
    f(promotionList);
    f(loginCenterUrl), f(officialSiteUrl), f(supportPhone), f(supportPhoneExtension), f(backOfficeUrl);
    f(printerFileSink);
    f(payQueryIntervalMs), f(payQueryLimitMs), f(flightCheckLimitMs);
}

} // namespace keys

} // namespace settings
