#pragma once

#include "localdb/PaymentsInFlight.h"
#include "member/MemberPosts.h"

#include <QCoro/QCoroTask>
#include <QObject>

// A member payment's record of payments in flight (kind Member): its code is
// what is paid for (MemberPost::flightCode: "recharge:<member id>",
// "renewal:<member id>", "registration:<phone>"), its payload the member's
// own form:
//   "title"    what the cashier reads ("会员充值 王芳 13800000001"),
//   "post"     what the money pays for, as it is posted (MemberPost::toJson),
//   "sent"     the evidence taken before the last post that got no answer
//              (null when every post sent was answered, or none was sent),
//   "payOutNo" the number the provider answered with, when it is not the
//              record's own trade number.
namespace checkout {

// The payload of a member payment's record.
core::Json memberFlightPayload(const QString& title, const member::MemberPost& post,
                               const std::optional<core::Json>& sent, const QString& payOutNo = QString());
// How a record ends when what it paid for was recorded.
QString savedResolution(const QString& title, const member::MemberPostAnswer& answer);
// Logs a write to the record that failed.
void noteFlightWrite(const backend::Result<bool>& written, qint64 id);

// The number the provider knows the payment by.
QString memberFlightTradeNo(const localdb::PaymentInFlight& record);

// Posts what a paid member payment pays for, once: the lost answer of an
// earlier post is looked for among the member's records first. Ends the
// record Saved when it is recorded; gives the record's state afterwards
// (Paid while it is not recorded).
QCoro::Task<localdb::FlightState> finishPaidMemberFlight(QObject* context, localdb::PaymentInFlight record);

// Finishes a member payment (paid membership, renewal, recharge) left open
// in the record of payments in flight, at the till's next start: the
// provider is asked about its trade number; a paid one has what it paid for
// posted (once, never twice), a failed one is ended, an unknown one stays
// open for the cashier. Gives the record's state afterwards.
QCoro::Task<localdb::FlightState> settleMemberFlight(QObject* context, localdb::PaymentInFlight record);

} // namespace checkout
