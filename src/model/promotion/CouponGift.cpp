/*
 * Reads and writes a gift coupon through one field table, so both directions share the same five
 * keys. A coupon lacking one of them cannot be read; the fixed kind 6 has no row and stays
 * unwritten.
 */
#include "model/promotion/CouponGift.h"

#include "core/Fields.h"

namespace model {

using core::Json;
namespace f = core::fields;

namespace {

const auto& couponFields()
{
    using C = CouponGift;
    static const auto table = f::table(
        f::field("pid", &C::pid).required(), f::field("couponName", &C::couponName).required(),
        f::field("unitQty", &C::unitQty).required(), f::field("promotionId", &C::promotionId).required(),
        f::field("promotionType", &C::promotionType).required());
    return table;
}

} // namespace

CouponGift CouponGift::fromMap(const Json& map) { return f::readNew<CouponGift>(couponFields(), map, "coupon gift"); }

Json CouponGift::toJson() const { return f::write(couponFields(), *this); }

} // namespace model
