/*
 * Works out the cash-drawer record that accompanies a checked-out bill: which ids it is booked to,
 * whether cash came in or went out, and how much.
 */
#include "checkout/CashBox.h"

#include "settings/SpTool.h"

namespace checkout {

CashBoxOwner CashBoxOwner::current()
{
    CashBoxOwner o;
    o.cashierId = settings::SpTool::getCashierInfo().id.value_or(QString());
    o.etypeId = settings::SpTool::getLoginUser().employeeId.value_or(QString());
    if (const auto store = settings::SpTool::getStoreInfo())
        o.otypeId = store->otypeId.value_or(QString());
    return o;
}

// An exchange totalling 0 gives 2 and one totalling -5 gives 3; a type other than sale or exchange
// gives 3 whatever its total.
long long CashBox::paymentTypeFor(model::BillType type, const core::Decimal& currencyBillTotal)
{
    if (type == model::BillType::SaleBill)
        return 2;
    if (type == model::BillType::SaleChangeBill && !currencyBillTotal.isNegative())
        return 2;
    return 3;
}

std::optional<model::CashBoxPaymentRequestDto> CashBox::forBill(const core::Decimal& cashTotal,
                                                                 const core::Decimal& pettyCash, model::BillType type,
                                                                 const core::Decimal& currencyBillTotal,
                                                                 const CashBoxOwner& owner)
{
    if (!owner.complete())
        return std::nullopt;
    model::CashBoxPaymentRequestDto r;
    // The subtraction is done in Decimal before the conversion: 100 taken with 20 of change books
    // 80.
    r.amount = (cashTotal - pettyCash).toDouble();
    r.paymentType = paymentTypeFor(type, currencyBillTotal);
    r.cashierId = owner.cashierId;
    r.etypeId = owner.etypeId;
    r.otypeId = owner.otypeId;
    return r;
}

} // namespace checkout
