#pragma once

#include "core/MathUtil.h"
#include "settings/SystemConfigDto.h"

#include <QString>
#include <variant>

namespace settings {

// Exact arithmetic rounded to the company's decimal places of one kind of
// value. Operands are numbers or numeric texts, taken in their printed form;
// a text that is not a number counts as 0 and a division by zero gives 0.
// Results are rounded half away from zero. Each call reads the stored
// system configuration anew.
class SystemConfigTool {
public:
    using Value = core::PrintedValue;

    static int getDigital(BillDecimalType kind);

    static double doubleAddToDecimal(const Value& a, const Value& b, BillDecimalType kind);
    static double doubleSubtractionToDecimal(const Value& a, const Value& b, BillDecimalType kind);
    static double doubleMultipleToDecimal(const Value& a, const Value& b, BillDecimalType kind);
    static double doubleDivisionToDecimal(const Value& a, const Value& b, BillDecimalType kind);

    // a / b as a fixed-point text with the kind's places (no point for 0).
    static QString doubleDivision(const Value& a, const Value& b, BillDecimalType kind);
    // a * b as a fixed-point text with the price places.
    static QString doubleMultiple(const Value& a, const Value& b);
    // doubleDivision(a, b, PRICE) read back as a number.
    static double divisionToDecimalFromStr(const Value& a, const Value& b);

    // The exact result brought to `places` as a fixed-point text: a leading
    // "-" only for a result below zero after rounding.
    static QString fixed(const core::Decimal& exact, int places);
};

// Whole numbers given back as integers for display.
struct NumberExt {
    static bool isInteger(double v);
    static bool isInteger(long long) { return true; }
    static std::variant<long long, double> getIntWhenInteger(double v);
};

} // namespace settings
