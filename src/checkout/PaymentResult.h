#pragma once

#include "core/Json.h"
#include "model/pay/PayResult.h"

#include <QString>
#include <optional>

namespace checkout {

// What an answer about a scan payment (or refund) means for the checkout.
enum class PayOutcome {
    Paid,      // "1": paid or refunded
    Cancelled, // "4": failed, or cancelled by the customer
    Pending,   // "9": not known yet; the state is asked for
    Failed,    // anything else, also no status at all
};

class PaymentResult {
public:
    static PayOutcome outcomeOf(const std::optional<QString>& status);

    // The answer of a save with a scan payment. An answer the till cannot
    // read (a trade result that is no JSON object, a "successed" that is no
    // flag) counts as a failed payment: its status is cleared and its message
    // says so, so it never passes for paid.
    static model::PayResult read(const core::Json& data);

    // The text shown when a scan save did not end paid: for "4" the trade
    // result's error, else the save result's message; otherwise the answer's
    // own message; "交易失败" when there is none.
    static QString failureText(const model::PayResult& result);
    // The same for the answer of the payment-state query: the trade result's
    // error, else "交易失败".
    static QString failureText(const model::PayResultDtoEntity& entity);

    static inline const QString tradeFailed = QStringLiteral("交易失败");
    static inline const QString unreadable = QStringLiteral("支付结果无法识别");
};

} // namespace checkout
