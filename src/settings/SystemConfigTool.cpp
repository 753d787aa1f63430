/*
 * Does the till's arithmetic on decimal texts and rounds the result to the configured places for
 * its kind of value. Operands go to MathUtil as text, fixed rounds the result, and readBack turns
 * it into a double where a number is wanted.
 */
#include "settings/SystemConfigTool.h"

#include "settings/SpTool.h"

#include <cmath>

namespace settings {

using core::Decimal;
using core::MathUtil;

// Reads and decodes the stored configuration on each call, so new settings apply at once, but
// loops pay for it.
int SystemConfigTool::getDigital(BillDecimalType kind) { return SpTool::getSystemConfig().digitsOf(kind); }

// Rounds half up: 2.345 at 2 places gives "2.35", and 0.004 gives "0.00". Negative places count as
// 0.
QString SystemConfigTool::fixed(const Decimal& exact, int places)
{
    const int n = places < 0 ? 0 : places;
    Decimal rounded = exact.setScale(n, core::RoundingMode::HalfUp);
    if (rounded.isZero())
        rounded = Decimal(0).setScale(n);
    return QString::fromStdString(rounded.toPlainString());
}

namespace {
double readBack(const QString& text) { return Decimal::parseOr0(text).toDouble(); }
} // namespace

double SystemConfigTool::doubleAddToDecimal(const Value& a, const Value& b, BillDecimalType kind)
{
    return readBack(fixed(MathUtil::add(a.text(), b.text()), getDigital(kind)));
}

double SystemConfigTool::doubleSubtractionToDecimal(const Value& a, const Value& b, BillDecimalType kind)
{
    return readBack(fixed(MathUtil::subtraction(a.text(), b.text()), getDigital(kind)));
}

double SystemConfigTool::doubleMultipleToDecimal(const Value& a, const Value& b, BillDecimalType kind)
{
    return readBack(fixed(MathUtil::multiplication(a.text(), b.text()), getDigital(kind)));
}

double SystemConfigTool::doubleDivisionToDecimal(const Value& a, const Value& b, BillDecimalType kind)
{
    return readBack(doubleDivision(a, b, kind));
}

QString SystemConfigTool::doubleDivision(const Value& a, const Value& b, BillDecimalType kind)
{
    return fixed(MathUtil::division(a.text(), b.text()), getDigital(kind));
}

QString SystemConfigTool::doubleMultiple(const Value& a, const Value& b)
{
    return fixed(MathUtil::multiplication(a.text(), b.text()), getDigital(BillDecimalType::PRICE));
}

double SystemConfigTool::divisionToDecimalFromStr(const Value& a, const Value& b)
{
    return readBack(doubleDivision(a, b, BillDecimalType::PRICE));
}

bool NumberExt::isInteger(double v) { return std::isfinite(v) && std::round(v) == v; }

std::variant<long long, double> NumberExt::getIntWhenInteger(double v)
{
    // The bound stays just below 2^63 (about 9.223e18), beyond which the cast is undefined; larger
    // whole values remain doubles.
    if (isInteger(v) && std::fabs(v) < 9.2e18)
        return static_cast<long long>(v);
    return v;
}

} // namespace settings
