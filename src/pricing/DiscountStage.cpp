/*
 * Works out the member discounts of a sales bill in three passes over its out lines: member price,
 * rights cards, coupon. The first pass restarts eligible lines from their list price, while the
 * later two multiply the discountTotal they find, so the order matters and a later pass repeated
 * alone would discount twice. Each pass drops its own kind of entry from the bill and its lines,
 * prices single lines and combo rows, and only then spreads a row's result over its details. The
 * same steps also rebuild one line from the discounts recorded on it.
 */
#include "pricing/DiscountStage.h"

#include "core/StringUtil.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/goodsbill/PreferentialHelper.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/PriceArith.h"

#include <algorithm>

namespace pricing {

using core::Decimal;
using core::StringUtil;
using model::GoodsDetailDto;
using model::Preferential;

namespace {

constexpr long long halfPricePromotion = 2;
constexpr long long discountCouponCard = 3;

// The result points into the equity, so it is usable only as long as that equity's detailList
// stays unchanged.
const model::card::DetailListBean* firstDetailOf(const model::card::MemberEquityValuesBean& equity)
{
    return equity.detailList.empty() ? nullptr : &equity.detailList.front();
}

// A missing detail or value counts as rate 1, meaning no discount. The valueType is not looked at
// here, so callers pick discount equities beforehand.
Decimal firstDetailRate(const model::card::MemberEquityValuesBean& equity)
{
    const auto* d = firstDetailOf(equity);
    return d && d->valueDetail ? *d->valueDetail : Decimal(1);
}

} // namespace

Decimal CardUtil::getDiscountEquityValue(const model::card::MemberEquityValuesBean& equity)
{
    if (equity.valueType == QStringLiteral("discount") && !equity.detailList.empty())
        return firstDetailRate(equity);
    return Decimal(1);
}

Decimal CardUtil::getGiftCount(const std::vector<model::card::MemberEquityValuesBean>& equities)
{
    if (equities.empty() || equities.front().detailList.empty())
        return Decimal(0);
    return equities.front().detailList.front().valueDetail.value_or(Decimal(0));
}

const model::card::MemberEquityValuesBean* CardUtil::getDiscountEquity(const std::vector<model::card::MemberEquityValuesBean>& equities)
{
    // Equities of another valueType come out as 1 and are passed over. The first match wins even
    // if a later one has a lower rate, and the result points into the caller's vector.
    for (const auto& e : equities)
        if (getDiscountEquityValue(e) < Decimal(1))
            return &e;
    return nullptr;
}

bool CardUtil::isGoodsInMemberEquityValue(const GoodsDetailDto& line, const model::card::DetailListBean* detail)
{
    if (!detail || !detail->ptypeRang)
        return false;
    // Article, sku and unit must all match one entry, so a listed article sold in another unit is
    // not covered.
    const auto listed = [&] {
        return std::any_of(detail->ptypeList.begin(), detail->ptypeList.end(), [&](const auto& p) {
            return p.ptypeId == line.ptypeId && p.skuId == line.skuId.value_or(QString()) && p.unitId == line.unitId;
        });
    };
    // With an empty ptypeList, range 1 covers no line and range 3 covers every line.
    switch (*detail->ptypeRang) {
    case 0: return true;
    case 1: return listed();
    case 3: return !listed();
    default: return false;
    }
}

bool CardUtil::isGoodsInMemberEquityValue(const GoodsDetailDto& line, const model::card::MemberEquityValuesBean& equity)
{
    return isGoodsInMemberEquityValue(line, firstDetailOf(equity));
}

const model::card::SsCardDto* CardUtil::getCardFromCardType(const std::vector<model::card::SsCardDto>& cards, long long cardType)
{
    for (const auto& c : cards)
        if (c.cardType == cardType)
            return &c;
    return nullptr;
}

bool DiscountUtil::isEligible(const GoodsDetailDto& line)
{
    // A promotion gift of the half price type stays in, as it still has a price that can be
    // discounted.
    return !line.gift && !line.manualPrice && !(line.promotionGift && line.promotionType != halfPricePromotion);
}

bool DiscountUtil::isComboDetail(const GoodsDetailDto& line)
{
    // Either mark is enough, but a combo row itself must not match on its comboId, or it would be
    // held back as a detail and never priced.
    return (StringUtil::isNotZeroOrEmpty(line.comboId) && !line.comboRow)
           || StringUtil::isNotZeroOrEmpty(line.comboRowParId);
}

void DiscountUtil::startDiscount(model::GoodsBillDto& bill, const model::card::SsCardDto* coupon, bool validMember,
                                 const std::function<void(const model::card::SsCardDto*)>& notUsed,
                                 const std::vector<model::card::SsCardDto>* rightsCards)
{
    // Each step builds on the total the one before left. With 3 pieces at 10, a member price of 8
    // gives 24, a rights card at 0.9 gives 21.6 and a coupon at 0.5 gives 10.8.
    handleVipPrice(bill, validMember);
    handleRightsCards(bill, validMember, rightsCards);
    if (!handleDiscountCoupon(bill, coupon, validMember) && notUsed)
        notUsed(coupon);
}

Decimal DiscountUtil::getVipPricePreferentialTotal(const GoodsDetailDto& line)
{
    return sub(line.currencyTotal, line.discountTotal, Places::Total);
}

void DiscountUtil::handleSingleGoodsVip(GoodsDetailDto& line, bool validMember)
{
    const Decimal p = vipPrice_(line, validMember);
    // The price is taken over even when it is not below the list price; only the entry below
    // depends on a real saving. List price 10, member price 8 and 3 pieces record 30 - 24 = 6. A
    // combo row gets no entry, since its details carry them.
    GoodsPriceUtil::onDiscountPriceChange(line, p);
    if (p < line.currencyPrice && !line.comboRow)
        model::PreferentialHelper::setGoodsPreferential(line, Preferential::vipPrice, getVipPricePreferentialTotal(line));
}

void DiscountUtil::handleVipPrice(model::GoodsBillDto& bill, bool validMember)
{
    bill.preferentialHelp.remove(Preferential::vipPrice);
    ComboDetailGroups details;
    std::vector<GoodsDetailDto*> rows;
    for (auto& line : bill.outDetail) {
        line.preferentialHelp.remove(Preferential::vipPrice);
        if (!isEligible(line))
            continue;
        if (isComboDetail(line)) {
            // The detail goes back to its undiscounted total and waits for its row, which may
            // stand before or after it in the bill.
            GoodsPriceUtil::onDiscountChange(line, Decimal(1));
            details.add(line.comboRowParId, &line);
            continue;
        }
        // Rebuilds currencyTotal from price and quantity, so a rerun does not start from an
        // already discounted total.
        GoodsQtyUtil::onQtyChange(line, line.unitQty);
        if (line.isComboRow())
            rows.push_back(&line);
        handleSingleGoodsVip(line, validMember);
    }
    // Rows wait until all details are grouped. The pointers lead into bill.outDetail, so no line
    // may be added or removed before this loop ends.
    for (auto* row : rows)
        if (auto d = details.of(row->comboRowId); !d.empty())
            handleComboDetailsVip(*row, d);
}

void DiscountUtil::handleComboDetailsVip(const GoodsDetailDto& row, const Lines& details)
{
    // The list totals must be shared out first: onCurrencyTotalChange also sets discountTotal back
    // to the list total, so it would wipe out discounted shares assigned earlier.
    ComboPreferentialTool::handleComboDetail(
        row, details, [](const GoodsDetailDto& l) { return l.currencyTotal; },
        [](GoodsDetailDto& l, const Decimal& v) { GoodsTotalUtil::onCurrencyTotalChange(l, v); });
    handleComboDetail(row, details,
                      row.discountPrice < row.currencyPrice ? std::optional(Preferential::vipPrice) : std::nullopt);
}

void DiscountUtil::handleRightsCards(model::GoodsBillDto& bill, bool validMember,
                                     const std::vector<model::card::SsCardDto>* rightsCards)
{
    // Runs without cards too, so that old rights-card entries go.
    std::vector<model::card::MemberEquityValuesBean> equities;
    // Each card contributes at most one equity, copied so that handleDiscount can sort the list
    // without touching the cards.
    if (validMember && rightsCards)
        for (const auto& card : *rightsCards)
            if (const auto* e = CardUtil::getDiscountEquity(card.memberEquityValues))
                equities.push_back(*e);
    handleDiscount(bill, validMember, std::move(equities), Preferential::discountRightsCard);
}

bool DiscountUtil::handleDiscountCoupon(model::GoodsBillDto& bill, const model::card::SsCardDto* coupon, bool validMember)
{
    bool applied = false;
    std::vector<model::card::MemberEquityValuesBean> equities;
    std::optional<QString> typeId;
    // Without a valid member, or with another card type, the equities stay empty and the call at
    // the end only clears entries.
    if (validMember && coupon && coupon->cardType == discountCouponCard) {
        if (!coupon->cardDetails.empty())
            typeId = coupon->cardDetails.front().id;
        const auto* equity = CardUtil::getDiscountEquity(coupon->memberEquityValues);
        Decimal rate(1), threshold(0);
        if (equity) {
            if (const auto* d = firstDetailOf(*equity)) {
                rate = d->valueDetail.value_or(Decimal(1));
                // The minimum spend counts only for miniCostType 0; otherwise the threshold is 0
                // and is reached at once.
                threshold = d->miniCostType == 0 ? d->valueCondition : Decimal(0);
            }
        }
        // Rate 0 is accepted, rate 1 is not. A coupon without card details has no id to record and
        // is not applied.
        if (equity && rate >= Decimal(0) && rate < Decimal(1) && typeId) {
            bool reached = threshold <= Decimal(0);
            Decimal sum;
            for (const auto& line : bill.outDetail) {
                if (reached)
                    break;
                // Combo details are left out because their row already brings the whole combo's
                // total into the sum.
                if (line.gift || line.manualPrice || StringUtil::isNotZeroOrEmpty(line.comboRowParId)
                    || (line.promotionGift && line.promotionType != halfPricePromotion)
                    || !CardUtil::isGoodsInMemberEquityValue(line, *equity))
                    continue;
                // The sum uses totals after member price and rights cards. For a threshold of 100,
                // lines of 60 and 50 reach it at 110, while 60 and 30 do not.
                sum += line.discountTotal;
                reached = sum >= threshold;
            }
            if (reached) {
                applied = true;
                equities.push_back(*equity);
            }
        }
    }
    handleDiscount(bill, validMember, std::move(equities), Preferential::discountCoupon, typeId);
    return applied;
}

void DiscountUtil::handleDiscount(model::GoodsBillDto& bill, bool validMember,
                                  std::vector<model::card::MemberEquityValuesBean> equities, Preferential kind,
                                  const std::optional<QString>& typeId)
{
    bill.preferentialHelp.remove(kind);
    // The lowest rate comes first, so the first equity that covers a line is also its best one.
    // Equal rates keep the order of the cards.
    std::stable_sort(equities.begin(), equities.end(), [](const auto& a, const auto& b) {
        return CardUtil::getDiscountEquityValue(a) < CardUtil::getDiscountEquityValue(b);
    });
    struct Remembered {
        GoodsDetailDto* row;
        Decimal rate;
        std::optional<QString> id;
    };
    std::vector<Remembered> rows;
    ComboDetailGroups details;
    for (auto& line : bill.outDetail) {
        // Removed before the eligibility check, so that a line which has since become a gift or
        // manually priced loses its old entry too.
        line.preferentialHelp.remove(kind);
        if (!validMember || equities.empty() || !isEligible(line))
            continue;
        if (isComboDetail(line)) {
            details.add(line.comboRowParId, &line);
            continue;
        }
        // One equity per line: with 0.8 on listed goods and 0.9 on all goods, a listed line gets
        // 0.8 and not 0.72, the others get 0.9.
        for (const auto& equity : equities) {
            const Decimal rate = firstDetailRate(equity);
            if (rate == Decimal(1) || !CardUtil::isGoodsInMemberEquityValue(line, equity))
                continue;
            // A coupon passes its own id in for the entries; rights cards leave typeId empty and
            // record the id of the equity that won.
            const auto id = typeId ? typeId : equity.id;
            if (line.comboRow)
                rows.push_back({&line, rate, id});
            handleSingleGoods(line, kind, rate, id);
            break;
        }
    }
    for (const auto& r : rows)
        if (auto d = details.of(r.row->comboRowId); !d.empty())
            handleComboDetail(*r.row, d, kind, r.rate, r.id);
}

void DiscountUtil::handleSingleGoods(GoodsDetailDto& line, Preferential kind, const Decimal& rate,
                                     const std::optional<QString>& id)
{
    // Keeps the total before the change, because the entry records only what this rate took off:
    // 24 at 0.9 becomes 21.6 and records 2.4.
    const Decimal before = line.discountTotal;
    const Decimal after = mul(before, rate, Places::Total);
    GoodsTotalUtil::onDiscountTotalChange(line, after);
    if (!line.comboRow) {
        auto& entry =
            model::PreferentialHelper::setGoodsPreferential(line, kind, sub(before, after, Places::Total), id);
        entry.discount = rate;
    }
}

void DiscountUtil::handleSingleGoodsWithComboDetails(GoodsDetailDto& line, Preferential kind, const Decimal& rate,
                                                     const std::optional<QString>& id, const Lines& details)
{
    // The row has to be discounted first, since its new discountTotal is what gets divided among
    // the details.
    handleSingleGoods(line, kind, rate, id);
    if (line.comboRow)
        handleComboDetail(line, details, kind, rate, id);
}

void DiscountUtil::handleComboDetail(const GoodsDetailDto& row, const Lines& details,
                                     const std::optional<Preferential>& kind, const std::optional<Decimal>& discount,
                                     const std::optional<QString>& typeId)
{
    ComboPreferentialTool::handleComboDetail(
        row, details, [](const GoodsDetailDto& l) { return l.discountTotal; },
        [](GoodsDetailDto& l, const Decimal& v) { GoodsTotalUtil::onDiscountTotalChange(l, v); }, discount, kind,
        typeId);
}

DiscountUtil::RecordedDiscounts DiscountUtil::getDiscountFromPreferentialHelper(const Lines& details,
                                                                                const GoodsDetailDto& line)
{
    RecordedDiscounts found;
    const auto take = [&](const GoodsDetailDto& l) {
        if (!found.rightsCard)
            if (const auto* e = l.preferentialHelp.find(Preferential::discountRightsCard))
                found.rightsCard = *e;
        if (!found.coupon)
            if (const auto* e = l.preferentialHelp.find(Preferential::discountCoupon))
                found.coupon = *e;
    };
    if (!line.comboRow) {
        take(line);
        return found;
    }
    // The two kinds may come from different details, so the search goes on until both are found.
    // The entries are copied and outlive a later clearing of the line.
    for (const auto* d : details) {
        take(*d);
        if (found.rightsCard && found.coupon)
            break;
    }
    return found;
}

void DiscountUtil::handleGoodsDiscountByPreferentialInfo(const Lines& details, bool applyRightsCard,
                                                         GoodsDetailDto& line, bool validMember,
                                                         RecordedDiscounts given, bool fromPreferentialHelper)
{
    // Must run before the reset, which clears the very entries read here. What the caller passed
    // in `given` is replaced in this case.
    if (fromPreferentialHelper && validMember)
        given = getDiscountFromPreferentialHelper(details, line);
    resetDiscountTo1(line, details);
    handleSingleGoodsVip(line, validMember);
    if (line.comboRow)
        handleComboDetailsVip(line, details);
    // The recorded rate is applied afresh to the member price total, in the same order as in the
    // full stage: rights card, then coupon.
    if (given.rightsCard && applyRightsCard && validMember)
        handleSingleGoodsWithComboDetails(line, Preferential::discountRightsCard, given.rightsCard->discount,
                                          given.rightsCard->typeId, details);
    if (given.coupon && validMember)
        handleSingleGoodsWithComboDetails(line, Preferential::discountCoupon, given.coupon->discount,
                                          given.coupon->typeId, details);
}

void DiscountUtil::resetDiscountTo1(GoodsDetailDto& line, const Lines& details, bool cleanPreferentialHelper)
{
    if (cleanPreferentialHelper) {
        line.preferentialHelp.clear();
        for (auto* d : details)
            d->preferentialHelp.clear();
    }
    // Has to be set before onQtyChange, which applies line.discount again and would otherwise
    // bring the old rate back.
    line.discount = Decimal(1);
    GoodsQtyUtil::onQtyChange(line, line.unitQty);
    if (!details.empty())
        ComboPreferentialTool::handleComboDetail(
            line, details, [](const GoodsDetailDto& l) { return l.currencyTotal; },
            [](GoodsDetailDto& l, const Decimal& v) { GoodsTotalUtil::onCurrencyTotalChange(l, v); });
}

} // namespace pricing
