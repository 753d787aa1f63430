#pragma once

#include "core/Decimal.h"
#include "model/enums/BillEnums.h"
#include "model/goodsbill/GoodsBillDto.h"

#include <QString>
#include <optional>

namespace sale {

// The last check before a bill leaves the till for the back end or the
// offline store: what its payments add up to must be what the bill will be
// booked at. The booked total is worked out again from the bill's own lines
// (their rounding to the company's places and the erased small change are
// already shared onto them), so a bill whose lines changed after its
// payments were counted is caught even where its head was not recomputed.
// Every save and money post asks it right before it sends; a refusal means
// nothing is sent, the message is shown and the bill stays as it is. With
// the bill held still while it is paid, it should never refuse.
class BillPayments {
public:
    // The sum of the bill's payment amounts.
    static core::Decimal paidTotal(const model::GoodsBillDto& bill);

    // Why the bill of this kind may not be posted (its payments, its head
    // and its lines disagree); none when it may.
    static std::optional<QString> refusal(const model::GoodsBillDto& bill, model::BillType kind);
    // The same for a bill held for later ("挂单"): it carries no money.
    static std::optional<QString> heldRefusal(const model::GoodsBillDto& bill);

    static QString mismatchText(const core::Decimal& paid, const core::Decimal& booked);
    static inline const QString kHeldWithPayments = QStringLiteral("挂单不能带有付款记录，单据未保存");
};

} // namespace sale
