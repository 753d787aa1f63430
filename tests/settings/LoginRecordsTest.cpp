/*
 * Checks the records kept around a login: user, company, login record, employee, module version
 * and store. Each test parses JSON text with fromMap or fromJson, looks at the fields, and writes
 * the record again with toJson to check the number, order and content of the keys. Most
 * expectations concern the line between a key that may be absent and a value of the wrong type,
 * which fails the read with core::JsonReadError.
 */
#include "settings/LoginRecords.h"
#include "settings/LoginUserModel.h"
#include "settings/ModuleVersion.h"
#include "settings/StoreInfo.h"
#include "JsonKeys.h"

#include <gtest/gtest.h>

using core::Json;
using namespace settings;

namespace {

using testsupport::keysOf;

} // namespace

TEST(LoginUserModelRecord, ReadsStrictlyAndWritesWithoutTheToken)
{
    // The same number is refused as text and accepted as a number on the next line.
    EXPECT_THROW(LoginUserModel::fromMap(Json::parse(R"({"productId": "88"})")), core::JsonReadError);
    EXPECT_EQ(LoginUserModel::fromMap(Json::parse(R"({"productId": 88})")).productId, 88);
    // An absent isPhoneLogin stays unset, so "not known" can be told apart from false, which the
    // round trip below keeps.
    EXPECT_FALSE(LoginUserModel::fromMap(Json::parse(R"({"profileId": "1"})")).isPhoneLogin.has_value());

    LoginUserModel u = LoginUserModel::fromMap(Json::parse(
        R"({"company":"c","user":"u","authorization":"tok","pwd":"ignored","requestUrl":"http://h","profileId":"1",
            "employeeId":"2","isPhoneLogin":false,"weekDays":127,"adminStatus":true})"));
    EXPECT_FALSE(u.pwd.has_value()); // never read from JSON
    EXPECT_EQ(u.authorization, QStringLiteral("tok"));
    // Set by hand because reading ignores "pwd"; otherwise the check that toJson leaves it out
    // would prove nothing.
    u.pwd = "secret";
    const Json j = u.toJson();
    EXPECT_EQ(j.size(), 25u);
    EXPECT_FALSE(j.contains("authorization"));
    EXPECT_FALSE(j.contains("pwd"));
    EXPECT_EQ(keysOf(j).front(), "company");
    EXPECT_EQ(keysOf(j).back(), "weekDays");
    const LoginUserModel back = LoginUserModel::fromMap(j);
    EXPECT_EQ(back.requestUrl, u.requestUrl);
    EXPECT_EQ(back.weekDays, 127);
    EXPECT_EQ(back.isPhoneLogin, false);
    // The token is not written, so a user restored from this JSON comes back without one.
    EXPECT_FALSE(back.authorization.has_value());
    EXPECT_TRUE(LoginUserModel().isEmpty());
}

TEST(CompanyRecord, KeepsAnyTypedValuesAsReceived)
{
    const Json in = Json::parse(
        R"({"companyName":"甲","loginUserName":"u","password":123,"profileId":"9","productId":5,"etypeId":"3",
            "registerdate":"2020-01-01","sign":"s","loginPhone":null})");
    const CompanyDto c = CompanyDto::fromMap(in);
    // The password arrives as the number 123 and stays a number; turning it into text would change
    // the dump compared next.
    EXPECT_EQ(c.password, Json(123));
    // The input lists its keys in the order toJson writes them, so the text must match exactly,
    // the null loginPhone included.
    EXPECT_EQ(c.toJson().dump(), in.dump());
}

TEST(LoginRecord, DefaultsAndRequiredKeys)
{
    LoginRecordDto r;
    r.fromJson(Json::parse(R"({"otypeId":"1","cashierId":"2","loginTime":"2024-05-01 08:00:00"})"));
    // The input has only three keys, and the other three fields fall back to "0", 0 and 0.
    EXPECT_EQ(r.etypeId, QStringLiteral("0"));
    EXPECT_EQ(r.shiftChanged, 0);
    EXPECT_EQ(r.clientType, 0);
    EXPECT_EQ(keysOf(r.toJson()),
              (std::vector<std::string>{"otypeId", "etypeId", "cashierId", "loginTime", "shiftChanged", "clientType"}));

    // A reply without a required key fails and leaves the record as it was.
    EXPECT_THROW(r.fromJson(Json::parse(R"({"otypeId":"9","loginTime":"x"})")), core::JsonReadError);
    // The failed reply carried otypeId "9" and lacked cashierId. Still finding "1" shows that
    // nothing is assigned before all required keys have been read.
    EXPECT_EQ(r.otypeId, QStringLiteral("1"));
}

TEST(EmployeeRecord, ThirtyNineKeysInAlphabeticalOrder)
{
    // A null pointer gives a record with nothing set, which still writes every key below.
    const EtypeItemDto empty = EtypeItemDto::fromMap(nullptr);
    EXPECT_FALSE(empty.usercode.has_value());
    const Json j = empty.toJson();
    EXPECT_EQ(keysOf(j),
              (std::vector<std::string>{
                  "address", "birthday", "classed", "createTime", "deleted", "dtypeId", "dtypeName", "email", "etypeId",
                  "fullname", "id", "loginEndTime", "loginPhone", "loginStartTime", "loginUser", "loginUserName",
                  "loginxEnddate", "loginxFriday", "loginxMonday", "loginxSaturday", "loginxStartdate", "loginxSunday",
                  "loginxThursday", "loginxTuesday", "loginxWednesday", "memo", "mobile", "namepy", "partypeid",
                  "profileId", "rowindex", "shortname", "stoped", "sysid", "tel", "typeid", "unstoped", "updateTime",
                  "usercode"}));
    const EtypeItemDto e = EtypeItemDto::fromMap(Json::parse(R"({"usercode":"E01","fullname":"王五","typeid":"t","loginxMonday":true})"));
    EXPECT_EQ(e.getFullname(), QStringLiteral("王五"));
    EXPECT_EQ(e.toJson()["typeid"], "t");
    // A text is not taken for a boolean here, and one bad field fails the whole employee.
    EXPECT_THROW(EtypeItemDto::fromMap(Json::parse(R"({"loginxMonday":"yes"})")), core::JsonReadError);
}

TEST(ModuleVersionRecord, EmployeeMayBeMissing)
{
    const ModuleVersion m = ModuleVersion::fromMap(Json::parse(
        R"({"versionInfo":{"updateUrl":"u","fullVersionAndroid":"a|1.2.3|notes.","forceUpdateAndroid":true}})"));
    // Without employeeInfo the version holds an empty employee, and that one still writes its 39
    // keys. An explicit null is not the same as a missing key and fails the read.
    EXPECT_FALSE(m.employeeInfo.usercode.has_value());
    EXPECT_TRUE(m.versionInfo.forceUpdateAndroid);
    EXPECT_EQ(m.toJson()["employeeInfo"].size(), 39u);
    EXPECT_THROW(ModuleVersion::fromMap(Json::parse(R"({"employeeInfo":null})")), core::JsonReadError);
}

TEST(StoreRecord, DefaultsForMissingKeys)
{
    const StoreInfo s = StoreInfo::fromMap(Json::parse(R"({"otypeId":"5"})"));
    EXPECT_TRUE(s.cashiers.empty());
    EXPECT_TRUE(s.etypeList.empty());
    // The three lists differ when absent: cashiers and etypeList become empty, while paywayList
    // stays unset and is written as null.
    EXPECT_FALSE(s.paywayList.has_value());
    EXPECT_FALSE(s.openStoreValuePassword);
    EXPECT_EQ(s.passwordType, 0);
    EXPECT_FALSE(s.crossCashBill.has_value());
    // QString treats a null and an empty string as equal, so this accepts either.
    EXPECT_EQ(s.ocategory, QString());
    EXPECT_FALSE(s.barcodeScaleConfig.has_value());
    const Json j = s.toJson();
    EXPECT_TRUE(j["paywayList"].is_null());
    EXPECT_EQ(j.size(), 42u);
    // These keys are always expected in the output, though only with null; contains() is asked
    // first so that a missing key is not mistaken for a null one.
    for (const char* k : {"multiAtypeIds", "multiAtypeNames", "multiAtypes"})
        EXPECT_TRUE(j.contains(k) && j[k].is_null()) << k;
    EXPECT_EQ(keysOf(j).front(), "crossCashBill");
    EXPECT_EQ(keysOf(j).back(), "barcodeScaleConfig");
}

TEST(StoreRecord, ReadsLooseCategoryAndNumbers)
{
    struct Case {
        const char* json;
        const char* ocategory;
    } cases[] = {{R"({"ocategory": 12})", "12"}, {R"({"ocategory": "A"})", "A"}, {R"({"ocategory": null})", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(StoreInfo::fromMap(Json::parse(c.json)).ocategory, QString::fromUtf8(c.ocategory)) << c.json;
    // A whole number is accepted for the latitude, but the text "30" fails, as the next test
    // shows.
    EXPECT_EQ(StoreInfo::fromMap(Json::parse(R"({"latitude": 30})")).latitude, 30.0);
    EXPECT_EQ(StoreInfo::fromMap(Json::parse(R"({"latitude": 30.57})")).latitude, 30.57);
}

TEST(StoreRecord, AWrongTypeAnywhereFailsTheWholeStore)
{
    // Each text has one defect, some of them inside a nested record, and none may be skipped or
    // replaced by a default. The barcode scale entry has no value of a wrong type; it lacks the
    // markDigit that the round trip below supplies.
    const char* bad[] = {
        R"({"fullname": 5})",
        R"({"cashiers": [{"id": 3}]})",
        R"({"cashiers": ["x"]})",
        R"({"etypeList": {}})",
        R"({"paywayList": [{"paywayType": "0"}]})",
        R"({"barcodeScaleConfig": {"outputFormatType": 0, "totalDigit": 2, "weightDigit": 2}})",
        R"({"latitude": "30"})",
    };
    for (const char* text : bad)
        EXPECT_THROW(StoreInfo::fromMap(Json::parse(text)), core::JsonReadError) << text;
}

TEST(StoreRecord, RoundTripsNestedRecords)
{
    const Json in = Json::parse(R"({
        "crossCashBill": true, "openStoreValuePassword": true, "passwordType": 1, "fullname": "一号店",
        "otypeId": "55", "ktypeId": "k1", "btypeId": "b1", "latitude": 30.57,
        "cashiers": [{"id": "3", "fullname": "一号机", "stoped": false}],
        "etypeList": [{"etypeId": "7", "etypeName": "张三"}],
        "paywayList": [{"paywayId": "p1", "paywayName": "现金", "paywayType": 0}],
        "barcodeScaleConfig": {"outputFormatType": 1, "markDigit": 2, "totalDigit": 2, "weightDigit": 3}
    })");
    // The input leaves out many keys that toJson adds, so the comparison is between the first and
    // the second write.
    const StoreInfo s = StoreInfo::fromMap(in);
    const Json out = s.toJson();
    const StoreInfo back = StoreInfo::fromMap(out);
    EXPECT_EQ(out.dump(), back.toJson().dump());
    EXPECT_EQ(back.cashiers.at(0).getFullname(), QStringLiteral("一号机"));
    // Payment type 0 is a real value and must not be lost as "not set".
    EXPECT_EQ(back.paywayList->at(0).paywayType, 0);
    EXPECT_EQ(back.barcodeScaleConfig->weightDigit, 3);
    EXPECT_EQ(back.crossCashBill, true);
    // Three keys were given for the cash register and nine are written, sorted by name. The
    // barcode scale keys below follow an order of their own that is not alphabetical.
    EXPECT_EQ(keysOf(out["cashiers"][0]),
              (std::vector<std::string>{"createTime", "deleted", "fullname", "id", "modifyTime", "otypeId", "profileId",
                                        "stoped", "usercode"}));
    EXPECT_EQ(keysOf(out["barcodeScaleConfig"]),
              (std::vector<std::string>{"createTime", "outputFormatType", "id", "updateTime", "otypeId", "profileId",
                                        "markDigit", "totalDigit", "weightDigit"}));
    EXPECT_EQ(out["paywayList"][0].size(), 11u);
    EXPECT_EQ(out["etypeList"][0].size(), 6u);
}
