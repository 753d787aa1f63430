#pragma once

#include "core/Decimal.h"
#include "model/bill/PaymentDto.h"
#include "settings/StoreInfo.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace member {

// What the paid-membership payment page shows and what it pays for.
struct MemberPaymentRequest {
    QString name;
    QString phone;
    QString levelName;
    QString priceText;   // "会员定价："
    QString validityEnd; // "会员到期时间:"
    core::Decimal credit{0}; // "未到期会费折算：￥", shown when above 0
    core::Decimal due{0};    // "应收金额"
    // The save the money is taken for, run once the money is in: given the
    // selected payment lines (a cash line at its amount less the change),
    // the salesman (none when not chosen) and the remark, completes with
    // true only when the back end recorded it. The page books the cash and
    // opens the drawer only after a recorded save, and closes then.
    std::function<QCoro::Task<bool>(std::vector<model::PaymentDto> lines, std::optional<settings::StoreEtype> salesman,
                                    QString memo)>
        commit;
};

// Shows the payment page for a paid membership over `from`; completes with
// true after a recorded save, false when the cashier left without one. The
// checkout fills it at start-up (it owns the payment panel and scan pay);
// while it is empty a new paid member cannot be registered and renewals are
// not offered.
using MemberPaymentOpener = std::function<QCoro::Task<bool>(QWidget* from, MemberPaymentRequest request)>;
MemberPaymentOpener& memberPaymentOpener();

} // namespace member
