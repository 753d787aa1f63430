/*
 * Checks the typed layer over the preference store: each setting is saved and read through SpTool,
 * which builds the key from the logged-in user's profile and employee ids and, for some settings,
 * the chosen store. Tests therefore log in and choose a store before they save, since a changed id
 * leads to a different key. Several tests put raw text under a literal key to check fallbacks,
 * migration and damaged content. The last test covers the decimal helpers, whose number of places
 * comes from the saved system configuration.
 */
#include "StoreFixture.h"

#include "settings/PreferenceError.h"
#include "settings/SpTool.h"
#include "settings/SystemConfigTool.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QCoro/QCoroTask>

using core::Json;
using namespace settings;

namespace {

// A logged-in user of profile 100, employee 7, at store 55 with register 3.
class LoggedIn : public StoreTest {
protected:
    // The base set-up comes first because the login is saved into the store it prepares. Only the
    // login is made here; a test whose keys contain the store id has to call chooseStore itself.
    void SetUp() override
    {
        StoreTest::SetUp();
        LoginUserModel u;
        u.company = "c";
        u.user = "u";
        u.profileId = "100";
        u.employeeId = "7";
        testsupport::waitFor(SpTool::saveLoginUser(u));
    }
    // The register id stays 3 for any store, so tests that switch stores vary only the store id.
    // The saves are not awaited, as values are readable from memory at once.
    static void chooseStore(const char* otypeId = "55")
    {
        StoreInfo s;
        s.otypeId = QString::fromLatin1(otypeId);
        SpTool::saveStoreInfo(s);
        StoreCashier c;
        c.id = "3";
        SpTool::saveCashierInfo(c);
    }
};

} // namespace

using SpToolKeys = LoggedIn;

// Without a login or a store, each missing id is written into the key as the word null, so
// settings can be saved and found again before anyone logs in. After login the same setting lives
// under another key, such as 100_7_system_setting_55.
TEST_F(StoreTest, TillSettingsBeforeLoginUseTheAllNullKey)
{
    EXPECT_EQ(SpTool::getSetting().hotkeyMap.size(), 11u);
    SettingDto s;
    s.openStock = true;
    SpTool::saveSetting(s);
    EXPECT_TRUE(SpCustomUtil::contains("null_null_system_setting_null"));
    EXPECT_TRUE(SpTool::getSetting().openStock);
}

// Absent is not the same for all settings: some give false, zero or an empty object, some an
// optional without a value, and a few a working default, such as printing switched on and four
// price places.
TEST_F(SpToolKeys, EveryKeyReadsItsDefaultWithNothingStored)
{
    chooseStore();
    EXPECT_FALSE(SpTool::getAutoLogin());
    EXPECT_EQ(SpTool::getLoginTime(), 0);
    EXPECT_EQ(SpTool::getEtypeId(), QString());
    EXPECT_EQ(SpTool::getEtypeName(), QString());
    EXPECT_EQ(SpTool::getLastVchCode(), QString());
    EXPECT_TRUE(SpTool::getPrint());
    EXPECT_FALSE(SpTool::getPrintShiftChanges());
    EXPECT_EQ(SpTool::getPrintField("SaleBill"), Json::object());
    EXPECT_TRUE(SpTool::getPromotionList().empty());
    EXPECT_EQ(SpTool::getShiftChangesInfo(), 0);
    EXPECT_EQ(SpTool::getSetting().toJson()["hotkeyMap"].size(), 11u);
    EXPECT_EQ(SpTool::getSystemConfig().sysDigitalPrice, 4);
    EXPECT_FALSE(SpTool::getPermission().shopsalecashboxopen.has_value());
    EXPECT_FALSE(SpTool::getQiNiuViewConfig().has_value());
    EXPECT_FALSE(SpTool::getScoreConfiguration().has_value());
    EXPECT_FALSE(SpTool::getVersionInfo().has_value());
    EXPECT_EQ(SpTool::getTransferConfig(), Json::object());
    EXPECT_EQ(SpTool::getTenderManageConfig(), Json::object());
    const Json db = SpTool::getDatabaseConfig();
    EXPECT_EQ(db["loginSync"], true);
    EXPECT_EQ(db["autoSyncStock"], true);
    EXPECT_EQ(db["enableLocalPtype"], false);
    EXPECT_EQ(db["xcodeTableTimestamp"], 0);
    // The size catches a default that is added or dropped without touching the four entries
    // checked above.
    EXPECT_EQ(db.size(), 14u);
}

TEST_F(SpToolKeys, EveryKeyRoundTripsUnderItsName)
{
    // Has to come before saveSetting, whose key ends in the store id.
    chooseStore();
    SpTool::saveAutoLogin(true);
    SpTool::saveLoginTime(1234);
    // Id and name are stored together under the one key 100_7_BILLS_ETYPEINFO, though they have
    // separate getters.
    SpTool::saveEtypeInfo("e1", "赵六");
    SpTool::saveLastVchCode("V001");
    SpTool::savePrint(false);
    SpTool::savePrintShiftChanges(true);
    SettingDto setting;
    setting.bannerTime = 5;
    SpTool::saveSetting(setting);
    SpTool::saveAllSystemConfig(Json{{"sysDigitalTotal", 3}, {"sysGlobalDecimalMax", 9.5}});
    SpTool::savePermission(Json{{"shopsalecashboxopen", true}});
    SpTool::saveQiNiuConfig(Json{{"domain", "https://img"}, {"region", "z0"}, {"thumbnailCode", "?t"}});
    SpTool::saveScoreConfiguration(ScoreConfiguration::read(Json{{"discountingProportion", 100}}));
    core::VersionInfo v;
    // Three parts divided by bars; versionName gives the middle one, 2.0.0.
    v.fullVersionAndroid = "x|2.0.0|notes.";
    SpTool::saveVersionInfo(v);
    SpTool::saveDatabaseConfig(Json{{"loginSync", false}});
    SpTool::saveTransferConfig(Json{{"columnConfig", {{"a", true}}}});
    SpTool::saveTenderManageConfig(Json{{"autoPrint", true}});

    // These are the names on the disk, so the spelling has to stay exactly as it is: values saved
    // under a renamed key would no longer be found. The ids are not placed alike either. Many keys
    // start with profile and employee, the till settings also end in the store, database_config100
    // and 100CASHIER_INFO carry the profile alone, and login_user and profile carry no id.
    const char* keys[] = {"100_7_autoLoign", "100_7_LOGIN_TIME", "100_7_BILLS_ETYPEINFO", "100_7_last_vchcode",
                          "100_7_BILLS_PRINT", "100_7_SHIFTCHANGES_PRINT", "100_7_system_setting_55",
                          "100_7_system_config", "100_7_permission", "100_7_qiniu_viewconfig",
                          "100_7_SCORE_CONFIGRATION", "100_7_version_info", "database_config100",
                          "100_7_transfer_and_allocate_config", "100_7_tender_manage_config", "100_7_STORE_INFO",
                          "100CASHIER_INFO", "login_user", "profile"};
    for (const char* k : keys)
        EXPECT_TRUE(SpCustomUtil::contains(QString::fromLatin1(k))) << k;

    reopen(); // read back what reached the file
    EXPECT_TRUE(SpTool::getAutoLogin());
    EXPECT_EQ(SpTool::getLoginTime(), 1234);
    EXPECT_EQ(SpTool::getEtypeId(), QStringLiteral("e1"));
    EXPECT_EQ(SpTool::getEtypeName(), QStringLiteral("赵六"));
    EXPECT_EQ(SpTool::getLastVchCode(), QStringLiteral("V001"));
    EXPECT_FALSE(SpTool::getPrint());
    EXPECT_TRUE(SpTool::getPrintShiftChanges());
    EXPECT_EQ(SpTool::getSetting().bannerTime, 5);
    EXPECT_EQ(SpTool::getSystemConfig().sysDigitalTotal, 3);
    EXPECT_EQ(SpTool::getPermission().shopsalecashboxopen, true);
    // The address is the domain, a slash, the picture's key and the thumbnail code, joined in that
    // order. An empty key gives an empty text and not the address of the bare domain.
    EXPECT_EQ(SpTool::getQiNiuThumbnail("k.png"), QStringLiteral("https://img/k.png?t"));
    EXPECT_EQ(SpTool::getQiNiuThumbnail(""), QString());
    EXPECT_EQ(SpTool::getScoreConfiguration()->discountingProportion, 100);
    EXPECT_EQ(SpTool::getVersionInfo()->versionName(), QStringLiteral("2.0.0"));
    EXPECT_EQ(SpTool::getDatabaseConfig()["loginSync"], false);
    EXPECT_EQ(SpTool::getTransferConfig()["columnConfig"]["a"], true);
    EXPECT_EQ(SpTool::getTenderManageConfig()["autoPrint"], true);
}

// Store 66 has nothing saved, so it reads the default and not the value of store 55. Going back to
// 55 finds the saved switch again, so changing stores neither copies nor clears settings.
TEST_F(SpToolKeys, TillSettingsAreKeptPerStore)
{
    chooseStore("55");
    SettingDto s;
    s.openStock = true;
    SpTool::saveSetting(s);
    chooseStore("66");
    EXPECT_FALSE(SpTool::getSetting().openStock);
    chooseStore("55");
    EXPECT_TRUE(SpTool::getSetting().openStock);
}

TEST_F(SpToolKeys, PrintSwitchesFallBackToTheGlobalKeys)
{
    // One row of the fallback table. A null pointer means that the key is absent, which differs
    // from a key whose object lacks the print field.
    struct Case {
        const char* perLogin;
        const char* global;
        // The field decides, not the key: a per-login object without print falls through to the
        // global one, and if that lacks it too the answer is true. When both have the field, the
        // per-login value wins.
        bool print;
    } cases[] = {
        {nullptr, nullptr, true},
        {nullptr, R"({"print": false})", false},
        {R"({"other": 1})", R"({"print": false})", false},
        {R"({"print": true})", R"({"print": false})", true},
        {R"({"other": 1})", R"({"other": 1})", true},
    };
    for (const auto& c : cases) {
        // The rows share one store, so both keys are removed first; otherwise a row with a null
        // pointer would read what an earlier row left.
        SpCustomUtil::remove("100_7_BILLS_PRINT");
        SpCustomUtil::remove("BILLS_PRINT");
        if (c.perLogin)
            SpCustomUtil::putString("100_7_BILLS_PRINT", c.perLogin);
        if (c.global)
            SpCustomUtil::putString("BILLS_PRINT", c.global);
        EXPECT_EQ(SpTool::getPrint(), c.print) << (c.perLogin ? c.perLogin : "-") << (c.global ? c.global : "-");
    }
    SpCustomUtil::putString("SHIFTCHANGES_PRINT", R"({"printShiftChanges": true})");
    EXPECT_TRUE(SpTool::getPrintShiftChanges());
    // The save goes to the per-login key, so its false now hides the global true, which is still
    // stored. A fallback on a false value, not on an absent field, would fail here.
    SpTool::savePrintShiftChanges(false);
    EXPECT_FALSE(SpTool::getPrintShiftChanges());
}

// Print fields belong to a profile and store (100_55), but may still lie under the older profile
// and employee key (100_7). Reading falls back to that key, and the first save writes the old
// fields along with the new one. Saving SaleBackBill alone would otherwise hide the logo setting
// of SaleBill, as the new key would then exist without it.
TEST_F(SpToolKeys, PrintFieldsMoveFromThePerLoginKeyOnTheFirstSave)
{
    chooseStore();
    SpCustomUtil::putString("100_7_print_config", R"({"SaleBill": {"logo": true}})");
    EXPECT_EQ(SpTool::getPrintField("SaleBill"), Json::parse(R"({"logo": true})"));
    EXPECT_EQ(SpTool::getPrintField("ChannelBill"), Json::object());

    SpTool::savePrintField("SaleBackBill", Json{{"qr", false}});
    auto stored = SpCustomUtil::getObject("100_55_print_config");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, Json::parse(R"({"SaleBill": {"logo": true}, "SaleBackBill": {"qr": false}})"));
}

TEST_F(SpToolKeys, RunningPromotionsByDateAndDailyWindow)
{
    auto promo = [](const char* id, const char* startDate, const char* endDate, const char* startTime,
                    const char* endTime) {
        return Json{{"id", id}, {"startDate", startDate}, {"endDate", endDate}, {"startTime", startTime},
                    {"endTime", endTime}};
    };
    // A promotion runs when the moment lies in its date range and also in its daily hours. The
    // first has dates with a time part and hours from 8 to 18, the second plain dates and the
    // whole day. The third has a start date without a day and is expected in no result, even on
    // days inside its range.
    SpTool::savePromotionList({
        promo("evening", "2024-05-01 00:00:00", "2024-05-31 00:00:00", "08:00:00", "18:00:00"),
        promo("allday", "2024-05-10", "2024-05-20", "00:00:00", "23:59:59"),
        promo("short", "2024-05", "2024-05-20", "00:00:00", "23:59:59"),
    });
    // Takes the moment with milliseconds and returns the ids in stored order, so the comparisons
    // check the order as well.
    auto ids = [](const QString& now) {
        std::vector<std::string> out;
        for (const auto& p : SpTool::getPromotionList(QDateTime::fromString(now, "yyyy-MM-dd HH:mm:ss.zzz")))
            out.push_back(p["id"].get<std::string>());
        return out;
    };
    using V = std::vector<std::string>;
    // A tenth of a second before 18:00 the evening promotion still runs; at 18:00 sharp, in the
    // next line, it is over. The end of the hours is not part of them.
    EXPECT_EQ(ids("2024-05-15 17:59:59.900"), (V{"evening", "allday"}));
    EXPECT_EQ(ids("2024-05-15 18:00:00.000"), (V{"allday"}));
    EXPECT_EQ(ids("2024-05-10 00:00:00.000"), (V{}));        // the first date's midnight is not after the start
    // One second past midnight is enough for the second promotion. The evening one is inside its
    // dates too, but its hours start at 08:00.
    EXPECT_EQ(ids("2024-05-10 00:00:01.000"), (V{"allday"}));
    EXPECT_EQ(ids("2024-05-20 23:59:58.000"), (V{"allday"}));
    EXPECT_EQ(ids("2024-05-20 23:59:59.000"), (V{}));        // the last date's last second is not before the end
    EXPECT_EQ(ids("2024-06-01 12:00:00.000"), (V{}));

    testsupport::waitFor(SpTool::clearPromotionList());
    EXPECT_TRUE(SpTool::getPromotionList().empty());
}

// The first read is also a write: it stores the default columns as a list of texts, so a getter
// called here changes the store.
TEST_F(SpToolKeys, ColumnLayoutsStoreTheirDefaultsOnFirstRead)
{
    EXPECT_FALSE(SpCustomUtil::contains("100_7_billing_column_config_sale"));
    EXPECT_EQ(SpTool::getBillingColumnConfigSale().size(), 11u);
    EXPECT_EQ(SpCustomUtil::getStringList("100_7_billing_column_config_sale")->size(), 11);

    // The stored layout has to go before the switch can show: defaults are built only when the key
    // is absent. With openStock on, the sale layout then gets a twelfth column, while the
    // sale-back layout below has 11 with the same switch on.
    SpCustomUtil::remove("100_7_billing_column_config_sale");
    SettingDto s;
    s.openStock = true;
    SpTool::saveSetting(s);
    EXPECT_EQ(SpTool::getBillingColumnConfigSale().size(), 12u);
    EXPECT_EQ(SpTool::getBillsColumnConfig().size(), 10u);
    EXPECT_EQ(SpTool::getBillingColumnConfigSaleBack().size(), 11u);

    // A saved layout is taken as it stands and not filled up with defaults, so one column is read
    // back and not ten.
    std::vector<Json> mine{ColumnConfig{"名称", true, true, ColumnType::pName}.toJson()};
    SpTool::saveBillsColumnConfig(mine);
    ASSERT_EQ(SpTool::getBillsColumnConfig().size(), 1u);
    EXPECT_EQ(SpTool::getBillsColumnConfig()[0].title, QStringLiteral("名称"));
}

// Saving nullopt answers false and leaves the store as it was: a permission saved earlier
// survives, and a configuration never saved stays absent.
TEST_F(SpToolKeys, AbsentMapsStoreNothing)
{
    SpTool::savePermission(Json{{"shopsalecashboxopen", true}});
    EXPECT_FALSE(testsupport::waitFor(SpTool::savePermission(std::nullopt)));
    EXPECT_EQ(SpTool::getPermission().shopsalecashboxopen, true);
    EXPECT_FALSE(testsupport::waitFor(SpTool::saveQiNiuConfig(std::nullopt)));
    EXPECT_FALSE(SpTool::getQiNiuViewConfig().has_value());
    // Asking for a thumbnail without a stored configuration throws. The try block is used because
    // the message is checked too; ADD_FAILURE is reached only if nothing was thrown.
    try {
        SpTool::getQiNiuThumbnail("k");
        ADD_FAILURE();
    } catch (const PreferenceError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("初始数据加载异常，请检查baseinfo/common/qiniu/viewconfig"));
    }
}

TEST_F(SpToolKeys, GettersFailOnDamagedText)
{
    // Written past SpTool, since its save functions take parsed values and could not produce such
    // text. Unreadable text must raise an error and not pass silently for missing permissions.
    SpCustomUtil::putString("100_7_permission", "{not json");
    EXPECT_THROW(SpTool::getPermission(), core::JsonReadError);
    SpCustomUtil::putString("100_7_system_config", "null");
    EXPECT_EQ(SpTool::getSystemConfig().sysDigitalPrice, 4); // "null" is empty by the empty test
}

TEST_F(StoreTest, RoundingToTheCompanysPlaces)
{
    using K = BillDecimalType;
    EXPECT_EQ(SystemConfigTool::getDigital(K::PRICE), 4);
    EXPECT_EQ(SystemConfigTool::getDigital(K::TOTAL), 2);
    // The double nearest to 2.675 lies slightly below it, so rounding in binary would give 2.67.
    // The expected 2.68 needs the shortest decimal form of the number, rounded half away from
    // zero; the next line shows the same for a negative result, -2.68.
    EXPECT_EQ(SystemConfigTool::doubleMultipleToDecimal(2.675, 1, K::TOTAL), 2.68);
    EXPECT_EQ(SystemConfigTool::doubleSubtractionToDecimal(0, 2.675, K::TOTAL), -2.68);
    // In doubles 0.1 + 0.2 is 0.30000000000000004; the sum has to be rounded as a decimal to equal
    // 0.3 exactly.
    EXPECT_EQ(SystemConfigTool::doubleAddToDecimal(0.1, 0.2, K::TOTAL), 0.3);
    // Text that is no number counts as 0, so the sum is 1.005, which rounds to 1.01.
    EXPECT_EQ(SystemConfigTool::doubleAddToDecimal("abc", "1.005", K::TOTAL), 1.01);
    // Dividing by zero gives 0 and neither an infinity nor an error, so callers need no check of
    // their own but cannot tell it from a real zero.
    EXPECT_EQ(SystemConfigTool::doubleDivisionToDecimal(1, 0, K::PRICE), 0);
    EXPECT_EQ(SystemConfigTool::doubleDivisionToDecimal(2, 3, K::PRICE), 0.6667);
    EXPECT_EQ(SystemConfigTool::doubleDivision("1", "3", K::TOTAL), QStringLiteral("0.33"));
    // Without a kind the result has four places here, and the text keeps its trailing zeros.
    EXPECT_EQ(SystemConfigTool::doubleMultiple("1.5", "3"), QStringLiteral("4.5000"));
    EXPECT_EQ(SystemConfigTool::divisionToDecimalFromStr("10", "4"), 2.5);
    // The value rounds to zero, and the minus sign must go with it: the text is 0.00 and not
    // -0.00.
    EXPECT_EQ(SystemConfigTool::fixed(core::Decimal::parseOr0("-0.001"), 2), QStringLiteral("0.00"));

    // Changed places take effect on the next call. With none left, 7 / 2 = 3.5 gives 4 and 1.5 * 3
    // = 4.5 gives 5; rounding halves to the even digit would give 4 for the second.
    SpTool::saveAllSystemConfig(Json{{"sysDigitalTax", 0}, {"sysDigitalPrice", 0}});
    EXPECT_EQ(SystemConfigTool::doubleDivision("7", "2", K::PRICE), QStringLiteral("4"));
    EXPECT_EQ(SystemConfigTool::doubleMultiple("1.5", "3"), QStringLiteral("5"));

    // The result is a variant, and std::get throws if the other type is held. So this checks the
    // type as well: 5.0 becomes a whole number, 5.5 stays a double.
    EXPECT_EQ(std::get<long long>(NumberExt::getIntWhenInteger(5.0)), 5);
    EXPECT_EQ(std::get<double>(NumberExt::getIntWhenInteger(5.5)), 5.5);
}
