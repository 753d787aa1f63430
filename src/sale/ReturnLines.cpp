/*
 * Turns a sold bill into the lines of a return and recomputes a line when its return quantity
 * changes. setSaleBackGoodsBill copies the sold lines, records on each what was sold and already
 * returned, then runs each top-level line through onQtyChange, the path setReturnQty takes later.
 * A combo is recomputed from its header, which also rewrites its details. The figures in
 * saleBackHelper feed these recomputations, so they have to be recorded before the first one.
 */
#include "sale/ReturnLines.h"

#include "core/Json.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/PriceArith.h"
#include "pricing/PriceCompute.h"
#include "pricing/lines/LineKinds.h"

#include <algorithm>
#include <map>

namespace sale {

using core::Decimal;
using model::GoodsDetailDto;
using pricing::Places;

namespace {

// A missing or unreadable rate counts as 0, which makes the detail's quantity 0 in
// handleComboDetails.
Decimal returnComboRate(const GoodsDetailDto& detail)
{
    return core::lenient::decimalOf(detail.comboQtyRate).value_or(Decimal(0));
}

// The chain of values that follows a return line's final total, its gift
// share and its goods-level preferential.
void returnDerivedValues(GoodsDetailDto& l, const Decimal& ptypePreferential)
{
    using pricing::div;
    using pricing::sub;
    // Later values read earlier ones, so the order matters; quantity, currencyTotal,
    // discountTotal, final total and gift share must be set beforehand. With currencyTotal and
    // discountTotal 100, final total 80, gift share 5 and goods preferential 6, the whole
    // preferential is 20, the total with the gift share 85, promotedTotal 94 and the order share
    // 94 - 85 = 9; 6, 9 and 5 make up the 20 again.
    l.currencyPtypePreferentialTotal = ptypePreferential;
    l.currencyDisedTaxedPrice = div(l.currencyDisedTaxedTotal, l.unitQty, Places::Price);
    l.currencyPreferentialTotal = sub(l.currencyTotal, l.currencyDisedTaxedTotal, Places::Total);
    l.lastDiscount = div(l.currencyDisedTaxedTotal, l.currencyTotal, Places::Discount);
    l.posCurrencyDisedTaxedTotal = pricing::add(l.currencyDisedTaxedTotal, l.givePreferentialTotal, Places::Total);
    l.posCurrencyDisedTaxedPrice = div(l.posCurrencyDisedTaxedTotal, l.unitQty, Places::Price);
    l.promotedTotal = sub(l.discountTotal, l.currencyPtypePreferentialTotal, Places::Total);
    l.promotedPrice = div(l.promotedTotal, l.unitQty, Places::Price);
    l.preferentialDiscount = sub(l.currencyTotal, l.promotedTotal, Places::Total);
    l.currencyOrderPreferentialAllotTotal = sub(l.promotedTotal, l.posCurrencyDisedTaxedTotal, Places::Total);
    pricing::TaxUtil::calculateDisedPriceAndTotal(l);
}

} // namespace

// A combo header counts whatever its ids say. A missing comboDetailId does not stand for "0", so
// such a line is a detail unless its parent id is "0".
bool BackBillUtil::isTopLevel(const GoodsDetailDto& line)
{
    return line.comboRow || line.comboDetailId.value_or(QString()) == QStringLiteral("0")
        || line.comboRowParId == QStringLiteral("0");
}

// The result points into `lines`, so it is good only until that vector grows, shrinks or is
// reordered. A line that is no combo header, or an index past the end, gives an empty list.
std::vector<GoodsDetailDto*> BackBillUtil::detailsOf(std::vector<GoodsDetailDto>& lines, std::size_t index)
{
    std::vector<GoodsDetailDto*> out;
    if (index >= lines.size() || !lines[index].comboRow)
        return out;
    const QString rowId = lines[index].comboRowId;
    for (auto& l : lines)
        if (&l != &lines[index] && !isTopLevel(l) && l.comboRowParId == rowId)
            out.push_back(&l);
    return out;
}

// Replaces bill.inDetail. bill.vchcode has to be set before the call, since it is copied onto each
// line; a sold bill without billDetail gives a return without lines.
void BackBillUtil::setSaleBackGoodsBill(model::GoodsBillDto& bill, const model::BillSaleBillDetailDto& sold,
                                        const model::OrderBillItem& row)
{
    const model::GoodsBillDto empty;
    const model::GoodsBillDto& s = sold.billDetail ? *sold.billDetail : empty;
    bill.originalTotal = s.currencyBillTotalValue();
    bill.originalCurrencyGivePreferentialTotal = s.currencyGivePreferentialTotal;
    bill.originCurrencyAdvanceTotal = s.currencyAdvanceTotal;

    std::vector<GoodsDetailDto> tops;
    std::vector<std::pair<QString, std::vector<GoodsDetailDto>>> groups;
    for (const GoodsDetailDto& l : s.outDetail) {
        GoodsDetailDto r = GoodsDetailDto::fromMap(l.toJson());
        // resetToOriginal copies from this clone, because the amounts in `r` are overwritten on
        // the way.
        r.saleBackHelper.originalGoods = model::CopyPtr<GoodsDetailDto>(l.clone());
        r.vchtype = QStringLiteral("SaleBackBill");
        // Ties the line to the sold one; calculateSaleBackBillGoods finds earlier returns of the
        // same line by this id.
        r.sourceDetailId = l.detailId;
        r.detailId.reset();
        r.serialNoList.clear();
        r.hasSource = true;
        r.vchcode = bill.vchcode;
        r.sourceVchcode = row.vchcode;
        r.sourceVchtype = row.vchtype;
        const QString business = row.businessType.value_or(row.businessTypeEnum.value_or(QString()));
        // The row may carry the business type by name or by code.
        if (business == QStringLiteral("SaleNormal") || business == QStringLiteral("201"))
            r.sourceBusinessType = 201;
        else if (business == QStringLiteral("GoodsTrans") || business == QStringLiteral("300"))
            r.sourceBusinessType = 300;
        else
            r.sourceBusinessType = nullptr;
        r.sourceBillNumber = row.billNumber;
        r.sourceBfullname = row.bfullname;
        r.sourceBtypeId = row.btypeId;
        r.sourceBillDate = row.billDate;
        r.sourceDfullname = row.dfullname;
        r.sourceDtypeId = row.dtypeId;
        r.sourceEfullname = row.efullname;
        r.sourceEtypeId = row.etypeId;
        r.sourceKfullname = row.kfullname;
        r.sourceKtypeId = row.ktypeId;
        r.sourceOfullname = row.ofullname;
        r.sourceOtypeId = row.otypeId;
        r.sourceDetailPeriod = row.period;
        // The gift share is taken by its size, so its sign does not matter. A preferential of 20
        // with order share 9 and gift share 5 leaves 6; with goods preferential 6 and final total
        // 80, discountTotal is 6 + 9 + 5 + 80 = 100.
        r.preferentialDiscount =
            r.currencyPreferentialTotal - r.currencyOrderPreferentialAllotTotal - r.currencyGivePreferentialTotal.abs();
        r.discountTotal = r.currencyPtypePreferentialTotal + r.currencyOrderPreferentialAllotTotal
            + r.currencyGivePreferentialTotal.abs() + r.currencyDisedTaxedTotal;
        r.discountPrice = r.discount == Decimal(1) ? r.currencyPrice
                                                   : pricing::div(r.discountTotal, r.unitQty, Places::Price);
        if (isTopLevel(r)) {
            tops.push_back(std::move(r));
        } else {
            // A detail may come before its header, so details are gathered by parent id here and
            // joined to the header after the loop.
            const QString parent = r.comboRowParId;
            auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& e) { return e.first == parent; });
            if (g == groups.end())
                groups.emplace_back(parent, std::vector<GoodsDetailDto>{std::move(r)});
            else
                g->second.push_back(std::move(r));
        }
    }

    bill.inDetail.clear();
    for (GoodsDetailDto& t : tops) {
        auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& e) { return e.first == t.comboRowId; });
        const bool withGroup = t.comboRow && g != groups.end() && !g->second.empty();
        if (withGroup) {
            const GoodsDetailDto& first = g->second.front();
            // The sets already returned are worked out from the first detail: 6 pieces returned at
            // a rate of 3 per set make 2 sets.
            t.refundQty = pricing::quotient(first.refundQty, returnComboRate(first));
        }
        bill.inDetail.push_back(std::move(t));
        if (withGroup)
            for (GoodsDetailDto& d : g->second)
                bill.inDetail.push_back(std::move(d));
    }
    // All lines record their sold figures before any is recomputed. onQtyChange on a header
    // rewrites its details, and a detail recorded after that would take the changed amounts for
    // the sold ones.
    for (GoodsDetailDto& l : bill.inDetail)
        calculateSaleBackBillGoods(l, sold);
    for (std::size_t i = 0; i < bill.inDetail.size(); ++i) {
        if (!isTopLevel(bill.inDetail[i]))
            continue;
        onQtyChange(bill.inDetail[i], detailsOf(bill.inDetail, i));
    }
}

// Must run just once per line, while unitQty is still the sold quantity: it is overwritten with
// what can still be returned, and the refund sums are added to. Sold 5 with 2 returned leaves
// unitQty and maxQty at 3; a second run would take 3 as sold.
void BackBillUtil::calculateSaleBackBillGoods(GoodsDetailDto& l, const model::BillSaleBillDetailDto& sold)
{
    const Decimal soldQty = l.unitQty;
    const Decimal refund = l.refundQty;
    l.originalMaxQty = soldQty;
    auto& h = l.saleBackHelper;
    h.originalGivePreferentialTotal = l.givePreferentialTotal.abs();
    h.originalPtypePreferentialTotal = l.currencyPtypePreferentialTotal;
    h.originalCurrencyOrderPreferentialAllotTotal = l.currencyOrderPreferentialAllotTotal;
    h.originalCurrencyPreferentialTotal = l.currencyPreferentialTotal;
    h.originalCurrencyTaxTotal = l.currencyTaxTotal;
    h.originalCurrencyTotal = l.currencyTotal;
    h.originalCurrencyDisedTaxedTotal = l.currencyDisedTaxedTotal;
    h.originalCurrencyDisedTotal = l.currencyDisedTotal;
    const Decimal left = pricing::roundTo(soldQty - refund, Places::Qty);
    l.maxQty = left;
    l.unitQty = left;
    if (refund.isZero())
        return;
    for (const auto& earlier : sold.backGoodsBillList) {
        if (!earlier.goodsbill)
            continue;
        for (const GoodsDetailDto& x : earlier.goodsbill->inDetail) {
            // An earlier line without a source id is skipped first, as two missing ids would
            // compare equal and its amounts would count for the wrong line.
            if (!x.sourceDetailId || x.sourceDetailId != l.sourceDetailId)
                continue;
            h.refundGivePreferentialTotal += x.givePreferentialTotal.abs();
            h.refundPtypePreferentialTotal += x.currencyPtypePreferentialTotal;
            h.refundCurrencyOrderPreferentialAllotTotal += x.currencyOrderPreferentialAllotTotal;
            h.refundCurrencyPreferentialTotal += x.currencyPreferentialTotal;
            h.refundCurrencyTaxTotal += x.currencyTaxTotal;
            h.refundCurrencyTotal += x.currencyTotal;
            h.refundCurrencyDisedTaxedTotal += x.currencyDisedTaxedTotal;
            h.refundCurrencyDisedTotal += x.currencyDisedTotal;
        }
    }
}

void BackBillUtil::onQtyChange(GoodsDetailDto& l, const std::vector<GoodsDetailDto*>& details)
{
    pricing::GoodsQtyUtil::onQtyChange(l, l.unitQty);
    const auto& h = l.saleBackHelper;
    Decimal ptypePreferential;
    // True when the return takes all that is left, such as 3 of 5 after 2 came back. The amounts
    // then come from the helper's remaining figures, because rounded shares, such as three times
    // 33.33, need not add up to 100.
    if (l.unitQty + l.refundQty == l.originalMaxQty) {
        // The whole line comes back at once, so the sold totals are copied without a new rounding.
        // A combo header's tax becomes the sum of its details' taxes.
        if (l.refundQty.isZero() && h.originalGoods) {
            resetToOriginal(l);
            if (l.comboRow) {
                Decimal tax;
                for (GoodsDetailDto* d : details) {
                    resetToOriginal(*d);
                    tax += d->currencyTaxTotal;
                }
                l.currencyTaxTotal = tax;
            }
            return;
        }
        l.currencyDisedTaxedTotal = h.remainCurrencyDisedTaxedTotal();
        l.givePreferentialTotal = l.currencyGivePreferentialTotal = h.remainGivePreferentialTotal();
        ptypePreferential = h.remainPtypePreferentialTotal();
    } else {
        // A partial return takes its share by quantity: 1 of 4 sold with a final total of 80 gives
        // 20.
        const Decimal r = pricing::quotient(l.unitQty, l.originalMaxQty);
        l.currencyDisedTaxedTotal = pricing::mul(r, h.originalCurrencyDisedTaxedTotal, Places::Total);
        l.givePreferentialTotal = l.currencyGivePreferentialTotal =
            pricing::mul(r, h.originalGivePreferentialTotal, Places::Total);
        ptypePreferential = pricing::mul(r, h.originalPtypePreferentialTotal, Places::Total);
    }
    returnDerivedValues(l, ptypePreferential);
    if (l.comboRow)
        handleComboDetails(l, details);
}

// Does nothing without a clone. Stored totals are copied and the rest is rebuilt from them:
// currencyTotal 100, preferential 20, order share 9, gift share 5 and goods preferential 6 give
// promotedTotal 94 and discountTotal 100. The gift share keeps its sold sign, so the sums use its
// size.
void BackBillUtil::resetToOriginal(GoodsDetailDto& l)
{
    if (!l.saleBackHelper.originalGoods)
        return;
    const GoodsDetailDto& o = *l.saleBackHelper.originalGoods;
    using pricing::div;
    l.unitQty = o.unitQty;
    l.currencyPrice = o.currencyPrice;
    l.currencyTotal = o.currencyTotal;
    l.discount = o.discount;
    l.currencyDisedTaxedTotal = o.currencyDisedTaxedTotal;
    l.currencyDisedTaxedPrice = o.currencyDisedTaxedPrice;
    l.currencyPreferentialTotal = o.currencyPreferentialTotal;
    l.lastDiscount = o.lastDiscount;
    l.givePreferentialTotal = o.givePreferentialTotal;
    l.currencyGivePreferentialTotal = o.currencyGivePreferentialTotal;
    l.currencyOrderPreferentialAllotTotal = o.currencyOrderPreferentialAllotTotal;
    l.posCurrencyDisedTaxedTotal =
        pricing::add(l.currencyDisedTaxedTotal, l.givePreferentialTotal.abs(), Places::Total);
    l.posCurrencyDisedTaxedPrice = div(l.posCurrencyDisedTaxedTotal, l.unitQty, Places::Price);
    l.currencyDisedTotal = o.currencyDisedTotal;
    l.currencyDisedPrice = o.currencyDisedPrice;
    l.currencyTaxTotal = o.currencyTaxTotal;
    l.preferentialDiscount =
        l.currencyPreferentialTotal - l.currencyOrderPreferentialAllotTotal - l.givePreferentialTotal.abs();
    l.promotedTotal = pricing::sub(l.currencyTotal, l.preferentialDiscount, Places::Total);
    l.promotedPrice = div(l.promotedTotal, l.unitQty, Places::Price);
    l.currencyPtypePreferentialTotal = o.currencyPtypePreferentialTotal;
    l.discountTotal = pricing::add(l.promotedTotal, l.currencyPtypePreferentialTotal, Places::Total);
    l.discountPrice = div(l.discountTotal, l.unitQty, Places::Price);
}

void BackBillUtil::handleComboDetails(const GoodsDetailDto& header, const std::vector<GoodsDetailDto*>& details)
{
    // Sorts a copy of the pointers, so the bill's lines stay in place. The largest scale comes
    // last and takes the rounding rest; equal scales keep their order.
    std::vector<GoodsDetailDto*> sorted = details;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const GoodsDetailDto* a, const GoodsDetailDto* b) { return a->comboShareScale < b->comboShareScale; });
    // The share of `amount` for the detail at `i`: by scale, the last one
    // taking what the ones before it left.
    const auto share = [&](std::size_t i, const Decimal& amount, Decimal GoodsDetailDto::*field) {
        if (i + 1 < sorted.size())
            return pricing::roundTo(pricing::quotient(amount * sorted[i]->comboShareScale, Decimal(100)), Places::Total);
        // Reads `field` back from the details before this one, so they must have stored their
        // amounts already. At two places, 9.99 over scales 33, 33 and 34 gives 3.30, 3.30 and then
        // 3.39, where 34 percent alone would round to 3.40. A single detail takes the whole amount
        // whatever its scale.
        Decimal before;
        for (std::size_t j = 0; j < i; ++j)
            before += sorted[j]->*field;
        return pricing::roundTo(amount - before, Places::Total);
    };
    using pricing::div;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        GoodsDetailDto& d = *sorted[i];
        // The quantity follows the rate and not the share scale: 2 sets at 3 per set make 6.
        d.unitQty = pricing::roundTo(header.unitQty * returnComboRate(d), Places::Qty);
        d.currencyTotal = share(i, header.currencyTotal, &GoodsDetailDto::currencyTotal);
        d.currencyPrice = div(d.currencyTotal, d.unitQty, Places::Price);
        pricing::GoodsTotalUtil::onDiscountTotalChange(d, share(i, header.discountTotal, &GoodsDetailDto::discountTotal));
        d.promotedTotal = share(i, header.promotedTotal, &GoodsDetailDto::promotedTotal);
        pricing::GoodsPriceUtil::onPromotedPriceChange(d, div(d.promotedTotal, d.unitQty, Places::Price), std::nullopt,
                                                       d.promotedTotal);
        d.givePreferentialTotal = share(i, header.givePreferentialTotal, &GoodsDetailDto::givePreferentialTotal);
        if (i + 1 == sorted.size())
            d.currencyGivePreferentialTotal = d.givePreferentialTotal;
        const Decimal fin = share(i, header.posCurrencyDisedTaxedTotal, &GoodsDetailDto::posCurrencyDisedTaxedTotal);
        d.posCurrencyDisedTaxedTotal = fin;
        pricing::GoodsPriceUtil::onFinalPriceChange(d, div(fin, d.unitQty, Places::Price), fin);
    }
}

// A combo detail or an index past the end is refused with false and nothing changes; details
// follow their header. A quantity out of range is clamped and still gives true, so a caller has to
// read unitQty back: with 5 sold and 2 returned, 4 becomes 3 and -1 becomes 0.
bool BackBillUtil::setReturnQty(std::vector<GoodsDetailDto>& lines, std::size_t index, Decimal qty)
{
    if (index >= lines.size() || !isTopLevel(lines[index]))
        return false;
    GoodsDetailDto& l = lines[index];
    const Decimal most = l.maxQty.value_or(l.originalMaxQty - l.refundQty);
    if (qty < Decimal(0))
        qty = Decimal(0);
    if (qty > most)
        qty = most;
    l.unitQty = pricing::roundTo(qty, Places::Qty);
    onQtyChange(l, detailsOf(lines, index));
    return true;
}

} // namespace sale
