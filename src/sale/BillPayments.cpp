#include "sale/BillPayments.h"

#include "pricing/DecimalDisplayHelper.h"
#include "pricing/lines/LineKinds.h"

#include <QDebug>

#include <algorithm>

namespace sale {

using core::Decimal;
using model::BillType;
using model::GoodsBillDto;

namespace {

Decimal guardPlaces(const Decimal& d) { return d.round(pricing::DecimalDisplayHelper::totalPlaces()); }

} // namespace

Decimal BillPayments::paidTotal(const GoodsBillDto& bill)
{
    Decimal sum(0);
    for (const model::PaymentDto& p : bill.payment)
        sum += p.currencyAtypeTotalValue();
    return sum;
}

QString BillPayments::mismatchText(const Decimal& paid, const Decimal& booked)
{
    return QStringLiteral("付款合计¥%1与单据金额¥%2不符，单据未保存，请核对商品后重新结算")
        .arg(paid.toQString(), booked.toQString());
}

std::optional<QString> BillPayments::refusal(const GoodsBillDto& bill, BillType kind)
{
    GoodsBillDto worked = bill;
    pricing::BillTool::reCalcStatistic(worked, kind);
    const Decimal booked = guardPlaces(worked.currencyBillTotalValue());
    const Decimal head = guardPlaces(bill.currencyBillTotalValue());
    const Decimal paid = guardPlaces(paidTotal(bill));
    // A stored-value refund pays back the gift stored value with the
    // principal in one amount: its payments add up to the bill's total
    // before the gift is taken off.
    const bool storedValue = std::any_of(bill.payment.begin(), bill.payment.end(),
                                         [](const model::PaymentDto& p) { return p.paywayType == 3; });
    const bool paidUp = paid == booked
                     || (storedValue && paid == guardPlaces(Decimal::parseOr0(worked.posCurrencyBillTotal)));
    if (paidUp && head == booked)
        return std::nullopt;
    // Never expected: logged with the amounts (not the goods) for the
    // developer who has to find out which road changed the bill.
    qWarning().noquote() << "bill" << bill.vchcode.value_or(QString()) << "not posted: paid" << paid.toQString()
                         << "head" << head.toQString() << "lines" << booked.toQString();
    return mismatchText(paid, booked);
}

std::optional<QString> BillPayments::heldRefusal(const GoodsBillDto& bill)
{
    if (paidTotal(bill).isZero())
        return std::nullopt;
    qWarning().noquote() << "held bill" << bill.vchcode.value_or(QString()) << "not saved: it carries payments of"
                         << paidTotal(bill).toQString();
    return kHeldWithPayments;
}

} // namespace sale
