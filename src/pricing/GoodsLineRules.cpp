/*
 * Recalculates the money fields of a goods line after one of them changes. A change enters at
 * quantity, discount, promotion or final level and runs down through the levels below it, ending
 * with the tax split, so callers need no second call. Totals lead: where a total is given, price
 * and rate are derived from it by rounded division. Entering at a higher level overwrites what
 * lower levels held, which is why a new discount drops an earlier promotion and bill share.
 */
#include "pricing/GoodsLineRules.h"
#include "pricing/lines/LineKinds.h"

#include "pricing/PriceArith.h"

namespace pricing {

using core::Decimal;

void GoodsQtyUtil::onQtyChange(model::GoodsDetailDto& line, const Decimal& qty)
{
    // The quantity must be stored first, as the discount step divides by line.unitQty. The rate
    // survives: price 10 at 0.8 goes from 24 for 3 pieces to 32 for 4.
    line.unitQty = qty;
    line.currencyTotal = mul(line.currencyPrice, qty, Places::Total);
    line.costTotal = mul(line.costPrice, line.unitQty, Places::Total);
    GoodsPriceUtil::onDiscountChange(line, line.discount);
}

void GoodsPriceUtil::onDiscountChange(model::GoodsDetailDto& line, const Decimal& rate)
{
    line.discount = rate;
    // Copying at rate 1 keeps the list price exact; dividing the total by the quantity could
    // return a rounded one.
    if (rate == Decimal(1)) {
        line.discountTotal = line.currencyTotal;
        line.discountPrice = line.currencyPrice;
    } else {
        line.discountTotal = mul(line.currencyTotal, rate, Places::Total);
        line.discountPrice = div(line.discountTotal, line.unitQty, Places::Price);
    }
    onPromotedPriceChange(line, line.discountPrice, rate, line.discountTotal);
}

void GoodsPriceUtil::onDiscountPriceChange(model::GoodsDetailDto& line, const Decimal& price)
{
    line.discountPrice = price;
    Decimal rate(1);
    if (price == line.currencyPrice) {
        line.discountTotal = line.currencyTotal;
    } else {
        // The price stays as given and the rate follows from the totals: 8 for 3 pieces against a
        // list total of 30 gives 24 / 30 = 0.8.
        line.discountTotal = mul(price, line.unitQty, Places::Total);
        rate = div(line.discountTotal, line.currencyTotal, Places::Discount);
    }
    line.discount = rate;
    onPromotedPriceChange(line, price, rate, line.discountTotal);
}

void GoodsTotalUtil::onDiscountTotalChange(model::GoodsDetailDto& line, const Decimal& total)
{
    // The total is kept to the cent and may differ from price times quantity. A total of 21.6 out
    // of 30 for 3 pieces gives rate 0.72 and price 7.2.
    line.discountTotal = total;
    if (total == line.currencyTotal) {
        line.discount = Decimal(1);
        line.discountPrice = line.currencyPrice;
    } else {
        line.discount = div(total, line.currencyTotal, Places::Discount);
        line.discountPrice = div(total, line.unitQty, Places::Price);
    }
    GoodsPriceUtil::onPromotedPriceChange(line, line.discountPrice, line.discount, total);
}

void GoodsTotalUtil::onCurrencyTotalChange(model::GoodsDetailDto& line, const Decimal& total, bool calculateDiscount)
{
    line.currencyTotal = total;
    line.currencyPrice = div(total, line.unitQty, Places::Price);
    // Since the new total equals currencyTotal, this sets the discount back to 1. Without it, the
    // discount and everything below still reflect the old total until the caller runs a later
    // rule.
    if (calculateDiscount)
        onDiscountTotalChange(line, total);
}

void GoodsPriceUtil::onPromotedPriceChange(model::GoodsDetailDto& line, const Decimal& price,
                                           const std::optional<Decimal>& discount, const std::optional<Decimal>& total)
{
    line.promotedPrice = price;
    line.promotedTotal = total ? *total : mul(price, line.unitQty, Places::Total);
    // The first is the whole reduction from list, the second only the promotion's part: list 30,
    // discounted 24 and promoted 20 give 10 and 4.
    line.preferentialDiscount = sub(line.currencyTotal, line.promotedTotal, Places::Total);
    line.currencyPtypePreferentialTotal = sub(line.discountTotal, line.promotedTotal, Places::Total);
    onFinalPriceChange(line, price, line.promotedTotal, line.preferentialDiscount, Decimal(0), discount);
}

void GoodsTotalUtil::onPromotedTotalChange(model::GoodsDetailDto& line, const Decimal& total)
{
    line.promotedTotal = total;
    // No rate is passed, so the final step derives lastDiscount from the totals.
    GoodsPriceUtil::onPromotedPriceChange(line, div(total, line.unitQty, Places::Price), std::nullopt, total);
}

void GoodsPriceUtil::onFinalPriceChange(model::GoodsDetailDto& line, const Decimal& price, const Decimal& total,
                                        const std::optional<Decimal>& allPreferentialTotal,
                                        const std::optional<Decimal>& billPreferentialTotal,
                                        const std::optional<Decimal>& discount)
{
    // The pos pair holds the amount before givePreferentialTotal is taken off, the other pair the
    // amount after it. The arguments may refer to fields of this same line, so do not write those
    // fields before their last use.
    line.posCurrencyDisedTaxedPrice = price;
    line.posCurrencyDisedTaxedTotal = total;
    if (line.givePreferentialTotal.isZero()) {
        line.currencyDisedTaxedTotal = total;
        line.currencyDisedTaxedPrice = price;
    } else {
        line.currencyDisedTaxedTotal = sub(total, line.givePreferentialTotal, Places::Total);
        line.currencyDisedTaxedPrice = div(line.currencyDisedTaxedTotal, line.unitQty, Places::Price);
    }
    line.lastDiscount = discount ? *discount : div(line.currencyDisedTaxedTotal, line.currencyTotal, Places::Discount);
    // Left out, the bill share is what the final total lies below the promoted one: 20 promoted
    // and 18 final give 2. This needs promotedTotal to be current.
    line.currencyOrderPreferentialAllotTotal =
        billPreferentialTotal ? *billPreferentialTotal : sub(line.promotedTotal, total, Places::Total);
    line.currencyPreferentialTotal = allPreferentialTotal
                                         ? *allPreferentialTotal
                                         : sub(line.currencyTotal, line.currencyDisedTaxedTotal, Places::Total);
    TaxUtil::calculateDisedPriceAndTotal(line);
}

void GoodsTotalUtil::onFinalTotalChange(model::GoodsDetailDto& line, const Decimal& total)
{
    GoodsPriceUtil::onFinalPriceChange(line, div(total, line.unitQty, Places::Price), total);
}

void TaxUtil::calculateDisedPriceAndTotal(model::GoodsDetailDto& line)
{
    const auto& config = DecimalDisplayHelper::config();
    if (config.sysGlobalEnabledTax && config.sysGlobalEnabledSaleTax && line.taxRate > Decimal(0)) {
        const Decimal factor = Decimal(1) + quotient(line.taxRate, Decimal(100));
        line.currencyDisedTotal = div(line.currencyDisedTaxedTotal, factor, Places::Total);
        line.currencyDisedPrice = div(line.currencyDisedTotal, line.unitQty, Places::Price);
        // Tax is the remainder, so untaxed total and tax add up exactly: 113 at a rate of 13
        // splits into 100 and 13.
        line.currencyTaxTotal = sub(line.currencyDisedTaxedTotal, line.currencyDisedTotal, Places::Total);
    } else {
        line.currencyDisedPrice = line.currencyDisedTaxedPrice;
        line.currencyDisedTotal = line.currencyDisedTaxedTotal;
        line.currencyTaxTotal = Decimal(0);
    }
}

void TaxUtil::handleComboTaxByGoodsList(std::vector<model::GoodsDetailDto>& lines)
{
    ComboDetailMap details;
    ComboRowMap rows;
    GoodsTool::filterGoodsListAndGetCombo(lines, {.details = &details, .comboMap = &rows});
    // The details' tax must already be calculated. Summing it keeps the row equal to its details
    // despite their separate rounding.
    for (auto& [rowId, row] : rows) {
        Decimal tax;
        for (const auto* d : GoodsTool::getComboDetailsFromMap(*row, details))
            tax += d->currencyTaxTotal;
        row->currencyTaxTotal = tax;
    }
}

} // namespace pricing
