/*
 * Sells one piece per goods at half its discounted total and marks the other lines of those goods
 * as served by the promotion. handlePromotion reads the scope and passes the candidates on. They
 * are grouped by unit and SKU, filtered, and each remaining group goes to
 * executeHalfPricePromotion, which reuses an earlier half-price line or gets one from
 * getOrGenerateGift. Served lines leave the candidate list. Half-price lines settled here are kept
 * in executedGoodsGiftSet, which removeNotExecutedGoodsGift reads to tell which earlier ones to
 * reset, so it has to run after the promotions.
 */
#include "pricing/promotion/HalfPricePromotionHandler.h"

#include "pricing/ComboShares.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/PriceArith.h"

#include <algorithm>
#include <unordered_set>

namespace pricing {

using core::Decimal;
using model::BillPromotionInfoDto;
using model::GoodsDetailDto;

namespace {

// A serial-numbered line that keeps more serial numbers than pieces hands
// its last one to the piece made from it.
void passLastSerialNo(GoodsDetailDto& source, GoodsDetailDto& piece)
{
    if (source.snenabled != 1 || source.serialNoList.empty())
        return;
    // Compares with the quantity left on the source, so the piece must already be taken off it.
    // With 3 serial numbers and 2 pieces left the last number moves; with 2 numbers and 2 pieces
    // nothing does.
    if (Decimal(static_cast<long long>(source.serialNoList.size())) <= source.unitQty)
        return;
    piece.serialNoList = {source.serialNoList.back()};
    source.serialNoList.pop_back();
}

} // namespace

HalfPricePromotionHandler::HalfPricePromotionHandler(std::vector<PromotionRef> promotions, PromotionLines& l,
                                                     bool validVip, ComboDetailMap details,
                                                     DiscountUtil::VipPriceOf vipPrice, std::optional<LineList> existed)
    : PromotionGoodsGiftHandler(PromotionType::halfPrice, std::move(promotions), l, validVip, std::move(details),
                                std::move(vipPrice), std::move(existed))
{
}

model::PromotionHints HalfPricePromotionHandler::hintOf(const BillPromotionInfoDto& promotion)
{
    model::PromotionHints h;
    h.promotionId = promotion.id;
    h.promotionType = promotion.promotionType;
    h.typeName = QStringLiteral("半价");
    h.hints = QStringLiteral("该商品第二件可享受半价");
    h.showDetail = false;
    return h;
}

void HalfPricePromotionHandler::handlePromotion(LineList& candidates, const BillPromotionInfoDto& promotion)
{
    // A strategy that doesn't parse leaves the scope empty; the promotion is still tried, and
    // isGoodsInPromotion gets the empty scope.
    std::optional<long long> scope;
    if (const auto rule = parseStrategyRule(firstStrategy(promotion, 0)))
        scope = rule->type;
    handlePromotionWithGoodsScope(candidates, scope, promotion);
}

void HalfPricePromotionHandler::handlePromotionWithGoodsScope(LineList& candidates, std::optional<long long> scope,
                                                              const BillPromotionInfoDto& promotion)
{
    if (candidates.empty())
        return;
    // Only a group holding a line in the promotion can be served: the lines
    // of other goods need no grouping.
    LineList inPromotion;
    for (GoodsDetailDto* line : candidates)
        if (isGoodsInPromotion(*line, scope, promotion))
            inPromotion.push_back(line);
    if (inPromotion.empty())
        return;
    std::unordered_set<const GoodsDetailDto*> served;
    // The groups are built from candidates, not from inPromotion, so they also hold lines of the
    // same goods outside the promotion. filterGoodsList needs to see those, because a fractional
    // quantity on one of them rules out the group too.
    for (const LineList& group : GoodsTool::groupByUnitSku(linesOfGoods(candidates, inPromotion))) {
        const LineList kept = filterGoodsList(group, scope, promotion);
        if (!kept.empty() && executeHalfPricePromotion(kept, promotion))
            served.insert(kept.begin(), kept.end());
    }
    // Erased only after the loop, once the groups are done. Lines of a group that fell short, and
    // lines filterGoodsList dropped, stay candidates.
    if (!served.empty())
        std::erase_if(candidates, [&](const GoodsDetailDto* l) { return served.contains(l); });
}

LineList HalfPricePromotionHandler::filterGoodsList(const LineList& group, std::optional<long long> scope,
                                                    const BillPromotionInfoDto& promotion) const
{
    LineList kept;
    for (GoodsDetailDto* line : group) {
        // Tested before the scope, so one line of 1.5 pieces empties the result even if that line
        // is not in the promotion.
        if (!line->unitQty.isInteger())
            return {};
        if (isGoodsInPromotion(*line, scope, promotion))
            kept.push_back(line);
    }
    return kept;
}

bool HalfPricePromotionHandler::executeHalfPricePromotion(const LineList& group, const BillPromotionInfoDto& promotion)
{
    if (group.empty())
        return false;
    GoodsDetailDto* cheapest = nullptr;
    GoodsDetailDto* reusable = nullptr;
    Decimal total;
    // Walking backwards with a strict comparison, equal prices keep the line nearest the group's
    // end: for prices 10, 8, 8 the third line is the cheapest. The marked line is overwritten on
    // each match, so the one nearest the start is reused.
    for (auto it = group.rbegin(); it != group.rend(); ++it) {
        GoodsDetailDto* line = *it;
        if (!cheapest || line->currencyPrice < cheapest->currencyPrice)
            cheapest = line;
        if (line->promotionGift)
            reusable = line;
        total += line->unitQty;
    }
    // Two lines of one piece each are enough, as the quantities are summed over the group. Below
    // two nothing on the lines is changed, apart from the hint.
    if (total < Decimal(2)) {
        addGoodsListHint(false, group, hintOf(promotion));
        return false;
    }
    // An earlier half-price line is reused only while its price equals the cheapest. If it costs
    // 12 and a line at 8 has joined, it returns to its discounted price and the half-price piece
    // is taken from the 8 line. It still goes into executedGoodsGiftSet, otherwise
    // removeNotExecutedGoodsGift would wipe the promotion the loop below sets on it.
    if (reusable && reusable->currencyPrice != cheapest->currencyPrice) {
        resetToDiscountPriceAndCleanPromotion(*reusable, comboDetailsOf(*reusable));
        executedGoodsGiftSet.insert(reusable);
        reusable = nullptr;
    }
    for (GoodsDetailDto* line : group) {
        const LineList details = comboDetailsOf(*line);
        PromotionUtil::setGoodsPromotion(*line, promotion);
        for (GoodsDetailDto* d : details)
            PromotionUtil::setGoodsPromotion(*d, promotion);
        // Comes before setPreferential, since re-applying discounts clears the line's entries and
        // would take the promotion's entry with them.
        if (isValidVip && !promotion.vipRights)
            discount_.handleGoodsDiscountByPreferentialInfo(details, false, *line, isValidVip);
        // The reused line is left out because its entry, with the real reduction, is written at
        // the end.
        if (line != reusable)
            PromotionUtil::setPreferential(*line, promotion, Decimal(0), details);
    }
    GoodsDetailDto* half = reusable;
    LineList halfDetails = reusable ? comboDetailsOf(*reusable) : LineList{};
    if (!half)
        getOrGenerateGift(
            *cheapest,
            [&](GoodsDetailDto& line, const LineList& details) {
                half = &line;
                halfDetails = details;
            },
            promotion);
    // Read only now, as getOrGenerateGift may have split the line and re-applied its discounts,
    // which changes discountTotal. A piece with a discounted total of 30 is sold for 15.
    const Decimal halfTotal = mul(half->discountTotal, Decimal::parseOr0("0.5"), Places::Total);
    PromotionUtil::setTotalAndSetPreferential(*half, promotion, halfTotal, halfDetails);
    executedGoodsGiftSet.insert(half);
    return true;
}

void HalfPricePromotionHandler::getOrGenerateGift(GoodsDetailDto& cheapest,
                                                  const std::function<void(GoodsDetailDto&, const LineList&)>& onGift,
                                                  const BillPromotionInfoDto& promotion)
{
    const LineList details = comboDetailsOf(cheapest);
    if (cheapest.unitQty <= Decimal(1)) {
        // The details of a half-price combo carry the row's mark, as the
        // details made for a split-off piece do: a bill repriced again (the
        // piece now found as a one-piece line) saves the same marks.
        cheapest.promotionGift = true;
        for (GoodsDetailDto* d : details)
            d->promotionGift = true;
        onGift(cheapest, details);
        return;
    }
    // The piece is taken off first, because the steps below work from the reduced source: 3 pieces
    // become 2 here and 1 on the new line. The new line is not made as a gift and keeps its batch
    // information.
    cheapest.unitQty -= Decimal(1);
    DiscountUtil::resetDiscountTo1(cheapest, details, false);
    PromotionUtil::GiftOptions options;
    options.isGift = false;
    options.cleanBatchInfo = false;
    GoodsDetailDto* half = lines.stage(PromotionUtil::generateGiftFromGoods(cheapest, promotion, options));
    passLastSerialNo(cheapest, *half);
    LineList halfDetails;
    // The combo header's total shrank with its quantity, so its details are brought in line with
    // it before the new row's details are generated from them.
    if (GoodsTool::isComboRow(cheapest)) {
        ComboPreferentialTool::handleComboDetail(
            cheapest, details, [](const GoodsDetailDto& l) { return l.currencyTotal; },
            [](GoodsDetailDto& l, const Decimal& v) { GoodsTotalUtil::onCurrencyTotalChange(l, v); });
        for (auto& d : PromotionUtil::generateGiftComboDetailsFromGoods(*half, details, promotion, false, false,
                                                                        passLastSerialNo))
            halfDetails.push_back(lines.stage(std::move(d)));
        // Files the new details under the new row's own combo row id, so that the split-off row
        // has an entry in the map like other combo rows.
        comboDetailsMap[half->comboRowId] = halfDetails;
    }
    // Taken before either line is discounted again, because re-applying clears the source's
    // entries. Both lines then get the same recorded discounts; without a valid VIP the record is
    // empty.
    const auto recorded = isValidVip ? DiscountUtil::getDiscountFromPreferentialHelper(details, cheapest)
                                     : DiscountUtil::RecordedDiscounts{};
    discount_.handleGoodsDiscountByPreferentialInfo(details, promotion.vipRights, cheapest, isValidVip, recorded, false);
    discount_.handleGoodsDiscountByPreferentialInfo(halfDetails, promotion.vipRights, *half, isValidVip, recorded, false);
    // Re-applying the discounts cleared the source line's entries: it gets
    // back its "goodsPromotion" entry of 0, as on every later run, where it
    // is no longer split (its points follow the promotion either way).
    PromotionUtil::setPreferential(cheapest, promotion, Decimal(0), details);
    // The header goes first and its details follow, so the split-off combo stays together behind
    // the source line.
    LineList placed{half};
    placed.insert(placed.end(), halfDetails.begin(), halfDetails.end());
    insertGiftAfterGoods(placed, cheapest);
    onGift(*half, halfDetails);
}

// Cleans the promotion first, then copies the discounted price, rate and total into the promoted
// ones. The details get the same treatment as the row, so a combo and its parts stay in step.
void HalfPricePromotionHandler::resetToDiscountPriceAndCleanPromotion(GoodsDetailDto& line, const LineList& details)
{
    const auto reset = [](GoodsDetailDto& l) {
        PromotionUtil::cleanGoodsPromotion(l, false);
        GoodsPriceUtil::onPromotedPriceChange(l, l.discountPrice, l.discount, l.discountTotal);
    };
    reset(line);
    for (GoodsDetailDto* d : details)
        reset(*d);
}

void HalfPricePromotionHandler::removeNotExecutedGoodsGift()
{
    if (!existedGoodsGiftList)
        return;
    // A line no longer on the bill is skipped. Clearing the list afterwards makes a second call do
    // nothing.
    for (GoodsDetailDto* line : *existedGoodsGiftList)
        if (!executedGoodsGiftSet.contains(line) && lines.find(line) != goodsList.end())
            resetToDiscountPriceAndCleanPromotion(*line, comboDetailsOf(*line));
    existedGoodsGiftList->clear();
}

} // namespace pricing
