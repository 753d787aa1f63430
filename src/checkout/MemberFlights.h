#pragma once

#include "localdb/PaymentsInFlight.h"
#include "member/MemberPosts.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>

// A member payment's record of payments in flight (kind Member): its code is
// what is paid for (MemberPost::flightCode: "recharge:<member id>",
// "renewal:<member id>", "registration:<phone>"), its payload the member's
// own form:
//   "title"    what the cashier reads ("会员充值 王芳 13800000001"),
//   "post"     what the money pays for, as it is posted (MemberPost::toJson),
//   "sent"     the evidence taken before the last post that got no answer
//              (null when every post sent was answered, or none was sent),
//   "payOutNo" the number the provider answered with, when it is not the
//              record's own trade number,
//   "byHand"   true for money taken without an outside payment (cash, a
//              card terminal): nothing to ask a provider about, only
//              whether its post landed.
namespace checkout {

// The payload of a member payment's record.
core::Json memberFlightPayload(const QString& title, const member::MemberPost& post,
                               const std::optional<core::Json>& sent, const QString& payOutNo = QString());
// The payload of a payment taken by hand, before its post goes out.
core::Json handFlightPayload(const QString& title, const member::MemberPost& post, const core::Json& sent);
// Whether the record is of money taken by hand (no outside payment).
bool isHandFlight(const localdb::PaymentInFlight& record);
// What the cashier reads for a record ("会员充值 王芳 13800000001").
QString memberFlightTitle(const localdb::PaymentInFlight& record);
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

// Whether the post of a payment taken by hand landed, looked for among the
// member's records with the evidence taken before it went out: found, the
// record ends Saved (true); not found, it stays open for the cashier's
// choice (false); none when it cannot be told (offline, no evidence kept).
// Never posts.
QCoro::Task<std::optional<bool>> lookForHandPost(QObject* context, localdb::PaymentInFlight record);

// Says that a member payment left open was found recorded (at the start,
// or asked again from the list of open payments); the till shows it, tests
// and an installation without screens leave it empty.
using MemberFlightNotice = std::function<QCoro::Task<void>(QString text)>;
MemberFlightNotice& memberFlightNotice();

// Finishes a member payment (paid membership, renewal, recharge) left open
// in the record of payments in flight, at the till's next start: the
// provider is asked about its trade number; a paid one has what it paid for
// posted (once, never twice), a failed one is ended, an unknown one stays
// open for the cashier. One taken by hand is only looked for: found, it
// ends saved; otherwise it stays open for the cashier (who gives it up, or
// asks again). A record ended saved is told (memberFlightNotice). Gives the
// record's state afterwards.
QCoro::Task<localdb::FlightState> settleMemberFlight(QObject* context, localdb::PaymentInFlight record);

} // namespace checkout
