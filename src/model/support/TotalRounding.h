#pragma once

#include "core/Decimal.h"

#include <QString>
#include <functional>

namespace model {

// Some totals are written rounded to the company's total decimal places with
// trailing zeros dropped (the display rounding of totals). That rule belongs
// to the pricing layer, which sits above the records; it installs its rule
// here at start-up. Until then totals are rounded half away from zero to two
// places, the company default.
class TotalRounding {
public:
    // Takes a number as text (the empty text counts as 0) and returns the
    // fixed text; may throw for a text that is no number.
    using Fixer = std::function<QString(const QString&)>;

    static void install(Fixer fixer);
    static void reset(); // back to the default rule
    static QString totalFixed(const QString& text);

    // The value fixed and read back as a number of the same JSON kind (a
    // fractional value stays fractional, so 0.0 is written 0.0); nullopt
    // when the fixed text is not a number.
    static std::optional<core::Decimal> fixedNumber(const core::Decimal& value);
};

} // namespace model
