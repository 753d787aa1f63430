/*
 * Reprices a bill by letting the discount stage, the promotion step and the bill-level stages work
 * on it in turn, then collecting their results into the bill. The entry points differ in how much
 * of that run they do, and each ends in collectBill, which has to come last because it sums the
 * entries the earlier stages left on the lines. The caller's request is translated into the shape
 * the bill-level stages take, and promotion steps are handed around as callable objects.
 */
#include "pricing/PreferentialUtil.h"

#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/BillPreferential.h"
#include "pricing/DiscountStage.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/lines/LineKinds.h"
#include "pricing/points/ScoreDiscountUtil.h"

#include <algorithm>

namespace pricing {

using core::Decimal;
using model::GoodsDetailDto;
using model::Preferential;

namespace {

constexpr long long discountCouponCardType = 3;

BillPreferentialRequest billLevelRequest(const PreferentialChainRequest& request)
{
    const bool valid = request.member.isValidVip;
    BillPreferentialRequest r;
    r.validMember = valid;
    r.manualAmount = request.manualAmount;
    r.chosenCards = request.chosenCards;
    // The two callbacks differ in parameter, a reference here and a pointer in the request, so a
    // lambda adapts them. It is made only for a callback that is set: a lambda around an empty
    // std::function would look set and throw when called.
    if (request.couponNotUsed)
        r.couponNotUsed = [cb = request.couponNotUsed](const model::card::SsCardDto& card) { cb(&card); };
    r.manualAmountUsed = request.manualAmountUsed;
    ScoreDiscountHandler::BillPoints points;
    if (request.member.hasMember())
        points.member = ScoreDiscountHandler::Member{request.availableScore};
    points.pointsOn = request.pointsOn;
    points.useMostPoints = request.useMostPoints;
    points.requestedPoints = request.requestedPoints;
    points.config = request.scoreConfig;
    points.pointsUsed = request.pointsUsed;
    r.scoreDiscount = ScoreDiscountHandler::stage(std::move(points), valid);
    return r;
}

// Price rule that ignores the member flag. It stands in when the request brings no rule, and the
// exchange chain uses it outright.
Decimal linePriceOnly(const GoodsDetailDto& line, bool) { return line.currencyPrice; }

// The bill's entries are walked by name, so the kinds are compared through their wire text.
bool isGoodsPreferentialKind(const QString& name)
{
    const auto& kinds = PreferentialUtil::goodsPreferentialKinds();
    return std::any_of(kinds.begin(), kinds.end(), [&](Preferential k) { return wireText(k) == name; });
}

} // namespace

// The order matters, since collectBill files the sums in it. A kind missing here, such as
// moneyCoupon, counts as bill-level, and its entry on the bill is kept as it stands.
const std::vector<Preferential>& PreferentialUtil::goodsPreferentialKinds()
{
    static const std::vector<Preferential> kinds{
        Preferential::vipPrice,           Preferential::manualPrice, Preferential::goodsPromotion,
        Preferential::billPromotion,      Preferential::discountRightsCard, Preferential::giftCoupon,
        Preferential::discountCoupon,
    };
    return kinds;
}

void PreferentialUtil::startAtDiscount(model::GoodsBillDto& bill, const PreferentialChainRequest& request)
{
    const PromotionMember& member = request.member;
    const model::card::SsCardDto* coupon =
        request.chosenCards ? CardUtil::getCardFromCardType(*request.chosenCards, discountCouponCardType) : nullptr;
    DiscountUtil(member.vipPrice ? member.vipPrice : DiscountUtil::VipPriceOf(linePriceOnly))
        .startDiscount(bill, coupon, member.isValidVip, request.couponNotUsed, request.rightsCards);
    if (request.promotions) {
        request.promotions(bill, member);
    } else {
        // The step holds this object by reference. It is run within the next statement, so the
        // local outlives it.
        NoCashierGiftChoice noCashier;
        storedPromotions(noCashier)(bill, member);
    }
    BillPreferentialTool::startBillPreferential(bill, billLevelRequest(request));
    collectBill(bill, request.billType);
}

// Line discounts and promotions stay as the last run left them. The request's billType,
// rightsCards and promotions are not read here.
void PreferentialUtil::startBillPreferential(model::GoodsBillDto& bill, const PreferentialChainRequest& request)
{
    BillPreferentialTool::startBillPreferential(bill, billLevelRequest(request));
    collectBill(bill, model::BillType::SaleBill);
}

void PreferentialUtil::startChangeBillPreferential(model::GoodsBillDto& bill, const Decimal& manualAmount,
                                                   const std::function<void(const Decimal&)>& manualAmountUsed)
{
    DiscountUtil(linePriceOnly).startDiscount(bill, nullptr, false, {}, nullptr);
    BillPreferentialRequest r;
    r.manualAmount = manualAmount;
    r.manualAmountUsed = manualAmountUsed;
    BillPreferentialTool::startBillPreferential(bill, r);
    collectBill(bill, model::BillType::SaleChangeBill);
}

void PreferentialUtil::collectBill(model::GoodsBillDto& bill, model::BillType type)
{
    BillTool::reCalcStatistic(bill, type);
    // The bill keeps an entry of a goods-level kind only while some line
    // carries one: an undone manual price or a deleted line leaves nothing
    // stale behind to be saved and summed.
    // The goods-level sums come first, in kind order, then the bill-level
    // entries as their stages filed them, so that the bill's entries read the
    // same after every run whatever order the stages removed and filed them.
    model::PreferentialMap sums;
    // Two lines with manualPrice entries of 3 and 4.5 give one sum of 7.5.
    for (const auto& line : bill.outDetail)
        for (Preferential kind : goodsPreferentialKinds())
            collectPreferential(sums, line, kind);
    model::PreferentialMap entries;
    for (Preferential kind : goodsPreferentialKinds())
        if (const auto* sum = sums.find(kind))
            entries.set(kind, *sum);
    for (const auto& [name, entry] : bill.preferentialHelp)
        if (!isGoodsPreferentialKind(name))
            entries.set(name, entry);
    // Replaced only now, because the loop above still reads the old entries.
    bill.preferentialHelp = std::move(entries);
    TaxUtil::handleComboTaxByGoodsList(bill.outDetail);
}

void PreferentialUtil::collectPreferential(model::PreferentialMap& sums, const GoodsDetailDto& line,
                                           Preferential kind)
{
    const auto* entry = line.preferentialHelp.find(kind);
    if (!entry)
        return;
    auto* sum = sums.find(kind);
    // The first line of a kind files an empty entry, which is then looked up again because the
    // earlier search gave no pointer to add to.
    if (!sum) {
        sums.set(kind, model::PreferentialDto{});
        sum = sums.find(kind);
    }
    // With several lines of a coupon kind, the last one collected decides the id.
    if (kind == Preferential::discountCoupon || kind == Preferential::giftCoupon || kind == Preferential::moneyCoupon)
        sum->typeId = entry->typeId;
    sum->type = model::preferentialTypeNumber(kind);
    sum->total += entry->total;
}

// The step keeps a reference to the choice, so the choice must outlive every copy of the step.
PromotionRunStep PreferentialUtil::storedPromotions(PromotionGiftChoice& choice)
{
    return [&choice](model::GoodsBillDto& bill, const PromotionMember& member) {
        PromotionUtil::startPromotion(bill, member, choice);
    };
}

// The list and the moment are stored inside the step, so repeated runs see the same ones. The
// choice is still held by reference and must outlive the step.
PromotionRunStep PreferentialUtil::givenPromotions(PromotionGiftChoice& choice, std::vector<PromotionRef> promotions,
                                                   QDateTime now)
{
    return [&choice, promotions = std::move(promotions), now](model::GoodsBillDto& bill,
                                                              const PromotionMember& member) {
        PromotionUtil::startPromotion(bill, member, choice, promotions, now);
    };
}

} // namespace pricing
