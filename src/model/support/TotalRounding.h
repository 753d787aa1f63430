#pragma once

#include "core/Decimal.h"

#include <QString>
#include <functional>
#include <optional>

namespace model {

// Some totals are written rounded to the company's total decimal places with
// trailing zeros dropped (the display rounding of totals): with the till's
// rounding switch on, up for rounding kind 1, down for kind 2, to the nearest
// otherwise; with it off, to the nearest. The rule holds the company's figures
// rather than reading the stored configuration for every value; whoever saves
// the configuration (the login's configuration step, the pricing layer)
// passes them in with configure(). Until then: two places, to the nearest.
class TotalRounding {
public:
    // Takes a number as text (the empty text counts as 0) and returns the
    // fixed text; may throw for a text that is no number.
    using Fixer = std::function<QString(const QString&)>;

    static void configure(int totalDigits, bool roundingEnabled, long long roundingType);
    // configure() with the kept system configuration and till settings; an
    // unreadable or missing configuration leaves the rule as it was.
    static void configureFromSettings();
    // Replaces the whole rule (the pricing layer's display helper).
    static void install(Fixer fixer);
    static void reset(); // two places, to the nearest, no installed rule
    static QString totalFixed(const QString& text);

    // The value fixed and read back as a number of the same JSON kind (a
    // fractional value stays fractional, so 0.0 is written 0.0); nullopt
    // when the fixed text is not a number.
    static std::optional<core::Decimal> fixedNumber(const core::Decimal& value);
};

} // namespace model
