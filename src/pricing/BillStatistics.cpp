#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/lines/LineKinds.h"
#include "pricing/points/ScoreAccrual.h"

namespace pricing {

using core::Decimal;
using model::GoodsDetailDto;
using model::Preferential;

namespace {

const QString statisticsZeroKey = QStringLiteral("0");

// Whether the promotions let a line earn points: gifts and combo details
// never do; a promoted line (or one with a bill promotion share above 0)
// only when its promotion says so.
bool promotionsLetEarn(const GoodsDetailDto& line)
{
    if (line.gift || GoodsTool::isComboDetail(line))
        return false;
    if (line.preferentialHelp.contains(wireText(Preferential::goodsPromotion)))
        return line.calIntegral;
    const auto* billPromotion = line.preferentialHelp.find(Preferential::billPromotion);
    if (!billPromotion || billPromotion->total <= Decimal(0))
        return true;
    return line.calIntegral;
}

} // namespace

void BillTool::reCalcStatistic(model::GoodsBillDto& bill, model::BillType type)
{
    if (type == model::BillType::SaleBill || type == model::BillType::SaleBackBill)
        reCalcStatisticSaleOrSaleBack(bill, type);
    else
        reCalcStatisticChangeBill(bill);
}

Decimal BillTool::getGiveScoreMoney(model::BillType type, const model::GoodsBillDto& bill,
                                    const settings::ScoreConfiguration* rules)
{
    switch (type) {
    case model::BillType::SaleChangeBill: return Decimal::parseOr0(bill.currencyBillTotal);
    case model::BillType::SaleBill: return calSaleGiveScoreMoney(bill, rules);
    default: return Decimal(0);
    }
}

Decimal BillTool::calSaleGiveScoreMoney(const model::GoodsBillDto& bill, const settings::ScoreConfiguration* rules)
{
    Decimal money;
    for (const auto& line : bill.outDetail) {
        const bool topLevel =
            line.comboRow || line.comboDetailId == statisticsZeroKey || line.comboRowParId == statisticsZeroKey;
        if (topLevel && promotionsLetEarn(line) && ScoreAccrualUtil::accrues(rules, line))
            money += line.posCurrencyDisedTaxedTotal;
    }
    return money;
}

} // namespace pricing
