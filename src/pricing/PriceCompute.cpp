/*
 * Recomputes the money fields of a goods line after one edit. onValueChange turns the text into a
 * number, hands it to the handler of the edit's kind and ends with closingSteps, which fixes the
 * fields to their configured places. The handlers read fields they have just written, so the order
 * of their statements matters. Tax enters through the virtual untaxedValues, and the tax amount is
 * then the difference of the two totals. BillPriceComputeHelper picks the calculator and, for a
 * line from a source bill, renews the bill-level share before the edit.
 */
#include "pricing/PriceCompute.h"

#include "core/FormatError.h"
#include "core/StringUtil.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/PriceArith.h"

namespace pricing {

using core::Decimal;
using Kind = model::PtypePopValueChangeType;

namespace {

Decimal numberOf(const QString& value)
{
    auto parsed = Decimal::parse(value.trimmed());
    if (!parsed)
        throw core::FormatError("not a number: " + value.toStdString());
    return *parsed;
}

// Takes a display text back into a number, so that the field holds exactly what is shown. A text
// that does not parse gives 0.
Decimal readBack(const QString& text) { return Decimal::parseOr0(text); }

} // namespace

// Without tax both sides are equal, so the tax taken as their difference comes out as 0.
void PriceComputeWithNoTax::untaxedValues(model::GoodsDetailDto& line)
{
    line.currencyDisedPrice = line.currencyDisedTaxedPrice;
    line.currencyDisedTotal = line.currencyDisedTaxedTotal;
}

void PriceComputeWithTaxAndPtypeInTax::untaxedValues(model::GoodsDetailDto& line)
{
    TaxUtil::calculateDisedPriceAndTotal(line);
}

// Rate = discounted total / list total, so 80 of 100 gives 0.8. div() answers 0 for a list total
// of 0, which would read as the rate of a gift, so such a line gets 1 instead.
void PriceComputeWithNoTax::rate(model::GoodsDetailDto& line)
{
    Decimal d = div(line.discountTotal, line.currencyTotal, Places::Discount);
    if (d.isZero() && line.currencyTotal.isZero())
        d = Decimal(1);
    line.discount = readBack(DecimalDisplayHelper::getDiscountFixed(d));
    line.orgDiscount = line.discount;
}

// Taking the tax as a difference keeps untaxed total plus tax equal to the taxed total, with no
// rounding gap. Unlike rate(), the last rate stays 0 when the list total is 0.
void PriceComputeWithNoTax::taxAndLastRate(model::GoodsDetailDto& line)
{
    line.currencyTaxTotal = sub(line.currencyDisedTaxedTotal, line.currencyDisedTotal, Places::Total);
    line.lastDiscount = readBack(DecimalDisplayHelper::getDiscountFixed(
        div(line.posCurrencyDisedTaxedTotal, line.currencyTotal, Places::Discount)));
}

// Adds up what was taken off. With a list total of 100, a discount of 10, a bill-level share of 5
// and a gift total of 2, the preferential total is 17 and the final total 83; the pos total adds
// the 2 back and is 85.
void PriceComputeWithNoTax::finalTotalByShares(model::GoodsDetailDto& line)
{
    line.currencyPreferentialTotal =
        line.preferentialDiscount + line.currencyOrderPreferentialAllotTotal + line.currencyGivePreferentialTotal.abs();
    line.currencyDisedTaxedTotal = sub(line.currencyTotal, line.currencyPreferentialTotal, Places::Total);
    line.posCurrencyDisedTaxedTotal = add(line.currencyDisedTaxedTotal, line.currencyGivePreferentialTotal, Places::Total);
}

// An undiscounted line copies its list price, because dividing a rounded total can miss it. At two
// places, 1.25 x 0.333 gives 0.42, and 0.42 / 0.333 gives 1.26. In the other branch a quantity of
// 0 gives a price of 0.
void PriceComputeWithNoTax::finalPriceByTotal(model::GoodsDetailDto& line)
{
    if (line.discount == Decimal(1) && line.currencyPreferentialTotal.isZero()) {
        line.currencyDisedTaxedPrice = line.currencyPrice;
    } else {
        line.currencyDisedTaxedPrice = div(line.currencyDisedTaxedTotal, line.unitQty, Places::Price);
        line.posCurrencyDisedTaxedPrice = div(line.posCurrencyDisedTaxedTotal, line.unitQty, Places::Price);
    }
    line.currencyDisedTaxedPrice = readBack(DecimalDisplayHelper::getPriceFixed(line.currencyDisedTaxedPrice));
}

// Keeps the unit prices and rebuilds the totals from them. Price and rate edits also end here with
// the quantity unchanged, which makes their totals agree with the rounded unit prices.
void PriceComputeWithNoTax::onQtyChange(model::GoodsDetailDto& line, const Decimal& qty)
{
    line.unitQty = qty;
    line.discountTotal = mul(line.discountPrice, line.unitQty, Places::Total);
    line.currencyTotal = mul(line.currencyPrice, line.unitQty, Places::Total);
    line.preferentialDiscount = sub(line.currencyTotal, line.discountTotal, Places::Total);
    line.currencyDisedTaxedTotal = mul(line.currencyDisedTaxedPrice, line.unitQty, Places::Total);
    // Needs the taxed total set just above; the tax below needs the untaxed total set here.
    untaxedValues(line);
    line.currencyTaxTotal = sub(line.currencyDisedTaxedTotal, line.currencyDisedTotal, Places::Total);
    line.costTotal = mul(line.costPrice, line.unitQty, Places::Total);
    taxAndLastRate(line);
}

// A new list price drops the earlier discount: a line at 10 with rate 0.8 that is set to 12 sells
// at 12 with rate 1.
void PriceComputeWithNoTax::onPriceChange(model::GoodsDetailDto& line, const QString& value)
{
    line.currencyPrice = readBack(DecimalDisplayHelper::getPriceFixed(value));
    line.currencyTotal = mul(line.currencyPrice, line.unitQty, Places::Total);
    line.discountPrice = line.currencyPrice;
    line.discountTotal = mul(line.discountPrice, line.unitQty, Places::Total);
    // Both totals are equal here, so the rate becomes 1, also when they are 0. The final price
    // below therefore equals the new list price.
    rate(line);
    line.currencyDisedTaxedPrice =
        readBack(DecimalDisplayHelper::getPriceFixed(mul(line.currencyPrice, line.discount, Places::Price)));
    onQtyChange(line, line.unitQty);
}

void PriceComputeWithNoTax::onDiscountChange(model::GoodsDetailDto& line, const Decimal& d)
{
    line.discount = d;
    line.orgDiscount = d;
    line.currencyTotal = mul(line.currencyPrice, line.unitQty, Places::Total);
    line.discountTotal = mul(line.currencyTotal, line.discount, Places::Total);
    // At rate 1 the list price is copied, which avoids division rounding and keeps the price when
    // the quantity is 0.
    line.discountPrice =
        line.discount == Decimal(1) ? line.currencyPrice : div(line.discountTotal, line.unitQty, Places::Price);
    line.currencyDisedTaxedTotal = mul(line.currencyTotal, line.discount, Places::Total);
    finalPriceByTotal(line);
    untaxedValues(line);
    line.currencyTaxTotal = sub(line.currencyDisedTaxedTotal, line.currencyDisedTotal, Places::Total);
    line.preferentialDiscount = sub(line.currencyTotal, line.discountTotal, Places::Total);
    taxAndLastRate(line);
    // Rounds the totals to whole unit prices. At two places, 1.99 x 7 at rate 0.9 gives 13.93,
    // then 12.54 and a unit price of 1.79; this call turns the 12.54 into 1.79 x 7 = 12.53.
    onQtyChange(line, line.unitQty);
}

// The entered price becomes both the discounted and the final price, and the rate follows from it:
// list price 10, quantity 2 and an entered 8 give totals of 20 and 16, a rate of 0.8 and a
// discount of 4.
void PriceComputeWithNoTax::onDisedTaxedPriceChange(model::GoodsDetailDto& line, const Decimal& price)
{
    line.currencyDisedTaxedPrice = price;
    line.discountPrice = price;
    line.discountTotal = mul(line.discountPrice, line.unitQty, Places::Total);
    line.discount = div(line.discountTotal, line.currencyTotal, Places::Discount);
    line.currencyTotal = mul(line.currencyPrice, line.unitQty, Places::Total);
    line.currencyDisedTaxedTotal = mul(line.currencyDisedTaxedPrice, line.unitQty, Places::Total);
    // Derives the rate again now that the list total is fresh; the division above used the total
    // the line held before.
    rate(line);
    untaxedValues(line);
    line.currencyTaxTotal = sub(line.currencyDisedTaxedTotal, line.currencyDisedTotal, Places::Total);
    line.preferentialDiscount = sub(line.currencyTotal, line.discountTotal, Places::Total);
    taxAndLastRate(line);
}

// Changes the discounted side alone. The final price, final total and tax keep their values until
// a later share or gift total edit takes the new preferentialDiscount in through
// finalTotalByShares.
void PriceComputeWithNoTax::onDiscountPriceChange(model::GoodsDetailDto& line, const Decimal& price)
{
    line.discountPrice = price;
    line.discountTotal = mul(line.discountPrice, line.unitQty, Places::Total);
    line.discount = div(line.discountTotal, line.currencyTotal, Places::Discount);
    line.preferentialDiscount = sub(line.currencyTotal, line.discountTotal, Places::Total);
    rate(line);
}

// The share replaces the old one and is not added to it, so setting the same share again does not
// take it off twice.
void PriceComputeWithNoTax::onPreferentialShareChange(model::GoodsDetailDto& line, const Decimal& share)
{
    line.currencyOrderPreferentialAllotTotal = share;
    finalTotalByShares(line);
    finalPriceByTotal(line);
    untaxedValues(line);
    taxAndLastRate(line);
}

void PriceComputeWithNoTax::onGiftTotalChange(model::GoodsDetailDto& line, const Decimal& total)
{
    line.givePreferentialTotal = total;
    line.currencyGivePreferentialTotal = total;
    finalTotalByShares(line);
    finalPriceByTotal(line);
    untaxedValues(line);
    taxAndLastRate(line);
}

void PriceComputeWithNoTax::closingSteps(model::GoodsDetailDto& line)
{
    using H = DecimalDisplayHelper;
    // Taken from the totals, so it covers whatever lowered the final total, whichever handler ran.
    line.currencyPreferentialTotal = sub(line.currencyTotal, line.currencyDisedTaxedTotal, Places::Total);
    line.costPrice = readBack(H::getPriceFixed(line.costPrice));
    line.currencyPrice = readBack(H::getPriceFixed(line.currencyPrice));
    line.preferentialDiscount = readBack(H::getPriceFixed(line.preferentialDiscount));
    line.currencyDisedTaxedPrice = readBack(H::getPriceFixed(line.currencyDisedTaxedPrice));
    line.discountPrice = readBack(H::getPriceFixed(line.discountPrice));
    line.discount = readBack(H::getDiscountFixed(line.discount));
    line.currencyDisedTaxedTotal = readBack(H::getTotalFixed(line.currencyDisedTaxedTotal));
    line.discountTotal = readBack(H::getTotalFixed(line.discountTotal));
    line.unitQty = readBack(H::getQtyFixed(line.unitQty));
}

void PriceComputeWithNoTax::onValueChange(model::GoodsDetailDto& line, Kind kind, const QString& value)
{
    switch (kind) {
    case Kind::Qty: onQtyChange(line, numberOf(value)); break;
    case Kind::PRICE: onPriceChange(line, value); break;
    case Kind::DISCOUNT: onDiscountChange(line, numberOf(value)); break;
    // A gift is a rate of 0 with the list price kept: 2 pieces at 5 keep a list total of 10, and
    // the whole 10 becomes preferentialDiscount.
    case Kind::Gift:
        line.currencyDisedTaxedPrice = Decimal(0);
        onDiscountChange(line, Decimal(0));
        break;
    case Kind::DISCOUNT_TAXED_PRICE: onDisedTaxedPriceChange(line, numberOf(value)); break;
    case Kind::DISCOUNT_PRICE: onDiscountPriceChange(line, numberOf(value)); break;
    case Kind::PREFERENTIAL_SHARE: onPreferentialShareChange(line, numberOf(value)); break;
    case Kind::giftTotal: onGiftTotalChange(line, numberOf(value)); break;
    // Other kinds change no value of their own, but the line still goes through the closing steps.
    default: break;
    }
    closingSteps(line);
}

std::optional<BillPriceComputeHelper> BillPriceComputeHelper::create(QString* error)
{
    const auto& config = DecimalDisplayHelper::config();
    if (!config.sysGlobalEnabledTax)
        return BillPriceComputeHelper(std::make_shared<PriceComputeWithNoTax>());
    if (config.sysGlobalEnabledSaleTax)
        return BillPriceComputeHelper(std::make_shared<PriceComputeWithTaxAndPtypeInTax>());
    if (error)
        *error = unsupported;
    return std::nullopt;
}

void BillPriceComputeHelper::reCalculate(model::GoodsDetailDto& line, Kind kind, const QString& value)
{
    using core::StringUtil;
    // The unit has to match because the remaining quantity is compared with the line's quantity
    // directly, without conversion.
    const bool fromSource = StringUtil::isNotZeroOrEmpty(line.sourceDetailId.value_or(QString()))
                            && StringUtil::isNotZeroOrEmpty(line.remainUnitQty.value_or(QString()))
                            && StringUtil::isNotZeroOrEmpty(line.remainCurrencyPreferentialShare.value_or(QString()))
                            && line.unitId == line.orgUnitId;
    if (fromSource && !line.gift) {
        const Decimal remainShare = Decimal::parseOr0(line.remainCurrencyPreferentialShare.value_or(QString()));
        if (remainShare > Decimal(0)) {
            // For a quantity edit the line still holds the old quantity, so the new one is read
            // from the text.
            const Decimal q = kind == Kind::Qty ? numberOf(value) : line.unitQty;
            const Decimal remainQty = Decimal::parseOr0(*line.remainUnitQty);
            // With a remaining share of 10 on 3 pieces, taking 1 gives 3.33 at two places. Taking
            // 3 or more gives the whole 10, so no rounding rest stays behind.
            const Decimal share = q >= remainQty ? remainShare
                                                 : div(mul(remainShare, q, Places::Price), remainQty, Places::Total);
            priceCompute->onPreferentialShareChange(line, share);
        }
    }
    priceCompute->onValueChange(line, kind, value);
}

} // namespace pricing
