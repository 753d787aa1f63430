#pragma once

#include <QString>
#include <boost/multiprecision/cpp_int.hpp>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// How a value is cut to a number of decimal places.
enum class RoundingMode {
    HalfUp,   // half away from zero: 2.675 -> 2.68, -2.675 -> -2.68
    HalfDown, // half toward zero
    HalfEven, // banker's rounding
    Up,       // away from zero
    Down,     // toward zero (truncate)
    Ceiling,  // toward +infinity
    Floor,    // toward -infinity
};

// An exact decimal number: an unscaled big integer and a scale (digits after
// the point). 1, 1.0 and 1.00 are equal values with different scales.
class Decimal {
public:
    using BigInt = boost::multiprecision::cpp_int;

    Decimal() = default;
    Decimal(int v) : unscaled_(v) {}                 // NOLINT(google-explicit-constructor)
    Decimal(long v) : unscaled_(v) {}                // NOLINT(google-explicit-constructor)
    Decimal(long long v) : unscaled_(v) {}           // NOLINT(google-explicit-constructor)
    Decimal(unsigned long long v) : unscaled_(v) {}  // NOLINT(google-explicit-constructor)
    Decimal(BigInt unscaled, int scale);

    // Reads a numeric text: optional sign, digits, optional point and digits
    // (at least one digit in all), optional exponent e/E[sign]digits. No white
    // space or other characters. Anything else gives nullopt.
    static std::optional<Decimal> parse(std::string_view text);
    static std::optional<Decimal> parse(const QString& text);
    // As parse, but a text that does not read gives 0.
    static Decimal parseOr0(std::string_view text);
    static Decimal parseOr0(const QString& text);
    static Decimal parseOr0(const char* text) { return parseOr0(std::string_view(text)); }
    static std::optional<Decimal> parse(const char* text) { return parse(std::string_view(text)); }
    // The exact value of the shortest decimal text that reads back as d
    // (0.1 gives 0.1, not 0.1000000000000000055...). NaN and infinities give 0.
    static Decimal fromDouble(double d);

    const BigInt& unscaled() const { return unscaled_; }
    int scale() const { return scale_; }
    int sign() const { return unscaled_.sign(); }
    bool isZero() const { return unscaled_.is_zero(); }
    bool isNegative() const { return unscaled_.sign() < 0; }
    bool isInteger() const;

    Decimal operator-() const;
    Decimal& operator+=(const Decimal& o);
    Decimal& operator-=(const Decimal& o);
    Decimal& operator*=(const Decimal& o);
    friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
    friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
    friend Decimal operator*(Decimal a, const Decimal& b) { return a *= b; }
    Decimal abs() const { return isNegative() ? -*this : *this; }

    // Value comparison: scale does not matter.
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b)
    {
        const int c = compare(a, b);
        return c < 0 ? std::strong_ordering::less
                     : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
    }
    static int compare(const Decimal& a, const Decimal& b);

    // The exact quotient when it has a finite decimal expansion; nullopt when
    // it does not or when the divisor is zero.
    std::optional<Decimal> divideExact(const Decimal& divisor) const;
    // The quotient rounded to `places` digits after the point. A zero divisor
    // gives 0 (callers of the till treat a division by zero as 0).
    Decimal divide(const Decimal& divisor, int places, RoundingMode mode = RoundingMode::HalfUp) const;

    // The value rounded to `places` digits after the point; a value with fewer
    // digits is returned as it is. setScale also pads to exactly `places`.
    Decimal round(int places, RoundingMode mode = RoundingMode::HalfUp) const;
    Decimal setScale(int places, RoundingMode mode = RoundingMode::HalfUp) const;
    // The same value with trailing zeros after the point removed.
    Decimal stripped() const;

    // Text without needless zeros: 1.50 -> "1.5", 2.00 -> "2", -0 -> "0".
    std::string toString() const;
    QString toQString() const { return QString::fromStdString(toString()); }
    // Text with exactly the scale held: 1.50 -> "1.50".
    std::string toPlainString() const;
    // Text rounded (half away from zero) to exactly `places` digits.
    std::string toFixed(int places, RoundingMode mode = RoundingMode::HalfUp) const;
    // Nearest double (reads the exact text back).
    double toDouble() const;
    // Whole part, cut toward zero; saturates at the 64-bit limits.
    long long toLongLong() const;

private:
    static BigInt pow10(int n);

    BigInt unscaled_ = 0;
    int scale_ = 0;
};

} // namespace core
