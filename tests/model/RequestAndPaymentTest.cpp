/*
 * Pins how the request, payment, preferential and fee records are read from JSON and written back:
 * the keys and their order, what a missing or null value turns into, and which wrong types are
 * refused. Most tests push a raw text through J into fromMap, then check the members or the output
 * of toJson. BaseRequestDto fills an existing instance, while the other records come from a static
 * fromMap, so only there can a read disturb earlier values. A wrong type shows as
 * core::JsonReadError, or as a failed result where readRecord does the reading.
 */
#include "ModelTestUtil.h"

#include "model/bill/FeeDto.h"
#include "model/bill/PaymentDto.h"
#include "model/bill/PreferentialDto.h"
#include "model/json/ReadRecord.h"
#include "model/request/BaseRequestDto.h"

#include <gtest/gtest.h>

using namespace model;
using modeltest::J;
using modeltest::keysOf;

TEST(BaseRequestDto, NewRequestWritesFourteenKeysAllNullButSource)
{
    const core::Json j = BaseRequestDto().toJson();
    const std::vector<std::string> expected{"profileId",      "employeeId",     "pageSize",       "pageIndex",
                                            "source",         "printfrom",      "isEtypeLimited", "isKtypeLimited",
                                            "isOtypeLimited", "isPtypeLimited", "isBtypeLimited", "Logs",
                                            "gridFilter",     "sorts"};
    // Comparing vectors checks the order as well, so a key that moves fails here just like one
    // that is lost.
    EXPECT_EQ(keysOf(j), expected);
    for (const auto& k : expected)
        EXPECT_EQ(j[k].is_null(), k != "source") << k;
    EXPECT_EQ(j["source"], "POS");
}

TEST(BaseRequestDto, ReadingRules)
{
    BaseRequestDto r;
    // A null source falls back to the default "POS" instead of clearing the member.
    r.fromMap(J(R"({"source":null,"logs":["x"],"pageSize":20,"profileId":"9007199254740993"})"));
    EXPECT_EQ(r.source, "POS");
    EXPECT_FALSE(r.logs); // only "Logs" with a capital L is read
    EXPECT_FALSE(r.sorts);
    EXPECT_EQ(r.pageSize, 20);
    const core::Json j = r.toJson();
    // A list that was not sent is written as null, not as an empty array.
    EXPECT_TRUE(j["sorts"].is_null());
    EXPECT_EQ(j["profileId"], "9007199254740993"); // a text id beyond 2^53 is kept as sent

    // The second read goes into the same instance and replaces "POS". The sort row lacks sysCase,
    // which is still written, as null.
    r.fromMap(J(R"({"source":"APP","Logs":["a","b"],"sorts":[{"dataField":"date","ascending":false}]})"));
    EXPECT_EQ(r.source, "APP");
    EXPECT_EQ(r.toJson()["Logs"], J(R"(["a","b"])"));
    EXPECT_EQ(r.toJson()["sorts"], J(R"([{"dataField":"date","ascending":false,"sysCase":null}])"));
}

TEST(BaseRequestDto, WrongTypeFailsAndLeavesTheInstanceAsItWas)
{
    // Each text pairs a valid source with one wrong value, so a read that assigned members as it
    // went would leave "X" behind. Numeric text is not converted ("1" for pageIndex), a fraction
    // is no integer (2.5), and list elements are checked too ([1] for Logs).
    const char* bad[] = {
        R"({"source":"X","profileId":5})",        R"({"source":"X","pageSize":2.5})",
        R"({"source":"X","isEtypeLimited":"true"})", R"({"source":"X","sorts":{}})",
        R"({"source":"X","gridFilter":[1]})",       R"({"source":"X","Logs":[1]})",
        R"({"source":"X","pageIndex":"1"})",
    };
    for (const char* text : bad) {
        BaseRequestDto r;
        // None of the texts holds employeeId, so this value would be lost if fromMap reset the
        // instance before it failed.
        r.employeeId = QStringLiteral("E1");
        EXPECT_THROW(r.fromMap(J(text)), core::JsonReadError) << text;
        EXPECT_EQ(r.source, "POS") << text;
        EXPECT_EQ(r.employeeId, "E1") << text;
    }
}

TEST(BaseRequestDto, FilterValuesKeepTheirJsonTypes)
{
    const auto f = QueryFilterItem::fromMap(J(R"({"dataField":"d","type":"t","value1":"x","value2":12})"));
    EXPECT_EQ(f.toJson().dump(), R"({"dataField":"d","type":"t","value":null,"value1":"x","value2":12})");
    const auto g = QueryFilterItem::fromMap(J(R"({"value":[1,{"a":true}],"value1":1.0})"));
    EXPECT_EQ(g.toJson()["value"], J(R"([1,{"a":true}])"));
    // The dumped text shows whether the fraction survived: 1.0 must not come back as 1.
    EXPECT_EQ(g.toJson()["value1"].dump(), "1.0");
}

TEST(PaymentDto, OutsideNumberIsReadFromEitherKeyAndWrittenUnderBoth)
{
    const auto a = PaymentDto::fromMap(J(R"({"payOutNo":"A"})")).toJson();
    EXPECT_EQ(a["outNo"], "A");
    EXPECT_EQ(a["payOutNo"], "A");
    // With both keys present outNo wins: "P" is dropped and "O" is written under both.
    const auto b = PaymentDto::fromMap(J(R"({"outNo":"O","payOutNo":"P"})")).toJson();
    EXPECT_EQ(b["outNo"], "O");
    EXPECT_EQ(b["payOutNo"], "O");
    EXPECT_EQ(keysOf(b).size(), 18u);
    EXPECT_EQ(keysOf(b).front(), "accountDetailType");
    EXPECT_EQ(keysOf(b).back(), "payOrderNo");
}

TEST(PaymentDto, AmountsTravelAsTexts)
{
    struct Case {
        const char* json;
        const char* amount;
    } cases[] = {
        {R"({"currencyAtypeTotal":12.5})", "12.5"}, {R"({"currencyAtypeTotal":100.0})", "100.0"},
        {R"({"currencyAtypeTotal":"8.80"})", "8.80"}, {R"({"currencyAtypeTotal":null})", "0"},
        {R"({})", "0"},                               {R"({"currencyAtypeTotal":7})", "7"},
    };
    // Numbers become text with their decimals as sent (100.0 gives "100.0", 7 gives "7"), text
    // keeps its trailing zero ("8.80"), and null or a missing key gives "0".
    for (const auto& c : cases) {
        const auto p = PaymentDto::fromMap(J(c.json));
        EXPECT_EQ(p.currencyAtypeTotal, c.amount) << c.json;
        EXPECT_TRUE(p.toJson()["currencyAtypeTotal"].is_string()) << c.json;
    }
    // The texts "8.80" and "8.8" differ, but as decimals they are the same amount.
    EXPECT_EQ(PaymentDto::fromMap(J(R"({"currencyAtypeTotal":"8.80"})")).currencyAtypeTotalValue(),
              core::Decimal::parseOr0("8.8"));
    EXPECT_THROW(PaymentDto::fromMap(J(R"({"currencyAtypeTotal":true})")), core::JsonReadError);
}

TEST(PaymentDto, TillAmountIsNeverRead)
{
    // The "9" sent is ignored and the member stays at "0", though toJson still writes the key.
    const auto p = PaymentDto::fromMap(J(R"({"posCurrencyAtypeTotal":"9"})"));
    EXPECT_EQ(p.posCurrencyAtypeTotal, "0");
    // A null document gives a record with its defaults instead of an error.
    const auto n = PaymentDto::fromMap(core::Json(nullptr)).toJson();
    EXPECT_EQ(n["currencyAtypeTotal"], "0");
    EXPECT_EQ(n["posCurrencyAtypeTotal"], "0");
}

TEST(PaymentDto, StrictTypes)
{
    // The failure names the key and what was wrong with it.
    const auto failed = readRecord<PaymentDto>(J(R"({"paywayName":12})"));
    // The checks below read error(), so the test has to stop here if the read succeeded.
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().kind, backend::RequestError::Kind::Format);
    EXPECT_TRUE(failed.error().message.contains(QStringLiteral("paywayName"))) << failed.error().message.toStdString();
    EXPECT_TRUE(failed.error().message.contains(QStringLiteral("string"))) << failed.error().message.toStdString();

    // Unlike the amount, these fields convert nothing: a number for a text, a text for an integer
    // and a fraction for an integer all fail.
    for (const char* text : {R"({"atypeId":5})", R"({"paywayType":"1"})", R"({"balanceType":1.5})"}) {
        auto r = readRecord<PaymentDto>(J(text));
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_FALSE(r.error().message.isEmpty()) << text;
    }
}

TEST(PreferentialDto, EmptyMapWritesTheDefaults)
{
    // A missing discount reads as 1.0, while total and value start at 0.0.
    EXPECT_EQ(PreferentialDto::fromMap(J("{}")).toJson().dump(),
              R"({"type":0,"typeId":"0","discount":1.0,"total":0.0,"value":0.0})");
    const auto p = PreferentialDto::fromMap(J(R"({"helpId":"h","type":3,"typeId":"C1","total":5,"discount":0.85})"));
    EXPECT_EQ(p.helpId, "h");
    // helpId is read but not written. The total sent as 5 is written as 5, while the untouched
    // value keeps its default form 0.0.
    EXPECT_EQ(p.toJson().dump(), R"({"type":3,"typeId":"C1","discount":0.85,"total":5,"value":0.0})");
}

TEST(PreferentialMap, ReplacingAnEntryKeepsItsPlace)
{
    PreferentialMap m;
    PreferentialDto a;
    a.total = core::Decimal(1);
    m.set(Preferential::vipPrice, a);
    m.set(Preferential::giftStore, a);
    // Changing the local record alone does not replace the entry; the second set does. Had it
    // removed and appended the entry, the order would be giftStore, vipPrice.
    a.total = core::Decimal(7);
    m.set(Preferential::vipPrice, a);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m.entries()[0].first, "vipPrice");
    EXPECT_EQ(m.find(Preferential::vipPrice)->total, core::Decimal(7));
    EXPECT_EQ(keysOf(m.toJson()), (std::vector<std::string>{"vipPrice", "giftStore"}));
    EXPECT_TRUE(m.remove(Preferential::vipPrice));
    EXPECT_FALSE(m.contains(QStringLiteral("vipPrice")));
    EXPECT_THROW(PreferentialMap::fromMap(J(R"({"vipPrice":1})")), core::JsonReadError);
}

TEST(FeeDto, KeysAndNestedRows)
{
    // The second feeDetail row is null on purpose. It is kept as a record without values, so the
    // list still has two rows and later ones would not shift.
    const auto f = FeeDto::fromMap(
        J(R"({"feeBtypeId":"B","currencyFeeTotal":"3.5","feeDetail":[{"atypeId":"A","atypeTotal":"1"},null]})"));
    const auto j = f.toJson();
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"currencyFeeAtypeTotal", "currencyFeeTotal", "feeAccountFullName",
                                                   "feeAccountId", "feeAtypeFullName", "feeAtypeId",
                                                   "feeBtypeFullName", "feeBtypeId", "feeDetail", "paymentDetail",
                                                   "memo"}));
    EXPECT_EQ(j["feeDetail"].size(), 2u);
    EXPECT_TRUE(modeltest::allNull(j["feeDetail"][1]));
    EXPECT_TRUE(j["paymentDetail"].is_null());
    EXPECT_EQ(keysOf(UploadBillEnclosureDto().toJson()).size(), 11u);
    // An element that is no record, here the 3, fails the whole list.
    EXPECT_THROW(UploadBillEnclosureDto::enclosures(J(R"([{}, 3])")), core::JsonReadError);
}
