/*
 * Sets a bill's head totals by the routine that fits its type, and works out the money on which
 * score is given. The score base of an exchange is the head total written earlier as text, so
 * reCalcStatistic has to run before getGiveScoreMoney there; a sale is summed afresh from its
 * outgoing lines.
 */
#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/lines/LineKinds.h"
#include "pricing/points/ScoreAccrual.h"
#include "pricing/promotion/PromotionUtil.h"

namespace pricing {

using core::Decimal;
using model::GoodsDetailDto;

namespace {

const QString statisticsZeroKey = QStringLiteral("0");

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
        // A combo enters through its header row here, unlike in calculateBackSumAllTotal, which
        // takes the money from the details.
        const bool topLevel =
            line.comboRow || line.comboDetailId == statisticsZeroKey || line.comboRowParId == statisticsZeroKey;
        if (topLevel && PromotionUtil::checkPromotionGoodsScoreVerify(line) && ScoreAccrualUtil::accrues(rules, line))
            money += line.posCurrencyDisedTaxedTotal;
    }
    return money;
}

} // namespace pricing
