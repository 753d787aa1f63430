#pragma once

#include "backend/RequestError.h"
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

    // What a failed save with a scan payment still tells: the message of
    // its reply's body ("支付失败-未知错误" without one), the payment answer
    // its "data" carries, and whether any reply came at all (without one the
    // payment's outcome is not known).
    struct FailedSave {
        QString message = unknownError;
        std::optional<model::PayResult> carried;
        // Why a "data" entry could not be read; empty when it could.
        QString unreadableData;
        bool answered = false;
    };
    static FailedSave readFailedSave(const backend::RequestError& error);

    // What the back end said when it answered a question about a payment
    // with a refusal in its own words (an error code and a message:
    // "支付单号不存在" for a payment it never saw). Empty when no such answer
    // came: a network fault, a lost answer, a status error or a reply without
    // words of its own. Such a refusal settles nothing by itself: the payment
    // stays unknown, and the cashier, who decides, is shown the words.
    static QString refusalOf(const backend::RequestError& error);

    static inline const QString tradeFailed = QStringLiteral("交易失败");
    static inline const QString unknownError = QStringLiteral("支付失败-未知错误");
    static inline const QString unreadable = QStringLiteral("支付结果无法识别");
};

} // namespace checkout
