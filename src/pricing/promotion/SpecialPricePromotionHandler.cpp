/*
 * Turns a promotion's strategy entries into a scope, a rule type and an optional rate, then tries
 * to price the candidate lines with them. Each line passes the base class's membership check, and
 * executeGoodsSpecialPrice then prices it in place or refuses it. Lines left unpriced keep their
 * order and replace the candidate list, which is how the caller learns what is still open.
 */
#include "pricing/promotion/SpecialPricePromotionHandler.h"

#include "pricing/PriceArith.h"

namespace pricing {

using core::Decimal;
using model::BillPromotionInfoDto;
using model::GoodsDetailDto;

SpecialPricePromotionHandler::SpecialPricePromotionHandler(std::vector<PromotionRef> promotions, PromotionLines& l,
                                                           bool validVip, ComboDetailMap details,
                                                           DiscountUtil::VipPriceOf vipPrice)
    : PromotionHandler(PromotionType::specialPrice, std::move(promotions), l, validVip, std::move(details),
                       std::move(vipPrice))
{
}

void SpecialPricePromotionHandler::handlePromotion(LineList& candidates, const BillPromotionInfoDto& promotion)
{
    std::optional<long long> scope;
    std::optional<long long> ruleType;
    std::optional<Decimal> rate;
    for (const auto& s : promotion.strategy) {
        // Once scope and rule type are both known the search ends, so the first usable entry of
        // each kind decides.
        if (scope && ruleType)
            break;
        if (s.strategyType == 0 && !scope) {
            if (const auto rule = parseStrategyRule(&s))
                scope = rule->type;
        } else if (s.strategyType == 1 && (!ruleType || !rate)) {
            if (const auto rule = parseStrategyRule(&s)) {
                if (!ruleType)
                    ruleType = rule->type;
                if (!rate && rule->discount)
                    rate = rule->discount->value;
            }
        }
    }
    // An unset optional differs from both numbers, so a missing rule type also leaves here with
    // the candidates untouched. Past this point *ruleType holds a value.
    if (ruleType != 0 && ruleType != 1)
        return;

    LineList stayed;
    for (GoodsDetailDto* line : candidates) {
        bool priced = false;
        const auto execute = [&](GoodsDetailDto& l, const std::optional<Decimal>& value) {
            return executeGoodsSpecialPrice(comboDetailsOf(l), l, value, promotion, *ruleType);
        };
        const bool in = isGoodsInPromotion(
            *line, scope, promotion,
            [&](const model::PromotionPtype& entry, GoodsDetailDto& l, long long s) {
                if (s != 1)
                    return;
                // An entry without a value counts as 0, which both rule types refuse, so its line
                // stays a candidate.
                const QString text = entry.preferential.value_or(QStringLiteral("0")).trimmed();
                priced = execute(l, Decimal::parse(text));
            },
            true);
        // Scope 0 has no price per listed goods, so only a rate can price the line here; with rule
        // type 0 it stays.
        if (in && scope == 0 && ruleType == 1)
            priced = execute(*line, rate);
        if (!priced)
            stayed.push_back(line);
    }
    candidates = std::move(stayed);
}

// Every test comes before the first change, so a false result leaves the line as it was.
bool SpecialPricePromotionHandler::executeGoodsSpecialPrice(const LineList& details, GoodsDetailDto& line,
                                                            const std::optional<Decimal>& value,
                                                            const BillPromotionInfoDto& promotion, long long ruleType)
{
    if (!value)
        return false;
    const Decimal zero(0);
    if (ruleType == 0) {
        const Decimal& price = *value;
        if (promotion.vipRights) {
            if (!(price < line.discountPrice && price > zero))
                return false;
        } else {
            // Both bounds are strict: against a currencyPrice of 10.00, a special price of 8.00 is
            // taken, while 10.00 or 0 is refused.
            if (!(price < line.currencyPrice && price > zero))
                return false;
            DiscountUtil::resetDiscountTo1(line, details);
        }
        PromotionUtil::setPriceAndSetPreferential(line, promotion, price, details);
        return true;
    }
    if (ruleType == 1) {
        const Decimal& rate = *value;
        if (!(rate > zero && rate < Decimal(1)))
            return false;
        // This must run before discountTotal is read below, because the rate applies to the total
        // as this call leaves it. A total of 50.00 at rate 0.8 becomes 40.00.
        handleJoinRightsCardDiscount(line, promotion.vipRights, details);
        PromotionUtil::setTotalAndSetPreferential(line, promotion, mul(line.discountTotal, rate, Places::Total),
                                                  details);
        return true;
    }
    return false;
}

} // namespace pricing
