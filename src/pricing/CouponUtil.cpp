/*
 * Matches the coupon cards chosen for a bill with the entries those coupons left on it, and keeps
 * gift-coupon gifts in line with the chosen card. When a coupon is swapped, the old gifts go
 * first; then the gifts still due are counted and the chooser is asked for that many. The chosen
 * lines are handed back and not put on the bill here.
 */
#include "pricing/CouponUtil.h"

#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/DiscountStage.h"
#include "pricing/lines/LineKinds.h"

#include <algorithm>

namespace pricing {

using core::Decimal;
using model::GoodsDetailDto;
using model::Preferential;

namespace {

std::optional<Preferential> couponKindOf(const model::card::SsCardDto& card)
{
    // A card without a type falls to -1 and so has no kind.
    switch (card.cardType.value_or(-1)) {
    case 2: return Preferential::moneyCoupon;
    case 3: return Preferential::discountCoupon;
    case 4: return Preferential::giftCoupon;
    default: return std::nullopt;
    }
}

} // namespace

std::vector<QString> CouponUtil::getUsedCouponIds(const model::GoodsBillDto& bill,
                                                  const std::vector<model::card::SsCardDto>& cards)
{
    std::vector<QString> ids;
    for (const auto& card : cards) {
        const auto kind = couponKindOf(card);
        if (card.cardDetails.empty() || !kind)
            continue;
        // The bill is asked for one entry per kind, so of two cards of the same kind the one whose
        // detail the entry names counts.
        const auto* entry = bill.preferentialHelp.find(*kind);
        if (!entry)
            continue;
        const bool named = std::any_of(card.cardDetails.begin(), card.cardDetails.end(),
                                       [&](const auto& d) { return d.id == entry->typeId; });
        if (!named || (*kind != Preferential::giftCoupon && entry->total <= Decimal(0)))
            continue;
        ids.push_back(card.cardDetails.front().id);
    }
    return ids;
}

void CouponUtil::cleanAllGiftCouponGift(model::GoodsBillDto& bill)
{
    // Erasing moves the remaining lines, so pointers into outDetail taken earlier must not be used
    // afterwards.
    std::erase_if(bill.outDetail, [](const GoodsDetailDto& l) {
        return l.gift && !l.promotionGift && l.preferentialHelp.contains(wireText(Preferential::giftCoupon));
    });
    bill.preferentialHelp.remove(Preferential::giftCoupon);
}

Decimal CouponUtil::getExistGiftCount(const model::GoodsBillDto& bill)
{
    Decimal count;
    for (const auto& line : bill.outDetail)
        if (BillGoodsUtil::isCouponGift(line))
            count += line.unitQty;
    return count;
}

QCoro::Task<std::optional<std::vector<GoodsDetailDto>>> CouponUtil::chooseGiftByGiftCoupon(
    CouponGiftChooser& chooser, model::GoodsBillDto& bill, std::optional<model::card::SsCardDto> newCoupon,
    bool choose, std::optional<model::card::SsCardDto> oldCoupon)
{
    // An old coupon with no new one is not the same card either, so its gifts are removed although
    // no choice follows.
    const bool sameCard = oldCoupon && newCoupon && oldCoupon->id == newCoupon->id;
    if (oldCoupon && !sameCard)
        cleanAllGiftCouponGift(bill);
    if (!choose || !newCoupon)
        co_return std::nullopt;
    const Decimal count = CardUtil::getGiftCount(newCoupon->memberEquityValues);
    if (count <= Decimal(0))
        co_return std::nullopt;
    // A coupon for 3 gifts with 1 already on the bill asks for 2 more; a different card asks for
    // its full count.
    Decimal toChoose = sameCard ? count - getExistGiftCount(bill) : count;
    if (toChoose.isZero())
        co_return std::nullopt; // every gift is on the bill already
    if (toChoose.isNegative()) {
        // More gifts than the coupon gives: choose them all again.
        cleanAllGiftCouponGift(bill);
        toChoose = count;
    }
    // `bill` is not touched after this point: the screen may be gone when
    // the choice answers.
    co_return co_await chooser.chooseCouponGifts(*newCoupon, toChoose);
}

} // namespace pricing
