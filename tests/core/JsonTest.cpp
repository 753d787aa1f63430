/*
 * Checks the JSON helpers: two families of readers that fetch a member by key, the reader for ids,
 * the writers, and a parser with a depth limit. A missing key or a null gives an empty result from
 * the strict readers. They differ from the lenient ones on a value of another type, where strict
 * throws JsonReadError and lenient converts if it can. One constant record serves the reader
 * tests, so a change to a value in it can affect several of them.
 */
#include "core/Json.h"

#include <gtest/gtest.h>

#include <functional>

using core::Json;
namespace strict = core::strict;
namespace lenient = core::lenient;

namespace {
// "big" is the largest signed 64-bit value and "huge" the largest unsigned one. "negId" is one
// past 2^53 in size, so a detour through double would change its last digit. 5.0 is stored as a
// floating-point number although it is whole.
const Json kRecord = Json::parse(R"({
  "text": "abc", "int": 7, "big": 9223372036854775807, "huge": 18446744073709551615,
  "frac": 5.5, "whole": 5.0, "flag": true, "null": null, "numText": " 12.50 ", "digits": "123",
  "obj": {}, "arr": [], "negId": "-9007199254740993", "zero": "0"
})");
} // namespace

TEST(Json, StrictReadersFailOnAnotherType)
{
    EXPECT_EQ(strict::string(kRecord, "text"), QStringLiteral("abc"));
    EXPECT_EQ(strict::string(kRecord, "missing"), std::nullopt);
    EXPECT_EQ(strict::string(kRecord, "null"), std::nullopt);
    EXPECT_EQ(strict::integer(kRecord, "big"), 9223372036854775807LL);
    EXPECT_EQ(strict::number(kRecord, "int"), 7.0);
    // The stored kind decides, not the value: 5.0 passes as fractional and is refused as an
    // integer below, while 7 is the other way round.
    EXPECT_EQ(strict::fractional(kRecord, "whole"), 5.0);
    EXPECT_EQ(strict::boolean(kRecord, "flag"), true);
    EXPECT_EQ(strict::decimal(kRecord, "frac")->toString(), "5.5");
    // A decimal may also come as text, but strictly: the padded " 12.50 " is refused below.
    EXPECT_EQ(strict::decimal(kRecord, "digits")->toString(), "123");
    EXPECT_NE(strict::object(kRecord, "obj"), nullptr);
    // Objects and arrays come back as pointers, with nullptr for an absent value.
    EXPECT_EQ(strict::object(kRecord, "null"), nullptr);
    EXPECT_NE(strict::array(kRecord, "arr"), nullptr);

    // One call per lambda, so that each must throw by itself; the case number in the message
    // counts along the rows from 0.
    const std::vector<std::function<void()>> failing = {
        [] { strict::string(kRecord, "int"); },       [] { strict::integer(kRecord, "frac"); },
        [] { strict::integer(kRecord, "whole"); },    [] { strict::integer(kRecord, "digits"); },
        [] { strict::integer(kRecord, "huge"); },     [] { strict::fractional(kRecord, "int"); },
        [] { strict::number(kRecord, "digits"); },    [] { strict::boolean(kRecord, "int"); },
        [] { strict::decimal(kRecord, "numText"); },  [] { strict::decimal(kRecord, "flag"); },
        [] { strict::object(kRecord, "arr"); },       [] { strict::array(kRecord, "obj"); },
    };
    for (size_t i = 0; i < failing.size(); ++i)
        EXPECT_THROW(failing[i](), core::JsonReadError) << "case " << i;
}

TEST(Json, LenientReadersConvertOrKeepTheDefault)
{
    EXPECT_EQ(lenient::string(kRecord, "int"), QStringLiteral("7"));
    EXPECT_EQ(lenient::string(kRecord, "whole"), QStringLiteral("5.0"));
    EXPECT_EQ(lenient::string(kRecord, "flag"), QStringLiteral("true"));
    EXPECT_EQ(lenient::string(kRecord, "obj"), std::nullopt);
    // The fraction is cut off, 5.5 to 5, where the strict reader throws.
    EXPECT_EQ(lenient::integer(kRecord, "frac"), 5);
    EXPECT_EQ(lenient::integer(kRecord, "digits"), 123);
    EXPECT_EQ(lenient::integer(kRecord, "huge"), std::nullopt); // never wraps to a negative value
    EXPECT_EQ(lenient::integer(kRecord, "text"), std::nullopt);
    EXPECT_EQ(lenient::number(kRecord, "digits"), 123.0);
    // The text "0" is false and the number 7 is true, but "abc" gives no answer.
    EXPECT_EQ(lenient::boolean(kRecord, "zero"), false);
    EXPECT_EQ(lenient::boolean(kRecord, "int"), true);
    EXPECT_EQ(lenient::boolean(kRecord, "text"), std::nullopt);
    EXPECT_EQ(lenient::decimal(kRecord, "numText")->toPlainString(), "12.50");
    EXPECT_EQ(lenient::decimal(kRecord, "text"), std::nullopt);
}

TEST(Json, IdsAreReadExactly)
{
    EXPECT_EQ(core::readId(kRecord, "big"), 9223372036854775807LL);
    EXPECT_EQ(core::readId(kRecord, "negId"), -9007199254740993LL);
    // An id may be a number or a text of digits, but nothing is trimmed, cut off or wrapped: 5.5,
    // " 12.50 " and an unsigned value above the signed range all give no id.
    EXPECT_EQ(core::readId(kRecord, "digits"), 123);
    EXPECT_EQ(core::readId(kRecord, "huge"), std::nullopt);
    EXPECT_EQ(core::readId(kRecord, "frac"), std::nullopt);
    EXPECT_EQ(core::readId(kRecord, "numText"), std::nullopt);
    EXPECT_EQ(core::readId(kRecord, "missing"), std::nullopt);
}

TEST(Json, WritersKeepOrderAndNumberForms)
{
    Json j = Json::object();
    j["z"] = core::jsonOf(std::optional<QString>());
    // jsonDouble keeps a whole value fractional, 12.0, while jsonNumber writes 12.00 as the
    // integer 12.
    j["a"] = core::jsonDouble(core::Decimal(12));
    j["m"] = core::jsonNumber(core::Decimal::parseOr0("12.00"));
    j["b"] = core::jsonNumber(core::Decimal::parseOr0("12.5"));
    j["t"] = core::jsonText(core::Decimal::parseOr0("12.50"));
    j["id"] = core::jsonOf(std::optional<long long>(9007199254740993LL));
    EXPECT_EQ(core::dumpJson(j), R"({"z":null,"a":12.0,"m":12,"b":12.5,"t":"12.5","id":9007199254740993})");
    EXPECT_FALSE(core::parseJson(std::string_view("{")).has_value());
    EXPECT_EQ(core::parseJson(core::dumpJson(j))->dump(), j.dump());
}

TEST(Json, ParsingRefusesTextsNestedTooDeep)
{
    // The brackets are balanced, so the texts are valid JSON and only their depth can get them
    // refused.
    auto lists = [](int levels) {
        return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
    };
    // The limit itself is still accepted; one level more is not.
    EXPECT_TRUE(core::parseJson(lists(core::kMaxJsonDepth)).has_value());
    EXPECT_FALSE(core::parseJson(lists(core::kMaxJsonDepth + 1)).has_value());
    // 100,000 levels (a 200 KB reply) are refused before anything recurses.
    EXPECT_FALSE(core::parseJson(lists(100000)).has_value());
    // The same depth reached through objects, each being the value of the one before, and closed
    // properly.
    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += R"({"a":)";
    objects += "1" + std::string(100000, '}');
    EXPECT_FALSE(core::parseJson(objects).has_value());
    // Brackets inside texts are no nesting, escaped quotes included.
    const std::string inText = R"(["\")" + std::string(1000, '[') + R"(", {"a":[1]}])";
    // A scan that took the escaped quote for the end of the text would count the 1000 brackets
    // after it as nesting.
    const auto parsed = core::parseJson(inText);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ((*parsed)[1]["a"][0], 1);
}
