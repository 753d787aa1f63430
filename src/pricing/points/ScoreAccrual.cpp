/*
 * Decides whether a goods line earns member points by matching it against the goods list of the
 * points rules; accrues reads that list as the goods that earn or as the goods left out, depending
 * on the accrual type.
 */
#include "pricing/points/ScoreAccrual.h"

#include <algorithm>

namespace pricing {

using core::Decimal;

bool ScoreAccrualUtil::isListedGoods(const settings::ScoreConfiguration& rules, const model::GoodsDetailDto& line)
{
    // Without a list nothing counts as listed, so accrual 2 earns on no line and accrual 3 on
    // every line.
    if (!rules.ssVipScoreConfigurationPtype)
        return false;
    const QString sku = line.skuId.value_or(QString());
    return std::any_of(rules.ssVipScoreConfigurationPtype->begin(), rules.ssVipScoreConfigurationPtype->end(),
                       [&](const settings::SsVipScoreConfigurationPtype& p) {
                           return p.ptypeId.value_or(QString()) == line.ptypeId
                               && p.skuId.value_or(QString()) == sku
                               && p.unitId.value_or(QString()) == line.unitId;
                       });
}

bool ScoreAccrualUtil::accrues(const settings::ScoreConfiguration* rules, const model::GoodsDetailDto& line)
{
    if (!rules)
        return true;
    // Unlike missing rules, rules without an accrual type let no line earn.
    if (!rules->scoreAccrualType)
        return false;
    const Decimal& accrual = *rules->scoreAccrualType;
    if (accrual == Decimal(1))
        return true;
    if (accrual == Decimal(2))
        return isListedGoods(*rules, line);
    if (accrual == Decimal(3))
        return !isListedGoods(*rules, line);
    return false;
}

} // namespace pricing
