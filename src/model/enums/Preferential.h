#pragma once

#include "model/enums/BillEnums.h"

#include <array>
#include <span>

namespace model {

// The kinds of preferential that a goods line or a bill records. An entry is
// filed in a preferential map under the kind's name ("vipPrice", ...).
enum class Preferential {
    vipPrice,
    manualPrice,
    goodsPromotion,
    billPromotion,
    discountRightsCard,
    giftCoupon,
    discountCoupon,
    giftStore,
    scoreDiscount,
    billPreferential,
    moneyCoupon,
    eraseZero,
};
template <>
struct EnumTexts<Preferential> {
    static constexpr std::array<std::pair<Preferential, std::string_view>, 12> table{{
        {Preferential::vipPrice, "vipPrice"},
        {Preferential::manualPrice, "manualPrice"},
        {Preferential::goodsPromotion, "goodsPromotion"},
        {Preferential::billPromotion, "billPromotion"},
        {Preferential::discountRightsCard, "discountRightsCard"},
        {Preferential::giftCoupon, "giftCoupon"},
        {Preferential::discountCoupon, "discountCoupon"},
        {Preferential::giftStore, "giftStore"},
        {Preferential::scoreDiscount, "scoreDiscount"},
        {Preferential::billPreferential, "billPreferential"},
        {Preferential::moneyCoupon, "moneyCoupon"},
        {Preferential::eraseZero, "eraseZero"},
    }};
};

// The back end's preferential type of each kind.
PreferentialType preferentialTypeOf(Preferential kind);
// The "type" number an entry of the kind carries.
inline int preferentialTypeNumber(Preferential kind) { return preferentialTypeNumber(preferentialTypeOf(kind)); }

// Entry names that parts of the till file without a kind of their own, with
// their type numbers: "manualGoods" (a manual discount on a line, type 5).
inline constexpr std::string_view kManualGoodsPreferential = "manualGoods";

// The bill-level kinds in the order the bill preferential chain works them
// out: moneyCoupon, billPreferential, scoreDiscount, eraseZero. Fixed.
std::span<const Preferential> sortedBillPreferentialList();

} // namespace model
