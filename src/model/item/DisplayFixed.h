#pragma once

#include "core/Decimal.h"

#include <QString>
#include <functional>

namespace model {

// The display rounding of prices: a number fixed to the company's price
// decimal places (half away from zero), trailing zeros dropped ("12.50" ->
// "12.5", "3.00" -> "3"). The pricing layer may install its own rule; the
// default reads the places from the stored system configuration.
class PriceRounding {
public:
    using Fixer = std::function<QString(const core::Decimal&)>;

    static void install(Fixer fixer);
    static void reset();
    static QString priceFixed(const core::Decimal& value);
};

// Products as the goods conversions compute them: exact, then fixed for
// display and read back as a floating-point value of the wire (so a whole
// result is written 4.0, not 4).
struct DisplayFixed {
    static core::Decimal price(const core::Decimal& value);
    static core::Decimal total(const core::Decimal& value);
    // A fixed text read back as such a value; 0 for a text that is no number.
    static core::Decimal asReal(const QString& text);
};

} // namespace model
