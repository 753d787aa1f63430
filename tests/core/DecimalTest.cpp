#include "core/Decimal.h"
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

using core::Decimal;
using core::RoundingMode;

TEST(Decimal, ParsesNumericTextsOnly)
{
    struct Case {
        const char* text;
        const char* value; // nullptr: not numeric
    } cases[] = {
        {"5", "5"}, {"5.", "5"}, {".5", "0.5"}, {"-.5", "-0.5"}, {"+2", "2"}, {"1e3", "1000"},
        {"2.5E-2", "0.025"}, {"-0", "0"}, {"007.50", "7.5"},
        {".", nullptr}, {"-", nullptr}, {"", nullptr}, {" 5", nullptr}, {"5 ", nullptr},
        {"1,000", nullptr}, {"1e", nullptr}, {"e5", nullptr}, {"1.2.3", nullptr}, {"0x10", nullptr},
        {"1e99999999", nullptr},
    };
    for (const auto& c : cases) {
        auto d = Decimal::parse(std::string_view(c.text));
        if (c.value == nullptr) {
            EXPECT_FALSE(d.has_value()) << c.text;
        } else {
            ASSERT_TRUE(d.has_value()) << c.text;
            EXPECT_EQ(d->toString(), c.value) << c.text;
        }
    }
}

TEST(Decimal, ArithmeticIsExactAndEqualityIgnoresScale)
{
    EXPECT_EQ(Decimal::parseOr0("0.1") + Decimal::parseOr0("0.2"), Decimal::parseOr0("0.3"));
    EXPECT_EQ(Decimal::parseOr0("1.00"), Decimal(1));
    EXPECT_EQ((Decimal::parseOr0("1.10") * Decimal::parseOr0("3")).toPlainString(), "3.30");
    EXPECT_EQ((Decimal::parseOr0("-2.5") - Decimal::parseOr0("0.25")).toString(), "-2.75");
    EXPECT_LT(Decimal::parseOr0("-0.01"), Decimal(0));
    EXPECT_GT(Decimal::parseOr0("2.01"), Decimal(2));
    EXPECT_EQ(Decimal::fromDouble(0.1).toString(), "0.1");
    EXPECT_EQ(Decimal::parseOr0("1e400").toDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Decimal::parseOr0("-1e400").toDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(Decimal::parseOr0("1e-400").toDouble(), 0.0);
    EXPECT_EQ(Decimal::parseOr0("12.5").toDouble(), 12.5);
    EXPECT_EQ(Decimal::parse(QStringLiteral("１2")), std::nullopt); // a full-width digit is no digit
    EXPECT_EQ(Decimal::parseOr0(QStringLiteral("-0.125")).toString(), "-0.125");
    EXPECT_EQ(Decimal::parseOr0("123456789012345678901234567890.5").toString(),
              "123456789012345678901234567890.5");

    Decimal sum;
    for (int i = 0; i < 100000; ++i)
        sum += Decimal::parseOr0("0.01");
    EXPECT_EQ(sum, Decimal(1000));
}

TEST(Decimal, RoundsByMode)
{
    struct Case {
        const char* value;
        int places;
        RoundingMode mode;
        const char* expected;
    } cases[] = {
        {"2.675", 2, RoundingMode::HalfUp, "2.68"},
        {"-2.675", 2, RoundingMode::HalfUp, "-2.68"},
        {"2.665", 2, RoundingMode::HalfEven, "2.66"},
        {"2.675", 2, RoundingMode::HalfEven, "2.68"},
        {"-2.665", 2, RoundingMode::HalfEven, "-2.66"},
        {"-2.675", 2, RoundingMode::HalfEven, "-2.68"},
        {"-2.5", 0, RoundingMode::HalfUp, "-3"},
        {"-2.5", 0, RoundingMode::HalfDown, "-2"},
        {"2.675", 2, RoundingMode::HalfDown, "2.67"},
        {"2.671", 2, RoundingMode::Up, "2.68"},
        {"-2.679", 2, RoundingMode::Down, "-2.67"},
        {"-2.671", 2, RoundingMode::Floor, "-2.68"},
        {"-2.679", 2, RoundingMode::Ceiling, "-2.67"},
        {"0.5", 0, RoundingMode::HalfUp, "1"},
        {"1.2", 4, RoundingMode::HalfUp, "1.2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decimal::parseOr0(c.value).round(c.places, c.mode).toString(), c.expected) << c.value;
    EXPECT_EQ(Decimal::parseOr0("1.2").toFixed(3), "1.200");
    EXPECT_EQ(Decimal::parseOr0("-0.001").toFixed(2), "0.00");
}

TEST(Decimal, Divides)
{
    EXPECT_EQ(Decimal(10).divideExact(Decimal(4))->toString(), "2.5");
    EXPECT_EQ(Decimal(1).divideExact(Decimal(8))->toString(), "0.125");
    EXPECT_FALSE(Decimal(1).divideExact(Decimal(3)).has_value());
    EXPECT_FALSE(Decimal(1).divideExact(Decimal(0)).has_value());
    EXPECT_EQ(Decimal(2).divide(Decimal(3), 8, RoundingMode::Down).toString(), "0.66666666");
    EXPECT_EQ(Decimal(-2).divide(Decimal(3), 8, RoundingMode::Down).toString(), "-0.66666666");
    EXPECT_EQ(Decimal(2).divide(Decimal(3), 2).toString(), "0.67");
    EXPECT_EQ(Decimal(2).divide(Decimal(0), 2).toString(), "0");
    EXPECT_EQ(Decimal::parseOr0("0.3").divide(Decimal::parseOr0("-0.1"), 0).toString(), "-3");
}

TEST(NumberText, PrintsDoublesInShortestRoundTripForm)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {3.0, "3.0"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {1e-7, "1e-7"}, {1.5e-7, "1.5e-7"}, {1e21, "1e+21"},
        {1e20, "100000000000000000000.0"}, {0.000001, "0.000001"}, {123.456, "123.456"}, {0.0, "0.0"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::NumberText::ofDouble(c.value), c.text) << c.text;
    EXPECT_EQ(core::NumberText::ofInt(-42), "-42");
}
