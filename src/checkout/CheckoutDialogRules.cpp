/*
 * Decides which payment lines a checkout offers and how the amount due is laid over them. start()
 * fixes the mode and the amount, builds the lines and sums them up; later panel reports replace
 * the lines and go through the same sum. A sale puts the amount on one default line, while a
 * refund spreads it over the ways the source bill was paid with, each up to what is left on it.
 * The steps share payTotal, paymentList and isCombiPay, so their order matters. The sum also
 * writes pettyCash into the caller's bill.
 */
#include "checkout/CheckoutDialogRules.h"

#include "core/MathUtil.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/lines/LineKinds.h"

#include <algorithm>

namespace checkout {

namespace {

using core::Decimal;
using model::BillType;

// A way without a type matches no kind.
bool wayIs(const settings::StorePayway& way, PaywayKind kind)
{
    return way.paywayType && *way.paywayType == static_cast<long long>(kind);
}

bool paymentIs(const model::PaymentDto& p, PaywayKind kind)
{
    return p.paywayType && *p.paywayType == static_cast<long long>(kind);
}

// The first entry with the id stands for the way; later ones are not added to it. The pointer
// leads into the given vector and holds only while that is unchanged.
const model::PaymentDto* firstPaymentOn(const std::vector<model::PaymentDto>& payments, const QString& paywayId)
{
    for (const auto& p : payments)
        if (p.paywayId && *p.paywayId == paywayId)
            return &p;
    return nullptr;
}

// A money amount as the company shows totals, read back as a value.
Decimal totalFixed(const Decimal& v) { return core::MathUtil::parseToDecimal(pricing::DecimalDisplayHelper::getTotalFixed(v)); }

// Both amounts are equal on a line set here. They differ only where initStorePayment() adds gift
// value to realTotal, the one that the sums count.
void take(AtypeInfoBean& line, const Decimal& amount)
{
    line.total = amount;
    line.realTotal = amount;
}

// A line that takes no part: no amount, nothing to type.
void clear(AtypeInfoBean& line)
{
    line.isSelected = false;
    line.isEditable = false;
    take(line, Decimal(0));
}

} // namespace

CheckoutRules::CheckoutRules(CheckoutRequest request) : request_(std::move(request)) {}

Decimal CheckoutRules::exchangeTotal() const { return bill().currencyBillTotalValue(); }

bool CheckoutRules::changeBillBack() const
{
    // Strictly below 0, whereas isBack also covers an exchange at exactly 0: that one runs in
    // refund mode, but the panel is not told that it pays back and the combined switch stays
    // offered.
    return request_.billType == BillType::SaleChangeBill && exchangeTotal().isNegative();
}

bool CheckoutRules::isCombi() const { return request_.billType != BillType::SaleBackBill && !changeBillBack(); }

bool CheckoutRules::hasMember() const { return request_.vipInfo.has_value(); }

Decimal CheckoutRules::memberBalance() const
{
    // Without an assets record the member has no stored value to spend; a
    // record without "total" counts what was paid in and what was given.
    if (!request_.vipInfo || !request_.vipInfo->ssVipAsserts)
        return Decimal(0);
    return request_.vipInfo->ssVipAsserts->totalDecimal();
}

QString CheckoutRules::storeTotalText() const
{
    if (!request_.vipInfo || !request_.vipInfo->ssVipAsserts)
        return QStringLiteral("0");
    return pricing::DecimalDisplayHelper::getTotalFixed(memberBalance());
}

void CheckoutRules::start(const settings::StoreEtype& savedEtype, bool printPreference)
{
    etype = savedEtype;
    paywayList = request_.paywayList;
    isBack = request_.billType == BillType::SaleBackBill ||
             (request_.billType == BillType::SaleChangeBill && exchangeTotal() <= Decimal(0));

    // Must stand before initPayment(), which hands this amount out to the lines. In refund mode
    // initBackOrChangePayment() may still replace it.
    payTotal = bill().posCurrencyBillTotalValue().abs();
    pricing::BillTool::reCalcStatistic(bill(), request_.billType);

    initPayment();
    updateSinglePay();
    // Needs the final payTotal and the final selection, so it follows both line steps.
    calculateInputTotalAndPettyCash();
    isPrint = request_.billType == BillType::SaleChangeBill ? false : printPreference;
}

void CheckoutRules::takeChange(const PaymentEditChange& change)
{
    // The panel's lines replace the whole list, while payTotal and isBack stay as start() left
    // them, so the change is measured against the same amount due.
    paymentList = change.paymentList;
    isCombiPay = change.isCombiPay;
    isPrint = change.isPrint;
    etype = change.etype;
    calculateInputTotalAndPettyCash();
}

PaymentLines CheckoutRules::linesFor(const std::vector<settings::StorePayway>& ways) const
{
    PaymentLines lines;
    for (const auto& way : ways) {
        if (wayIs(way, PaywayKind::StoredValue) && !hasMember())
            continue;
        lines.emplace_back(way, Decimal(0));
    }
    return lines;
}

void CheckoutRules::initPayment()
{
    if (isBack) {
        // Also sets isCombiPay, which takeShare() reads when it decides whether a line can be
        // typed into.
        paywayList = availableRefundWays();
        initBackOrChangePayment();
        return;
    }
    paymentList = linesFor(paywayList);
    // Tried from the lowest to the highest default: the last kind found wins.
    for (PaywayKind kind : {PaywayKind::Bank, PaywayKind::Cash, PaywayKind::Account, PaywayKind::Aggregated}) {
        auto it = std::find_if(paymentList.begin(), paymentList.end(),
                               [kind](const AtypeInfoBean& l) { return l.isKind(kind); });
        if (it == paymentList.end())
            continue;
        // Undoes the pass before. With bank, cash and aggregated ways and 50 due, bank and then
        // cash get the 50 and lose it again, and aggregated keeps it.
        for (auto& other : paymentList)
            if (&other != &*it)
                clear(other);
        take(*it, payTotal);
        it->isSelected = true;
        it->isEditable = kind == PaywayKind::Cash;
    }
    // Runs after the defaults so that a member's balance above 0 takes the selection from them.
    initStorePayment();
}

void CheckoutRules::initStorePayment()
{
    auto it = std::find_if(paymentList.begin(), paymentList.end(),
                           [](const AtypeInfoBean& l) { return l.isKind(PaywayKind::StoredValue); });
    if (it == paymentList.end())
        return;
    AtypeInfoBean& line = *it;
    line.isSelected = false;
    // On a sale with 100 due and a balance of 30 the line takes 30. The other lines are cleared
    // below, so the remaining 70 shows up as a negative pettyCash.
    Decimal amount = std::min(payTotal, totalFixed(memberBalance()));
    Decimal gift(0);
    if (!isBack) {
        line.isSelected = memberBalance() > Decimal(0);
    } else if (request_.vipAssertsBillDtoBean) {
        const auto& source = bill().sourcePayment;
        const auto stored = std::find_if(source.begin(), source.end(),
                                         [](const model::PaymentDto& p) { return paymentIs(p, PaywayKind::StoredValue); });
        // A refund goes to the stored-value line only if it is the very way the source bill used;
        // otherwise the line stays unselected and is zeroed below.
        if (stored != source.end() && stored->paywayId && line.paywayId() == *stored->paywayId) {
            Decimal given(0);
            // Entries typed "1" are added with their sign, those typed "2" by size. With 40 under
            // "1" and -10 under "2" the line gets a total of 40 and a realTotal of 50.
            for (const auto& d : request_.vipAssertsBillDtoBean->assertsBillDetailDtoList) {
                const Decimal qty = core::MathUtil::parseToDecimal(d.qty);
                if (d.typed == QStringLiteral("1"))
                    given += qty;
                else if (d.typed == QStringLiteral("2"))
                    gift += qty.abs();
            }
            amount = totalFixed(given);
            line.isSelected = !amount.isZero() || !gift.isZero();
        }
    }
    // An unselected stored-value line counts nothing: it must not take its
    // amount off what the other ways refund.
    if (!line.isSelected) {
        take(line, Decimal(0));
        return;
    }
    // On a sale this takes back the default chosen before. In refund mode the other lines have no
    // amounts yet; buildPaymentTotal() fills them afterwards.
    for (auto& other : paymentList)
        if (&other != &line)
            clear(other);
    line.total = amount;
    line.realTotal = amount + gift;
}

void CheckoutRules::updateSinglePay()
{
    // A refund keeps the amounts spread over the source ways: giving the
    // first of them the whole amount would exceed what is left on it.
    if (isCombiPay || isBack)
        return;
    auto it = std::find_if(paymentList.begin(), paymentList.end(), [](const AtypeInfoBean& l) { return l.isSelected; });
    if (it == paymentList.end())
        return;
    if (it->isKind(PaywayKind::StoredValue)) {
        // What the balance covers; the paid-in share of it is worked out at save.
        take(*it, std::min(payTotal, totalFixed(memberBalance())));
        return;
    }
    take(*it, payTotal);
}

std::vector<settings::StorePayway> CheckoutRules::availableRefundWays()
{
    std::vector<settings::StorePayway> kept;
    const auto& source = bill().sourcePayment;
    for (const auto& p : source) {
        if (!p.paywayId)
            continue;
        // Two source payments on one way give a single line, at the place of the first.
        const bool already = std::any_of(kept.begin(), kept.end(),
                                         [&](const settings::StorePayway& w) { return w.paywayId == p.paywayId; });
        if (already)
            continue;
        auto way = std::find_if(request_.paywayList.begin(), request_.paywayList.end(),
                                [&](const settings::StorePayway& w) { return w.paywayId == p.paywayId; });
        // The way must still be among those offered and have something left: one that took 80 and
        // already gave back 80 is dropped.
        if (way != request_.paywayList.end() && leftToRefund(*p.paywayId) > Decimal(0))
            kept.push_back(*way);
    }
    const auto has = [&kept](PaywayKind kind) {
        return std::any_of(kept.begin(), kept.end(), [kind](const settings::StorePayway& w) { return wayIs(w, kind); });
    };
    // Counted on the source payments, not on the kept ways, so a bill paid in two ways stays
    // combined even when one of them is used up.
    isCombiPay = source.size() > 1;
    // Cash is the way out for what the others cannot take. A combined refund gets it even beside
    // stored value, a single one only when neither cash nor stored value was kept.
    const bool addCash = isCombiPay ? !has(PaywayKind::Cash) : !has(PaywayKind::Cash) && !has(PaywayKind::StoredValue);
    if (addCash) {
        auto cash = std::find_if(request_.paywayList.begin(), request_.paywayList.end(),
                                 [](const settings::StorePayway& w) { return wayIs(w, PaywayKind::Cash); });
        if (cash != request_.paywayList.end())
            kept.push_back(*cash);
    }
    return kept;
}

Decimal CheckoutRules::leftToRefund(const QString& paywayId) const
{
    const model::PaymentDto* source = firstPaymentOn(bill().sourcePayment, paywayId);
    if (!source)
        return Decimal(0);
    const bool stored = paymentIs(*source, PaywayKind::StoredValue);
    Decimal done(0);
    if (request_.backGoodsBillList) {
        for (const auto& earlier : *request_.backGoodsBillList) {
            if (!earlier.goodsbill)
                continue;
            const model::GoodsBillDto& b = *earlier.goodsbill;
            // An exchange the customer paid extra for (a total above 0) took
            // money in and gave nothing back; one at 0 or below paid back
            // and counts like a return.
            if (b.vchtype == QStringLiteral("SaleChangeBill") && b.currencyBillTotalValue() > Decimal(0))
                continue;
            const model::PaymentDto* p = firstPaymentOn(b.payment, paywayId);
            if (!p)
                continue;
            // Refunds count by their size, whichever sign a bill books them with.
            done += p->currencyAtypeTotalValue().abs();
            if (paymentIs(*p, PaywayKind::StoredValue))
                done += b.currencyGivePreferentialTotal.abs();
        }
    }
    // For stored value the gift counts on both sides: 80 paid and 20 given, less an earlier refund
    // of 30 with a gift of 5, leave 65.
    Decimal paid = source->currencyAtypeTotalValue();
    if (stored)
        paid += bill().originalCurrencyGivePreferentialTotal;
    // May fall below 0 when the earlier refunds exceed the payment; availableRefundWays() drops
    // such a way and takeShare() gives it nothing.
    return paid - done;
}

void CheckoutRules::initBackOrChangePayment()
{
    paymentList = linesFor(paywayList);
    // Goes first, because whether stored value is selected decides the amount due below and how
    // much the other ways have to refund.
    initStorePayment();
    // The gift stored value on the bill goes back only with the member's
    // stored value, on its line. Without that line it goes back nowhere and
    // the submit takes it off the bill: what is refunded is what the bill
    // books without it.
    const bool storedValueBack = std::any_of(paymentList.begin(), paymentList.end(), [](const AtypeInfoBean& l) {
        return l.isKind(PaywayKind::StoredValue) && l.isSelected;
    });
    if (!storedValueBack)
        payTotal = bill().currencyBillTotalValue().abs();
    // Cash may take the whole amount due, so the limits are set only after payTotal has its final
    // value.
    for (auto& line : paymentList)
        line.limitTotal = line.isKind(PaywayKind::Cash) ? payTotal : leftToRefund(line.paywayId());
    buildPaymentTotal();
}

Decimal CheckoutRules::takeShare(const Decimal& left, AtypeInfoBean& line) const
{
    // With 50 left and a limit of 30 the line gets 30 and 20 is returned for the next one. A limit
    // below 0 gives 0, and the line stays unselected.
    const Decimal amount = line.limitTotal >= left ? left : std::max(line.limitTotal, Decimal(0));
    if (amount > Decimal(0)) {
        take(line, amount);
        line.isSelected = true;
        // A refund of a single source payment has a fixed amount; only a combined one can be
        // shifted between lines.
        line.isEditable = isCombiPay && !line.isKind(PaywayKind::StoredValue);
    }
    return left - amount;
}

void CheckoutRules::buildPaymentTotal()
{
    Decimal left = payTotal;
    for (const auto& line : paymentList)
        if (line.isKind(PaywayKind::StoredValue) && line.isSelected) {
            // realTotal includes the gift, so the other ways do not refund it a second time.
            left -= line.realTotal;
            break;
        }
    const auto giveFirst = [&](PaywayKind kind) {
        for (auto& line : paymentList)
            if (line.isKind(kind)) {
                if (left > Decimal(0))
                    left = takeShare(left, line);
                // Returns even if nothing was given: only the first line of the kind is ever
                // considered.
                return;
            }
    };
    const auto giveEvery = [&](PaywayKind kind) {
        for (auto& line : paymentList)
            if (line.isKind(kind) && left > Decimal(0))
                left = takeShare(left, line);
    };
    // The order sets who refunds first. With 100 due, an aggregated limit of 60 and a bank limit
    // of 30, those two are filled and cash gives the last 10. Without a cash line that 10 stays
    // unassigned and appears in pettyCash as still to refund.
    giveFirst(PaywayKind::Aggregated);
    giveEvery(PaywayKind::Bank);
    giveEvery(PaywayKind::Account);
    giveFirst(PaywayKind::Cash);
    // With nothing due, as in an even exchange, no line takes a share; this still leaves the only
    // line selected.
    if (paymentList.size() == 1 && paymentList.front().isKind(PaywayKind::Cash))
        paymentList.front().isSelected = true;
}

PaymentPanelInputs CheckoutRules::panelInputs(std::function<void()> onSubmit, std::function<void()> onTips,
                                              std::function<void(const PaymentEditChange&)> onChange) const
{
    PaymentPanelInputs in;
    in.isCombiPay = isCombiPay;
    in.onSubmit = std::move(onSubmit);
    in.onTips = std::move(onTips);
    in.payTotal = payTotal;
    in.onChange = std::move(onChange);
    in.paymentList = paymentList;
    in.pettyCash = bill().pettyCashValue();
    in.isPrint = isPrint;
    in.billType = request_.billType;
    in.changeBillBack = changeBillBack();
    in.isCombi = isCombi();
    in.showEtypeView = true;
    // Goes through the shown text, so the panel works with the same figure that updateSinglePay()
    // compares with the amount due.
    in.storeTotal = core::MathUtil::parseToDecimal(storeTotalText());
    return in;
}

void CheckoutRules::calculateInputTotalAndPettyCash()
{
    Decimal sum(0);
    for (const auto& line : paymentList)
        if (line.isSelected)
            sum += line.realTotal;
    inputTotal = sum;
    // On a sale with 100 due, 120 received gives 20 and 30 received gives -70. On a refund of 100
    // with 90 assigned, 10 is still open.
    bill().pettyCash = (isBack ? payTotal - inputTotal : inputTotal - payTotal).toQString();
}

} // namespace checkout
