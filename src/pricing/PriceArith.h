#pragma once

#include "core/Decimal.h"
#include "pricing/DecimalDisplayHelper.h"

#include <algorithm>
#include <utility>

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

// Takes its value by value: most results need no rounding and are handed on
// as they are, without another copy.
inline core::Decimal roundTo(core::Decimal v, Places p)
{
    const int places = placesOf(p);
    if (v.scale() <= std::max(places, 0))
        return v;
    return v.round(places);
}
// Worked on one copy of `a` (the operators' results would be copied once more).
inline core::Decimal mul(const core::Decimal& a, const core::Decimal& b, Places p)
{
    core::Decimal r = a;
    r *= b;
    return roundTo(std::move(r), p);
}
inline core::Decimal sub(const core::Decimal& a, const core::Decimal& b, Places p)
{
    core::Decimal r = a;
    r -= b;
    return roundTo(std::move(r), p);
}
inline core::Decimal add(const core::Decimal& a, const core::Decimal& b, Places p)
{
    core::Decimal r = a;
    r += b;
    return roundTo(std::move(r), p);
}

// a / b exact, or cut at 8 places when it does not terminate; 0 for b = 0.
inline core::Decimal quotient(const core::Decimal& a, const core::Decimal& b)
{
    if (b.isZero())
        return core::Decimal(0);
    if (auto exact = a.divideExact(b))
        return *exact;
    return a.divide(b, 8, core::RoundingMode::Down);
}

// roundTo(quotient(a, b), p). Up to 7 places the quotient is rounded at once:
// cut at 8 places it rounds the same (every rounding boundary has at most 8
// places), and one that ends within the places is kept in its shortest form,
// as quotient() gives it.
inline core::Decimal div(const core::Decimal& a, const core::Decimal& b, Places p)
{
    const int places = placesOf(p);
    if (b.isZero() || places < 0 || places > 7)
        return roundTo(quotient(a, b), p);
    core::Decimal rounded = a.divide(b, places, core::RoundingMode::HalfUp);
    core::Decimal back = rounded;
    back *= b;
    return back == a ? rounded.stripped() : rounded;
}

} // namespace pricing
