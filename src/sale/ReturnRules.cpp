/*
 * Works out what a return or exchange gives back to a member's stored value, and holds the checks,
 * texts and payment lists of the return, exchange and picker screens. A give-back starts from the
 * member-money share that returnStoredValueScale or exchangeStoredValueScale derives from the sold
 * bill. Both VipGiveBack entry points run the same stages, which write gift shares onto the
 * in-lines and set amounts in the result, and then turn those amounts into asset lines; the
 * exchange may replace the amounts in between. The bill is changed in place, so the in-lines need
 * their final quantities and amounts beforehand. The remaining functions keep no state between
 * calls.
 */
#include "sale/ReturnRules.h"

#include "core/DateUtil.h"

#include "pricing/DecimalDisplayHelper.h"
#include "pricing/PriceArith.h"
#include "pricing/lines/LineKinds.h"
#include "sale/BillSubmitCheckout.h"
#include "sale/ReturnLines.h"

#include <algorithm>

namespace sale {

using core::Decimal;
using model::GoodsBillDto;
using model::GoodsDetailDto;
using model::PaymentDto;
using pricing::Places;

namespace {

const Decimal kGbZero(0);

Decimal gbTotal(const Decimal& v) { return pricing::roundTo(v, Places::Total); }

// The sold bill's stored-value payment; one of amount 0 without a way when
// the sale had none.
PaymentDto gbStoredPayment(const std::vector<PaymentDto>& payments)
{
    // The first payment of type 3 wins; later ones are not looked at.
    for (const PaymentDto& p : payments)
        if (p.paywayType == 3)
            return p;
    return PaymentDto();
}

model::PreferentialDto gbGiftEntry(const Decimal& total)
{
    model::PreferentialDto e;
    e.type = 6;
    e.typeId = QStringLiteral("0");
    e.discount = Decimal(Decimal::BigInt(10), 1);
    e.value = Decimal(Decimal::BigInt(0), 1);
    e.total = total;
    return e;
}

// Here qty carries an amount of money as text, not a count of goods.
model::AssertsBillDetailDtoListBean gbLine(const QString& typed, const QString& qty, const QString& memo)
{
    model::AssertsBillDetailDtoListBean l;
    l.typed = typed;
    l.qty = qty;
    l.memo = memo;
    return l;
}

// Must run after the amounts are final. An amount of 0 adds no line. The gift is passed as a plain
// amount and gets its minus sign here: stored 50 and gift 5 become the lines "50" and "-5".
void gbAppend(VipGiveBack::Result& r, const QString& memo)
{
    if (!r.stored.isZero())
        r.vipAssertsBill.assertsBillDetailDtoList.push_back(
            gbLine(VipGiveBack::kStoredTyped, VipGiveBack::amountText(r.stored), memo));
    if (!r.gift.isZero())
        r.vipAssertsBill.assertsBillDetailDtoList.push_back(
            gbLine(VipGiveBack::kGiftTyped, QStringLiteral("-") + VipGiveBack::amountText(r.gift), memo));
}

// Stages shared by the return and the exchange: whether everything goes
// back at once, whether this bill finishes the sale, and the amounts.
QString gbStages(GoodsBillDto& bill, const model::BillSaleBillDetailDto& sold, const Decimal& scale, bool exchange,
                 VipGiveBack::Result& r)
{
    // Sums run over all in-lines, combo details included, on both sides of the comparisons.
    // originalMaxQty still contains what earlier returns took: with 5 sold, 2 returned before and
    // 3 now, wholeReturn is false because refund is 2, yet lastSaleBackBill is true because 5 == 3
    // + 2. Returning all 5 at once makes both true.
    Decimal refund, most, qty;
    for (const GoodsDetailDto& l : bill.inDetail) {
        refund += l.refundQty;
        most += l.originalMaxQty;
        qty += l.unitQty;
    }
    r.wholeReturn = refund.isZero() && qty == most;
    bill.lastSaleBackBill = most == qty + refund;
    // Starts from an empty asset bill and takes a copy of the sale's own through its JSON form, so
    // changes below do not reach the sold bill. If the sale has none, or it cannot be read back,
    // the bill stays empty.
    r.vipAssertsBill = model::VipAssertsBillDtoBean();
    if (sold.vipAssertsBillDto)
        if (auto copy = model::VipAssertsBillDtoBean::fromMap(sold.vipAssertsBillDto->toJson()))
            r.vipAssertsBill = *copy;
    const PaymentDto p = gbStoredPayment(sold.billDetail ? sold.billDetail->payment : std::vector<PaymentDto>{});

    if (r.wholeReturn) {
        auto& lines = r.vipAssertsBill.assertsBillDetailDtoList;
        // Only the stored-value and gift lines go, because gbAppend writes them anew; the sale's
        // other asset lines stay and travel with a whole return.
        std::erase_if(lines, [](const model::AssertsBillDetailDtoListBean& l) {
            return l.typed == VipGiveBack::kStoredTyped || l.typed == VipGiveBack::kGiftTyped;
        });
        r.stored = p.currencyAtypeTotalValue();
        // Written after a minus sign: the amount itself is what goes back.
        r.gift = bill.currencyGivePreferentialTotal.abs();
        for (GoodsDetailDto& l : bill.inDetail) {
            if (l.unitQty.isZero())
                continue;
            // The whole map is replaced, so no other preferential entry of the line survives. Here
            // a line without a gift share ends up with an empty map, while the partial path below
            // writes an entry even for 0.
            l.preferentialHelp = model::PreferentialMap();
            if (l.givePreferentialTotal > kGbZero)
                l.preferentialHelp.set(model::Preferential::giftStore, gbGiftEntry(l.givePreferentialTotal));
        }
        return exchange ? QStringLiteral("pos换货:全换") : QStringLiteral("pos退货:全退");
    }

    // Unlike the whole return, a partial one keeps none of the sale's asset lines.
    r.vipAssertsBill.assertsBillDetailDtoList.clear();
    Decimal stored, gift;
    for (GoodsDetailDto& l : bill.inDetail) {
        if (l.unitQty.isZero())
            continue;
        // The part of the line that was paid with member money, gift included. Taking the gift
        // share off leaves the stored value: a line of 60 at scale 0.5 gives 30, and with a gift
        // share of 5 the stored part is 25.
        const Decimal u = l.posCurrencyDisedTaxedTotal * scale;
        const auto& h = l.saleBackHelper;
        // The return that uses up the line takes the rest instead of a rounded share, so the
        // shares add up to the sale's gift. With a gift of 0.11 on 4 units, single returns take
        // 0.03 each; once three have recorded 0.09, the last takes 0.02.
        const Decimal g = l.unitQty + l.refundQty == l.originalMaxQty
            ? h.originalGivePreferentialTotal - h.refundGivePreferentialTotal
            : gbTotal(pricing::quotient(l.unitQty, l.originalMaxQty) * h.originalGivePreferentialTotal);
        l.givePreferentialTotal = l.currencyGivePreferentialTotal = g;
        // A combo header already carries the amounts of its details, so adding the details too
        // would count them twice. The details still receive their own gift share above and their
        // entry below.
        if (BackBillUtil::isTopLevel(l)) {
            if (exchange) {
                gift = gift + g;
                stored = stored + gbTotal(u - g);
            } else {
                gift = gbTotal(gift + g);
                stored = gbTotal(stored + gbTotal(u - g));
            }
        }
        l.preferentialHelp = model::PreferentialMap();
        l.preferentialHelp.set(model::Preferential::giftStore, gbGiftEntry(g));
    }
    r.stored = stored;
    r.gift = gift;
    // Replaces the line-by-line sums with what is left of the sale, so that rounding in earlier
    // bills does not leave a remainder behind.
    if (exchange && bill.lastSaleBackBill)
        VipGiveBack::handleLastBack(bill, sold, r.stored, r.gift);
    return exchange ? QStringLiteral("pos换货:部分换") : QStringLiteral("pos退货:部分退");
}

} // namespace

QString VipGiveBack::amountText(const Decimal& amount)
{
    return pricing::DecimalDisplayHelper::getTotalFixed(amount);
}

// The lines are appended last because gbStages strips or clears the asset lines while it works.
VipGiveBack::Result VipGiveBack::forReturn(GoodsBillDto& bill, const model::BillSaleBillDetailDto& sold,
                                           const Decimal& storedValueScale)
{
    Result r;
    const QString memo = gbStages(bill, sold, storedValueScale, false, r);
    gbAppend(r, memo);
    return r;
}

// gbStages runs even when the customer pays, since it also sets lastSaleBackBill and the in-lines'
// gift shares. Its amounts stand only when the store refunds and the original bill took no member
// money; otherwise they are replaced below.
VipGiveBack::Result VipGiveBack::forExchange(GoodsBillDto& bill, const model::BillSaleBillDetailDto& sold,
                                             const Decimal& storedValueScale, const Decimal& sumPosTotal)
{
    Result r;
    const QString memo = gbStages(bill, sold, storedValueScale, true, r);
    Decimal given;
    if (sumPosTotal < kGbZero) {
        const Decimal m = bill.originCurrencyAdvanceTotal + bill.originalCurrencyGivePreferentialTotal;
        if (m > kGbZero) {
            // The member's share of the refund and the paid-in part of it,
            // each rounded once: ratios rounded to the total places on the
            // way (50 of 102.3 read as 0.49) would give back more stored
            // value than the sale took, and stored value, gift and cash
            // would no longer add up to what the exchange books.
            const Decimal whole = gbTotal(bill.originalTotal + bill.originalCurrencyGivePreferentialTotal);
            // With 40 stored, 10 gift and an original total of 90, m is 50 and whole is 100. A
            // refund of 20 gives c = 20 * 50 / 100 = 10 and f = 10 * 40 / 50 = 8, and the gift
            // takes the remaining 2. Taking the gift as c - f keeps the two parts adding up to c.
            const Decimal c = pricing::div(sumPosTotal.abs() * m, whole, Places::Total);
            const Decimal f = pricing::div(c * bill.originCurrencyAdvanceTotal, m, Places::Total).abs();
            r.stored = f;
            given = gbTotal(c - f);
            r.gift = given;
        }
        gbAppend(r, memo);
    } else {
        // Also drops the lines that a whole exchange had kept from the sale. given stays 0, so the
        // full gift share of the goods coming back is left for the new goods.
        r.vipAssertsBill.assertsBillDetailDtoList.clear();
        r.stored = r.gift = kGbZero;
    }
    // If nothing is left, the bill's gift total and statistics are not touched here. Otherwise the
    // bill's gift total is set before the recalculation runs.
    const Decimal left = gbTotal(bill.sumInDetailGiveTotal - given);
    if (left > kGbZero) {
        setStoreTotalGiftTotal(bill, left, model::BillType::SaleChangeBill, kGbZero);
        bill.currencyGivePreferentialTotal = left;
        pricing::BillTool::reCalcStatistic(bill, model::BillType::SaleChangeBill);
    }
    return r;
}

// stored and gift come in with the values from gbStages and are either overwritten or left alone.
// For a sale with 100 stored and 10 gift, after an earlier return of 30 and 3, they become 70 and
// 7.
void VipGiveBack::handleLastBack(const GoodsBillDto& bill, const model::BillSaleBillDetailDto& sold, Decimal& stored,
                                 Decimal& gift)
{
    Decimal paid, given;
    for (const auto& earlier : sold.backGoodsBillList) {
        if (!earlier.goodsbill)
            continue;
        const GoodsBillDto& e = *earlier.goodsbill;
        for (const PaymentDto& p : e.payment) {
            // Only the first stored-value payment of each earlier bill counts, and only if it
            // names a payway.
            if (p.paywayType != 3)
                continue;
            if (p.paywayId && !p.paywayId->isEmpty())
                paid += p.currencyAtypeTotalValue(); // a text that is no number counts 0
            break;
        }
        given += e.currencyGivePreferentialTotal;
        // Leaves the function, not just the loop: after an earlier exchange the amounts passed in
        // stay as they were. Either text marks an exchange.
        if (e.vchtype == QStringLiteral("SaleChangeBill") || e.vchtype == QStringLiteral("2200"))
            return;
    }
    const PaymentDto p = gbStoredPayment(sold.billDetail ? sold.billDetail->payment : std::vector<PaymentDto>{});
    // Without a stored-value payment on the sale, the gift is set to 0 as well.
    if (!p.paywayId || p.paywayId->isEmpty()) {
        stored = gift = kGbZero;
        return;
    }
    stored = p.currencyAtypeTotalValue() - paid;
    // The sale's gift stored value is kept on the exchange bill at load.
    gift = gbTotal((bill.originalCurrencyGivePreferentialTotal - given).abs());
}

// ---- the return screen

Decimal returnStoredValueScale(const GoodsBillDto& s)
{
    // With 40 stored, 10 gift and a bill total of 90 the share is 50 / 100 = 0.5. The gift is
    // added on both sides because the bill total does not include it. A sale without member money
    // returns before the division.
    const Decimal a = gbTotal(s.currencyAdvanceTotal + s.currencyGivePreferentialTotal);
    if (a.isZero())
        return kGbZero;
    const Decimal b = gbTotal(s.currencyBillTotalValue() + s.currencyGivePreferentialTotal);
    return gbTotal(pricing::quotient(a, b));
}

std::vector<PaymentDto> returnSourcePayments(const GoodsBillDto& sold, const Decimal& originalGift)
{
    std::vector<PaymentDto> out;
    for (const PaymentDto& p : sold.payment) {
        // Works on copies, so the sold bill keeps its payments. The amounts are texts; an empty
        // one becomes "0", since sourcePaymentText shows it unchanged. A stored-value payment of
        // 50 with a gift of 5 becomes 55.
        PaymentDto c = p;
        c.posCurrencyAtypeTotal = p.currencyAtypeTotal.isEmpty() ? QStringLiteral("0") : p.currencyAtypeTotal;
        if (p.paywayType == 3)
            c.posCurrencyAtypeTotal = (p.currencyAtypeTotalValue() + originalGift).toQString();
        out.push_back(std::move(c));
    }
    return out;
}

bool soldWithStoredValue(const GoodsBillDto& sold)
{
    // Either bill total is enough on its own; the payments are searched only when both are 0, and
    // a stored-value payment of 0 does not count.
    if (!sold.currencyAdvanceTotal.isZero() || !sold.currencyGivePreferentialTotal.isZero())
        return true;
    return std::any_of(sold.payment.begin(), sold.payment.end(),
                       [](const PaymentDto& p) { return p.paywayType == 3 && !p.currencyAtypeTotalValue().isZero(); });
}

bool isSaleMember(const std::optional<QString>& foundId, const GoodsBillDto& sold)
{
    // An empty id and "0" both mean that the sale names no member, and then even a missing foundId
    // passes. When a member is named, a missing foundId never matches.
    const QString named = sold.vipCardId.value_or(QString());
    if (named.isEmpty() || named == QStringLiteral("0"))
        return true;
    return foundId.value_or(QString()) == named;
}

QString sourceMemberWords(SourceMemberProblem problem, const QString& phone)
{
    const QString head = QStringLiteral("原单用会员储值支付，");
    const QString tail = QStringLiteral("储值无法退回，本单暂不能退换。");
    // There is no default case, so a newly added problem gives an empty text until it gets its own
    // case.
    switch (problem) {
    case SourceMemberProblem::NotAnswered:
        return head + QStringLiteral("但后台没有返回原单的会员，") + tail
            + QStringLiteral("请稍后重新打开此单再试；仍然如此请联系管理员。");
    case SourceMemberProblem::NotFound:
        return head + QStringLiteral("但没有找到原单会员（手机号") + phone + QStringLiteral("），可能会员已删除或网络不通，")
            + tail + QStringLiteral("请检查网络后重新打开此单再试；会员已删除请联系管理员处理。");
    case SourceMemberProblem::NotTheSaleMember:
        return head + QStringLiteral("但手机号") + phone + QStringLiteral("现在的会员不是原单会员，") + tail
            + QStringLiteral("请联系管理员核对会员后再退。");
    }
    return {};
}

// Shows posCurrencyAtypeTotal, the refundable amount, rather than the amount paid, so the payment
// should come from one of the source-payment functions.
QString sourcePaymentText(const PaymentDto& p)
{
    const QString name = p.paywayFullname.value_or(p.atypeFullName.value_or(QString()));
    return name + QStringLiteral(":") + p.posCurrencyAtypeTotal;
}

QString returnSummary(const QString& sumQty, const QString& sumPosTotal)
{
    return QStringLiteral("共计") + sumQty + QStringLiteral("件，退款金额¥") + sumPosTotal + QStringLiteral(" ");
}

// The checks run in order and the first hit ends them. A returned text can be a refusal or the
// full-reduction notice; only `alert` tells them apart, which is why it is reset first.
std::optional<QString> checkReturnNextStep(GoodsBillDto& bill, bool* alert)
{
    if (alert)
        *alert = false;
    if (std::none_of(bill.inDetail.begin(), bill.inDetail.end(), [](const GoodsDetailDto& l) { return !l.unitQty.isZero(); }))
        return kNothingToReturn;
    // The full reduction against the subtotal (before it) of the lines that
    // take part in it.
    const Decimal reduction = bill.currencyOrderPreferentialAllotTotal;
    if (reduction > kGbZero) {
        Decimal subtotal;
        for (const GoodsDetailDto& l : bill.inDetail)
            if (!l.comboRow && !l.unitQty.isZero() && !l.currencyOrderPreferentialAllotTotal.isZero())
                subtotal += l.promotedTotal;
        // Equality counts too: a reduction of 20 on a subtotal of 20 is dropped. As the bill's
        // reduction is then 0, a second call skips this check and goes on to the later ones.
        if (reduction >= subtotal) {
            bill.currencyOrderPreferentialAllotTotal = kGbZero;
            if (alert)
                *alert = true;
            return kFullReductionAlert;
        }
    }
    if (bill.currencyBillTotalValue() < kGbZero)
        return kRefundBelowZero;
    for (const GoodsDetailDto& l : bill.inDetail)
        if (l.currencyDisedTotal < kGbZero)
            return QStringLiteral("有商品价格为负");
    return std::nullopt;
}

GoodsBillDto returnSubmitCopy(const GoodsBillDto& bill)
{
    // Copied through JSON, so the copy holds only what toJson writes and fromMap reads. The lines
    // of quantity 0 stay on the bill passed in.
    GoodsBillDto copy = GoodsBillDto::fromMap(bill.toJson());
    std::erase_if(copy.inDetail, [](const GoodsDetailDto& l) { return l.unitQty.isZero(); });
    return copy;
}

// ---- the exchange screen

ExchangeTotalButton exchangeTotalButton(const Decimal& sumPosTotal)
{
    // Uses the same boundary as VipGiveBack::forExchange: only an amount below 0 is a refund, and
    // exactly 0 counts as the customer paying.
    return {sumPosTotal >= kGbZero ? QStringLiteral("收银") : QStringLiteral("退款"),
            QStringLiteral("¥") + pricing::DecimalDisplayHelper::getTotalFixed(sumPosTotal.abs())};
}

Decimal exchangeStoredValueScale(const model::BillSaleBillDetailDto& sold)
{
    if (!sold.billDetail)
        return kGbZero;
    const GoodsBillDto& s = *sold.billDetail;
    // Here the gift comes from the sale's preferential records and the goods from its out-lines,
    // not from the bill's totals as for a return. With 40 stored, 10 gift and goods of 90 the
    // share is 50 / 100 = 0.5, and it is not rounded to total places.
    Decimal giftTotal;
    for (const auto& g : sold.preferentialBills)
        if (g.preferentialType == 6)
            giftTotal += g.preferentialTotal;
    const Decimal a = s.currencyAdvanceTotal + giftTotal;
    if (a.isZero())
        return kGbZero;
    Decimal goods;
    // Combo details are left out because their header already holds their amounts.
    for (const GoodsDetailDto& l : s.outDetail)
        if (BackBillUtil::isTopLevel(l))
            goods += l.currencyDisedTaxedTotal;
    return pricing::quotient(a, goods + giftTotal);
}

std::vector<PaymentDto> exchangeSourcePayments(const model::BillSaleBillDetailDto& sold,
                                               const StoredMoneyAccount& account)
{
    std::vector<PaymentDto> out;
    if (!sold.billDetail)
        return out;
    const GoodsBillDto& s = *sold.billDetail;
    for (const PaymentDto& p : s.payment) {
        PaymentDto c = p;
        c.posCurrencyAtypeTotal = QStringLiteral("0");
        out.push_back(std::move(c));
    }
    const auto gift = std::find_if(sold.preferentialBills.begin(), sold.preferentialBills.end(),
                                   [](const model::PreferentialBillsBean& g) { return g.preferentialType == 6; });
    if (gift == sold.preferentialBills.end() || gift->preferentialTotal.isZero())
        return out;
    if (!account.atypeId || account.atypeId->isEmpty())
        return out;
    // Stored-value lines are recognised by the store's account id here, not by the payway type.
    const auto isStored = [&](const PaymentDto& p) { return p.atypeId == account.atypeId; };
    const auto first = std::find_if(out.begin(), out.end(), isStored);
    // A sale paid by the gift alone may have no stored-value line to start from.
    PaymentDto merged = first != out.end() ? *first : PaymentDto();
    // The first match was copied into merged before this, as erasing invalidates the iterator to
    // it. All matching lines go, and the single merged line is put at the end.
    out.erase(std::remove_if(out.begin(), out.end(), isStored), out.end());
    merged.atypeFullName = account.atypeName;
    merged.atypeId = account.atypeId;
    // The amount comes from the bill's stored-value total, not from the erased lines: 40 stored
    // and a gift of 10 give 50, or 40 when the gift record has no id.
    const Decimal amount = gift->id ? s.currencyAdvanceTotal + gift->preferentialTotal : s.currencyAdvanceTotal;
    merged.currencyAtypeTotal = pricing::DecimalDisplayHelper::getTotalFixed(amount);
    if (merged.currencyAtypeTotal != QStringLiteral("0"))
        out.push_back(std::move(merged));
    return out;
}

// ---- the picker

PickerWindow pickerWindow(const QDate& today)
{
    // Both end days count in full, so the window covers eight calendar days.
    return {QDateTime(today.addDays(-7), QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59))};
}

std::optional<QString> pickerRefusal(const model::OrderBillItem* chosen, model::BillType kind)
{
    if (!chosen)
        return QStringLiteral("没有选中单据!");
    const QString word = kind == model::BillType::SaleChangeBill ? QStringLiteral("换货") : QStringLiteral("退货");
    const QString memo = chosen->memo.value_or(QString());
    // Either the memo or a mark is enough. This is tested before the gift coupon, so a memo naming
    // both is refused as a points exchange.
    const bool pointsExchange =
        memo.contains(QStringLiteral("积分兑换"))
        || std::any_of(chosen->marks.begin(), chosen->marks.end(), [](const model::OrderBillMark& m) {
               return m.baseOrderMarkEnum == model::BillMarkEnum::INTEGRAL_EXCHANGE;
           });
    if (pointsExchange)
        return QStringLiteral("积分兑换单据不支持") + word + QStringLiteral("!");
    if (memo.contains(QStringLiteral("礼品券")))
        return QStringLiteral("仅礼品券单据不支持") + word + QStringLiteral("!");
    return std::nullopt;
}

std::vector<PickerBadge> pickerBadges(const model::OrderBillItem& row)
{
    std::vector<PickerBadge> badges;
    bool marked = false;
    for (const auto& m : row.marks) {
        if (m.baseOrderMarkEnum == model::BillMarkEnum::NORMAL_BILL)
            continue;
        // Set for any mark other than a normal bill, even one that has no badge below, and it
        // keeps the memo from being used.
        marked = true;
        if (m.baseOrderMarkEnum == model::BillMarkEnum::INTEGRAL_EXCHANGE)
            badges.push_back({QStringLiteral("积分兑换"), QStringLiteral("#EC808D")});
        else if (m.baseOrderMarkEnum == model::BillMarkEnum::RECHARGE_GIFTS)
            badges.push_back({QStringLiteral("充值赠品"), QStringLiteral("#EC808D")});
    }
    const QString memo = row.memo.value_or(QString());
    if (marked || memo.isEmpty())
        return badges;
    // A points exchange shows the complete memo as its badge, while a gift coupon shows a fixed
    // word.
    if (memo.contains(QStringLiteral("积分兑换")))
        badges.push_back({memo, QStringLiteral("#EC808D")});
    else if (memo.contains(QStringLiteral("礼品券")))
        badges.push_back({QStringLiteral("礼品券"), QStringLiteral("#F59A23")});
    return badges;
}

QString pickerDateText(const std::optional<QString>& billDate)
{
    // An empty result is taken as a text that could not be read as a time; a missing date gives an
    // empty text.
    const QString shown = core::DateUtil::formatDateStr(billDate, kPickerTimeFormat);
    return shown.isEmpty() ? billDate.value_or(QString()) : shown;
}

} // namespace sale
