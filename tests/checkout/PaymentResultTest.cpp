// What an answer about a scan payment means: its status, the text shown when
// it failed, and an answer the till cannot read counting as failed.
#include "checkout/PaymentResult.h"

#include <gtest/gtest.h>

using checkout::PaymentResult;
using checkout::PayOutcome;
using core::Json;

TEST(PaymentResult, StatusGivesTheOutcome)
{
    // "1", "4" and "9" have outcomes of their own. Another status, an empty one and a missing one
    // all count as failed, so an unclear answer is not taken as paid.
    const std::vector<std::pair<std::optional<QString>, PayOutcome>> cases = {
        {QString("1"), PayOutcome::Paid},       {QString("4"), PayOutcome::Cancelled},
        {QString("9"), PayOutcome::Pending},    {QString("2"), PayOutcome::Failed},
        {QString(""), PayOutcome::Failed},      {std::nullopt, PayOutcome::Failed},
    };
    for (const auto& [status, outcome] : cases)
        EXPECT_EQ(PaymentResult::outcomeOf(status), outcome) << status.value_or("none").toStdString();
}

TEST(PaymentResult, FailureTextFallsBackInOrder)
{
    struct Case {
        const char* name;
        const char* answer;
        const char* text;
    };
    // tradeResult is a JSON text inside the JSON answer, hence the escaped quotes. For a cancelled
    // payment the order is its error_msg, then the message of resultDTO, then the fixed "交易失败"; an
    // empty text is passed over like a missing one. For status "2" the answer's own message comes
    // first, and "m" wins although resultDTO holds "r".
    const std::vector<Case> cases = {
        {"cancelled: the trade error first",
         R"({"status":"4","message":"m","tradeResult":"{\"error_msg\":\"余额不足\"}","resultDTO":{"message":"r"}})",
         "余额不足"},
        {"cancelled without trade result: the save result's message",
         R"({"status":"4","message":"m","tradeResult":"","resultDTO":{"message":"r"}})", "r"},
        {"cancelled with an empty trade error and no save result", R"({"status":"4","tradeResult":"{\"error_msg\":\"\"}"})",
         "交易失败"},
        {"another status: the answer's message", R"({"status":"2","message":"m","resultDTO":{"message":"r"}})", "m"},
        {"another status without message", R"({"status":"2"})", "交易失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PaymentResult::failureText(PaymentResult::read(Json::parse(c.answer))), QString(c.text));
    }
}

TEST(PaymentResult, AnUnreadableAnswerIsAFailedPayment)
{
    // Both answers carry status "1", which alone would mean paid. A trade result that is not JSON,
    // or a text where a flag belongs, spoils the whole answer.
    for (const char* answer : {R"({"status":"1","tradeResult":"not json"})", R"({"status":"1","successed":"yes"})"}) {
        SCOPED_TRACE(answer);
        const model::PayResult r = PaymentResult::read(Json::parse(answer));
        EXPECT_EQ(PaymentResult::outcomeOf(r.status), PayOutcome::Failed);
        EXPECT_EQ(PaymentResult::failureText(r), PaymentResult::unreadable);
    }
}

TEST(PaymentResult, TheStateQueryFailsWithTheTradeError)
{
    model::PayResultDtoEntity e;
    EXPECT_EQ(PaymentResult::failureText(e), "交易失败");
    // The trade result is optional and has to be filled before its error can be set; without it
    // the fixed text stands.
    e.tradeResult = model::PayResultDtoTradeResult();
    e.tradeResult->error_msg = "用户取消";
    EXPECT_EQ(PaymentResult::failureText(e), "用户取消");
}
