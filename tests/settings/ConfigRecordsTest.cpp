/*
 * Feeds JSON text to the settings records and checks what they hold and what they write back.
 * Reading goes through a static read or fromMap, or through fromJson on an existing record, and
 * writing through toJson. Several tests chain the two and compare the dumped text, so key order
 * counts as well as the values. The SettingDto defaults depend on a platform query shared through
 * SettingsPlatform, so the test that changes it does so inside a scope guard.
 */
#include "settings/ColumnConfig.h"
#include "settings/PermissionDto.h"
#include "settings/ScoreConfiguration.h"
#include "settings/SettingDto.h"
#include "settings/SystemConfigDto.h"
#include "JsonKeys.h"

#include <QUuid>
#include <gtest/gtest.h>

using core::Json;
using namespace settings;

namespace {

using testsupport::keysOf;

// Switches the platform road of the settings' defaults for one scope.
struct ScopedRoad {
    // The flags are captured by value because the stored queries are called long after the
    // constructor's arguments are gone.
    explicit ScopedRoad(bool windows, bool android)
    {
        SettingsPlatform::setQuery([windows] { return windows; }, [android] { return android; });
    }
    // Runs on every way out of the scope, a failed ASSERT included. Without it the next test would
    // still read the Android defaults.
    ~ScopedRoad() { SettingsPlatform::setQuery({}, {}); }
};

} // namespace

TEST(TillSettings, DefaultsWriteTwentyFiveKeysInOrderWithElevenAltHotkeys)
{
    const SettingDto s;
    const Json j = s.toJson();
    // The two lists are compared as vectors, so a key that has moved fails as much as one that is
    // missing or renamed.
    EXPECT_EQ(keysOf(j),
              (std::vector<std::string>{
                  "openFreshWight", "openFreshPriceVisible", "openVipPwd", "enableRounding", "roundingType",
                  "printPaperWidth", "printPaperCount", "secondaryScreenThumbnailUrls", "secondaryScreenPictureUrls",
                  "secondaryVideoUrl", "bannerTime", "isCarousel", "billPageType", "androidBluetoothPrinter",
                  "windowsBluetoothPrinter", "usbPrinter", "printerType", "openStock", "openTTS", "innerScale",
                  "thirdPartyScale", "searchByPtype", "hotkeyMap", "enableBarcodeScale", "enableSecondScreen"}));
    EXPECT_EQ(j["printerType"], 1); // the desktop till takes the Windows road
    EXPECT_EQ(j["innerScale"], false);
    // A printer that is not set is still written, as null, which keeps the number of keys the
    // same.
    EXPECT_TRUE(j["usbPrinter"].is_null());

    ASSERT_EQ(s.hotkeyMap.size(), 11u);
    // Runs parallel to kHotkeyTypes: keys[0], "keyS", belongs to kHotkeyTypes[0]. The loop bound
    // comes from kHotkeyTypes, so a new hotkey type needs its key here at the same position.
    const char* keys[] = {"keyS", "keyG", "keyQ", "keyD", "keyJ", "keyH", "keyK", "keyY", "keyB", "keyX", "keyF"};
    for (size_t i = 0; i < kHotkeyTypes.size(); ++i) {
        const auto& k = s.hotkeyMap.at(kHotkeyTypes[i]);
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->keyCode, QString::fromLatin1(keys[i]));
        EXPECT_EQ(k->modifiers, QStringList{"alt"});
        EXPECT_EQ(k->scope, QStringLiteral("system"));
        // The identifier is random and differs for each record, so only its UUID version can be
        // checked.
        EXPECT_EQ(QUuid::fromString(k->identifier).version(), QUuid::Random);
    }
    EXPECT_EQ(keysOf(j["hotkeyMap"]).front(), "selectGoods");
    EXPECT_EQ(hotkeyLabel(HotkeyType::channel), QStringLiteral("自提核销"));
    EXPECT_EQ(toString(HotkeyType::scanPay), QStringLiteral("HotkeyType.scanPay"));
}

TEST(TillSettings, MissingKeysReadTheirDefaults)
{
    const SettingDto s = SettingDto::read(Json::parse(R"({"openStock": true})"));
    EXPECT_TRUE(s.openStock);
    EXPECT_TRUE(s.openTTS);
    EXPECT_EQ(s.printPaperWidth, 1);
    EXPECT_EQ(s.printPaperCount, 1);
    EXPECT_EQ(s.bannerTime, 10);
    EXPECT_EQ(s.printerType, 1);
    EXPECT_TRUE(s.hotkeyMap.empty()); // a stored record without hotkeys has none

    // From here to the end of the test the Android road applies: the default printerType goes from
    // 1 to 0 and innerScale becomes true.
    ScopedRoad android(false, true);
    const SettingDto a = SettingDto::read(Json::object());
    EXPECT_EQ(a.printerType, 0);
    EXPECT_TRUE(a.innerScale);
    // A record built without any JSON must take the same platform default as one read from an
    // empty object.
    EXPECT_EQ(SettingDto().printerType, 0);
}

TEST(TillSettings, RoundTripKeepsEveryField)
{
    SettingDto s;
    s.openVipPwd = true;
    s.enableRounding = true;
    s.roundingType = 3;
    // Zero differs from the default of 1, so a write or read that took 0 for "not set" would come
    // back as 1 and change the dump.
    s.printPaperWidth = 0;
    s.secondaryScreenPictureUrls = {"a.png", "b.png"};
    s.secondaryVideoUrl = "v.mp4";
    s.billPageType = 1;
    s.usbPrinter = UsbPrinterInfo{"P", "0416", "5011", "usb:1"};
    s.windowsBluetoothPrinter = BluetoothDevice{"BT", "dev", true};
    s.androidBluetoothPrinter = BluetoothDto{"A", "00:11", false};
    s.thirdPartyScale = SimpleUsbDevice{1155, 22336, "SN", "Scale"};
    // The entry stays in the map without a value. It is written as null and must come back as an
    // empty entry, not as a missing one, or at() below would throw.
    s.hotkeyMap[HotkeyType::getDraft] = std::nullopt;
    HotKey inapp = HotKey::make("digit1", {"control"});
    inapp.scope = "inapp";
    s.hotkeyMap[HotkeyType::scanPay] = inapp;

    const Json j = s.toJson();
    EXPECT_TRUE(j["hotkeyMap"]["getDraft"].is_null());
    EXPECT_EQ(keysOf(j["usbPrinter"]), (std::vector<std::string>{"name", "address", "vendorId", "productId"}));
    const SettingDto back = SettingDto::read(j);
    // Comparing the dumps covers the fields that have no expectation of their own, such as the
    // scale and the Bluetooth printers.
    EXPECT_EQ(back.toJson().dump(), j.dump());
    EXPECT_TRUE(back.openVipPwd);
    EXPECT_TRUE(back.enableRounding);
    EXPECT_FALSE(back.hotkeyMap.at(HotkeyType::getDraft).has_value());
    // The stored identifier has to survive; a read that made a new one each time would fail here.
    EXPECT_EQ(back.hotkeyMap.at(HotkeyType::scanPay)->identifier, inapp.identifier);
}

TEST(TillSettings, HotkeyReadingIsForgiving)
{
    const SettingDto s = SettingDto::read(Json::parse(
        R"({"hotkeyMap": {"selectGoods": {"keyCode": "keyS", "modifiers": ["alt"], "scope": "galaxy"},
                          "unknownAction": {"keyCode": "keyZ"}}})"));
    // Two entries go in and one comes out: an action name that is not known is dropped without
    // failing the read.
    ASSERT_EQ(s.hotkeyMap.size(), 1u);
    const HotKey& k = *s.hotkeyMap.at(HotkeyType::selectGoods);
    // "galaxy" is no known scope, so the hotkey falls back to "system".
    EXPECT_EQ(k.scope, QStringLiteral("system"));
    EXPECT_FALSE(k.identifier.isEmpty()); // created without one: a fresh identifier
}

TEST(TillSettings, AValueOfAnotherTypeFailsTheReadAndKeepsTheSettings)
{
    // Each case sets openStock to false next to one bad value while the record holds true. A read
    // that assigned fields as it went would leave false behind, so fromJson has to finish reading
    // before it changes the record.
    SettingDto s;
    s.openStock = true;
    s.bannerTime = 30;
    const std::string before = s.toJson().dump();
    // The message names the innermost key: a bad vendorId inside thirdPartyScale is reported as
    // "vendorId". A hotkey that is not an object is reported under "hotkeyMap" instead.
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"openStock": false, "usbPrinter": "usb:1"})", "\"usbPrinter\": expected object, got string"},
        {R"({"openStock": false, "thirdPartyScale": {"vendorId": "1155"}})",
         "\"vendorId\": expected integer, got string"},
        {R"({"openStock": false, "hotkeyMap": {"selectGoods": "keyS"}})", "\"hotkeyMap\": a member is not an object"},
        {R"({"openStock": false, "hotkeyMap": {"scanPay": {"identifier": 7}}})",
         "\"identifier\": expected string, got number"},
        {R"({"openStock": false, "secondaryScreenPictureUrls": "a.png"})",
         "\"secondaryScreenPictureUrls\": expected array, got string"},
        {R"({"openStock": false, "printerType": "1"})", "\"printerType\": expected integer, got string"},
    };
    for (const auto& c : cases) {
        try {
            s.fromJson(Json::parse(c.json));
            // Reached only when fromJson accepts the bad value; the cases after it still run.
            ADD_FAILURE() << c.json;
        } catch (const core::JsonReadError& e) {
            EXPECT_STREQ(e.what(), c.error) << c.json;
        }
        // The dump includes the random hotkey identifiers, so replacing the hotkeys with new
        // defaults would show up too.
        EXPECT_EQ(s.toJson().dump(), before) << c.json;
    }
}

TEST(SystemConfig, ReadsLooseSwitchesAndTheUserInEitherForm)
{
    // A null pointer stands for "no record" and gives the defaults, not an error.
    const SystemConfigDto d = SystemConfigDto::fromMap(nullptr);
    EXPECT_EQ(d.sysDigitalPrice, 4);
    EXPECT_EQ(d.sysDigitalTotal, 2);
    EXPECT_EQ(d.sysDigitalTax, 0);
    EXPECT_EQ(d.sysDigitalDiscount, 2);
    EXPECT_EQ(d.sysDigitalQty, 2);

    // Switches may arrive as a boolean, a number or text: "1", 1, true and "true" all turn one on
    // and 0 turns it off. The decimal rule likewise reads the text "2" as 2.
    const SystemConfigDto c = SystemConfigDto::fromMap(Json::parse(
        R"({"sysIndustryEnabledBatch": "1", "sysGlobalAllowNegative": 0, "sysGlobalEnabledTax": true,
            "sysGlobalEnabledSaleTax": "true", "sysGlobalEnabledPayment": {"x": 1},
            "recordsheetSaleEshopEraseZeroEnable": 1, "recordsheetSaleEshopEraseZeroDecimalRule": "2",
            "sysDigitalPrice": 3, "sysGlobalDecimalMax": 99999.99,
            "userInfo": {"fullname": "李四", "isadmin": true}})"));
    EXPECT_TRUE(c.sysIndustryEnabledBatch);
    EXPECT_FALSE(c.sysGlobalAllowNegative);
    EXPECT_TRUE(c.sysGlobalEnabledSaleTax);
    EXPECT_TRUE(c.recordsheetSaleEshopEraseZeroEnable);
    EXPECT_EQ(c.recordsheetSaleEshopEraseZeroDecimalRule, 2);
    EXPECT_EQ(c.sysDigitalPrice, 3);
    EXPECT_EQ(c.sysGlobalDecimalMax, 99999.99);
    // This value has no fixed type, so the object is kept as received.
    EXPECT_EQ(c.sysGlobalEnabledPayment, Json::parse(R"({"x": 1})"));

    // Here the user is JSON text inside a string, where the record above had a plain object. Both
    // must end up as the same value.
    const SystemConfigDto t = SystemConfigDto::fromMap(
        Json::parse(R"({"userInfo": "{\"fullname\": \"李四\", \"isadmin\": true}"})"));
    ASSERT_TRUE(t.userInfo && c.userInfo);
    EXPECT_EQ(*t.userInfo, *c.userInfo);

    const Json j = c.toJson();
    EXPECT_EQ(j.size(), 25u);
    // Whichever form came in, the user is written as a string, so a reader has to parse that
    // string again to reach the fields.
    EXPECT_TRUE(j["userInfo"].is_string());
    EXPECT_EQ(core::parseJson(j["userInfo"].get<std::string>())->at("fullname"), "李四");
    // This switch is read but not written, so it does not survive a round trip.
    EXPECT_FALSE(j.contains("recordsheetSaleEshopEraseZeroEnable"));
    EXPECT_EQ(keysOf(j)[4], "sysBusinessEnabledMultiStock");
    // Without a user the key holds the text "null", a string of four letters, and not a JSON null.
    EXPECT_EQ(d.toJson()["userInfo"], "null");
}

TEST(Permissions, UnsetFlagsAndTheTwoActionsThatLetThemThrough)
{
    const PermissionDto none = PermissionDto::fromMap(nullptr);
    EXPECT_FALSE(none.shopsalesalesettingsaveGraft.has_value());
    EXPECT_FALSE(none.recordsheetSaleChangeBillcreate.has_value());
    // granted() needs a flag that is set to true, while these two actions let an unset flag
    // through.
    EXPECT_TRUE(none.canSaveGraft());
    EXPECT_TRUE(none.canCreateExchange());
    EXPECT_FALSE(PermissionDto::granted(none.shopsalecashboxopen));

    const PermissionDto p = PermissionDto::fromMap(Json::parse(R"({"shopsalecashboxopen": true,
        "shopsalesalesettingeditGift": null, "baseinfoptypeadd": null, "membervipview": "yes"})"));
    EXPECT_FALSE(p.shopsalesalesettingsaveGraft.has_value()); // absent: stays unset
    EXPECT_EQ(p.shopsalesalesettinggetGraft, false);           // absent: not granted
    EXPECT_FALSE(p.baseinfoptypeadd.has_value());              // null: stays unset
    EXPECT_EQ(p.shopsalesalesettingeditGift, false);           // null: not granted
    // A value that is no boolean counts as not granted and does not fail the read, unlike the
    // strict records in this directory.
    EXPECT_EQ(p.membervipview, false);
    EXPECT_TRUE(PermissionDto::granted(p.shopsalecashboxopen));
    EXPECT_FALSE(p.canCreateExchange()); // absent from a stored record: false
    // Saving is refused only by a stored false, because an absent flag stays unset and passes.
    EXPECT_FALSE(PermissionDto::fromMap(Json::parse(R"({"shopsalesalesettingsaveGraft": false})")).canSaveGraft());

    const Json j = p.toJson();
    EXPECT_EQ(j.size(), 58u);
    // These five are left out even when they hold a value: shopsalesalesettingeditGift is false in
    // p and is still not written.
    for (const char* omitted : {"recordsheetSaleChangeBillcreate", "shopsalesalesettingeditDetailDiscount",
                                "shopsalesalesettingeditDetailPrice", "shopsalesalesettingeditOrderPreferential",
                                "shopsalesalesettingeditGift"})
        EXPECT_FALSE(j.contains(omitted)) << omitted;
    EXPECT_TRUE(j["shopsalesalesettingsaveGraft"].is_null());
    EXPECT_EQ(keysOf(j).front(), "baseinfoptypeadd");
    EXPECT_EQ(keysOf(j).back(), "shopsalerechargeRecordinvalidate");

    const PermissionConfig pc = PermissionConfig::fromMap(Json::parse(R"({"permissions": {"a": true}, "systemConfig": {}})"));
    // Only two of the four keys were in the input; the others are written all the same, in this
    // fixed order.
    EXPECT_EQ(keysOf(pc.toJson()), (std::vector<std::string>{"permissions", "qiniuConfigDTO", "menus", "systemConfig"}));
    EXPECT_TRUE(pc.menus.empty());
}

TEST(ColumnLayouts, TypeNamesAndDefaultLists)
{
    struct Case {
        const char* text;
        ColumnType type;
    } cases[] = {{"stockQty", ColumnType::stockQty}, {"StockQty", ColumnType::all}, {"", ColumnType::all},
                 {"unit", ColumnType::unit}, {"0", ColumnType::all}};
    for (const auto& c : cases)
        EXPECT_EQ(ColumnConfig::typeFromString(c.text), c.type) << c.text;

    ColumnConfig untyped;
    // The type all is written as "0". That is no column name either, so reading it back gives all
    // again.
    EXPECT_EQ(untyped.toJson().dump(), R"({"type":"0","title":"","isShow":true,"isRequired":false})");
    EXPECT_EQ(ColumnConfig::fromMap(untyped.toJson()).type, ColumnType::all);
    // isRequired is missing here; a column must carry it, there is no default.
    EXPECT_THROW(ColumnConfig::fromMap(Json::parse(R"({"type":"pName","title":"x","isShow":true})")),
                 core::JsonReadError);

    EXPECT_EQ(columnBillsConfigList().size(), 10u);
    EXPECT_EQ(columnBillingConfigListSaleBack().size(), 11u);
    EXPECT_EQ(columnBillingConfigListSale().size(), 12u);
    EXPECT_EQ(columnBillingConfigListSaleNoStockQty().size(), 11u);
    // Each default entry must come out exactly as it went in, which proves that it has all the
    // keys fromMap asks for and no others.
    for (const auto* list : {&columnBillsConfigList(), &columnBillingConfigListSaleBack(),
                             &columnBillingConfigListSale(), &columnBillingConfigListSaleNoStockQty()})
        for (const Json& m : *list)
            EXPECT_EQ(ColumnConfig::fromMap(m).toJson(), m);
    // Index 7 relies on the order of the sale list. This hidden stock column is one of its 12
    // entries.
    const ColumnConfig stock = ColumnConfig::fromMap(columnBillingConfigListSale()[7]);
    EXPECT_EQ(stock.type, ColumnType::stockQty);
    EXPECT_FALSE(stock.isShow);
    EXPECT_EQ(toString(ColumnType::pName), QStringLiteral("ColumnType.pName"));
}

TEST(PointsRules, GoodsListPresenceAndStrictNumbers)
{
    ScoreConfiguration none = ScoreConfiguration::read(Json::parse(R"({"id": "1"})"));
    EXPECT_FALSE(none.ssVipScoreConfigurationPtype.has_value());
    EXPECT_FALSE(none.toJson().contains("ssVipScoreConfigurationPtype"));

    // An empty list differs from an absent one: it is present with no goods and is written as [],
    // while the absent list above leaves no key at all.
    ScoreConfiguration empty = ScoreConfiguration::read(Json::parse(R"({"ssVipScoreConfigurationPtype": []})"));
    ASSERT_TRUE(empty.ssVipScoreConfigurationPtype.has_value());
    EXPECT_EQ(empty.toJson()["ssVipScoreConfigurationPtype"], Json::array());

    // Numbers in quotes are refused here, although SystemConfigDto accepts them.
    EXPECT_THROW(ScoreConfiguration::read(Json::parse(R"({"discountingProportion": "100"})")), core::JsonReadError);
    EXPECT_THROW(ScoreConfiguration::read(Json::parse(R"({"discountingValue": "1"})")), core::JsonReadError);

    const Json in = Json::parse(R"({"id":"9","discountingThresholdType":2,"discountingThresholdNum":50.5,
        "discountingProportion":100,"discountingValue":1,"scoreAccrualType":2,
        "ssVipScoreConfigurationPtype":[{"ptypeId":"P","skuId":"S","unitId":"U","createTime":1700000000000}]})");
    const ScoreConfiguration s = ScoreConfiguration::read(in);
    EXPECT_EQ(*s.discountingThresholdNum, core::Decimal::parseOr0("50.5"));
    EXPECT_EQ(s.discountingProportion, 100);
    const Json out = s.toJson();
    EXPECT_EQ(out["discountingThresholdNum"], 50.5);
    // The value needs more than 32 bits, so a narrower field would change it.
    EXPECT_EQ(out["ssVipScoreConfigurationPtype"][0]["createTime"], 1700000000000LL);
    EXPECT_EQ(keysOf(out).size(), 25u);
    // The second write is compared with the first and not with the input, which has only 7 of the
    // 25 keys.
    EXPECT_EQ(ScoreConfiguration::read(out).toJson().dump(), out.dump());
}
