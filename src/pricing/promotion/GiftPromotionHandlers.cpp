/*
 * Applies the promotions that give goods or coupons when enough goods are bought. For each
 * promotion handlePromotion reads the rules, tries the specified gifts first and then the
 * same-goods gifts on the same set of lines, and takes the lines of an executed promotion out of
 * the candidates. The counting methods measure lines with getGoodsCount, mark them and set or
 * remove their hints on the way. The number of specified gifts won is kept in the bill's
 * promotionGiftRecord, which decides on the next run whether gifts are chosen automatically again.
 */
#include "pricing/promotion/GiftPromotionHandlers.h"

#include "model/goodsbill/GoodsBillDto.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace pricing {

using core::Decimal;
using model::BillPromotionInfoDto;
using model::GoodsDetailDto;
using model::PromotionGift;

// An empty random function is replaced by the system source; a caller that passes its own controls
// the random choice of gifts in executeSpecifiedGoods.
MultiGoodsAndGiftHandler::MultiGoodsAndGiftHandler(PromotionType t, std::vector<PromotionRef> promotions,
                                                   PromotionLines& l, bool validVip, ComboDetailMap details,
                                                   DiscountUtil::VipPriceOf vipPrice, std::optional<LineList> existed,
                                                   RandomBelow random)
    : PromotionCouponGiftHandler(t, std::move(promotions), l, validVip, std::move(details), std::move(vipPrice),
                                 std::move(existed))
    , random_(random ? std::move(random) : RandomGiftUtil::systemRandom())
{
}

FullCountGiftPromotionHandler::FullCountGiftPromotionHandler(std::vector<PromotionRef> promotions, PromotionLines& l,
                                                             bool validVip, ComboDetailMap details,
                                                             DiscountUtil::VipPriceOf vipPrice,
                                                             std::optional<LineList> existed, RandomBelow random)
    : MultiGoodsAndGiftHandler(PromotionType::fullCountGift, std::move(promotions), l, validVip, std::move(details),
                               std::move(vipPrice), std::move(existed), std::move(random))
{
}

FullAmountGiftPromotionHandler::FullAmountGiftPromotionHandler(std::vector<PromotionRef> promotions,
                                                               PromotionLines& l, bool validVip,
                                                               ComboDetailMap details,
                                                               DiscountUtil::VipPriceOf vipPrice,
                                                               std::optional<LineList> existed, RandomBelow random)
    : MultiGoodsAndGiftHandler(PromotionType::fullAmountGift, std::move(promotions), l, validVip, std::move(details),
                               std::move(vipPrice), std::move(existed), std::move(random))
{
}

LineList& MultiGoodsAndGiftHandler::handle(LineList& candidates)
{
    PromotionCouponGiftHandler::handle(candidates);
    // Runs after the base class pass, once handlePromotion has collected the executed ids. A
    // record left from a promotion that no longer executes would block the automatic choice when
    // the same number of gifts is won again later.
    if (goodsBill.promotionGiftRecord)
        std::erase_if(*goodsBill.promotionGiftRecord, [this](const model::PromotionGiftRecord& r) {
            return r.promotionType == typeValue() && !executedPromotionIds.contains(r.promotionId);
        });
    return candidates;
}

// Strategy 0 gives the scope of the goods, strategy 1 the kind of gift and strategy 2 the
// conditions, parsed once for same-goods gifts and once for specified gifts. Without a scope or a
// kind the promotion does nothing.
void MultiGoodsAndGiftHandler::handlePromotion(LineList& candidates, const BillPromotionInfoDto& promotion)
{
    const auto scopeRule = parseStrategyRule(firstStrategy(promotion, 0));
    const auto kindRule = parseStrategyRule(firstStrategy(promotion, 1));
    const model::StrategyBean* conditions = firstStrategy(promotion, 2);
    auto same = parseCondition(conditions, PromotionGiftScope::sameGoods);
    auto specified = parseCondition(conditions, PromotionGiftScope::specifiedGoods);
    // The type is set here because handleBySingleGoods and generateHints tell the two kinds of
    // rule apart by it alone.
    if (same)
        same->type = PromotionGiftScopeExtension::value(PromotionGiftScope::sameGoods);
    if (specified)
        specified->type = PromotionGiftScopeExtension::value(PromotionGiftScope::specifiedGoods);
    const std::optional<long long> scope = scopeRule ? scopeRule->type : std::nullopt;
    const std::optional<long long> giftKind = kindRule ? kindRule->type : std::nullopt;
    if (!scope || !giftKind)
        return;
    if (same && specified && same->conditionList.empty() && specified->conditionList.empty())
        return;

    bool executed = false;
    // Filled by the specified pass even when its condition is not met. The same-goods pass then
    // counts exactly these lines; if it is still empty, that pass picks the lines of the promotion
    // itself.
    std::optional<LineList> goodsSet;
    // The check for conditions here and before the same-goods pass is a precondition of the
    // counting methods, which read conditionList.front() unchecked.
    if (specified && !specified->conditionList.empty())
        executeSpecifiedGoods(
            *specified, *giftKind, candidates, scope,
            [&](bool met, const LineList& goods) {
                executed = met;
                goodsSet = goods;
            },
            promotion);
    // With no specified gifts won, the remembered number is dropped, so winning the same number
    // again counts as a change and gifts can be chosen again. The same-goods pass writes no
    // record, so this can run before it.
    if (!executed && goodsBill.promotionGiftRecord)
        std::erase_if(*goodsBill.promotionGiftRecord,
                      [&](const model::PromotionGiftRecord& r) { return r.promotionId == promotion.id; });
    if (same && !same->conditionList.empty())
        executeSameGoods(
            *same, candidates, scope,
            [&](bool met, const LineList& goods) {
                // A win in either pass executes the promotion; a same-goods condition that is not
                // met must not undo a win of the specified gifts.
                executed = executed || met;
                goodsSet = goods;
            },
            promotion, goodsSet);
    if (!executed)
        return;
    executedPromotionIds.insert(promotion.id);
    if (!goodsSet)
        return;
    // The whole goods set is used up, including lines of goods that did not reach the condition on
    // their own. Each line gets a preferential of 0 from this promotion, since the benefit lies in
    // the gift, and then leaves the candidates.
    const std::unordered_set<const GoodsDetailDto*> consumed(goodsSet->begin(), goodsSet->end());
    for (GoodsDetailDto* line : *goodsSet)
        PromotionUtil::setPreferential(*line, promotion, Decimal(0), comboDetailsOf(*line));
    std::erase_if(candidates, [&](const GoodsDetailDto* l) { return consumed.contains(l); });
}

// Kind 1 reads the goods gifts and kind 6 the coupon gifts already on the bill; any other kind
// gives an empty list, so nothing is kept for it.
std::vector<PromotionGift*> MultiGoodsAndGiftHandler::existedGiftsOf(long long giftKind) const
{
    std::vector<PromotionGift*> out;
    if (giftKind == 1 && existedGoodsGiftList)
        out.assign(existedGoodsGiftList->begin(), existedGoodsGiftList->end());
    else if (giftKind == 6)
        out.assign(existedCouponGiftList.begin(), existedCouponGiftList.end());
    return out;
}

// Works out the number of gifts won, reports through onDone whether or not the condition is met,
// and when it is met fits the gifts to that number: existing ones are kept or cut, missing ones
// may be chosen at random, and the number is recorded.
void MultiGoodsAndGiftHandler::executeSpecifiedGoods(const RuleModel& rule, long long giftKind, const LineList& lines,
                                                     std::optional<long long> scope,
                                                     const std::function<void(bool, const LineList&)>& onDone,
                                                     const BillPromotionInfoDto& promotion)
{
    RuleNumber count;
    bool met = false;
    LineList goods;
    const GoodsCallback counted = [&](const RuleNumber& c, bool m, const LineList& g) {
        count = c;
        met = m;
        goods = g;
    };
    // With way 1 some goods must reach the condition alone, otherwise all lines count together.
    // For a condition of 3, two of A and one of B fail the first way and meet the second.
    if (rule.typeWay == 1)
        handleSingleGoods(rule, lines, scope, counted, promotion);
    else
        handleMultipleGoods(rule, lines, scope, counted, promotion);
    onDone(met, goods);
    if (!met)
        return;

    auto& records = goodsBill.promotionGiftRecord;
    // Looked up anew on each use, because the list may not exist yet and appending to it can move
    // its elements.
    const auto recordOf = [&]() -> model::PromotionGiftRecord* {
        if (!records)
            return nullptr;
        auto at = std::find_if(records->begin(), records->end(),
                               [&](const model::PromotionGiftRecord& r) { return r.promotionId == promotion.id; });
        return at == records->end() ? nullptr : &*at;
    };
    const Decimal won = count.value;

    // The gifts already on the bill stay up to the number won; the one that
    // passes it is cut to fit (and priced again), the rest go.
    GiftsByEntry kept;
    Decimal sum;
    for (PromotionGift* gift : existedGiftsOf(giftKind)) {
        const Decimal qty = gift->getPromotionGiftQty();
        if (gift->getPromotionId() != promotion.id || qty <= Decimal(0))
            continue;
        auto* line = dynamic_cast<GoodsDetailDto*>(gift);
        // Same-goods gifts of the same promotion belong to the other pass and must not use up the
        // number of specified gifts.
        if (giftKind == 1 && (!line || line->isSameGoodsGift))
            continue;
        const model::PromotionPtype* entry = PromotionUtil::findGiftListBeanByGift(*gift, promotion, giftKind);
        if (!entry)
            continue;
        const Decimal before = sum;
        // Also ends the loop at once when the condition is met but 0 gifts are won, so nothing is
        // kept.
        if (won <= before)
            break;
        auto slot = std::find_if(kept.begin(), kept.end(), [&](const auto& e) { return e.first == entry; });
        if (slot == kept.end())
            slot = kept.insert(kept.end(), {entry, {}});
        slot->second.push_back(gift);
        sum += qty;
        if (sum >= won) {
            // With 3 won and two gifts of 2 each, the second is cut to 3 - 2 = 1. The sum stays at
            // 4, which still counts as full in the check below.
            if (sum > won)
                PromotionUtil::setGiftQty(*gift, won - before, promotion, line ? comboDetailsOf(*line) : LineList{});
            break;
        }
    }

    std::vector<PromotionGift*> chosen;
    const model::PromotionGiftRecord* record = recordOf();
    // Gifts are chosen only when the number won differs from the recorded one. If 2 were won and
    // recorded and one gift has since gone from the bill, it is not replaced while the number
    // stays 2; a rise to 3 fills up the gap.
    if (PromotionHelper::promotionAutomation && (!record || record->giftCount != won) && sum < won) {
        chosen = PromotionUtil::randomChooseGift(comboDetailsMap, kept, giftKind, won - sum, promotion, this->lines,
                                                 random_);
        if (giftKind == 1) {
            LineList gifts;
            for (PromotionGift* g : chosen)
                if (auto* l = dynamic_cast<GoodsDetailDto*>(g))
                    gifts.push_back(l);
            PromotionUtil::addMultipleGoodsGift(comboDetailsMap, gifts, this->lines, promotion);
        } else if (giftKind == 6) {
            // Takes this promotion's coupons off the bill unless they are in chosen, so chosen
            // must hold the kept coupons as well as the new ones.
            addMultipleCouponGift(chosen, promotion.id);
        }
    } else {
        for (const auto& [entry, gifts] : kept)
            chosen.insert(chosen.end(), gifts.begin(), gifts.end());
    }
    // Gifts that were skipped above or came after the number was reached are not in chosen, so
    // they are not entered as executed.
    for (PromotionGift* g : chosen) {
        if (giftKind == 1) {
            if (auto* l = dynamic_cast<GoodsDetailDto*>(g))
                executedGoodsGiftSet.insert(l);
        } else if (giftKind == 6) {
            if (auto* c = dynamic_cast<model::CouponGift*>(g))
                executedCouponGiftSet.insert(c);
        }
    }

    // Written even when no gift was chosen, since the next run compares its number with this one.
    if (!records)
        records.emplace();
    if (auto* r = recordOf()) {
        r->giftCount = won;
        r->giftType = giftKind;
    } else {
        records->emplace_back(promotion.id, promotion.promotionType, giftKind, won);
    }
}

// Counts by single goods whatever the rule's typeWay says. The number is not passed on, because
// handleBySingleGoods has already placed the gifts by the time onDone is called.
void MultiGoodsAndGiftHandler::executeSameGoods(const RuleModel& rule, const LineList& lines,
                                                std::optional<long long> scope,
                                                const std::function<void(bool, const LineList&)>& onDone,
                                                const BillPromotionInfoDto& promotion,
                                                const std::optional<LineList>& goodsSet)
{
    handleSingleGoods(
        rule, lines, scope, [&](const RuleNumber&, bool met, const LineList& goods) { onDone(met, goods); }, promotion,
        goodsSet);
}

// The details of a combo carry the promotion together with their header, so the two do not
// disagree.
void MultiGoodsAndGiftHandler::markGoods(GoodsDetailDto& line, const BillPromotionInfoDto& promotion)
{
    PromotionUtil::setGoodsPromotion(line, promotion);
    if (GoodsTool::isComboRow(line))
        for (GoodsDetailDto* d : comboDetailsOf(line))
            PromotionUtil::setGoodsPromotion(*d, promotion);
}

// Counts each goods, unit and SKU separately. One group that reaches the first condition is enough
// for the whole promotion to be met, while the number of gifts is still worked out group by group.
void MultiGoodsAndGiftHandler::handleSingleGoods(const RuleModel& rule, const LineList& lines,
                                                 std::optional<long long> scope, const GoodsCallback& onDone,
                                                 const BillPromotionInfoDto& promotion,
                                                 const std::optional<LineList>& promotionGoodsSet)
{
    // Without a goods set the lines are grouped as they stand, but only those
    // in the promotion are counted (so only their goods need grouping).
    std::unordered_set<const GoodsDetailDto*> inPromotion;
    LineList remembered;
    if (!promotionGoodsSet) {
        for (GoodsDetailDto* l : lines)
            if (isGoodsInPromotion(*l, scope, promotion)) {
                inPromotion.insert(l);
                remembered.push_back(l);
            }
    }
    const LineList toCount = promotionGoodsSet ? *promotionGoodsSet : linesOfGoods(lines, remembered);
    const ConditionListBean& first = rule.conditionList.front();
    bool met = false;
    std::vector<LineList> groups;
    // Grouping comes before the filter because a group is formed by comparison with its first
    // line, and that line may be outside the promotion; filtering first could change which lines
    // are counted together.
    for (LineList& all : GoodsTool::groupByUnitSku(toCount)) {
        LineList group;
        if (promotionGoodsSet)
            group = std::move(all);
        else
            std::copy_if(all.begin(), all.end(), std::back_inserter(group),
                         [&](const GoodsDetailDto* l) { return inPromotion.contains(l); });
        if (group.empty())
            continue;
        // Sums are not carried from one group to the next: for a condition of 3, two of A and two
        // of B do not meet it.
        if (!met) {
            Decimal sum;
            for (const GoodsDetailDto* l : group)
                sum += getGoodsCount(*l);
            met = sum >= first.conditionTotal.value;
        }
        groups.push_back(std::move(group));
    }
    // Waits until all groups are collected, because met may be decided by the last group and yet
    // applies to the lines of every group.
    const RuleNumber count = groups.empty() ? RuleNumber() : handleBySingleGoods(rule, met, first, promotion, groups);
    onDone(count, met, promotionGoodsSet ? *promotionGoodsSet : remembered);
}

// Works out the gifts of each group. Same-goods gifts are placed on the bill at once and the
// returned number stays 0; for specified gifts the numbers of the groups are added up and returned
// for the caller to fill.
RuleNumber MultiGoodsAndGiftHandler::handleBySingleGoods(const RuleModel& rule, bool met, const ConditionListBean& first,
                                                         const BillPromotionInfoDto& promotion,
                                                         const std::vector<LineList>& groups)
{
    const bool sameGoods = rule.type == PromotionGiftScopeExtension::value(PromotionGiftScope::sameGoods);
    const auto dropHints = [&](const LineList& group) {
        for (GoodsDetailDto* l : group)
            removeCurrentPromotionTypeHintFromHintList(l->promotionHints, promotion.id, sameGoods);
    };
    Decimal total;
    for (const LineList& group : groups) {
        Decimal value;
        for (GoodsDetailDto* l : group) {
            value += getGoodsCount(*l);
            // Marks the group even if it did not reach the condition itself, since met speaks for
            // the whole promotion.
            if (met)
                markGoods(*l, promotion);
        }
        RuleNumber giftCount;
        std::optional<RuleNumber> remaining;
        std::optional<RuleNumber> next;
        if (rule.doubleSend) {
            // A repeating rule with a maximum of 0 or less gives no gifts and no hint; the lines
            // have already been marked by then.
            if (rule.maxTotal.value <= Decimal(0))
                continue;
            PromotionConditionMixin::checkConditionDoubleSend(
                first, value, rule.maxTotal.value, [&](const RuleNumber& c, const RuleNumber& r, const RuleNumber& n) {
                    giftCount = c;
                    // A hint needs both a missing quantity and a gift to win by it; otherwise next
                    // stays empty and, if the promotion is met, the old hints are dropped.
                    if (r.value > Decimal(0) && n.value > Decimal(0)) {
                        remaining = r;
                        next = n;
                    }
                });
            if (met && !next)
                dropHints(group);
        } else {
            // If the met step is 3 for 1 gift and the unmet one 5 for 2, a value of 4 gives 1 gift
            // and a hint that 5 - 4 = 1 more brings 2.
            const auto check = PromotionConditionMixin::checkConditionList(rule.conditionList, value);
            if (check.met)
                giftCount = check.met->preferential;
            if (check.unmet) {
                remaining = RuleNumber::floating(check.unmet->conditionTotal.value - value);
                next = check.unmet->preferential;
            } else {
                dropHints(group);
            }
        }
        if (giftCount.value > Decimal(0)) {
            // A same-goods gift is made from the last line of the group and so is inserted after
            // that line, once per group and not once per line.
            if (sameGoods)
                addSameGift(*group.back(), promotion, giftCount.value);
            else
                total += giftCount.value;
        }
        if (remaining && next)
            if (const auto hint = generateHints(*remaining, *next, rule.type, promotion))
                for (GoodsDetailDto* l : group)
                    addGoodsHint(met, *l, *hint, sameGoods);
    }
    return RuleNumber(total);
}

// Adds up all lines of the promotion regardless of goods, so different goods reach the condition
// together. The lines go to onDone even if it is not met, which lets the same-goods pass use the
// same set.
void MultiGoodsAndGiftHandler::handleMultipleGoods(const RuleModel& rule, const LineList& lines,
                                                   std::optional<long long> scope, const GoodsCallback& onDone,
                                                   const BillPromotionInfoDto& promotion)
{
    const ConditionListBean& first = rule.conditionList.front();
    Decimal sum;
    bool met = false;
    LineList goods;
    for (GoodsDetailDto* l : lines) {
        if (!isGoodsInPromotion(*l, scope, promotion))
            continue;
        goods.push_back(l);
        sum += getGoodsCount(*l);
        if (!met && sum >= first.conditionTotal.value)
            met = true;
    }
    RuleNumber count;
    if (!goods.empty()) {
        // Stays empty unless the counting calls back with something still to win. When the
        // promotion is met and no hint results, hints from an earlier state are removed from the
        // lines.
        std::optional<model::PromotionHints> hint;
        count = PromotionConditionMixin::getGiftCountByMultipleGoods(
            rule, first,
            [&](const RuleNumber& remaining, const RuleNumber& next) {
                hint = generateHints(remaining, next, rule.type, promotion);
            },
            sum);
        for (GoodsDetailDto* l : goods) {
            if (met)
                markGoods(*l, promotion);
            if (hint)
                addGoodsHint(met, *l, *hint);
            else if (met)
                removeCurrentPromotionTypeHintFromHintList(l->promotionHints, std::nullopt, false);
        }
    }
    onDone(count, met, goods);
}

std::optional<model::PromotionHints> MultiGoodsAndGiftHandler::generateHints(const RuleNumber& remaining,
                                                                             const RuleNumber& next,
                                                                             std::optional<long long> scopeValue,
                                                                             const BillPromotionInfoDto& promotion) const
{
    if (next.value <= Decimal(0) || remaining.value <= Decimal(0))
        return std::nullopt;
    // An empty scope value does not equal 0, so it takes the wording for specified gifts.
    const bool sameGoods = scopeValue == 0;
    model::PromotionHints h;
    h.promotionId = promotion.id;
    h.promotionType = promotion.promotionType;
    h.typeName = QStringLiteral("赠品");
    // The text tells the buyer how much more to buy, in the unit of unitText, and how many pieces
    // of the same goods or of the specified gifts that brings.
    h.hints = QStringLiteral("再买") + remaining.text() + unitText() + QStringLiteral(",可赠送")
              + (sameGoods ? QStringLiteral("同商品") : QStringLiteral("指定赠品")) + next.text() + QStringLiteral("件");
    h.showDetail = !sameGoods;
    return h;
}

// Gives one gift line per source and promotion: a gift found from an earlier run is reused with
// the new number, otherwise one is generated and staged. Running again therefore changes the
// quantity and does not add a second gift.
void MultiGoodsAndGiftHandler::addSameGift(GoodsDetailDto& source, const BillPromotionInfoDto& promotion,
                                           const Decimal& count)
{
    GoodsDetailDto* gift = findSameGift(source, promotion.id, true);
    const bool made = gift == nullptr;
    if (made) {
        PromotionUtil::GiftOptions options;
        options.unitQty = count;
        options.isSameGoodsGift = true;
        gift = lines.stage(PromotionUtil::generateGiftFromGoods(source, promotion, options));
    }
    // Needed for a reused gift, whose quantity is still that of the earlier run.
    gift->setPromotionGiftQty(count);
    LineList details;
    if (GoodsTool::isComboRow(source)) {
        if (made) {
            for (auto& d : PromotionUtil::generateGiftComboDetailsFromGoods(*gift, comboDetailsOf(source), promotion,
                                                                            true, true))
                details.push_back(lines.stage(std::move(d)));
            // Stored under the gift's own row key, not the source's, so that the bought combo and
            // the gift combo keep separate details; a later run reads them back in the branch
            // below.
            comboDetailsMap[gift->comboRowId] = details;
        } else {
            details = comboDetailsOf(*gift);
        }
    }
    // Comes after the quantity and the details are settled, because both go into the gift's
    // preferential.
    PromotionUtil::setGiftPreferential(promotion, *gift, details);
    executedGoodsGiftSet.insert(gift);
    // The header goes first and its details directly behind it, so the combo stays together after
    // the source line.
    LineList placed{gift};
    placed.insert(placed.end(), details.begin(), details.end());
    insertGiftAfterGoods(placed, source);
}

// Makes the bill's coupons of this promotion match chosen: others are removed, staged ones are
// moved in, and those already on the bill are moved to the end, which leaves them in the order of
// chosen.
void MultiGoodsAndGiftHandler::addMultipleCouponGift(const std::vector<PromotionGift*>& chosen,
                                                     const QString& promotionId)
{
    std::set<const model::CouponGift*> keep;
    for (PromotionGift* g : chosen)
        if (auto* c = dynamic_cast<model::CouponGift*>(g))
            keep.insert(c);
    // Coupons of other promotions are left alone; with an empty chosen list every coupon of this
    // promotion goes.
    lines.coupons.remove_if(
        [&](const model::CouponGift& c) { return c.promotionId == promotionId && !keep.contains(&c); });
    // Moved, not copied: the kept coupons are known by their addresses.
    for (PromotionGift* g : chosen) {
        auto* c = dynamic_cast<model::CouponGift*>(g);
        if (!c)
            continue;
        auto staged = std::find_if(lines.stagedCoupons.begin(), lines.stagedCoupons.end(),
                                   [c](const model::CouponGift& s) { return &s == c; });
        // Splicing moves the list node itself, so the pointers in chosen stay valid for the
        // caller, which enters them as executed afterwards.
        if (staged != lines.stagedCoupons.end()) {
            lines.coupons.splice(lines.coupons.end(), lines.stagedCoupons, staged);
            continue;
        }
        auto placed = lines.find(c);
        // A coupon found in neither list is passed over, since splicing the end position would be
        // undefined.
        if (placed != lines.coupons.end())
            lines.coupons.splice(lines.coupons.end(), lines.coupons, placed);
    }
}

} // namespace pricing
