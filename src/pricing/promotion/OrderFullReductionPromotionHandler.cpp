/*
 * Takes an order-level reduction off the goods in scope once their amount or piece count reaches a
 * threshold. handlePromotion sums the lines in scope, asks the condition mixin what was won, files
 * a hint towards the next threshold, and turns the win into a sum of money.
 * sharePreferentialToGoods then spreads that sum over the lines, lowering their promoted totals
 * and recording each share. It works on promoted totals, so reductions already made by earlier
 * promotions count.
 */
#include "pricing/promotion/OrderFullReductionPromotionHandler.h"

#include "core/StringUtil.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/goodsbill/PreferentialHelper.h"
#include "pricing/ComboShares.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/PriceArith.h"

#include <algorithm>

namespace pricing {

using core::Decimal;
using core::StringUtil;
using model::BillPromotionInfoDto;
using model::GoodsDetailDto;

OrderFullReductionPromotionHandler::OrderFullReductionPromotionHandler(std::vector<PromotionRef> promotions,
                                                                       PromotionLines& l, bool validVip,
                                                                       ComboDetailMap details,
                                                                       DiscountUtil::VipPriceOf vipPrice)
    : PromotionHandler(PromotionType::orderFullReduction, std::move(promotions), l, validVip, std::move(details),
                       std::move(vipPrice))
{
}

void OrderFullReductionPromotionHandler::setGoodsTotal(GoodsDetailDto& line, const Decimal& total)
{
    GoodsTotalUtil::onPromotedTotalChange(line, total);
}

void OrderFullReductionPromotionHandler::handlePromotion(LineList& candidates, const BillPromotionInfoDto& promotion)
{
    const auto scopeRule = parseStrategyRule(firstStrategy(promotion, 0));
    const auto measureRule = parseStrategyRule(firstStrategy(promotion, 1));
    const auto rule = parseStrategyRule(firstStrategy(promotion, 2));
    // The types of the measure and the rule are dereferenced below and the first condition is
    // read, so these must exist. The scope's type may be missing and is passed on empty.
    if (!scopeRule || !measureRule || !rule || rule->conditionList.empty() || !rule->type || !measureRule->type)
        return;
    const std::optional<long long> scope = scopeRule->type;
    const long long measure = *measureRule->type;
    const ConditionListBean& first = rule->conditionList.front();

    LineList left;
    LineList shareList;
    Decimal amount;
    Decimal pieces;
    for (GoodsDetailDto* line : candidates) {
        if (!isGoodsInPromotion(*line, scope, promotion)) {
            left.push_back(line);
            continue;
        }
        // A line with a negative promoted total takes no share and doesn't lower the amount, but
        // its quantity still counts in the pieces and it is consumed with the others.
        if (line->promotedTotal >= Decimal(0)) {
            shareList.push_back(line);
            amount = add(amount, line->promotedTotal, Places::Total);
        }
        pieces = add(pieces, line->unitQty, Places::Qty);
    }
    const Decimal base = measure == 1 ? pieces : amount;
    std::optional<model::PromotionHints> hint;
    const RuleNumber won = PromotionConditionMixin::getGiftCountByMultipleGoods(
        *rule, first,
        [&](const RuleNumber& remaining, const RuleNumber& next) {
            hint = generateHints(remaining, measure, next, rule->type, promotion);
        },
        base);
    // Filed before the threshold test, so a bill that has won nothing yet can still show what is
    // left to buy. The list is created on first use.
    if (hint) {
        if (!goodsBill.promotionHints)
            goodsBill.promotionHints.emplace();
        goodsBill.promotionHints->push_back(*hint);
    }
    // Below the first threshold the candidates are left untouched, free for other promotions.
    if (base < first.conditionTotal.value)
        return;
    // From here the lines in scope are consumed, even if the reduction turns out to be zero.
    candidates = std::move(left);

    Decimal reduction;
    // For type 1 the value won is the part still to be paid: 200 at 0.8 gives 200 - 160 = 40 off.
    // Otherwise it is money, capped at the amount: 50 off goods worth 30 takes 30.
    if (*rule->type == 1)
        reduction = sub(amount, mul(amount, won.value, Places::Total), Places::Total);
    else
        reduction = std::min(won.value, amount);
    if (reduction <= Decimal(0))
        return;
    for (GoodsDetailDto* line : shareList) {
        // A line without an earlier promotion takes over this promotion's points flag. One that
        // already has a promotion earns points only if both allow it.
        if (StringUtil::isZeroOrEmpty(line->promotionId))
            line->calIntegral = promotion.calIntegral;
        else
            line->calIntegral = line->calIntegral && promotion.calIntegral;
    }
    sharePreferentialToGoods(reduction, shareList, amount, promotion.id);
}

void OrderFullReductionPromotionHandler::sharePreferentialToGoods(Decimal amount, const LineList& shareList,
                                                                  const Decimal& total, const QString& promotionId) const
{
    // Keeps the shares from adding up to more than the lines are worth.
    if (amount > total)
        amount = total;
    shareByTotals(amount, total, shareList, getGoodsTotal, [&](GoodsDetailDto& line, const Decimal& share) {
        // The line's total is lowered first, because handleComboDetail reads the header's new
        // total when it passes the share on. A line at 100 with a share of 25 goes to 75.
        setGoodsTotal(line, sub(getGoodsTotal(line), share, Places::Total));
        // A combo header (however it is marked) passes its share on to its
        // details, which carry the entries, as the goods pass files them.
        if (GoodsTool::isComboRow(line))
            ComboPreferentialTool::handleComboDetail(line, comboDetailsOf(line), getGoodsTotal, setGoodsTotal,
                                                     std::nullopt, preferential, promotionId);
        else
            model::PreferentialHelper::setGoodsPreferential(line, preferential, share, promotionId);
    });
}

std::optional<model::PromotionHints> OrderFullReductionPromotionHandler::generateHints(
    const RuleNumber& remaining, long long measure, const RuleNumber& next, std::optional<long long> ruleType,
    const BillPromotionInfoDto& promotion)
{
    // No hint when nothing is left to buy or there is no further win to announce.
    if (remaining.value <= Decimal(0) || next.value <= Decimal(0))
        return std::nullopt;
    QString text = QStringLiteral("再买") + remaining.text() + (measure != 0 ? QStringLiteral("件") : QStringLiteral("元"))
                   + QStringLiteral(",");
    if (ruleType == 1)
        text += QStringLiteral("可享") + next.text() + QStringLiteral("折");
    else
        text += QStringLiteral("可减") + next.text() + QStringLiteral("元");
    model::PromotionHints h;
    h.promotionId = promotion.id;
    h.promotionType = promotion.promotionType;
    h.typeName = QStringLiteral("订单满减");
    h.hints = text;
    h.showDetail = false;
    return h;
}

} // namespace pricing
