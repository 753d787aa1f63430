#pragma once

#include "core/Decimal.h"
#include "settings/SettingDto.h"
#include "settings/SystemConfigDto.h"

#include <QString>
#include <functional>

namespace pricing {

// The exact value of a finite double (2.675 is 2.67499999999999982236431605997495353221893310546875):
// mantissa times a power of two, written as a decimal without loss. Rounding
// "the binary value" half away from zero starts here; 0 for a non-finite value.
core::Decimal exactBinaryValue(double d);

// Turns numbers into the texts the till shows, prints and stores, and fixes
// the decimal places of the price arithmetic. The company configuration is
// taken once (at first use, or when the shop configuration is saved); the
// till's own rounding mode is read afresh on every call, so a changed setting
// applies at once.
class DecimalDisplayHelper {
public:
    // The configuration the places come from.
    static const settings::SystemConfigDto& config();
    // Replaces the held configuration (the shop configuration save hands the
    // new one over here; tests set theirs).
    static void setConfig(const settings::SystemConfigDto& config);
    // Where the rounding mode is read from; by default the stored settings.
    static void setSettingSource(std::function<settings::SettingDto()> source);
    // Back to the stored configuration and settings, unhooked (for tests).
    static void reset();

    // The number in the text with exactly `places` decimals (negative: 0),
    // rounded by the till's mode: up or down work on the exact decimal value,
    // otherwise half away from zero on the value read as a binary double.
    // An empty text is 0; any other text that is no number throws
    // core::FormatError.
    static QString formatDecimal(const QString& text, int places);
    static QString removeTrailingZero(const QString& text);

    static QString getQtyFixed(const QString& value);
    static QString getTotalFixed(const QString& value);
    static QString getDiscountFixed(const QString& value);
    static QString getPosDiscountFixed(const QString& value);
    // Exact, half away from zero, ignoring the till's rounding mode; a text
    // that is no number counts as 0.
    static QString getPriceFixed(const QString& value);
    static QString getDisplayBillDiscountFixed(const QString& value);

    static QString getQtyFixed(const core::Decimal& v) { return getQtyFixed(v.toQString()); }
    static QString getTotalFixed(const core::Decimal& v) { return getTotalFixed(v.toQString()); }
    static QString getDiscountFixed(const core::Decimal& v) { return getDiscountFixed(v.toQString()); }
    static QString getPriceFixed(const core::Decimal& v) { return getPriceFixed(v.toQString()); }

    static int pricePlaces() { return config().sysDigitalPrice; }
    static int totalPlaces() { return config().sysDigitalTotal; }
    static int discountPlaces() { return config().sysDigitalDiscount; }
    static int qtyPlaces() { return config().sysDigitalQty; }

private:
    static void connectOthers();
};

} // namespace pricing
