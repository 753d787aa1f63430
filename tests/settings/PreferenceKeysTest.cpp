#include "StoreFixture.h"

#include "settings/PreferenceError.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroTask>
#include <map>
#include <string>

using core::Json;
using namespace settings;

namespace {

using S = PreferenceScope;

// The key table: every kept value's name, scope, full key text and what it
// reads with nothing stored. "loggedIn" is the text for profile 100,
// employee 7 at store 55 with cash register 3; "beforeLogin" the text with
// nothing stored, or nullptr when the key cannot be formed without a login.
struct Row {
    S scope;
    const char* loggedIn;
    const char* beforeLogin;
    Json fallback;
};

// A read value in a form the table can hold.
Json asJson(const QString& v) { return v.toStdString(); }
Json asJson(bool v) { return v; }
Json asJson(long long v) { return v; }
Json asJson(const Json& v) { return v; }
Json asJson(const std::vector<Json>& v) { return Json(v); }
Json asJson(const EtypeInfo& v) { return RecordMap<EtypeInfo>::write(v); }
// Each default setting gives its hot keys fresh identifiers; the rest is
// compared.
Json asJson(const SettingDto& v)
{
    Json j = v.toJson();
    for (auto& hotkey : j["hotkeyMap"])
        if (hotkey.is_object())
            hotkey.erase("identifier");
    return j;
}
template <class R>
Json asJson(const R& record)
{
    return record.toJson();
}
template <class R>
Json asJson(const std::optional<R>& v)
{
    return v ? asJson(*v) : Json();
}


std::map<std::string, Row> keyTable()
{
    const Json noConfig = SystemConfigDto::fromMap(static_cast<const Json*>(nullptr)).toJson();
    const Json noRights = PermissionDto::fromMap(static_cast<const Json*>(nullptr)).toJson();
    const Json databaseDefaults = Json::parse(R"({"loginSync": true, "autoSyncStock": true,
        "enableLocalPtype": false, "hasLocalData": false, "ptypeTableTimestamp": 0, "skuTableTimestamp": 0,
        "unitTableTimestamp": 0, "ptypePriceTableTimestamp": 0, "otypePriceTableTimestamp": 0,
        "stockTableTimestamp": 0, "ptypeLimitTableTimestamp": 0, "comboDetailTableTimestamp": 0,
        "fullBarcodeTableTimestamp": 0, "xcodeTableTimestamp": 0})");
    const Json local = "http://127.0.0.1:18080/";
    return {
        {"login_user", {S::Global, "login_user", "login_user", LoginUserModel().toJson()}},
        {"profile", {S::Global, "profile", "profile", ""}},
        {"STORE_INFO", {S::Login, "100_7_STORE_INFO", "null_null_STORE_INFO", nullptr}},
        {"CASHIER_INFO", {S::ProfilePrefix, "100CASHIER_INFO", nullptr, StoreCashier().toJson()}},
        {"system_setting",
         {S::LoginAndStore, "100_7_system_setting_55", "null_null_system_setting_null", asJson(SettingDto())}},
        {"system_config", {S::Login, "100_7_system_config", "null_null_system_config", noConfig}},
        {"permission", {S::Login, "100_7_permission", "null_null_permission", noRights}},
        {"qiniu_viewconfig", {S::Login, "100_7_qiniu_viewconfig", "null_null_qiniu_viewconfig", nullptr}},
        {"SCORE_CONFIGRATION", {S::Login, "100_7_SCORE_CONFIGRATION", "null_null_SCORE_CONFIGRATION", nullptr}},
        {"version_info", {S::Login, "100_7_version_info", "null_null_version_info", nullptr}},
        {"database_config", {S::ProfileSuffix, "database_config100", nullptr, databaseDefaults}},
        {"transfer_and_allocate_config",
         {S::Login, "100_7_transfer_and_allocate_config", "null_null_transfer_and_allocate_config", Json::object()}},
        {"tender_manage_config",
         {S::Login, "100_7_tender_manage_config", "null_null_tender_manage_config", Json::object()}},
        {"bills_column_config",
         {S::Login, "100_7_bills_column_config", "null_null_bills_column_config", asJson(columnBillsConfigList())}},
        {"billing_column_config_sale",
         {S::Login, "100_7_billing_column_config_sale", "null_null_billing_column_config_sale",
          asJson(columnBillingConfigListSaleNoStockQty())}},
        {"billing_column_config_sale_back",
         {S::Login, "100_7_billing_column_config_sale_back", "null_null_billing_column_config_sale_back",
          asJson(columnBillingConfigListSaleBack())}},
        {"autoLoign", {S::Login, "100_7_autoLoign", "null_null_autoLoign", false}},
        {"LOGIN_TIME", {S::Login, "100_7_LOGIN_TIME", "null_null_LOGIN_TIME", 0}},
        {"BILLS_ETYPEINFO",
         {S::Login, "100_7_BILLS_ETYPEINFO", "null_null_BILLS_ETYPEINFO", {{"etypeId", ""}, {"etypeName", ""}}}},
        {"last_vchcode", {S::Login, "100_7_last_vchcode", "null_null_last_vchcode", ""}},
        {"", {S::Shift, "100355", nullptr, 0}}, // the shift key is all parts, no name
        {"BILLS_PRINT", {S::Login, "100_7_BILLS_PRINT", "null_null_BILLS_PRINT", true}},
        {"SHIFTCHANGES_PRINT", {S::Login, "100_7_SHIFTCHANGES_PRINT", "null_null_SHIFTCHANGES_PRINT", false}},
        {"print_config", {S::ProfileStore, "100_55_print_config", "null_null_print_config", Json::object()}},
        {"PROMOTION_LIST", {S::ProfilePrefix, "100PROMOTION_LIST", nullptr, Json::array()}},
        {"login_center_url", {S::Global, "login_center_url", "login_center_url", local}},
        {"official_site_url", {S::Global, "official_site_url", "official_site_url", local}},
        {"support_phone", {S::Global, "support_phone", "support_phone", "400-000-0000"}},
        {"support_phone_extension", {S::Global, "support_phone_extension", "support_phone_extension", ""}},
        {"back_office_url", {S::Global, "back_office_url", "back_office_url", local}},
        {"printer_file_sink", {S::Global, "printer_file_sink", "printer_file_sink", ""}},
        {"pay_query_interval_ms", {S::Global, "pay_query_interval_ms", "pay_query_interval_ms", 3000}},
        {"pay_query_limit_ms", {S::Global, "pay_query_limit_ms", "pay_query_limit_ms", 60000}},
        {"flight_check_limit_ms", {S::Global, "flight_check_limit_ms", "flight_check_limit_ms", 15000}},
    };
}

QString messageOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const PreferenceError& e) {
        return e.message();
    }
    return QStringLiteral("(no PreferenceError)");
}

class PreferenceKeys : public StoreTest {
protected:
    // Calls check(key, row) for every declared key and fails for a declared
    // key without a row or a row without a declared key.
    template <class Check>
    static void forEveryRow(Check check)
    {
        auto table = keyTable();
        keys::forEachKey([&](const auto& key) {
            auto it = table.find(key.name);
            if (it == table.end()) {
                ADD_FAILURE() << "no row for the key \"" << key.name << "\"";
                return;
            }
            SCOPED_TRACE(std::string("key \"") + key.name + "\"");
            check(key, it->second);
            table.erase(it);
        });
        for (const auto& [name, row] : table)
            ADD_FAILURE() << "a row for \"" << name << "\", which is not declared";
    }

    static void logIn()
    {
        LoginUserModel u;
        u.company = "c";
        u.user = "u";
        u.profileId = "100";
        u.employeeId = "7";
        testsupport::waitFor(SpTool::saveLoginUser(u));
        StoreInfo s;
        s.otypeId = "55";
        SpTool::saveStoreInfo(s);
        StoreCashier c;
        c.id = "3";
        SpTool::saveCashierInfo(c);
    }
};

} // namespace

// With a login, store and cash register each key has its text; with nothing
// else stored each reads its fallback, and only the column layouts write it
// back. A save lands under the same text the read uses.
TEST_F(PreferenceKeys, EveryKeyHasItsTextScopeAndFallback)
{
    logIn();
    forEveryRow([](const auto& key, const Row& row) {
        EXPECT_EQ(key.scope, row.scope);
        const QString text = QString::fromUtf8(row.loggedIn);
        EXPECT_EQ(prefs::keyText(key), text);
        if (SpCustomUtil::contains(text))
            return; // the login, store or cash register itself
        EXPECT_EQ(asJson(prefs::get(key)), row.fallback);
        EXPECT_EQ(SpCustomUtil::contains(text), key.keepsFallback);
        SpCustomUtil::remove(text);

        prefs::save(key, key.fallback());
        EXPECT_TRUE(SpCustomUtil::contains(text));
        SpCustomUtil::remove(text);
    });
}

// Before a login the login scopes write "null" for the missing parts; the
// keys that need a profile fail before anything is read or written, saves
// included (their callers catch the failure at the call).
TEST_F(PreferenceKeys, BeforeLoginKeysNeedingAProfileFail)
{
    forEveryRow([](const auto& key, const Row& row) {
        if (row.beforeLogin) {
            EXPECT_EQ(prefs::keyText(key), QString::fromUtf8(row.beforeLogin));
            EXPECT_EQ(asJson(prefs::get(key)), row.fallback);
            return;
        }
        const QString message = QStringLiteral("未找到登录信息，请重新登录");
        EXPECT_EQ(messageOf([&] { prefs::get(key); }), message);
        EXPECT_EQ(messageOf([&] { prefs::save(key, key.fallback()); }), message);
        EXPECT_EQ(messageOf([&] { prefs::remove(key); }), message);
    });
}

// The stored text decides between the stored value, the fallback and a
// failure, by each key's rule for "nothing stored".
TEST_F(PreferenceKeys, WhatCountsAsNothingStored)
{
    logIn();
    struct Case {
        const char* key;
        const char* stored;
        const char* read; // nullptr: the read fails with core::JsonReadError
    } cases[] = {
        // The empty test: blank and "null" are nothing.
        {"100_7_permission", "  ", R"(null)"},
        {"100_7_permission", "null", R"(null)"},
        {"100_7_permission", "[1]", nullptr},
        {"100_7_permission", R"({"shopsalecashboxopen": true})", "true"},
        // Only the empty text or JSON null: a blank text is damaged.
        {"100_7_tender_manage_config", "", "{}"},
        {"100_7_tender_manage_config", "null", "{}"},
        {"100_7_tender_manage_config", "  ", nullptr},
        {"100_7_tender_manage_config", R"({"autoPrint": true})", R"({"autoPrint": true})"},
        // Installation settings: a blank text reads as the default.
        {"login_center_url", "  ", R"("http://127.0.0.1:18080/")"},
        {"login_center_url", "null", R"("null")"},
        // A plain text keeps even "null".
        {"100_7_last_vchcode", "null", R"("null")"},
        // A list of objects, all or nothing.
        {"100PROMOTION_LIST", "null", "[]"},
        {"100PROMOTION_LIST", R"({"id": 1})", nullptr},
        {"100PROMOTION_LIST", R"([{"id": 1}, 2])", nullptr},
    };
    auto read = [](const char* key) -> Json {
        const QString k = QString::fromLatin1(key);
        if (k.endsWith("permission"))
            return asJson(prefs::get(keys::permission).shopsalecashboxopen);
        if (k.endsWith("tender_manage_config"))
            return prefs::get(keys::tenderManageConfig);
        if (k == "login_center_url")
            return asJson(prefs::get(keys::loginCenterUrl));
        if (k.endsWith("last_vchcode"))
            return asJson(prefs::get(keys::lastVchCode));
        return asJson(prefs::get(keys::promotionList));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = '" + c.stored + "'");
        SpCustomUtil::putString(c.key, c.stored);
        if (c.read)
            EXPECT_EQ(read(c.key), Json::parse(c.read));
        else
            EXPECT_THROW(read(c.key), core::JsonReadError);
    }

    // Integers and booleans of another kind read as the fallback.
    SpCustomUtil::putString("100_7_autoLoign", "true");
    EXPECT_FALSE(prefs::get(keys::autoLogin));
    SpCustomUtil::putBool("100_7_LOGIN_TIME", true);
    EXPECT_EQ(prefs::get(keys::loginTime), 0);
}
