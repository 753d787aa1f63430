/*
 * Checks how a bill head is built from JSON, which defaults it takes, and how it is written back
 * key by key. Most tests parse a literal, read it through fromMap, then look at the fields or at
 * the toJson output; the failure tests go through readRecord, which hands back a result to inspect
 * where fromMap throws. Number formatting is compared through dump(), because the written form
 * matters as well as the value. The total rounding rule is state shared across the process, so the
 * test that changes it has to reset it.
 */
#include "ModelTestUtil.h"
#include "WireKeyLists.h"

#include "model/bill/AbstractBillDto.h"
#include "model/json/ReadRecord.h"
#include "model/support/TotalRounding.h"

#include <gtest/gtest.h>

using namespace model;
using modeltest::J;
using modeltest::keysOf;

namespace {

// Throws core::JsonReadError when the head can't be read, so tests that expect a failure wrap this
// call in EXPECT_THROW.
AbstractBillDto head(const char* json) { return AbstractBillDto::fromMap(J(json)); }

} // namespace

// Key order is part of the contract: 14 base keys come first, then the 158 listed in kHeadKeys.
// Adding, removing or moving a head key means changing that list and, if the number differs, the
// count here.
TEST(AbstractBillDto, WritesTheBaseKeysThenItsOwnInWireOrder)
{
    const auto keys = keysOf(AbstractBillDto().toJson());
    // Has to be an ASSERT, since the index 11 and the offset 14 below are only valid once the size
    // is known.
    ASSERT_EQ(keys.size(), 14u + 158u);
    EXPECT_EQ(keys.front(), "profileId");
    EXPECT_EQ(keys[11], "Logs");
    EXPECT_EQ(std::vector<std::string>(keys.begin() + 14, keys.end()), modeltest::kHeadKeys);
}

// A head built in code differs from one read from an empty object. Here billDiscount, invoiceSign,
// createEtypeId and saveExceptions are written as null, while reading {} gives 1, "", "0" and [].
TEST(AbstractBillDto, ConstructedDefaults)
{
    const auto j = AbstractBillDto().toJson();
    EXPECT_EQ(j["source"], "POS");
    EXPECT_EQ(j["pettyCash"], "0");
    EXPECT_EQ(j["vchtype"], "");
    EXPECT_EQ(j["currencyBillTotal"], "");
    // Comparing the dumped text tells an integer 0 from a decimal 0.0, which a comparison by value
    // would not.
    EXPECT_EQ(j["sumInDetailTotal"].dump(), "0");
    EXPECT_EQ(j["currencyOrderPreferentialAllotTotal"].dump(), "0.0");
    EXPECT_TRUE(j["billDiscount"].is_null());
    EXPECT_TRUE(j["invoiceSign"].is_null());
    EXPECT_TRUE(j["createEtypeId"].is_null());
    EXPECT_EQ(j["payment"], J("[]"));
    EXPECT_TRUE(j["saveExceptions"].is_null());
    EXPECT_EQ(j["saveModel"], "SAVE_NEW");
    EXPECT_EQ(j["needCreateSku"], true);
    EXPECT_EQ(j["checkGroupId"], "0");
    EXPECT_EQ(j["customType"], 1);
    EXPECT_EQ(j["orderSaleMode"], "STORE_SALE");
    EXPECT_TRUE(j["billAuditInfo"].is_object());
}

TEST(AbstractBillDto, ReadingDefaults)
{
    const auto h = head("{}");
    EXPECT_EQ(h.vchtype, "");
    EXPECT_EQ(h.oldPostState, "UNCONFIRMED");
    EXPECT_EQ(h.createEtypeId, "0");
    EXPECT_EQ(h.postState, "");
    EXPECT_EQ(h.invoiceSign, "");
    EXPECT_EQ(h.billDiscount, core::Decimal(1));
    EXPECT_EQ(h.source, "POS");
    const auto j = h.toJson();
    EXPECT_EQ(j["payment"], J("[]"));
    EXPECT_EQ(j["saveExceptions"], J("[]"));
    EXPECT_EQ(j["uploadDetail"], J("[]"));
    // Not every absent list becomes empty: these two stay null, unlike payment, saveExceptions and
    // uploadDetail above.
    EXPECT_TRUE(j["accountBillVchcodeList"].is_null());
    EXPECT_TRUE(j["exceptionDetailList"].is_null());
    EXPECT_TRUE(j["vipBillInfo"].is_null());
    EXPECT_TRUE(j["billAuditInfo"].is_object());
}

// Both fields accept a numeric code or the name itself, but treat unknown codes differently. An
// unlisted businessType such as 202 reads as no value, whereas an unlisted vchtype such as 1234
// throws.
TEST(AbstractBillDto, BillKindAndBusinessTypeCodes)
{
    struct Case {
        const char* json;
        const char* vchtype;
        std::optional<QString> businessType;
    } cases[] = {
        {R"({"vchtype":2100})", "SaleBackBill", std::nullopt},
        {R"({"vchtype":9005})", "TransferOrder", std::nullopt},
        {R"({"vchtype":"SaleBill"})", "SaleBill", std::nullopt},
        {R"({"businessType":201})", "", QStringLiteral("SaleNormal")},
        {R"({"businessType":300})", "", QStringLiteral("GoodsTrans")},
        {R"({"businessType":202})", "", std::nullopt},
        {R"({"businessType":"SaleNormal"})", "", QStringLiteral("SaleNormal")},
    };
    for (const auto& c : cases) {
        const auto h = head(c.json);
        EXPECT_EQ(h.vchtype, c.vchtype) << c.json;
        EXPECT_EQ(h.businessType, c.businessType) << c.json;
    }
    EXPECT_THROW(head(R"({"vchtype":1234})"), core::JsonReadError);
    EXPECT_THROW(head(R"({"vchtype":true})"), core::JsonReadError);
}

TEST(AbstractBillDto, SaveModel)
{
    // The mixed-case spelling is the wire form and must survive unchanged. Other text, such as
    // "MODIFY", falls back to SAVE_NEW instead of failing.
    EXPECT_EQ(head(R"({"saveModel":"Save_MODIFY"})").toJson()["saveModel"], "Save_MODIFY");
    EXPECT_EQ(head(R"({"saveModel":"MODIFY"})").saveModel, SaveModel::SAVE_NEW);
    EXPECT_EQ(head(R"({"saveModel":null})").saveModel, SaveModel::SAVE_NEW);
}

// Amounts held as text accept a JSON number or a string. The number 12.5 becomes "12.5", and
// "3.10" keeps its trailing zero when written although its decimal value equals 3.1.
TEST(AbstractBillDto, MoneyTextsKeepTheirText)
{
    const auto h = head(R"({"currencyBillTotal":12.5,"posCurrencyBillTotal":"3.10","currencyOrderOtherincomeTotal":2,
                           "payment":[{"currencyAtypeTotal":"12.5","paywayId":"P1"},null]})");
    EXPECT_EQ(h.currencyBillTotal, "12.5");
    EXPECT_EQ(h.posCurrencyBillTotalValue(), core::Decimal::parseOr0("3.1"));
    EXPECT_EQ(h.currencyOrderOtherincomeTotal, "2");
    const auto j = h.toJson();
    EXPECT_EQ(j["currencyBillTotal"], "12.5");
    EXPECT_EQ(j["posCurrencyBillTotal"], "3.10");
    EXPECT_EQ(j["currencyOrderOtherincomeTotal"], "2");
    ASSERT_EQ(j["payment"].size(), 2u);
    EXPECT_EQ(j["payment"][0]["currencyAtypeTotal"], "12.5");
    // The null payment item is kept as a record with default values, so the list still has two
    // entries and this amount is "0".
    EXPECT_EQ(j["payment"][1]["currencyAtypeTotal"], "0");
}

TEST(AbstractBillDto, NumbersKeepTheirKind)
{
    const auto j = head(R"({"sumInDetailTotal":12,"sumPosInDetailTotal":12.0,"exchangeRate":0.1,"customHead06":1e-7})")
                       .toJson();
    EXPECT_EQ(j["sumInDetailTotal"].dump(), "12");
    EXPECT_EQ(j["sumPosInDetailTotal"].dump(), "12.0");
    EXPECT_EQ(j["exchangeRate"].dump(), "0.1");
    // Compared by value, so the check doesn't depend on how the exponent is printed.
    EXPECT_EQ(j["customHead06"].get<double>(), 1e-7);
}

// With no configuration the share is rounded to two places: 1.2345 gives 1.23. It goes out as a
// number, so 1.50 is written 1.5, and 2.999 rounds to 3.00 and is written 3.0.
TEST(AbstractBillDto, PreferentialShareIsWrittenRoundedToTheTotalPlaces)
{
    auto h = head(R"({"currencyOrderPreferentialAllotTotal":1.2345})");
    EXPECT_EQ(h.toJson()["currencyOrderPreferentialAllotTotal"].dump(), "1.23");
    h.currencyOrderPreferentialAllotTotal = core::Decimal::parseOr0("1.50");
    EXPECT_EQ(h.toJson()["currencyOrderPreferentialAllotTotal"].dump(), "1.5");
    h.currencyOrderPreferentialAllotTotal = core::Decimal::parseOr0("2.999");
    EXPECT_EQ(h.toJson()["currencyOrderPreferentialAllotTotal"].dump(), "3.0");

    // The company's places and the till's rounding switch and kind.
    struct Case {
        bool rounding;
        long long kind;
        const char* value;
        const char* written;
    } cases[] = {{true, 1, "1.21", "1.3"}, {true, 2, "1.29", "1.2"}, {true, 0, "1.25", "1.3"},
                 {false, 2, "1.25", "1.3"}, {true, 1, "1.20", "1.2"}};
    // With one place, kind 1 rounds up (1.21 to 1.3, while 1.20 stays 1.2), kind 2 cuts off (1.29
    // to 1.2) and kind 0 rounds the half up (1.25 to 1.3). With the switch off the kind is
    // ignored: kind 2 would have turned 1.25 into 1.2, yet 1.3 is written.
    for (const auto& c : cases) {
        TotalRounding::configure(1, c.rounding, c.kind);
        h.currencyOrderPreferentialAllotTotal = core::Decimal::parseOr0(c.value);
        EXPECT_EQ(h.toJson()["currencyOrderPreferentialAllotTotal"].dump(), c.written) << c.value;
    }
    TotalRounding::reset();

    // A rule installed by the pricing layer replaces the configured one.
    TotalRounding::install([](const QString& t) {
        return core::Decimal::parseOr0(t).round(1, core::RoundingMode::Down).stripped().toQString();
    });
    // 1.99 already fits two places, so only the installed rule, which cuts to one place, can
    // produce 1.9.
    h.currencyOrderPreferentialAllotTotal = core::Decimal::parseOr0("1.99");
    EXPECT_EQ(h.toJson()["currencyOrderPreferentialAllotTotal"].dump(), "1.9");
    // Keeps the installed rule from reaching later tests in the same process. The checks above are
    // EXPECTs, which carry on after a failure; a failing ASSERT would return before this reset.
    TotalRounding::reset();
}

TEST(AbstractBillDto, NestedRecordsAndMemberInfo)
{
    const auto h = head(R"({"saveExceptions":[{"message":"m"}],"billAuditInfo":{"flowId":"F"},
        "uploadDetail":[{"id":"1"},null],"vipBillInfo":{"name":"张三","vipScore":10},
        "accountBillVchcodeList":["1","2"],"exceptionDetailList":[1,"x"],"billEntity":{"k":[1]}})");
    const auto j = h.toJson();
    EXPECT_EQ(j["saveExceptions"][0]["message"], "m");
    EXPECT_EQ(j["billAuditInfo"]["flowId"], "F");
    // An audit record read without "bill" gets one whose six keys are all null, not a null "bill".
    EXPECT_EQ(j["billAuditInfo"]["bill"], J(R"({"auditEnable":null,"submitAuditEnabled":null,"auditPass":null,
        "exsitChildBills":null,"overState":null,"order":null})"));
    EXPECT_EQ(j["uploadDetail"].size(), 2u);
    // Only name and vipScore were given, yet all six keys are written, in this order.
    EXPECT_EQ(keysOf(j["vipBillInfo"]),
              (std::vector<std::string>{"vipGrowthValue", "phone", "name", "vipScore", "scoreTotal", "saleScore"}));
    EXPECT_EQ(j["vipBillInfo"]["name"], "张三");
    EXPECT_EQ(j["accountBillVchcodeList"], J(R"(["1","2"])"));
    EXPECT_EQ(j["exceptionDetailList"], J(R"([1,"x"])"));
    EXPECT_EQ(j["billEntity"], J(R"({"k":[1]})"));
}

// The vchcode is the largest signed 64-bit value, carried as text so that no digit is lost. The
// code 2000 is written as "SaleBill", and that name must read back to itself.
TEST(AbstractBillDto, RoundTripKeepsEveryValue)
{
    const auto first = head(R"({"number":"XS-001","vchcode":"9223372036854775807","vchtype":2000,"memo":"备注",
        "LogCreateType":3,"Logs":["l"],"tips":"t","currencyBillTotal":"99.90","billDiscount":0.95,"confirm":true,
        "customType":0,"payment":[{"payOutNo":"X","currencyAtypeTotal":99.9}]})")
                           .toJson();
    auto second = AbstractBillDto::fromMap(first).toJson();
    // A written audit record without "bill" reads back with an empty "bill".
    EXPECT_TRUE(first["billAuditInfo"]["bill"].is_null());
    EXPECT_TRUE(modeltest::allNull(second["billAuditInfo"]["bill"]));
    // Levels the one expected difference, so the comparison below covers everything else in the
    // two outputs.
    second["billAuditInfo"]["bill"] = nullptr;
    EXPECT_EQ(first, second);
    EXPECT_EQ(second["vchcode"], "9223372036854775807");
    EXPECT_EQ(second["LogCreateType"], 3);
    EXPECT_EQ(second["vchtype"], "SaleBill");
}

// One wrongly typed value rejects the whole head, even inside a list. There is no conversion here:
// 1 is not taken as a bool, nor "1" as an integer.
TEST(AbstractBillDto, WrongTypesFailTheWholeHead)
{
    for (const char* text : {R"({"number":1})", R"({"customType":"1"})", R"({"payment":{}})",
                             R"({"payment":[3]})", R"({"needCreateSku":1})", R"({"accountBillVchcodeList":[1]})",
                             R"({"billAuditInfo":"x"})", R"({"vipBillInfo":[]})", R"({"pageSize":"1"})"}) {
        const auto r = readRecord<AbstractBillDto>(J(text));
        EXPECT_FALSE(r.ok()) << text;
    }
}

TEST(AbstractBillDto, AFailureNamesTheHeadKeyNotTheItemsRecord)
{
    // Items and special forms are read by helpers of their own; the error
    // still names the head's key, so a log points at the bad part of a reply.
    const struct {
        const char* json;
        const char* key;
    } cases[] = {
        {R"({"saveExceptions":[3]})", "saveExceptions"}, {R"({"payment":[true]})", "payment"},
        {R"({"vchtype":1234})", "vchtype"},
        {R"({"currencyBillTotal":{}})", "currencyBillTotal"}, {R"({"Logs":"a"})", "Logs"},
        {R"({"accountBillVchcodeList":{}})", "accountBillVchcodeList"},
        {R"({"exceptionDetailList":{}})", "exceptionDetailList"}, {R"({"businessType":true})", "businessType"},
        {R"({"saveModel":1})", "saveModel"},
    };
    for (const auto& c : cases) {
        const auto r = readRecord<AbstractBillDto>(J(c.json));
        // Stops before error() is read from a result that succeeded.
        ASSERT_FALSE(r.ok()) << c.json;
        // Only the start of the message is fixed: for {"payment":[true]} it must open with
        // "payment" in quotes, and the wording after it is free.
        EXPECT_TRUE(r.error().message.startsWith(QStringLiteral("\"%1\"").arg(QLatin1String(c.key)))) << r.error().message.toStdString();
    }
}

// The balance lives in memory only: 50 is left out of the output, so reading that output back
// gives zero.
TEST(AbstractBillDto, VipStoreBalanceIsNotOnTheWire)
{
    auto h = AbstractBillDto();
    h.vipStoreBalance = core::Decimal(50);
    EXPECT_FALSE(h.toJson().contains("vipStoreBalance"));
    EXPECT_TRUE(AbstractBillDto::fromMap(h.toJson()).vipStoreBalance.isZero());
}
