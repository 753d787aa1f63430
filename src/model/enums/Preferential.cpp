/*
 * Files each kind of preferential under a back-end type and gives the bill-level kinds their
 * working order. Several kinds share one type, so a type cannot be turned back into a kind. The
 * order is sorted once from ranks and then shared by all callers.
 */
#include "model/enums/Preferential.h"

#include <algorithm>

namespace model {

PreferentialType preferentialTypeOf(Preferential kind)
{
    switch (kind) {
    case Preferential::vipPrice:
        return PreferentialType::VipPrice;
    case Preferential::manualPrice:
        return PreferentialType::Manual;
    // Both promotions map to position 0, so their entries carry type 1; the three coupon kinds
    // below share position 2, type 3.
    case Preferential::goodsPromotion:
    case Preferential::billPromotion:
        return PreferentialType::Promotion;
    case Preferential::discountRightsCard:
        return PreferentialType::RightsCard;
    case Preferential::giftCoupon:
    case Preferential::discountCoupon:
    case Preferential::moneyCoupon:
        return PreferentialType::Coupon;
    case Preferential::giftStore:
        return PreferentialType::GiftTotal;
    case Preferential::scoreDiscount:
        return PreferentialType::Score;
    case Preferential::billPreferential:
        return PreferentialType::BillPreferential;
    case Preferential::eraseZero:
        return PreferentialType::EraseZero;
    }
    return PreferentialType::Promotion;
}

namespace {

int billRank(Preferential kind)
{
    switch (kind) {
    case Preferential::moneyCoupon:
        return 0;
    case Preferential::billPreferential:
        return 1;
    case Preferential::scoreDiscount:
        return 2;
    case Preferential::eraseZero:
        return 3;
    default:
        return 999999;
    }
}

std::array<Preferential, 4> buildSortedBillList()
{
    std::array<Preferential, 4> kinds{Preferential::eraseZero, Preferential::scoreDiscount,
                                      Preferential::billPreferential, Preferential::moneyCoupon};
    // The four ranks are distinct, so the unstable std::sort still has only one possible result,
    // the reverse of the list above.
    std::sort(kinds.begin(), kinds.end(), [](Preferential a, Preferential b) { return billRank(a) < billRank(b); });
    return kinds;
}

} // namespace

std::span<const Preferential> sortedBillPreferentialList()
{
    // The returned span points into this array, which must therefore be static: a plain local
    // would leave the span dangling.
    static const std::array<Preferential, 4> list = buildSortedBillList();
    return std::span<const Preferential>(list);
}

} // namespace model
