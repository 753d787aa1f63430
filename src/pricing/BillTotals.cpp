/*
 * Sums goods lines and writes the results into the bill's head fields. A sale or sale return has
 * one list summed and copied into the head; an exchange has both lists summed and the head set to
 * outgoing minus incoming, so its totals turn negative when the goods taken back are worth more.
 * Head fields are partly decimals and partly texts, and asFloating and floatingText settle the
 * form in which such a value is written.
 */
#include "core/NumberText.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/PriceArith.h"
#include "pricing/lines/LineKinds.h"

namespace pricing {

using core::Decimal;
using model::GoodsDetailDto;

namespace {

const QString totalsZeroKey = QStringLiteral("0");

// A head field the bill writes as a floating-point number keeps at least one
// decimal place, so that a whole amount is written "5.0" as before.
Decimal asFloating(const Decimal& v) { return v.scale() < 1 ? v.setScale(1) : v; }

// The text a floating-point amount prints as: "12.0", "-3.5".
QString floatingText(const Decimal& v) { return core::NumberText::qOfDouble(v.toDouble()); }

} // namespace

BackSumAllTotal BillTool::calculateBackSumAllTotal(const std::vector<GoodsDetailDto>& lines)
{
    BackSumAllTotal s;
    for (const auto& line : lines) {
        if (line.unitQty.isZero())
            continue;
        // Quantity and money come from different lines: a combo of 2 whose details hold 2 and 4
        // units adds 2 to qty, not 8, and its header is skipped for the money below.
        if (line.comboRow || line.comboDetailId == totalsZeroKey || line.comboRowParId == totalsZeroKey)
            s.qty += line.unitQty;
        if (line.comboRow)
            continue; // its money is counted through its details
        s.currencyTotal += line.currencyTotal;
        s.preferentialDiscount += line.preferentialDiscount;
        s.currencyPreferentialTotal += line.currencyPreferentialTotal;
        s.currencyDisedTaxedTotal += line.currencyDisedTaxedTotal;
        s.posCurrencyDisedTaxedTotal += line.posCurrencyDisedTaxedTotal;
        s.currencyOrderPreferentialAllotTotal += line.currencyOrderPreferentialAllotTotal;
        // Signs are dropped line by line, so 3 and -3 add up to 6 and do not cancel out.
        s.givePreferentialTotal += line.givePreferentialTotal.abs();
        s.currencyPtypePreferentialTotal += line.currencyPtypePreferentialTotal;
    }
    return s;
}

BackSumAllTotal BillTool::reCalcStatisticSaleOrSaleBack(model::GoodsBillDto& bill, model::BillType type)
{
    // Any other type is read from the lines coming in.
    const bool out = type == model::BillType::SaleBill || type == model::BillType::SaleChangeBill;
    const BackSumAllTotal s = calculateBackSumAllTotal(out ? bill.outDetail : bill.inDetail);
    bill.currencyOrderPreferentialAllotTotal = asFloating(s.currencyOrderPreferentialAllotTotal);
    bill.currencyGivePreferentialTotal = asFloating(s.givePreferentialTotal);
    bill.currencyPtypePreferentialTotal = asFloating(s.currencyPtypePreferentialTotal);
    bill.discountPreferential = s.preferentialDiscount.toQString();
    bill.currencyBillTotal = s.currencyDisedTaxedTotal.toQString();
    bill.posCurrencyBillTotal = s.posCurrencyDisedTaxedTotal.toQString();
    return s;
}

std::map<QString, BackSumAllTotal> BillTool::reCalcStatisticChangeBill(model::GoodsBillDto& bill)
{
    const BackSumAllTotal o = calculateBackSumAllTotal(bill.outDetail);
    const BackSumAllTotal n = calculateBackSumAllTotal(bill.inDetail);
    // Outgoing minus incoming, to the places of a total: 100 going out and 30 coming back leave
    // 70.
    const auto diff = [](const Decimal& a, const Decimal& b) { return sub(a, b, Places::Total); };
    bill.currencyOrderPreferentialAllotTotal =
        asFloating(diff(o.currencyOrderPreferentialAllotTotal, n.currencyOrderPreferentialAllotTotal));
    bill.discountPreferential = floatingText(diff(o.preferentialDiscount, n.preferentialDiscount));
    bill.currencyBillTotal = floatingText(diff(o.currencyDisedTaxedTotal, n.currencyDisedTaxedTotal));
    bill.currencyGivePreferentialTotal = asFloating(diff(o.givePreferentialTotal, n.givePreferentialTotal));
    bill.currencyPtypePreferentialTotal =
        asFloating(diff(o.currencyPtypePreferentialTotal, n.currencyPtypePreferentialTotal));
    // The incoming sums are also kept on their own; giftTotalPreferentialShareCalculate adds
    // sumPosInDetailTotal back to the bill total of an exchange.
    bill.sumInDetailTotal = asFloating(n.currencyDisedTaxedTotal);
    bill.sumInDetailGiveTotal = asFloating(n.givePreferentialTotal);
    bill.sumPosInDetailTotal = asFloating(n.posCurrencyDisedTaxedTotal);
    // Reads back two head fields set above, so it has to stay after them: a bill total of 70.0 and
    // a gift total of 5.0 give 75.
    bill.posCurrencyBillTotal =
        (Decimal::parseOr0(bill.currencyBillTotal) + bill.currencyGivePreferentialTotal).toQString();
    return {{QStringLiteral("inDetail"), n}, {QStringLiteral("outDetail"), o}};
}

} // namespace pricing
