/*
 * Splits amounts over goods lines: lines before the last get a rounded proportional part and the
 * last takes what is left, so rounding differences end up there. The lists hold pointers, so the
 * sharing writes straight into the caller's lines, which must stay in place meanwhile. Gift store
 * value goes from the bill to its top-level lines and from a combo row on to its details, with
 * helper_ told of each new share. recalculateComboPreferentialShare works the other way, building
 * a combo row from details whose bill-level shares are already set.
 */
#include "pricing/ComboShares.h"

#include "core/StringUtil.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/goodsbill/PreferentialHelper.h"
#include "pricing/PriceArith.h"

#include <algorithm>
#include <numeric>

namespace pricing {

using core::Decimal;
using model::GoodsDetailDto;

namespace {

Decimal comboQtyRateOf(const GoodsDetailDto& detail)
{
    return core::lenient::decimalOf(detail.comboQtyRate).value_or(Decimal(0));
}

// Orders a copy of the pointer list, so the caller's order stays as it was; lines with equal keys
// keep their relative order, which makes the choice of the last line repeatable.
Lines stableSortedBy(Lines lines, const std::function<Decimal(const GoodsDetailDto&)>& key)
{
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const GoodsDetailDto* a, const GoodsDetailDto* b) { return key(*a) < key(*b); });
    return lines;
}

// Rounds by the till's own mode to the places of a total, then drops trailing zeros: 3.30 becomes
// 3.3.
Decimal strippedFormat(const Decimal& v)
{
    return Decimal::parseOr0(DecimalDisplayHelper::removeTrailingZero(
        DecimalDisplayHelper::formatDecimal(v.toQString(), DecimalDisplayHelper::totalPlaces())));
}

} // namespace

void ComboPreferentialTool::handleComboDetail(const GoodsDetailDto& row, const Lines& details, const AmountOf& amountOf,
                                              const SetAmount& setAmount, const std::optional<Decimal>& discount,
                                              const std::optional<model::Preferential>& preferential,
                                              const std::optional<QString>& typeId)
{
    const Lines sorted = stableSortedBy(details, [](const GoodsDetailDto& d) { return d.comboShareScale; });
    const Decimal amount = amountOf(row);
    Decimal sum;
    for (size_t i = 0; i < sorted.size(); ++i) {
        GoodsDetailDto& detail = *sorted[i];
        detail.unitQty = roundTo(row.unitQty * comboQtyRateOf(detail), Places::Qty);
        Decimal share;
        if (!amount.isZero()) {
            if (i + 1 < sorted.size()) {
                // With two places, 10 over scales 33.33, 33.33 and 33.34 gives 3.33 and 3.33 here,
                // and the last detail takes 10 - 6.66 = 3.34.
                share = mul(quotient(detail.comboShareScale, Decimal(100)), amount, Places::Total);
                sum += share;
            } else {
                share = sub(amount, sum, Places::Total);
            }
        }
        // The entry holds the detail's amount less its new share, 12 - 10 = 2 for instance, so it
        // must be worked out before setAmount can change what amountOf reads.
        if (preferential) {
            auto& entry = model::PreferentialHelper::setGoodsPreferential(
                detail, *preferential, sub(amountOf(detail), share, Places::Total), typeId);
            if (discount)
                entry.discount = *discount;
        }
        setAmount(detail, share);
    }
}

void GiftStoreShare::giftTotalPreferentialShareCalculate(model::GoodsBillDto& bill, const Lines& lines,
                                                         model::BillType type, const Decimal& backGiven)
{
    if (lines.empty())
        return;
    Decimal base = Decimal::parseOr0(bill.currencyBillTotal);
    // The bill total of an exchange is already net of the incoming goods; adding them back, 70 +
    // 30 = 100, brings the base back to the outgoing side.
    if (type == model::BillType::SaleChangeBill)
        base += bill.sumPosInDetailTotal;
    const auto* entry = bill.preferentialHelp.find(model::Preferential::giftStore);
    // Without an entry the amount starts at 0, but backGiven is still shared, and no line gets an
    // entry of its own.
    calGiftTotalShare(lines, base, entry ? entry->total : Decimal(0), backGiven, entry);
}

void GiftStoreShare::calGiftTotalShare(const Lines& lines, const Decimal& baseTotal, Decimal amount,
                                       const Decimal& backSumGiveTotal, const model::PreferentialDto* entry)
{
    if (lines.empty())
        return;
    if (!backSumGiveTotal.isZero())
        amount += backSumGiveTotal;
    Lines plain;
    std::vector<std::pair<QString, Lines>> groups;
    for (auto* line : lines) {
        // Lines without a parent share the amount directly; details wait in their parent's group
        // for the part that row receives.
        if (core::StringUtil::isZeroOrEmpty(line->comboRowParId)) {
            plain.push_back(line);
            continue;
        }
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == line->comboRowParId; });
        if (it == groups.end())
            groups.emplace_back(line->comboRowParId, Lines{line});
        else
            it->second.push_back(line);
    }
    plain = stableSortedBy(plain, [](const GoodsDetailDto& l) { return l.posCurrencyDisedTaxedTotal; });
    shareGiveTotalToDetail(plain, baseTotal, amount, groups, entry);
}

void GiftStoreShare::shareGiveTotalToDetail(const Lines& lines, const Decimal& baseTotal, const Decimal& amount,
                                            const std::vector<std::pair<QString, Lines>>& groups,
                                            const model::PreferentialDto* entry)
{
    Decimal sum;
    for (size_t i = 0; i < lines.size(); ++i) {
        GoodsDetailDto& line = *lines[i];
        Decimal share;
        if (i + 1 < lines.size()) {
            // The ratio is itself rounded before use: with two places, totals 1 and 2 on a base of
            // 3 and an amount of 10 give 0.33 and a share of 3.3, and the last line gets 6.7.
            const Decimal ratio = div(line.currencyDisedTaxedTotal, baseTotal, Places::Total);
            share = strippedFormat(amount * ratio);
            sum += share;
        } else {
            share = amount - sum;
        }
        Lines details;
        for (const auto& [parent, group] : groups)
            if (parent == line.comboRowId)
                details = group;
        calGoodsItemGiftShare(line, share, details, entry);
    }
}

void GiftStoreShare::calGoodsItemGiftShare(GoodsDetailDto& line, const Decimal& share, const Lines& details,
                                           const model::PreferentialDto* entry)
{
    if (entry) {
        model::PreferentialDto own;
        own.type = entry->type;
        own.typeId = entry->typeId;
        own.total = share;
        line.preferentialHelp.set(model::Preferential::giftStore, own);
    }
    // Details divide the row's share against the row's own total. No groups are passed on, so the
    // recursion ends one level down, and the null entry means no giftStore entry is set on the
    // details.
    if (!details.empty())
        shareGiveTotalToDetail(details, line.currencyDisedTaxedTotal, share, {}, nullptr);
    helper_.onValueChange(line, model::PtypePopValueChangeType::giftTotal, share.toQString());
}

void GiftStoreShare::recalculateComboPreferentialShare(const Lines& lines)
{
    static const char* const billKeys[] = {"manualBill", "promotionBill", "scoreBill", "couponBill", "eraseZeroBill"};
    for (auto* row : lines) {
        if (!row->comboRow)
            continue;
        Lines details;
        for (auto* line : lines)
            if (line->comboRowParId == row->comboRowId && line != row)
                details.push_back(line);
        // Summed exactly: the row must carry what its details carry.
        Decimal shareSum, taxSum;
        Decimal keySums[std::size(billKeys)];
        for (auto* detail : details) {
            // Recalculated before its tax is read, so taxSum adds up the figures as they stand
            // after the share is applied.
            helper_.reCalculate(*detail, model::PtypePopValueChangeType::PREFERENTIAL_SHARE,
                                detail->currencyOrderPreferentialAllotTotal.toQString());
            shareSum += detail->currencyOrderPreferentialAllotTotal;
            taxSum += detail->currencyTaxTotal;
            for (size_t k = 0; k < std::size(billKeys); ++k)
                if (const auto* e = detail->preferentialHelp.find(QString::fromLatin1(billKeys[k])))
                    keySums[k] += e->total;
        }
        helper_.reCalculate(*row, model::PtypePopValueChangeType::PREFERENTIAL_SHARE, strippedFormat(shareSum).toQString());
        calGiftTotalShare(details, row->currencyDisedTaxedTotal, row->givePreferentialTotal);
        // Written after the row's reCalculate, so the details' sum replaces any tax figure that
        // call left on the row.
        row->currencyTaxTotal = Decimal::parseOr0(
            DecimalDisplayHelper::formatDecimal(taxSum.toQString(), DecimalDisplayHelper::totalPlaces()));
        // Each key is written even when no detail carries it; its total is then 0.
        for (size_t k = 0; k < std::size(billKeys); ++k) {
            model::PreferentialDto entry;
            entry.total = keySums[k];
            row->preferentialHelp.set(QString::fromLatin1(billKeys[k]), entry);
        }
        model::PreferentialDto giftStore;
        giftStore.total = row->givePreferentialTotal;
        row->preferentialHelp.set(model::Preferential::giftStore, giftStore);
        for (auto* detail : details)
            detail->lastDiscount = row->lastDiscount;
    }
}

void shareByTotals(Decimal amount, const Decimal& total, const Lines& lines, const AmountOf& totalOf,
                   const SetAmount& take)
{
    if (amount > total)
        amount = total;
    // Sorted by the totals read once each, not on every comparison.
    std::vector<Decimal> totals;
    totals.reserve(lines.size());
    for (const GoodsDetailDto* line : lines)
        totals.push_back(totalOf(*line));
    // Positions are sorted instead of the lines, which leaves the caller's list and its pairing
    // with totals intact.
    std::vector<size_t> order(lines.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return totals[a] < totals[b]; });
    Decimal rest = amount;
    for (size_t i = 0; i < order.size(); ++i) {
        GoodsDetailDto& line = *lines[order[i]];
        const Decimal own = totalOf(line);
        Decimal share;
        if (i + 1 < order.size()) {
            // A line with nothing to give gets no part here and leaves rest unchanged; 10 over
            // totals of 20, 30 and 50 gives 2, 3 and then 5.
            if (own > Decimal(0)) {
                share = mul(amount, quotient(own, total), Places::Total);
                rest = sub(rest, share, Places::Total);
            }
        } else {
            share = rest;
        }
        if (share > own)
            share = own;
        take(line, share);
    }
}

} // namespace pricing
