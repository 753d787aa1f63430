/*
 * Reads numeric texts into Decimals and computes or compares on those, so nothing passes through
 * binary floating point. The Dec variants take values by their printed form and hand the texts to
 * the plain operations, and both classes end their division in divideTruncating8. stringToDouble
 * stands apart: it gives a double, and it throws on text the others would count as 0.
 */
#include "core/MathUtil.h"

#include "core/NumberText.h"
#include "core/StringUtil.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>

namespace core {

PrintedValue::PrintedValue(double v)
    : text_(NumberText::qOfDouble(v))
{
}

Decimal MathUtil::parseToDecimal(const Text& text)
{
    if (!text || text->isEmpty())
        return {};
    return Decimal::parseOr0(*text);
}

Decimal MathUtil::parse2Decimal(const QString& text)
{
    if (text.isEmpty())
        return {};
    return Decimal::parseOr0(text.trimmed());
}

Decimal MathUtil::add(const Text& a, const Text& b)
{
    return parseToDecimal(a) + parseToDecimal(b);
}

Decimal MathUtil::subtraction(const Text& a, const Text& b)
{
    return parseToDecimal(a) - parseToDecimal(b);
}

Decimal MathUtil::multiplication(const Text& a, const Text& b)
{
    return parseToDecimal(a) * parseToDecimal(b);
}

Decimal MathUtil::divideTruncating8(const Decimal& dividend, const Decimal& divisor)
{
    // Has to come first: an empty or non-numeric divisor arrives here as 0 too.
    if (divisor.isZero())
        return {};
    // Tried before the cut so that a finite quotient keeps all its places: 1/1024 gives
    // 0.0009765625, which the line below would shorten to 0.00097656.
    if (auto exact = dividend.divideExact(divisor))
        return *exact;
    return dividend.divide(divisor, 8, RoundingMode::Down);
}

Decimal MathUtil::division(const Text& dividend, const Text& divisor)
{
    return divideTruncating8(parseToDecimal(dividend), parseToDecimal(divisor));
}

Decimal MathUtil::addDec(const PrintedValue& a, const PrintedValue& b)
{
    return add(a.text(), b.text());
}

Decimal MathUtil::subtractDec(const PrintedValue& a, const PrintedValue& b)
{
    return subtraction(a.text(), b.text());
}

Decimal MathUtil::multiplyDec(const PrintedValue& a, const PrintedValue& b)
{
    return multiplication(a.text(), b.text());
}

Decimal MathUtil::divideDec(const PrintedValue& a, const PrintedValue& b)
{
    return division(a.text(), b.text());
}

bool MathUtil::compare(const Text& a, const Text& b)
{
    // Compares values, not characters, so "10" is greater than "9"; a non-numeric text takes part
    // as 0.
    return parseToDecimal(a) > parseToDecimal(b);
}

bool MathUtil::equal(const Text& a, const Text& b)
{
    return parseToDecimal(a) == parseToDecimal(b);
}

double MathUtil::stringToDouble(const Text& text)
{
    if (StringUtil::isEmpty(text))
        return 0.0;
    const QString t = text->trimmed();
    // These words are matched exactly, ahead of a grammar that knows digits only; "nan" or "inf"
    // falls through to it and throws.
    if (t == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (t == QLatin1String("Infinity") || t == QLatin1String("+Infinity"))
        return std::numeric_limits<double>::infinity();
    if (t == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();
    // The grammar is the numeric text of Decimal (without its exponent
    // guard); the conversion is the correctly rounded, locale-free one.
    static const QRegularExpression numeric(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    // from_chars alone would read "12abc" as 12 and accept "inf". Since the whole text has matched
    // here, the end it returns can be ignored.
    if (!numeric.match(t).hasMatch())
        throw FormatError("not a number: " + text->toStdString());
    std::string s = t.toStdString();
    // from_chars refuses a leading plus, so the sign is taken off and a minus put back on return,
    // which also turns "-0" into -0.0.
    const bool negative = s.front() == '-';
    if (s.front() == '+' || s.front() == '-')
        s.erase(0, 1);
    double d = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    (void)end;
    // On this error from_chars leaves d unwritten, so its value must be set here.
    if (ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small gives zero.
        const auto e = s.find_first_of("eE");
        const bool tiny = e != std::string::npos && s.find('-', e) != std::string::npos;
        d = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -d : d;
}

namespace widget {

Decimal MathUtil::parse2Decimal(const Text& text)
{
    if (!text || text->isEmpty())
        return {};
    return Decimal::parseOr0(text->trimmed());
}

Decimal MathUtil::add(const Text& a, const Text& b)
{
    return parse2Decimal(a) + parse2Decimal(b);
}

Decimal MathUtil::subtraction(const Text& a, const Text& b)
{
    return parse2Decimal(a) - parse2Decimal(b);
}

Decimal MathUtil::multiplication(const Text& a, const Text& b)
{
    return parse2Decimal(a) * parse2Decimal(b);
}

Decimal MathUtil::division(const Text& dividend, const Text& divisor)
{
    // Qualified with core:: because the plain name means this namespace's own class here.
    return core::MathUtil::divideTruncating8(parse2Decimal(dividend), parse2Decimal(divisor));
}

} // namespace widget

} // namespace core
