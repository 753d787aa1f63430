/*
 * Checks the records around a payment: the result of a payment, the answer to a status query and
 * the cash box request. They differ in how strict they are. The payment result fails on a wrong
 * kind, the status answer converts what it can and keeps its defaults, and the cash box request
 * needs all its keys. Where failure is expected, the reading goes through readRecord so that it
 * can be tested as a failed result.
 */
#include "model/json/ReadRecord.h"
#include "model/pay/PayResult.h"

#include <gtest/gtest.h>

using core::Json;

TEST(PayResult, TradeResultTravelsAsTheTextOfAnObject)
{
    const auto r = model::PayResult::fromJson(Json::parse(
        R"({"status":"4","outNo":"T9","successed":false,"message":"用户取消","errcode":7,
            "tradeResult":"{\"error_msg\":\"余额不足\",\"amount\":1250,\"unknown\":1}","resultDTO":{"vchcode":"1"}})"));
    EXPECT_EQ(r.status, "4");
    ASSERT_TRUE(r.tradeResult.has_value());
    EXPECT_EQ(r.tradeResult->error_msg, "余额不足");
    // The number 1250 inside the inner object is turned into text. The unknown key beside it is
    // ignored.
    EXPECT_EQ(r.tradeResult->amount, "1250");
    EXPECT_EQ(r.tradeResult->status, "");
    EXPECT_EQ(r.resultDTO->vchcode, "1");
    EXPECT_EQ(r.tradeResult->toJson().size(), 19u);

    // An empty text means there is no trade result and is not an error. Other texts must hold a
    // JSON object: "not json" and the array "[1]" both fail below.
    EXPECT_FALSE(model::PayResult::fromJson(Json{{"tradeResult", ""}}).tradeResult.has_value());
    auto read = [](const Json& j) { return model::readRecord<model::PayResult>(j, [](const Json& m) { return model::PayResult::fromJson(m); }); };
    EXPECT_FALSE(read(Json{{"tradeResult", "not json"}}).ok());
    EXPECT_FALSE(read(Json{{"tradeResult", "[1]"}}).ok());
    EXPECT_FALSE(read(Json{{"successed", "true"}}).ok());
}

TEST(PayResult, StatusAnswerConvertsWhatItCanAndKeepsDefaults)
{
    const auto e = model::PayResultDtoEntity::fromJson(
        Json::parse(R"({"status":1,"tradeAmount":"12.9","ordMctId":"x","remark":{"a":1},"tradeResult":"{}"})"));
    EXPECT_EQ(e.status, "1");
    // The text "12.9" is cut to 12, not rounded to 13.
    EXPECT_EQ(e.tradeAmount, 12);
    EXPECT_EQ(e.ordMctId, 0); // unconvertible: the default stays
    EXPECT_EQ(e.remark, Json::parse(R"({"a":1})"));
    EXPECT_FALSE(e.tradeResult.has_value()); // set by the status query, not read here
    const Json j = e.toJson();
    EXPECT_TRUE(j["billSaveResultDto"].is_null());
    // The save result must be the last key written, even when it is null.
    EXPECT_EQ(std::prev(j.end()).key(), "billSaveResultDto");
}

// The reader gives an optional, so a null input is a successful read of nothing, while an object
// with a missing key is a failure.
TEST(CashBoxPayment, EveryKeyRequiredAndTheAmountReal)
{
    auto read = [](const char* text) {
        return model::readRecord<std::optional<model::CashBoxPaymentRequestDto>>(
            Json::parse(text), [](const Json& m) { return model::CashBoxPaymentRequestDto::fromMap(m); });
    };
    const auto ok = read(R"({"amount":-50.0,"paymentType":1,"cashierId":"C","etypeId":"E","otypeId":"O"})");
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.value()->toJson().dump(), R"({"amount":-50.0,"paymentType":1,"cashierId":"C","etypeId":"E","otypeId":"O"})");
    // The amount must be a fractional number: 50 is refused, 50.0 would be read.
    EXPECT_FALSE(read(R"({"amount":50,"paymentType":1,"cashierId":"C","etypeId":"E","otypeId":"O"})").ok());
    EXPECT_FALSE(read(R"({"amount":50.0,"paymentType":1,"cashierId":"C","etypeId":"E"})").ok());
    EXPECT_FALSE(read("null").value().has_value());
}
