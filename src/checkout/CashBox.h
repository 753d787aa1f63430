#pragma once

#include "core/Decimal.h"
#include "model/enums/BillEnums.h"
#include "model/pay/PayResult.h"

#include <QString>
#include <optional>

namespace checkout {

// Who a cash-drawer movement is booked to: the till's cash register, the
// logged-in employee and the store.
struct CashBoxOwner {
    QString cashierId;
    QString etypeId;
    QString otypeId;

    bool complete() const { return !cashierId.isEmpty() && !etypeId.isEmpty() && !otypeId.isEmpty(); }
    // The ids the till is set to now (an absent one stays empty).
    static CashBoxOwner current();
};

// The cash-drawer record that goes with a checked-out bill.
class CashBox {
public:
    // 2 for cash taken (a sale, an exchange whose total is 0 or more), 3 for
    // cash paid out (a return, a refunding exchange).
    static long long paymentTypeFor(model::BillType type, const core::Decimal& currencyBillTotal);

    // The record for a bill whose cash line holds `cashTotal` with `pettyCash`
    // of change (or, on a refund, still to pay out): the cash kept or paid,
    // computed exactly and turned into the wire's floating-point number once.
    // None when an id of `owner` is missing: the caller refuses with
    // `missingIds` and sends nothing.
    static std::optional<model::CashBoxPaymentRequestDto> forBill(const core::Decimal& cashTotal,
                                                                  const core::Decimal& pettyCash, model::BillType type,
                                                                  const core::Decimal& currencyBillTotal,
                                                                  const CashBoxOwner& owner);

    static inline const QString missingIds = QStringLiteral("钱箱参数不全");
};

} // namespace checkout
