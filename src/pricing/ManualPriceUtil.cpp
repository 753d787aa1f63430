/*
 * Applies prices, rates and quantities set by hand to goods lines and keeps the manual and gift
 * flags in step. Each entry point first lets the line rules recalculate the money fields, then
 * calls setManualPrice, which reads the flags off the result, carries a combo row's totals and
 * flags to its details and updates the entries.
 */
#include "pricing/ManualPriceUtil.h"

#include "model/goodsbill/GoodsBillDto.h"
#include "model/goodsbill/PreferentialHelper.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/PriceArith.h"
#include "pricing/lines/LineKinds.h"
#include "pricing/promotion/PromotionUtil.h"

namespace pricing {

using core::Decimal;
using model::GoodsDetailDto;
using model::Preferential;

namespace {

// The entries follow the manual flag: a manual line leaves its promotion and
// every other entry behind and records what the hand-set price took off.
void setManualEntry(GoodsDetailDto& line)
{
    // Only the manual entry goes here; member, card and coupon entries of a line that is not
    // manual stay.
    if (!line.manualPrice) {
        line.preferentialHelp.remove(Preferential::manualPrice);
        return;
    }
    PromotionUtil::cleanGoodsPromotion(line);
    line.preferentialHelp.clear();
    if (!GoodsTool::isComboRow(line))
        model::PreferentialHelper::setGoodsPreferential(line, Preferential::manualPrice,
                                                        sub(line.currencyTotal, line.discountTotal, Places::Total));
}

} // namespace

void ManualPriceUtil::setManualPrice(GoodsDetailDto& line, const Lines& comboDetails, Marks marks)
{
    // A full gift of a promotion can never become manual, whatever the marks say, and its details
    // are left alone.
    if (BillGoodsUtil::isPromotionFullGift(line)) {
        line.gift = true;
        line.manualPrice = false;
        return;
    }
    // Going back to the list price gives discount 1 and so clears the flag again.
    if (marks.markManualPrice)
        line.manualPrice = line.discount != Decimal(1) && line.discountPrice != line.currencyPrice;
    if (marks.markGift)
        line.gift = line.discount.isZero() && line.discountTotal.isZero();
    if (GoodsTool::isComboRow(line)) {
        // List totals go first, because sharing them out also resets each detail's discountTotal,
        // which the second call then fills.
        ComboPreferentialTool::handleComboDetail(
            line, comboDetails, [](const GoodsDetailDto& l) { return l.currencyTotal; },
            [](GoodsDetailDto& l, const Decimal& v) { GoodsTotalUtil::onCurrencyTotalChange(l, v); });
        ComboPreferentialTool::handleComboDetail(
            line, comboDetails, [](const GoodsDetailDto& l) { return l.discountTotal; },
            [](GoodsDetailDto& l, const Decimal& v) { GoodsTotalUtil::onDiscountTotalChange(l, v); });
        for (auto* detail : comboDetails) {
            // The flags must be copied before setManualEntry, which decides by the detail's own
            // manualPrice.
            detail->manualPrice = line.manualPrice;
            detail->gift = line.gift;
            if (marks.setPreferential)
                setManualEntry(*detail);
        }
    }
    if (marks.setPreferential)
        setManualEntry(line);
}

void ManualPriceUtil::onDiscountChange(GoodsDetailDto& line, const Decimal& rate, const Lines& comboDetails,
                                       Marks marks)
{
    GoodsPriceUtil::onDiscountChange(line, rate);
    setManualPrice(line, comboDetails, marks);
}

void ManualPriceUtil::onQtyChange(GoodsDetailDto& line, const Decimal& qty)
{
    GoodsQtyUtil::onQtyChange(line, qty);
    setManualPrice(line);
}

void ManualPriceUtil::onPriceChange(GoodsDetailDto& line, const Decimal& discountPrice)
{
    GoodsPriceUtil::onDiscountPriceChange(line, discountPrice);
    // With both marks off, the flags stay as the caller left them, even if the new price differs
    // from the list price.
    setManualPrice(line, Marks{.markGift = false, .markManualPrice = false});
}

void ManualPriceUtil::setBillDiscount(model::GoodsBillDto& bill, const Decimal& rate)
{
    ComboDetailMap details;
    const LineList lines = GoodsTool::filterGoodsListAndGetCombo(
        bill.outDetail, {.details = &details,
                         .filter =
                             [](const GoodsDetailDto& l) {
                                 // Combo details get no rate of their own, as setManualPrice gives
                                 // them their share of the row.
                                 return !GoodsTool::isComboDetail(l) && !BillGoodsUtil::isPromotionFullGift(l)
                                     && !(l.gift && l.preferentialHelp.contains(wireText(Preferential::giftCoupon)));
                             },
                         .addWhenFalse = true});
    for (auto* line : lines) {
        // The rate replaces a line's discount instead of multiplying it: a line at 24 out of 30
        // goes to 27 at 0.9.
        GoodsPriceUtil::onDiscountChange(*line, rate);
        setManualPrice(*line, GoodsTool::getComboDetailsFromMap(*line, details));
    }
}

} // namespace pricing
