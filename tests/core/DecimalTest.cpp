/*
 * Checks the decimal type from parsing through arithmetic, rounding and division, and then the
 * printing of doubles and integers as text. Most tests compare a result with the text expected for
 * it. toString drops the trailing zeros of a fraction while toPlainString keeps the scale, so the
 * choice between them decides whether a check sees the scale at all. The last test has no expected
 * texts: it draws pseudo-random operands and compares each result with the same calculation on
 * scaled-up copies.
 */
#include "core/Decimal.h"
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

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
            // ASSERT and not EXPECT, because the next line dereferences the optional; a failure
            // here leaves the whole test, so later rows are not tried.
            ASSERT_TRUE(d.has_value()) << c.text;
            EXPECT_EQ(d->toString(), c.value) << c.text;
        }
    }
}

TEST(Decimal, ArithmeticIsExactAndEqualityIgnoresScale)
{
    // The same sum in doubles gives 0.30000000000000004 and would not equal 0.3.
    EXPECT_EQ(Decimal::parseOr0("0.1") + Decimal::parseOr0("0.2"), Decimal::parseOr0("0.3"));
    EXPECT_EQ(Decimal::parseOr0("1.00"), Decimal(1));
    // A product's scale is the sum of its factors' scales: 110 at scale 2 times 3 at scale 0 is
    // 330 at scale 2. toString would hide the last zero.
    EXPECT_EQ((Decimal::parseOr0("1.10") * Decimal::parseOr0("3")).toPlainString(), "3.30");
    EXPECT_EQ((Decimal::parseOr0("-2.5") - Decimal::parseOr0("0.25")).toString(), "-2.75");
    EXPECT_LT(Decimal::parseOr0("-0.01"), Decimal(0));
    EXPECT_GT(Decimal::parseOr0("2.01"), Decimal(2));
    EXPECT_EQ(Decimal::fromDouble(0.1).toString(), "0.1");
    // A double ends near 1.8e308, so a larger value becomes an infinity of its own sign, and one
    // too close to zero becomes 0; neither fails.
    EXPECT_EQ(Decimal::parseOr0("1e400").toDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Decimal::parseOr0("-1e400").toDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(Decimal::parseOr0("1e-400").toDouble(), 0.0);
    EXPECT_EQ(Decimal::parseOr0("12.5").toDouble(), 12.5);
    EXPECT_EQ(Decimal::parse(QStringLiteral("１2")), std::nullopt); // a full-width digit is no digit
    EXPECT_EQ(Decimal::parseOr0(QStringLiteral("-0.125")).toString(), "-0.125");
    EXPECT_EQ(Decimal::parseOr0("123456789012345678901234567890.5").toString(),
              "123456789012345678901234567890.5");

    // A default-constructed Decimal has to be zero for this sum. One hundred thousand steps of
    // 0.01 give exactly 1000, where a sum of doubles would drift.
    Decimal sum;
    for (int i = 0; i < 100000; ++i)
        sum += Decimal::parseOr0("0.01");
    EXPECT_EQ(sum, Decimal(1000));
}

TEST(Decimal, RoundsByMode)
{
    // The three Half modes differ only on ties: 2.665 lies midway between 2.66 and 2.67, and
    // HalfEven takes the even last digit, 2.66, while 2.675 goes to 2.68. Up and Down mean away
    // from zero and towards it, but Floor and Ceiling follow the number line, so -2.671 floors to
    // -2.68.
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
    // toFixed pads to the places asked for, and a negative value that rounds to zero loses its
    // minus sign.
    EXPECT_EQ(Decimal::parseOr0("1.2").toFixed(3), "1.200");
    EXPECT_EQ(Decimal::parseOr0("-0.001").toFixed(2), "0.00");
}

TEST(Decimal, Divides)
{
    EXPECT_EQ(Decimal(10).divideExact(Decimal(4))->toString(), "2.5");
    EXPECT_EQ(Decimal(1).divideExact(Decimal(8))->toString(), "0.125");
    // A quotient without a finite decimal form and a zero divisor both come back as an empty
    // optional.
    EXPECT_FALSE(Decimal(1).divideExact(Decimal(3)).has_value());
    EXPECT_FALSE(Decimal(1).divideExact(Decimal(0)).has_value());
    EXPECT_EQ(Decimal(2).divide(Decimal(3), 8, RoundingMode::Down).toString(), "0.66666666");
    EXPECT_EQ(Decimal(-2).divide(Decimal(3), 8, RoundingMode::Down).toString(), "-0.66666666");
    EXPECT_EQ(Decimal(2).divide(Decimal(3), 2).toString(), "0.67");
    // Unlike divideExact, divide has no way to report a zero divisor: it gives 0, so callers that
    // must tell the two apart have to test the divisor first.
    EXPECT_EQ(Decimal(2).divide(Decimal(0), 2).toString(), "0");
    EXPECT_EQ(Decimal::parseOr0("0.3").divide(Decimal::parseOr0("-0.1"), 0).toString(), "-3");
}

TEST(NumberText, PrintsDoublesInShortestRoundTripForm)
{
    // A whole value keeps ".0", so it still reads as a double. The exponent form starts at 1e21
    // and below 0.000001; 1e20 is still written out in full.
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

// Values of up to 18 digits are worked in machine integers, larger ones in
// big integers: both must give the same answers, to the scale, and values on
// either side of the 64-bit edge must mix. Each case is checked against the
// same values with their unscaled parts blown up by 10^20 (the same numbers,
// worked as big integers).
TEST(Decimal, MachineAndBigIntegerArithmeticAgree)
{
    using BigInt = Decimal::BigInt;
    // 10^20 does not fit in 64 bits, so it is built from 10^17, which does, by a multiplication in
    // big integers.
    const BigInt lift = Decimal::BigInt(100000000000000000ULL) * 1000; // 10^20
    // Multiplies the unscaled part by 10^20 and raises the scale by 20, which leaves the value as
    // it was: 2.5, held as 25 at scale 1, becomes 25 * 10^20 at scale 21.
    const auto lifted = [&](const Decimal& d, int times = 1) {
        BigInt u = d.unscaled();
        for (int i = 0; i < times; ++i)
            u *= lift;
        return Decimal(u, d.scale() + 20 * times);
    };
    // The + 1 is applied after the conversion to BigInt, since adding it to the machine maximum
    // would overflow. Doubling 2^62 gives 2^63, the first value past the signed range.
    const BigInt edges[] = {BigInt(0), BigInt(1), BigInt(5), BigInt(999999999999999999LL),
                            BigInt(std::numeric_limits<long long>::max()),
                            BigInt(std::numeric_limits<long long>::max()) + 1,
                            BigInt(std::numeric_limits<unsigned long long>::max()),
                            BigInt(std::numeric_limits<unsigned long long>::max()) + 1,
                            BigInt(1LL << 62)};
    // The fixed seed gives the same operands in each run, so a failure can be repeated.
    std::mt19937_64 random(20261215);
    const auto someValue = [&] {
        BigInt u;
        // About one draw in four takes an edge value; uniform draws would hardly ever hit one.
        if (random() % 4 == 0) {
            u = edges[random() % std::size(edges)];
        } else {
            // Up to 18 digits make cap at most 10^18, which fits in a long long; 19 digits would
            // overflow it. With no digits cap stays 1 and the value is 0.
            long long cap = 1;
            for (int digits = static_cast<int>(random() % 19); digits > 0; --digits)
                cap *= 10;
            u = static_cast<long long>(random() % static_cast<unsigned long long>(cap));
        }
        if (random() % 2)
            u = -u;
        return Decimal(u, static_cast<int>(random() % 21));
    };
    const RoundingMode modes[] = {RoundingMode::HalfUp, RoundingMode::HalfDown, RoundingMode::HalfEven,
                                  RoundingMode::Up,     RoundingMode::Down,     RoundingMode::Ceiling,
                                  RoundingMode::Floor};
    for (int i = 0; i < 4000; ++i) {
        const Decimal a = someValue();
        const Decimal b = someValue();
        const std::string at = a.toPlainString() + " , " + b.toPlainString();
        EXPECT_EQ(lifted(a + b).toPlainString(), (lifted(a) + lifted(b)).toPlainString()) << at;
        EXPECT_EQ(lifted(a - b).toPlainString(), (lifted(a) - lifted(b)).toPlainString()) << at;
        // Lifted twice because the scales of two lifted factors add up to 40 more; a sum or
        // difference gains only 20.
        EXPECT_EQ(lifted(a * b, 2).toPlainString(), (lifted(a) * lifted(b)).toPlainString()) << at;
        EXPECT_EQ(Decimal::compare(a, b), Decimal::compare(lifted(a), lifted(b))) << at;
        EXPECT_EQ(a.isInteger(), lifted(a).isInteger()) << at;
        EXPECT_EQ(a.stripped().toPlainString(), lifted(a).stripped().toPlainString()) << at;
        const int places = static_cast<int>(random() % 11);
        const RoundingMode mode = modes[random() % std::size(modes)];
        const Decimal rounded = a.round(places, mode);
        EXPECT_EQ(rounded, lifted(a).round(places, mode)) << at;
        // The texts are compared only when digits are cut off. A value such as 1.2 rounded to 4
        // places has nothing to cut, while its lifted copy at scale 21 does, so the two may end
        // with different scales.
        if (a.scale() > places) {
            EXPECT_EQ(rounded.toPlainString(), lifted(a).round(places, mode).toPlainString()) << at;
        }
        if (b.isZero())
            continue;
        EXPECT_EQ(a.divide(b, places, mode).toPlainString(), lifted(a).divide(lifted(b), places, mode).toPlainString())
            << at;
        const auto exact = a.divideExact(b);
        const auto exactLifted = lifted(a).divideExact(lifted(b));
        // Both optionals must agree before either is dereferenced below.
        ASSERT_EQ(exact.has_value(), exactLifted.has_value()) << at;
        if (exact) {
            EXPECT_EQ(exact->toPlainString(), exactLifted->toPlainString()) << at;
        }
    }
}
