/*
 * Takes bill-level reductions off the out lines of a bill and records them on the bill and on its
 * lines. startBillPreferential resets the lines and then runs the kinds in sorted order. The
 * coupon, manual and erase-zero handlers each drop their old entry, collect the eligible lines
 * with their total, work out an amount and share it. Each step reads the final totals the previous
 * one left, so the order affects the result. The query functions at the end work back from the
 * promoted total and the recorded entries instead.
 */
#include "pricing/BillPreferential.h"

#include "core/StringUtil.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/goodsbill/PreferentialHelper.h"
#include "pricing/DiscountStage.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/PriceArith.h"

#include <algorithm>
#include <stdexcept>

namespace pricing {

using core::Decimal;
using model::GoodsDetailDto;
using model::Preferential;

namespace {

constexpr long long halfPriceKind = 2;
constexpr long long moneyCouponCard = 2;

bool isBillKind(Preferential kind)
{
    const auto kinds = model::sortedBillPreferentialList();
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

void requireBillKind(Preferential kind)
{
    if (!isBillKind(kind))
        throw std::invalid_argument(model::wireText(kind).toStdString() + "不在billPreferential中");
}

Decimal eligibleTotal(const BillPreferentialMixin& mixin, model::GoodsBillDto& bill, Lines& eligible,
                      ComboDetailGroups& details)
{
    return mixin.filterGoodsListAndCalculateTotal(bill.outDetail, eligible, details);
}

} // namespace

void BillPreferentialMixin::setGoodsTotal(GoodsDetailDto& line, const Decimal& total)
{
    GoodsTotalUtil::onFinalTotalChange(line, total);
}

// The eligible list and the combo groups hold pointers into the given vector, so lines must not be
// added to it or removed from it while they are in use.
Decimal BillPreferentialMixin::filterGoodsListAndCalculateTotal(std::vector<GoodsDetailDto>& lines, Lines& eligible,
                                                                 ComboDetailGroups& details) const
{
    Decimal total;
    for (auto& line : lines) {
        // This comes before any skip, so a line that is no longer eligible also loses its old
        // entry.
        line.preferentialHelp.remove(preferential);
        if (line.gift)
            continue;
        // Combo details are filed before the remaining checks and stay out of the total, because
        // their combo row already stands for them; counting both would double the amount.
        if (core::StringUtil::isNotZeroOrEmpty(line.comboRowParId)) {
            details.add(line.comboRowParId, &line);
            continue;
        }
        if ((line.promotionGift && line.promotionType != halfPriceKind) || line.posCurrencyDisedTaxedTotal < Decimal(0))
            continue;
        eligible.push_back(&line);
        total += line.posCurrencyDisedTaxedTotal;
    }
    return total;
}

void BillPreferentialMixin::sharePreferentialToGoods(model::GoodsBillDto& bill, Decimal amount,
                                                     const ComboDetailGroups& details, const Lines& eligible,
                                                     const Decimal& total,
                                                     const std::optional<QString>& preferentialTypeId) const
{
    // Only the upper end is cut. A negative amount passes through, which erase zero needs when it
    // rounds up.
    if (amount > total)
        amount = total;
    model::PreferentialHelper::setBillPreferential(bill, preferential, amount, preferentialTypeId);
    shareByTotals(amount, total, eligible, getGoodsTotal, [&](GoodsDetailDto& line, const Decimal& share) {
        // The total is lowered before the combo branch, so handleComboDetail finds the row's new
        // total when it deals with the details. A combo row gets no entry of its own from this
        // function; a plain line has its share recorded directly.
        setGoodsTotal(line, sub(getGoodsTotal(line), share, Places::Total));
        if (line.comboRow)
            ComboPreferentialTool::handleComboDetail(line, details.of(line.comboRowId), getGoodsTotal, setGoodsTotal,
                                                     std::nullopt, preferential, preferentialTypeId);
        else
            model::PreferentialHelper::setGoodsPreferential(line, preferential, share, preferentialTypeId);
    });
}

// Only the first equity value's first detail and the first card detail count. With a value of 20
// and a minimum of 100, an eligible total of 80 returns false and a total of 150 shares 20.
bool AmountCouponHandler::handle(model::GoodsBillDto& bill, bool validMember,
                                 const model::card::SsCardDto* coupon) const
{
    bill.preferentialHelp.remove(preferential);
    std::optional<Decimal> value, minimum;
    std::optional<QString> typeId;
    if (validMember && coupon) {
        if (!coupon->memberEquityValues.empty() && !coupon->memberEquityValues.front().detailList.empty()) {
            const auto& detail = coupon->memberEquityValues.front().detailList.front();
            value = detail.valueDetail;
            minimum = detail.valueCondition;
        }
        if (!coupon->cardDetails.empty())
            typeId = coupon->cardDetails.front().id;
    }
    Lines eligible;
    ComboDetailGroups details;
    // This runs even without a usable coupon, since the filter also clears the lines' old entries.
    const Decimal total = eligibleTotal(*this, bill, eligible, details);
    if (!value || !minimum || !typeId || *value <= Decimal(0) || total <= Decimal(0) || total < *minimum)
        return false;
    sharePreferentialToGoods(bill, std::min(*value, total), details, eligible, total, typeId);
    return true;
}

// An amount of 50 against an eligible total of 30 returns 30. An amount of 0 or less comes back
// unchanged and nothing is shared.
Decimal ManualPreferentialHandler::handle(model::GoodsBillDto& bill, const Decimal& amount) const
{
    bill.preferentialHelp.remove(preferential);
    Lines eligible;
    ComboDetailGroups details;
    const Decimal total = std::max(eligibleTotal(*this, bill, eligible, details), Decimal(0));
    const Decimal used = std::min(amount, total);
    if (used > Decimal(0))
        sharePreferentialToGoods(bill, used, details, eligible, total);
    return used;
}

// The enumerator names the decimals kept, not the configured number: rule 1 gives zero decimals
// and rule 0 gives one.
std::optional<EraseZeroScale> EraseZeroScaleExtension::valueOf(long long rule)
{
    switch (rule) {
    case 1: return EraseZeroScale::zero;
    case 0: return EraseZeroScale::one;
    default: return std::nullopt;
    }
}

void EraseZeroHandler::handle(model::GoodsBillDto& bill) const
{
    bill.preferentialHelp.remove(preferential);
    Lines eligible;
    ComboDetailGroups details;
    const Decimal outTotal = eligibleTotal(*this, bill, eligible, details);
    Decimal payable = outTotal;
    if (!bill.inDetail.empty()) {
        Decimal back;
        for (const auto& line : bill.inDetail)
            back += line.posCurrencyDisedTaxedTotal;
        payable = sub(payable, back, Places::Total);
    }
    const auto& config = DecimalDisplayHelper::config();
    const auto scale = EraseZeroScaleExtension::valueOf(config.recordsheetSaleEshopEraseZeroDecimalRule);
    // The old entries are already gone at this point, so switching erase zero off also clears an
    // earlier result.
    if (payable <= Decimal(0) || !config.recordsheetSaleEshopEraseZeroEnable || !scale)
        return;
    const int places = *scale == EraseZeroScale::zero ? 0 : 1;
    // A rounding-off rule other than 0 or 1 leaves this equal to payable, so the difference is
    // zero and nothing is shared.
    Decimal rounded = payable;
    if (config.recordsheetSaleEshopEraseZeroRoundingOffRule == 1)
        rounded = payable.round(places, core::RoundingMode::Ceiling);
    else if (config.recordsheetSaleEshopEraseZeroRoundingOffRule == 0)
        rounded = payable.round(places, core::RoundingMode::Floor);
    // Out lines of 58.37 less 10 taken back give 48.37. To whole units, floor gives 48 and shares
    // 0.37; ceiling gives 49 and shares -0.63, which raises the line totals.
    const Decimal difference = payable - rounded;
    // Shared against the out lines' own total: on an exchange the payable
    // amount is smaller than the lines it is shared over.
    if (!difference.isZero())
        sharePreferentialToGoods(bill, difference, details, eligible, outTotal);
}

void BillPreferentialTool::startBillPreferential(model::GoodsBillDto& bill, const BillPreferentialRequest& request)
{
    const auto kinds = model::sortedBillPreferentialList();
    // All lines are reset and cleared of every bill-level kind before the first step runs. The
    // handlers remove entries but do not add earlier shares back to the final totals, so without
    // this reset a second run would take the reductions off twice.
    for (auto& line : bill.outDetail) {
        GoodsPriceUtil::onPromotedPriceChange(line, div(line.promotedTotal, line.unitQty, Places::Price), std::nullopt,
                                              line.promotedTotal);
        for (auto kind : kinds)
            line.preferentialHelp.remove(kind);
    }
    for (auto kind : kinds) {
        bill.preferentialHelp.remove(kind);
        switch (kind) {
        case Preferential::moneyCoupon: {
            const auto* coupon = request.chosenCards
                                     ? CardUtil::getCardFromCardType(*request.chosenCards, moneyCouponCard)
                                     : nullptr;
            // The handler is called even when no coupon was chosen, so that it can clear old
            // entries; the callback fires only for a coupon that was found but not applied.
            if (!AmountCouponHandler().handle(bill, request.validMember, coupon) && coupon && request.couponNotUsed)
                request.couponNotUsed(*coupon);
            break;
        }
        case Preferential::billPreferential: {
            const Decimal used = ManualPreferentialHandler().handle(bill, request.manualAmount);
            if (used != request.manualAmount && request.manualAmountUsed)
                request.manualAmountUsed(used);
            break;
        }
        case Preferential::scoreDiscount:
            if (request.scoreDiscount)
                request.scoreDiscount(bill);
            break;
        case Preferential::eraseZero: EraseZeroHandler().handle(bill); break;
        default: break;
        }
    }
}

std::optional<Preferential> BillPreferentialTool::getBillPreferentialBeforePreferential(Preferential kind)
{
    requireBillKind(kind);
    const auto kinds = model::sortedBillPreferentialList();
    const auto it = std::find(kinds.begin(), kinds.end(), kind);
    // requireBillKind has already ensured that the kind is in the list, so the iterator is never
    // the end here.
    if (it == kinds.begin())
        return std::nullopt;
    return *(it - 1);
}

// With a promoted total of 100, a money coupon entry of 30 and a manual entry of 20, asking for
// the manual kind gives 50 and asking for the money coupon gives 70.
Decimal BillPreferentialTool::getGoodsTotalAfterBillPreferential(Preferential kind, const GoodsDetailDto& line)
{
    requireBillKind(kind);
    if (line.promotedTotal <= Decimal(0))
        return Decimal(0);
    Decimal left = line.promotedTotal;
    for (auto k : model::sortedBillPreferentialList()) {
        if (const auto* e = line.preferentialHelp.find(k); e && e->total > Decimal(0))
            left -= e->total;
        if (left <= Decimal(0))
            return Decimal(0);
        if (k == kind)
            break;
    }
    return left;
}

Decimal BillPreferentialTool::getGoodsTotalBeforeBillPreferential(Preferential kind, const GoodsDetailDto& line)
{
    // The first kind has no predecessor, so its starting point is the promoted total, held at 0 or
    // above.
    if (const auto before = getBillPreferentialBeforePreferential(kind))
        return getGoodsTotalAfterBillPreferential(*before, line);
    return line.promotedTotal > Decimal(0) ? line.promotedTotal : Decimal(0);
}

Decimal BillPreferentialTool::getBillTotalBeforeBillPreferential(const model::GoodsBillDto& bill, Preferential kind)
{
    Decimal total;
    for (const auto& line : bill.outDetail)
        if (!line.gift && !line.isComboRow())
            total += getGoodsTotalBeforeBillPreferential(kind, line);
    return total;
}

} // namespace pricing
