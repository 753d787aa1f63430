/*
 * Checks decimal arithmetic on texts and mixed values for two classes of the same name,
 * core::MathUtil and the widget one, reached here as WidgetMath. Most cases turn the Decimal
 * result into text through str and compare that, so a wrong digit shows directly. Absent or
 * unreadable operands count as 0 in the arithmetic, and so does a zero divisor's result;
 * stringToDouble alone is expected to throw. The tests share no state and can run in any order.
 */
#include "core/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using core::Decimal;
using core::MathUtil;
using WidgetMath = core::widget::MathUtil;

namespace {

// Trailing zeros do not survive toString: 0.35 times 10 compares as 3.5. Tests that care about the
// kept places must use toPlainString instead.
std::string str(const Decimal& d) { return d.toString(); }

} // namespace

TEST(MathUtil, ParseToDecimalReadsTextsAsTheyStand)
{
    // The value column holds the printed Decimal. A space on either side or a grouping comma makes
    // the whole text 0, while a bare leading or trailing point still reads as a number.
    struct Case {
        std::optional<QString> text;
        const char* value;
    } cases[] = {
        {std::nullopt, "0"}, {QString(), "0"}, {" 5", "0"}, {"5 ", "0"}, {"1,000", "0"}, {"5.", "5"},
        {".5", "0.5"}, {"-.5", "-0.5"}, {"+2", "2"}, {".", "0"}, {"-", "0"}, {"1e3", "1000"},
        {"2.5E-2", "0.025"}, {"abc", "0"}, {"¥5", "0"}, {"0E-8", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(MathUtil::parseToDecimal(c.text)), c.value) << c.text.value_or("<none>").toStdString();
}

TEST(MathUtil, Parse2DecimalTrimsInBothClasses)
{
    EXPECT_EQ(str(MathUtil::parse2Decimal(" 5")), "5");
    EXPECT_EQ(str(MathUtil::parse2Decimal("\t-1.25 \n")), "-1.25");
    EXPECT_EQ(str(MathUtil::parse2Decimal("")), "0");
    EXPECT_EQ(str(MathUtil::parse2Decimal("  ")), "0");
    EXPECT_EQ(str(MathUtil::parse2Decimal("1 000")), "0");
    EXPECT_EQ(str(WidgetMath::parse2Decimal(" 5")), "5");
    EXPECT_EQ(str(WidgetMath::parse2Decimal(std::nullopt)), "0");
    EXPECT_EQ(str(WidgetMath::parse2Decimal("x")), "0");
    // The second class trims in every operation; the first does not.
    EXPECT_EQ(str(WidgetMath::add(" 1.5", "2 ")), "3.5");
    // Both operands carry a space, so each reads as 0 and the sum is 0, not 3.5.
    EXPECT_EQ(str(MathUtil::add(" 1.5", "2 ")), "0");
}

TEST(MathUtil, ArithmeticIsExact)
{
    EXPECT_EQ(str(MathUtil::add("0.1", "0.2")), "0.3");
    EXPECT_EQ(str(MathUtil::subtraction("0.3", "0.1")), "0.2");
    EXPECT_EQ(str(MathUtil::subtraction("1", "2.75")), "-1.75");
    // str would hide the trailing zeros; two places times two places must give four.
    EXPECT_EQ(MathUtil::multiplication("1.10", "1.10").toPlainString(), "1.2100"); // every digit kept
    EXPECT_EQ(str(MathUtil::multiplication("123456789.123456789", "1000000000")), "123456789123456789");
    EXPECT_EQ(str(MathUtil::add("abc", "2")), "2");
    EXPECT_EQ(str(WidgetMath::multiplication("0.35", "10")), "3.5");
    EXPECT_EQ(str(WidgetMath::subtraction("5", " 0.01")), "4.99");
}

TEST(MathUtil, DivisionIsExactWhenItTerminatesElseCutToEightPlaces)
{
    // Endless quotients are cut, not rounded: 2/3 ends in 66, and -2/3 is cut towards zero as
    // well. 1/1024 terminates after ten places and so keeps them all.
    struct Case {
        const char* a;
        const char* b;
        const char* first;
    } cases[] = {
        {"1", "3", "0.33333333"}, {"2", "3", "0.66666666"}, {"-2", "3", "-0.66666666"},
        {"2", "-3", "-0.66666666"}, {"1", "7", "0.14285714"}, {"10", "4", "2.5"}, {"1", "8", "0.125"},
        {"1", "1024", "0.0009765625"}, // exact, more than 8 places
        {"1", "0", "0"}, {"1", "", "0"}, {"1", "abc", "0"}, {"1", "0.00", "0"}, {"", "3", "0"},
        {"0.3", "0.1", "3"},
    };
    for (const auto& c : cases) {
        // Both entry points must give the same quotient for the same texts.
        EXPECT_EQ(str(MathUtil::division(c.a, c.b)), c.first) << c.a << "/" << c.b;
        EXPECT_EQ(str(MathUtil::divideDec(c.a, c.b)), c.first) << c.a << "/" << c.b;
    }
    EXPECT_EQ(str(MathUtil::division("1", std::nullopt)), "0");
    EXPECT_EQ(str(WidgetMath::division("35", "10")), "3.5");
    EXPECT_EQ(str(WidgetMath::division("1", "1024")), "0.0009765625");
    EXPECT_EQ(str(WidgetMath::division("1", "0")), "0");
    EXPECT_EQ(str(WidgetMath::division("1", " ")), "0");
    EXPECT_EQ(str(WidgetMath::division("1", "x")), "0");
}

TEST(MathUtil, ValuesOfAnyKindGoThroughTheirPrintedForm)
{
    // Each double is taken as it prints, 0.1 and 0.2, so the sum is exact; adding the doubles
    // themselves would give 0.30000000000000004.
    EXPECT_EQ(str(MathUtil::addDec(0.1, 0.2)), "0.3");
    EXPECT_EQ(str(MathUtil::divideDec(1, 3)), "0.33333333");
    EXPECT_EQ(str(MathUtil::addDec(std::nullopt, 5)), "5");
    EXPECT_EQ(str(MathUtil::addDec(std::optional<double>(), 5LL)), "5");
    EXPECT_EQ(str(MathUtil::addDec(std::optional<double>(2.5), 5LL)), "7.5");
    EXPECT_EQ(str(MathUtil::multiplyDec(Decimal::parseOr0("1.5"), QStringLiteral("2"))), "3");
    EXPECT_EQ(str(MathUtil::subtractDec(1e-7, 0)), "0.0000001"); // exponent form reads back
    EXPECT_EQ(str(MathUtil::addDec(1e21, 1)), "1000000000000000000001");
    // This is 2^53 + 1, which a double cannot hold; it would come back as 9007199254740992.
    EXPECT_EQ(str(MathUtil::addDec(9007199254740993LL, 0)), "9007199254740993"); // no detour through double
    EXPECT_EQ(str(MathUtil::addDec(std::optional<QString>(" 5"), 1)), "1"); // a text stands as it is
}

TEST(MathUtil, CompareAndEqualLookAtValues)
{
    EXPECT_TRUE(MathUtil::equal("1.0", "1"));
    EXPECT_TRUE(MathUtil::equal("", "0"));
    EXPECT_FALSE(MathUtil::equal("1.01", "1"));
    // compare is a strict greater-than on values, so 2 against 2.00 is false.
    EXPECT_FALSE(MathUtil::compare("2", "2.00"));
    EXPECT_TRUE(MathUtil::compare("2.01", "2"));
    EXPECT_FALSE(MathUtil::compare("-3", "-2"));
    // The missing operand counts as 0. The difference sits in the ninth place, so compare must not
    // cut to eight places as division does.
    EXPECT_TRUE(MathUtil::compare("0.000000001", std::nullopt));
}

TEST(MathUtil, StringToDouble)
{
    // The lower-case word null counts as empty and gives 0, whereas NULL is refused below.
    for (const std::optional<QString>& empty : {std::optional<QString>(), std::optional<QString>(""),
                                                std::optional<QString>("   "), std::optional<QString>("null")})
        EXPECT_EQ(MathUtil::stringToDouble(empty), 0.0);
    EXPECT_EQ(MathUtil::stringToDouble("12.5"), 12.5);
    EXPECT_EQ(MathUtil::stringToDouble(" -3 "), -3.0);
    EXPECT_EQ(MathUtil::stringToDouble("1e3"), 1000.0);
    EXPECT_EQ(MathUtil::stringToDouble(".5"), 0.5);
    // Out-of-range numbers do not throw: too large becomes infinity, too small becomes 0.
    EXPECT_TRUE(std::isinf(MathUtil::stringToDouble("1e999")));
    EXPECT_EQ(MathUtil::stringToDouble("1e-999"), 0.0);
    EXPECT_TRUE(std::isnan(MathUtil::stringToDouble("NaN")));
    // A readable beginning is not enough: 12a must throw rather than give 12.
    for (const char* bad : {"abc", "1,5", "NULL", "0x10", ".", "1e", "12a"})
        EXPECT_THROW(MathUtil::stringToDouble(bad), core::FormatError) << bad;
}
