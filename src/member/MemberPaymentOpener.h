#pragma once

#include "core/Decimal.h"
#include "model/bill/PaymentDto.h"
#include "settings/StoreInfo.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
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

    // ---- for payments other than a membership's (a stored-value recharge) ----
    // The left side's rows (label, value) in place of the membership's.
    std::vector<std::pair<QString, QString>> rows;
    // A recharge's scan rules: a chosen scan line of 0 is refused with
    // "聚合支付金额不能为0，请重新输入！", the scan request names the payment
    // way ("paywayId"), and a failed request shows the back end's message.
    bool recharge = false;
    // Runs first on every confirm, over the page; false stops the confirm
    // (a recharge has a missing payment password set here).
    std::function<QCoro::Task<bool>(QWidget* page)> beforeSubmit;
    // The remark the page starts with (a recharge shares its page's memo).
    QString memo;
};

// Shows the payment page for a paid membership over `from`; completes with
// true after a recorded save, false when the cashier left without one. The
// checkout fills it at start-up (it owns the payment panel and scan pay);
// while it is empty a new paid member cannot be registered and renewals are
// not offered.
using MemberPaymentOpener = std::function<QCoro::Task<bool>(QWidget* from, MemberPaymentRequest request)>;
MemberPaymentOpener& memberPaymentOpener();

} // namespace member
