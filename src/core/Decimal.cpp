/*
 * Implements decimal arithmetic on an integer divided by a power of ten: the value is `unscaled_`
 * / 10^`scale_`, so 1.25 is 125 with scale 2. Texts and doubles come in through `parse`, the
 * operators and divisions work on the integers after bringing scales into line, and the results go
 * out as text, double or integer. Sums, products, comparisons, divisions and rounding first try a
 * 128-bit path and fall back to big integers when `nativeOf` or `nativePow10` refuses an operand.
 * Both paths must give the same answer, so a change to one needs the same change in the other.
 * Rounding decisions of both meet in `roundsAway`.
 */
#include "core/Decimal.h"

#include "core/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace core {

namespace {

// Bounds the scale in `parse` in both directions, and the scale a product may grow to in
// `operator*=`.
constexpr int kMaxExponent = 4000; // guards against "1e999999999" eating memory

// Native paths for the usual values (money, quantities, rates): an unscaled
// magnitude below 2^63 and scales within 18 of each other work in 128-bit
// integers, exactly as the big-integer paths would; anything larger takes
// those.
using Wide = __int128;
using UWide = unsigned __int128;

// `nativeOf` reads the whole magnitude from a single limb, which covers the range of a long long
// only when a limb has 64 bits.
static_assert(sizeof(boost::multiprecision::limb_type) == 8, "one limb holds 64 bits");

// 10^18 is the largest power of ten that fits a long long. A magnitude below 2^63 times 10^18 is
// about 9.2e36, which leaves room in a signed 128-bit integer (about 1.7e38) for adding two such
// values or doubling a remainder.
constexpr int kNativePow10 = 18;

constexpr std::array<long long, kNativePow10 + 1> kPow10 = [] {
    std::array<long long, kNativePow10 + 1> t{};
    t[0] = 1;
    for (size_t i = 1; i < t.size(); ++i)
        t[i] = t[i - 1] * 10;
    return t;
}();

// The value when its magnitude is below 2^63.
std::optional<long long> nativeOf(const Decimal::BigInt& v)
{
    const auto& b = v.backend();
    // The lowest long long, -2^63, has a magnitude of 2^63 and is refused too, so negating the
    // magnitude below cannot overflow.
    if (b.size() != 1 || b.limbs()[0] > static_cast<boost::multiprecision::limb_type>(
                                            std::numeric_limits<long long>::max()))
        return std::nullopt;
    const auto magnitude = static_cast<long long>(b.limbs()[0]);
    return b.sign() ? -magnitude : magnitude;
}

// A negative n is refused as well, so a true answer makes n a valid index into `kPow10`.
bool nativePow10(int n) { return n >= 0 && n <= kNativePow10; }

Decimal::BigInt bigOf(Wide v)
{
    // Results of the native paths may be wider than 64 bits; those that fit a long long are built
    // from one, the others from the full 128-bit value.
    if (v >= std::numeric_limits<long long>::min() && v <= std::numeric_limits<long long>::max())
        return Decimal::BigInt(static_cast<long long>(v));
    return Decimal::BigInt(v);
}

// Whether a quotient cut toward zero moves one away from zero: `half` tells
// where the remainder stands against half the divisor (<0 below, 0 at, >0
// above), `sign` is the quotient's, `odd` whether the cut quotient is odd.
bool roundsAway(RoundingMode mode, int half, int sign, bool odd)
{
    // Called only when a remainder is left, which is why Up can answer true without looking at it.
    // For -2.5 the cut quotient is -2, half is 0 and sign is -1: HalfUp and Floor move to -3,
    // while HalfDown, HalfEven and Ceiling stay at -2.
    switch (mode) {
    case RoundingMode::HalfUp: return half >= 0;
    case RoundingMode::HalfDown: return half > 0;
    case RoundingMode::HalfEven: return half > 0 || (half == 0 && odd);
    case RoundingMode::Up: return true;
    case RoundingMode::Down: return false;
    case RoundingMode::Ceiling: return sign > 0;
    case RoundingMode::Floor: return sign < 0;
    }
    return false;
}

// Rounds num / den (den > 0) to an integer, as roundedQuotient does.
Wide nativeRoundedQuotient(Wide num, Wide den, RoundingMode mode)
{
    Wide q = num / den; // truncated toward zero
    const Wide r = num % den;
    if (r == 0)
        return q;
    // The sign comes from the dividend because the cut quotient may be 0 and has then lost it: -7
    // / 10 cuts to 0, and HalfUp must still reach -1.
    const int sign = num < 0 ? -1 : 1;
    const Wide twice = (r < 0 ? -r : r) * 2;
    const int half = twice < den ? -1 : (twice == den ? 0 : 1);
    if (roundsAway(mode, half, sign, (q & 1) != 0))
        q += sign;
    return q;
}

// a + b, or a - b; none when the values are too large for the native path.
std::optional<Decimal> nativeSum(const Decimal& a, const Decimal& b, bool subtract)
{
    // Brings both values to the larger scale by multiplying the one with the smaller scale. For
    // 1.5 + 0.25, 15 becomes 150, the sum is 175 and the scale 2, giving 1.75. With equal scales
    // the factor is 1.
    const auto x = nativeOf(a.unscaled());
    const auto y = x ? nativeOf(b.unscaled()) : std::nullopt;
    if (!y || !nativePow10(std::abs(a.scale() - b.scale())))
        return std::nullopt;
    Wide wa = *x;
    Wide wb = subtract ? -Wide(*y) : Wide(*y);
    if (a.scale() > b.scale())
        wb *= kPow10[static_cast<size_t>(a.scale() - b.scale())];
    else
        wa *= kPow10[static_cast<size_t>(b.scale() - a.scale())];
    return Decimal(bigOf(wa + wb), std::max(a.scale(), b.scale()));
}

// The exact quotient of two magnitudes (den > 0) as value / 10^places, when
// it ends: none when it does not, and false when the value does not fit.
template <class U>
bool exactMagnitudeQuotient(U num, U den, std::optional<std::pair<U, int>>& out)
{
    // It ends only when what is left of the divisor without its factors 2
    // and 5 divides the dividend; then num / den * 10^places is a whole
    // number, which stripped is the same as from the reduced fraction.
    U rest = den;
    // The divisor must not be 0, or the first loop would never end. For 3 / 40 the loops find
    // three twos and one five and leave rest at 1.
    int twos = 0, fives = 0;
    while ((rest & 1) == 0) {
        rest >>= 1;
        ++twos;
    }
    while (rest % 5 == 0) {
        rest /= 5;
        ++fives;
    }
    out.reset();
    if (num % rest != 0)
        return true;
    // Every missing 2 or 5 is multiplied in so that the divisor becomes 10^places. For 3 / 40
    // places is 3 and two fives are missing: 3 * 5 * 5 = 75, read as 0.075. The result may end in
    // zeros, as 8 / 4 gives 200 with 2 places.
    const int places = std::max(twos, fives);
    U value = num / rest;
    for (int i = twos; i < places; ++i)
        if (__builtin_mul_overflow(value, U(2), &value))
            return false;
    for (int i = fives; i < places; ++i)
        if (__builtin_mul_overflow(value, U(5), &value))
            return false;
    out.emplace(value, places);
    return true;
}

// divideExact's answer; none when the values are too large for the native
// path.
std::optional<std::optional<Decimal>> nativeDivideExact(const Decimal& dividend, const Decimal& divisor)
{
    // The outer optional tells whether this path could answer at all, the inner one whether the
    // quotient ends. An empty inner value is a final answer and must not be mistaken for a reason
    // to try the big integers. The divisor must not be zero; `divideExact` checks that first.
    const auto a = nativeOf(dividend.unscaled());
    const auto b = a ? nativeOf(divisor.unscaled()) : std::nullopt;
    if (!b || !nativePow10(dividend.scale()) || !nativePow10(divisor.scale()))
        return std::nullopt;
    const bool negative = (*a < 0) != (*b < 0);
    // value = (a / 10^sa) / (b / 10^sb) = a * 10^sb / (b * 10^sa)
    const UWide num = UWide(*a < 0 ? -Wide(*a) : Wide(*a)) * UWide(kPow10[static_cast<size_t>(divisor.scale())]);
    const UWide den = UWide(*b < 0 ? -Wide(*b) : Wide(*b)) * UWide(kPow10[static_cast<size_t>(dividend.scale())]);
    UWide value = 0;
    int places = 0;
    constexpr UWide narrow = std::numeric_limits<std::uint64_t>::max();
    // When both numbers fit 64 bits the division runs in 64-bit arithmetic. If the value overflows
    // there, the big-integer path takes over directly, without a try in 128 bits.
    if (num <= narrow && den <= narrow) {
        std::optional<std::pair<std::uint64_t, int>> q;
        if (!exactMagnitudeQuotient(static_cast<std::uint64_t>(num), static_cast<std::uint64_t>(den), q))
            return std::nullopt;
        if (!q)
            return std::optional<Decimal>();
        value = q->first;
        places = q->second;
    } else {
        std::optional<std::pair<UWide, int>> q;
        if (!exactMagnitudeQuotient(num, den, q))
            return std::nullopt;
        if (!q)
            return std::optional<Decimal>();
        value = q->first;
        places = q->second;
    }
    // The magnitude is unsigned, and its upper half has no signed counterpart; such a value is
    // left to the big integers.
    if (value > UWide(std::numeric_limits<Wide>::max()))
        return std::nullopt;
    return std::optional<Decimal>(Decimal(bigOf(negative ? -Wide(value) : Wide(value)), places).stripped());
}

} // namespace

Decimal::Decimal(BigInt unscaled, int scale)
    : unscaled_(std::move(unscaled))
    , scale_(scale)
{
    // Keeps the scale at 0 or above, which the other methods rely on when they pass it to `pow10`.
    // Unscaled 5 with scale -2 becomes 500 with scale 0.
    if (scale_ < 0) {
        unscaled_ *= pow10(-scale_);
        scale_ = 0;
    }
}

Decimal::BigInt Decimal::pow10(int n)
{
    // Holds 10^0 to 10^39, built once on the first call. n must not be negative, since it is used
    // as an index after the cast.
    static const std::array<BigInt, 40> small = [] {
        std::array<BigInt, 40> t{};
        BigInt v = 1;
        for (auto& e : t) {
            e = v;
            v *= 10;
        }
        return t;
    }();
    if (n < static_cast<int>(small.size()))
        return small[static_cast<size_t>(n)];
    // Starts from 10^39 and multiplies once for each further power, so n = 41 takes two steps.
    BigInt r = small.back();
    for (int i = static_cast<int>(small.size()) - 1; i < n; ++i)
        r *= 10;
    return r;
}

std::optional<Decimal> Decimal::parse(std::string_view s)
{
    // Accepts an optional sign, digits with at most one point, and an optional exponent, with no
    // spaces. "-1.25e1" collects the digits 125 with fraction 2 and exponent 1, so the scale is 1
    // and the value -12.5.
    size_t i = 0;
    const size_t n = s.size();
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    std::string digits;
    digits.reserve(n);
    int fraction = 0;
    bool anyDigit = false;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        digits.push_back(s[i++]);
        anyDigit = true;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            digits.push_back(s[i++]);
            ++fraction;
            anyDigit = true;
        }
    }
    // One digit on either side of the point is enough: ".5" and "5." are read, "." and "-" are
    // not.
    if (!anyDigit)
        return std::nullopt;
    long long exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            expNegative = s[i] == '-';
            ++i;
        }
        bool expDigit = false;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            // The exponent stops growing once it reaches a million, so a long one cannot overflow.
            // Its remaining digits are still consumed, and the limit on the scale below then
            // refuses the text.
            if (exponent < 1'000'000)
                exponent = exponent * 10 + (s[i] - '0');
            ++i;
            expDigit = true;
        }
        if (!expDigit)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;
    // The limit applies to fraction digits and exponent together, so more than 4000 decimals
    // without an exponent are refused too. A negative scale, as -3 for "1e3", is turned into a
    // whole number by the constructor.
    const long long scale = fraction - exponent;
    if (scale > kMaxExponent || scale < -kMaxExponent)
        return std::nullopt;
    // Skip leading zeros so the big-integer conversion stays short.
    size_t first = digits.find_first_not_of('0');
    BigInt value = 0;
    // A text of zeros only leaves the value at 0 but keeps its scale, so "0.00" has scale 2.
    if (first != std::string::npos) {
        std::string_view sig(digits.data() + first, digits.size() - first);
        // Any 18 digits fit a long long, so the conversion here cannot go out of range.
        if (sig.size() <= 18) {
            long long v = 0;
            std::from_chars(sig.data(), sig.data() + sig.size(), v);
            value = v;
        } else {
            // The leading zeros must be gone at this point: Boost reads a number text that starts
            // with 0 as octal.
            value = BigInt(std::string(sig));
        }
    }
    if (negative)
        value = -value;
    return Decimal(std::move(value), static_cast<int>(scale));
}

std::optional<Decimal> Decimal::parse(const QString& text)
{
    // Non-ASCII characters can never be part of a numeric text. Short texts
    // stay in the string's inline buffer: no allocation on the common path.
    std::string ascii;
    ascii.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
        ascii.push_back(static_cast<char>(c.unicode()));
    }
    return parse(std::string_view(ascii));
}

Decimal Decimal::parseOr0(std::string_view text)
{
    // An unreadable text gives the same result as "0"; a caller that must tell them apart needs
    // `parse`.
    return parse(text).value_or(Decimal());
}

Decimal Decimal::parseOr0(const QString& text)
{
    return parse(text).value_or(Decimal());
}

Decimal Decimal::fromDouble(double d)
{
    if (!std::isfinite(d))
        return {};
    std::array<char, 64> buf{};
    // `to_chars` writes the shortest text that reads back as the same double, so 0.1 becomes
    // exactly 1/10 and not its long binary expansion. Infinities and NaN have become zero above.
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), d);
    if (ec != std::errc())
        return {};
    return parseOr0(std::string_view(buf.data(), static_cast<size_t>(end - buf.data())));
}

bool Decimal::isInteger() const
{
    if (scale_ == 0)
        return true;
    // The value is whole when the digits after the point are all zeros: 3.00 is 300 with scale 2,
    // and 300 % 100 is 0, while 2.50 leaves 50.
    if (const auto v = nativeOf(unscaled_); v && nativePow10(scale_))
        return *v % kPow10[static_cast<size_t>(scale_)] == 0;
    return BigInt(unscaled_ % pow10(scale_)).is_zero();
}

Decimal Decimal::operator-() const
{
    Decimal r = *this;
    r.unscaled_ = -r.unscaled_;
    return r;
}

Decimal& Decimal::operator+=(const Decimal& o)
{
    if (auto sum = nativeSum(*this, o, false)) {
        *this = std::move(*sum);
        return *this;
    }
    if (scale_ == o.scale_) {
        unscaled_ += o.unscaled_;
    } else if (scale_ > o.scale_) {
        unscaled_ += o.unscaled_ * pow10(scale_ - o.scale_);
    } else {
        // The result takes the larger scale, so the own value is scaled up before adding, and
        // `scale_` is changed only after the old one has been used.
        unscaled_ = unscaled_ * pow10(o.scale_ - scale_) + o.unscaled_;
        scale_ = o.scale_;
    }
    return *this;
}

Decimal& Decimal::operator-=(const Decimal& o)
{
    if (auto difference = nativeSum(*this, o, true)) {
        *this = std::move(*difference);
        return *this;
    }
    return *this += -o;
}

Decimal& Decimal::operator*=(const Decimal& o)
{
    const auto a = nativeOf(unscaled_);
    const auto b = a ? nativeOf(o.unscaled_) : std::nullopt;
    // Two magnitudes below 2^63 multiply to less than 2^126, so the product cannot overflow. No
    // scaling is needed first, because the scales simply add: 1.5 * 0.25 is 375 with scale 3.
    if (b)
        unscaled_ = bigOf(Wide(*a) * *b);
    else
        unscaled_ *= o.unscaled_;
    scale_ += o.scale_;
    // Products are exact up to this scale. Beyond it they are rounded, since repeated
    // multiplication would otherwise lengthen the number without end.
    if (scale_ > kMaxExponent)
        *this = round(kMaxExponent, RoundingMode::HalfUp);
    return *this;
}

int Decimal::compare(const Decimal& a, const Decimal& b)
{
    // Compares values, not representations: 1.5 and 1.50 are equal, because 15 is scaled to 150
    // first.
    const auto x = nativeOf(a.unscaled_);
    const auto y = x ? nativeOf(b.unscaled_) : std::nullopt;
    if (y && nativePow10(std::abs(a.scale_ - b.scale_))) {
        Wide wa = *x;
        Wide wb = *y;
        if (a.scale_ > b.scale_)
            wb *= kPow10[static_cast<size_t>(a.scale_ - b.scale_)];
        else
            wa *= kPow10[static_cast<size_t>(b.scale_ - a.scale_)];
        return wa < wb ? -1 : (wa == wb ? 0 : 1);
    }
    if (a.scale_ == b.scale_)
        return a.unscaled_.compare(b.unscaled_) < 0 ? -1 : (a.unscaled_ == b.unscaled_ ? 0 : 1);
    const int sa = a.unscaled_.sign();
    const int sb = b.unscaled_.sign();
    // Different signs settle the order without building a large power of ten.
    if (sa != sb)
        return sa < sb ? -1 : 1;
    if (a.scale_ > b.scale_) {
        const BigInt bb = b.unscaled_ * pow10(a.scale_ - b.scale_);
        return a.unscaled_ < bb ? -1 : (a.unscaled_ == bb ? 0 : 1);
    }
    const BigInt aa = a.unscaled_ * pow10(b.scale_ - a.scale_);
    return aa < b.unscaled_ ? -1 : (aa == b.unscaled_ ? 0 : 1);
}

namespace {

// Divides num by den (den > 0) and rounds the quotient to an integer.
Decimal::BigInt roundedQuotient(const Decimal::BigInt& num, const Decimal::BigInt& den, RoundingMode mode)
{
    Decimal::BigInt q, r;
    boost::multiprecision::divide_qr(num, den, q, r); // q truncated toward zero
    if (r.is_zero())
        return q;
    // Taken from the dividend, as the truncated quotient may be 0 and carry no sign.
    const int sign = num.sign(); // den is positive
    const Decimal::BigInt twice = Decimal::BigInt(boost::multiprecision::abs(r)) * 2;
    const int half = twice.compare(den); // <0 below half, 0 exactly half, >0 above
    if (roundsAway(mode, half, sign, (q & 1) != 0))
        q += sign;
    return q;
}

} // namespace

std::optional<Decimal> Decimal::divideExact(const Decimal& divisor) const
{
    if (divisor.isZero())
        return std::nullopt;
    // The native answer may itself be empty, meaning the quotient never ends, and is returned as
    // it is.
    if (auto native = nativeDivideExact(*this, divisor))
        return *native;
    // value = (a / 10^sa) / (b / 10^sb) = a * 10^sb / (b * 10^sa)
    BigInt num = unscaled_ * pow10(divisor.scale_);
    BigInt den = divisor.unscaled_ * pow10(scale_);
    if (den.sign() < 0) {
        num = -num;
        den = -den;
    }
    // Without reducing the fraction, 3 / 6 would keep a factor 3 in the divisor and be refused,
    // although it is 0.5.
    const BigInt g = boost::multiprecision::gcd(boost::multiprecision::abs(num), den);
    if (!g.is_zero() && g != 1) {
        num /= g;
        den /= g;
    }
    // A finite expansion exists only when den = 2^x 5^y.
    int twos = 0, fives = 0;
    BigInt d = den;
    while (!d.is_zero() && (d & 1) == 0) {
        d >>= 1;
        ++twos;
    }
    while (!d.is_zero() && BigInt(d % 5).is_zero()) {
        d /= 5;
        ++fives;
    }
    if (d != 1)
        return std::nullopt;
    const int places = std::max(twos, fives);
    // num / den * 10^places is an integer.
    const BigInt value = num * pow10(places) / den;
    return Decimal(value, places).stripped();
}

Decimal Decimal::divide(const Decimal& divisor, int places, RoundingMode mode) const
{
    // Division by zero gives zero here, whereas `divideExact` gives none.
    if (divisor.isZero())
        return {};
    if (places < 0)
        places = 0;
    const auto a = nativeOf(unscaled_);
    const auto b = a ? nativeOf(divisor.unscaled_) : std::nullopt;
    // The wanted places are multiplied into the dividend, so the integer quotient already has the
    // final scale. For 2 / 3 to 2 places, 200 / 3 cuts to 66 with remainder 2; twice that is above
    // 3, so HalfUp gives 67, or 0.67.
    if (b && nativePow10(divisor.scale_ + places) && nativePow10(scale_)) {
        Wide num = Wide(*a) * kPow10[static_cast<size_t>(divisor.scale_ + places)];
        Wide den = Wide(*b) * kPow10[static_cast<size_t>(scale_)];
        // The rounding needs a positive divisor, so its sign moves to the dividend.
        if (den < 0) {
            num = -num;
            den = -den;
        }
        return Decimal(bigOf(nativeRoundedQuotient(num, den, mode)), places);
    }
    // quotient * 10^places = a * 10^(sb + places) / (b * 10^sa)
    BigInt num = unscaled_ * pow10(divisor.scale_ + places);
    BigInt den = divisor.unscaled_ * pow10(scale_);
    if (den.sign() < 0) {
        num = -num;
        den = -den;
    }
    return Decimal(roundedQuotient(num, den, mode), places);
}

Decimal Decimal::round(int places, RoundingMode mode) const
{
    if (places < 0)
        places = 0;
    // A value with fewer places is not padded: 1.5 rounded to 2 places stays 1.5. `setScale` is
    // the one that adds zeros.
    if (scale_ <= places)
        return *this;
    // 1.005 to 2 places divides 1005 by 10: quotient 100, remainder 5, exactly half, so HalfUp
    // gives 1.01 and HalfEven 1.00.
    if (const auto v = nativeOf(unscaled_); v && nativePow10(scale_ - places))
        return Decimal(bigOf(nativeRoundedQuotient(*v, kPow10[static_cast<size_t>(scale_ - places)], mode)), places);
    return Decimal(roundedQuotient(unscaled_, pow10(scale_ - places), mode), places);
}

Decimal Decimal::setScale(int places, RoundingMode mode) const
{
    if (places < 0)
        places = 0;
    if (scale_ <= places)
        return Decimal(unscaled_ * pow10(places - scale_), places);
    return round(places, mode);
}

Decimal Decimal::stripped() const
{
    if (unscaled_.is_zero())
        return {};
    if (auto v = nativeOf(unscaled_)) {
        int scale = scale_;
        // Only zeros after the point are removed: 1.200 becomes 1.2, while 1200 with scale 0 stays
        // as it is.
        while (scale > 0 && *v % 10 == 0) {
            *v /= 10;
            --scale;
        }
        return Decimal(BigInt(*v), scale);
    }
    Decimal r = *this;
    while (r.scale_ > 0 && BigInt(r.unscaled_ % 10).is_zero()) {
        r.unscaled_ /= 10;
        --r.scale_;
    }
    return r;
}

std::string Decimal::toPlainString() const
{
    std::string digits = BigInt(boost::multiprecision::abs(unscaled_)).str();
    const bool negative = unscaled_.sign() < 0;
    if (scale_ > 0) {
        // Pads so that at least one digit stands before the point. Unscaled 5 with scale 3 gets
        // three zeros, "0005", and the point then makes it "0.005".
        if (static_cast<int>(digits.size()) <= scale_)
            digits.insert(0, static_cast<size_t>(scale_ - static_cast<int>(digits.size()) + 1), '0');
        digits.insert(digits.size() - static_cast<size_t>(scale_), 1, '.');
    }
    return negative ? "-" + digits : digits;
}

std::string Decimal::toString() const
{
    return stripped().toPlainString();
}

std::string Decimal::toFixed(int places, RoundingMode mode) const
{
    Decimal r = setScale(places, mode);
    if (r.isZero())
        r.unscaled_ = 0; // no "-0.00"
    return r.toPlainString();
}

double Decimal::toDouble() const
{
    const std::string s = toPlainString();
    double d = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    (void)end;
    // `from_chars` leaves d unchanged when the value is out of range and does not say in which
    // direction, so the magnitude is compared with 1.
    if (ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: an infinity when large, zero when tiny.
        const bool large = compare(abs(), Decimal(1)) > 0;
        d = large ? std::numeric_limits<double>::infinity() : 0.0;
        if (isNegative())
            d = -d;
    }
    return d;
}

long long Decimal::toLongLong() const
{
    // The division cuts toward zero, so -2.7 gives -2. Values outside the range of a long long are
    // held at its nearest limit.
    BigInt whole = scale_ == 0 ? unscaled_ : unscaled_ / pow10(scale_);
    static const BigInt maxV = std::numeric_limits<long long>::max();
    static const BigInt minV = std::numeric_limits<long long>::min();
    if (whole > maxV)
        return std::numeric_limits<long long>::max();
    if (whole < minV)
        return std::numeric_limits<long long>::min();
    return whole.convert_to<long long>();
}

} // namespace core
