#pragma once

#include "core/Decimal.h"
#include "member/MemberPosts.h"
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
    // What the money pays for, as it is posted: built from the selected
    // payment lines (a cash line at its amount less the change), the salesman
    // (none when not chosen) and the remark. The page posts it once the money
    // is in, at most once however often the cashier confirms (a post whose
    // answer was lost is looked for first), and books the cash and opens the
    // drawer only after the back end recorded it, and closes then.
    std::function<QCoro::Task<MemberPost>(std::vector<model::PaymentDto> lines, std::optional<settings::StoreEtype> salesman,
                                          QString memo)>
        post;
    // What follows a recorded post, before the cash is booked (a recharge's
    // gift stock, event and slip; a new member's id); may be empty.
    std::function<QCoro::Task<void>(MemberPostAnswer answer)> posted;
    // What is paid for, as the record of payments in flight keys it
    // (MemberPost::flightCode): a payment of it left open, on this page or an
    // earlier one, is settled before another is taken.
    QString flightCode;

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

// The save a payment runs once its money is in: builds what `request` pays
// for from the lines, sends it through `once` (never twice: a post whose
// answer was lost is looked for first) and, once recorded, runs its
// follow-up. `context` owns `once`. `announce` sees the post and the evidence
// taken before it goes out (the record of payments in flight keeps them);
// false sends nothing.
QCoro::Task<MemberPostAnswer> commitMemberPayment(
    QObject* context, const MemberPaymentRequest& request, PostOnce& once, std::vector<model::PaymentDto> lines,
    std::optional<settings::StoreEtype> salesman, QString memo,
    std::function<bool(const MemberPost& post, const core::Json& evidence)> announce = {});

} // namespace member
