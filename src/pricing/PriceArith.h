#pragma once

#include "core/Decimal.h"
#include "pricing/DecimalDisplayHelper.h"

namespace pricing {

// Exact steps of the price arithmetic: each result is rounded half away from
// zero to the places of its kind. A division by zero gives 0; a quotient that
// does not terminate is cut at 8 places before the rounding.
enum class Places { Price, Total, Discount, Qty };

inline int placesOf(Places p)
{
    switch (p) {
    case Places::Price: return DecimalDisplayHelper::pricePlaces();
    case Places::Total: return DecimalDisplayHelper::totalPlaces();
    case Places::Discount: return DecimalDisplayHelper::discountPlaces();
    case Places::Qty: return DecimalDisplayHelper::qtyPlaces();
    }
    return 2;
}

inline core::Decimal roundTo(const core::Decimal& v, Places p) { return v.round(placesOf(p)); }
inline core::Decimal mul(const core::Decimal& a, const core::Decimal& b, Places p) { return roundTo(a * b, p); }
inline core::Decimal sub(const core::Decimal& a, const core::Decimal& b, Places p) { return roundTo(a - b, p); }
inline core::Decimal add(const core::Decimal& a, const core::Decimal& b, Places p) { return roundTo(a + b, p); }

// a / b exact, or cut at 8 places when it does not terminate; 0 for b = 0.
inline core::Decimal quotient(const core::Decimal& a, const core::Decimal& b)
{
    if (b.isZero())
        return core::Decimal(0);
    if (auto exact = a.divideExact(b))
        return *exact;
    return a.divide(b, 8, core::RoundingMode::Down);
}

inline core::Decimal div(const core::Decimal& a, const core::Decimal& b, Places p) { return roundTo(quotient(a, b), p); }

} // namespace pricing
