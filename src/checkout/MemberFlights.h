#pragma once

#include "devices/receipt/RechargeSlip.h"
#include "localdb/PaymentsInFlight.h"
#include "member/MemberPosts.h"
#include "model/pay/PayResult.h"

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
//              whether its post landed,
//   "cashBox"  the cash box record of the cash the payment took
//              (CashBoxPaymentRequestDto), null without cash,
//   "cashBoxSent" true once that record's post went out: whoever finishes
//              the payment, the cash is booked once.
namespace checkout {

// The payload of a member payment's record.
core::Json memberFlightPayload(const QString& title, const member::MemberPost& post,
                               const std::optional<core::Json>& sent, const QString& payOutNo = QString(),
                               const std::optional<model::CashBoxPaymentRequestDto>& cashBox = std::nullopt);
// The payload of a payment taken by hand, before its post goes out.
core::Json handFlightPayload(const QString& title, const member::MemberPost& post, const core::Json& sent,
                             const std::optional<model::CashBoxPaymentRequestDto>& cashBox = std::nullopt);
// The cash box record a payload keeps; none without cash.
std::optional<model::CashBoxPaymentRequestDto> flightCashBox(const localdb::PaymentInFlight& record);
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

// Posts a cash box record; true when the back end stored it.
using CashBoxUpload = std::function<QCoro::Task<bool>(QObject* context, model::CashBoxPaymentRequestDto record)>;

// Where a member payment's record stands after a step that finishes it, and,
// once it ended Saved, what its page still does.
struct MemberFlightEnd {
    localdb::FlightState state = localdb::FlightState::Asked;
    // Saved now: the payment took cash (the drawer opens where its page is
    // open), the cash box record posted now was not stored, the slip it
    // prints (a recharge's), the member a registration made.
    bool tookCash = false;
    bool cashBoxFailed = false;
    // The cash box record went out in a run that ended before its answer:
    // it may or may not be there, so the cashier checks the drawer's records.
    bool cashBoxUnsure = false;
    std::optional<devices::RechargeSlipTexts> slip;
    QString memberId;

    bool saved() const { return state == localdb::FlightState::Saved; }
};

// Ends a record Saved once what it pays for is known recorded, as an
// answered payment ends: first its cash goes to the cash box (the payload's
// "cashBox", marked sent before its post goes out, so a record found again
// after a kill, a second press or a second start books nothing more), then
// the record ends with `resolution`. `upload` none: the till's own post.
QCoro::Task<MemberFlightEnd> completeMemberFlight(QObject* context, localdb::PaymentInFlight record,
                                                  QString resolution, CashBoxUpload upload = {});

// Posts what a paid member payment pays for, once: the lost answer of an
// earlier post is looked for among the member's records first. Completes
// the record (completeMemberFlight) when it is recorded; its state stays
// Paid while it is not.
QCoro::Task<MemberFlightEnd> finishPaidMemberFlight(QObject* context, localdb::PaymentInFlight record,
                                                    CashBoxUpload upload = {});

// Whether the post of a payment taken by hand landed, looked for among the
// member's records with the evidence taken before it went out: found, the
// record is completed (Saved, its cash booked); not found, it stays open for
// the cashier's choice (Unknown); none when it cannot be told (offline, no
// evidence kept). Never posts.
QCoro::Task<std::optional<MemberFlightEnd>> lookForHandPost(QObject* context, localdb::PaymentInFlight record,
                                                            CashBoxUpload upload = {});

// What else follows a member payment found recorded away from the page
// that took it, as it would have followed the page's own answer: a
// recharge's gift goods leave the local stock and "updateVip" goes out.
void followFoundMemberFlight(const localdb::PaymentInFlight& record);

// Says that a member payment left open was found recorded (at the start,
// or asked again from the list of open payments); `slip`: its slip can be
// printed, offered with the notice. True when the cashier asked for the
// slip. The till shows it; tests and an installation without screens leave
// it empty.
using MemberFlightNotice = std::function<QCoro::Task<bool>(QString text, bool slip)>;
MemberFlightNotice& memberFlightNotice();

// Finishes a member payment (paid membership, renewal, recharge) left open
// in the record of payments in flight, at the till's next start: the
// provider is asked about its trade number; a paid one has what it paid for
// posted (once, never twice), a failed one is ended, an unknown one stays
// open for the cashier. One taken by hand is only looked for: found, it
// ends saved; otherwise it stays open for the cashier (who gives it up, or
// asks again). A record ended saved has its cash booked (the drawer stays
// shut: no page is open for it), is told (memberFlightNotice) and its slip
// printed on request. Gives the record's state afterwards.
QCoro::Task<localdb::FlightState> settleMemberFlight(QObject* context, localdb::PaymentInFlight record);

} // namespace checkout
