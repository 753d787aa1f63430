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
//              the payment, the cash is booked once,
//   "booked"   once what it paid for is recorded and its cash seen to, while
//              the record waits for the cashier to be told (a payment found
//              at the start): how it ends ("resolution"), whether it took
//              cash ("tookCash"), the drawer's record ("cashBoxFailed",
//              "cashBoxUnsure") and the member a registration made
//              ("memberId"). Nothing of it is posted or booked again; the
//              record ends once the notice was seen.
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
    // Recorded and booked by an earlier step that waited to tell the cashier:
    // what follows a recorded payment (gift stock, events) was done then.
    bool bookedBefore = false;

    bool saved() const { return state == localdb::FlightState::Saved; }
};

// Ends a record Saved once what it pays for is known recorded, as an
// answered payment ends: first its cash goes to the cash box (the payload's
// "cashBox", posted only once it is marked sent in the record, so a record
// found again after a kill, a second press or a second start books nothing
// more; a mark that cannot be written leaves the drawer's record unknown),
// then the record ends with `resolution`. `upload` none: the till's own post.
// The record is read again first; when it cannot be read (or holds nothing
// to go by) the caller's own copy in `record` (its payload as it was
// written) is gone by instead. `holdUntilTold`: the record stays open,
// "booked", until markMemberFlightTold - its end is then given as Saved.
// `memberId`: the member it made or paid for, kept with a held record.
QCoro::Task<MemberFlightEnd> completeMemberFlight(QObject* context, localdb::PaymentInFlight record,
                                                  QString resolution, CashBoxUpload upload = {},
                                                  bool holdUntilTold = false, QString memberId = {});

// Whether the record was recorded and booked and only waits to be told.
bool isBookedUntold(const localdb::PaymentInFlight& record);
// Whether the record is known booked: held to be told, or found booked and
// its cash already on its way to the cash box.
bool isKnownBooked(const localdb::PaymentInFlight& record);
// Ends a record held "booked" as it was to end (the cashier has seen it).
void markMemberFlightTold(qint64 id);

// Posts what a paid member payment pays for, once: the lost answer of an
// earlier post is looked for among the member's records first. Completes
// the record (completeMemberFlight) when it is recorded; its state stays
// Paid while it is not. A record already booked is only completed.
QCoro::Task<MemberFlightEnd> finishPaidMemberFlight(QObject* context, localdb::PaymentInFlight record,
                                                    CashBoxUpload upload = {}, bool holdUntilTold = false);

// Whether the post of a payment taken by hand landed, looked for among the
// member's records with the evidence taken before it went out: found, the
// record is completed (Saved, its cash booked); not found, it stays open for
// the cashier's choice (Unknown); none when it cannot be told (offline, no
// evidence kept). Never posts. A record already booked is only completed.
QCoro::Task<std::optional<MemberFlightEnd>> lookForHandPost(QObject* context, localdb::PaymentInFlight record,
                                                            CashBoxUpload upload = {}, bool holdUntilTold = false);

// What else follows a member payment found recorded away from the page
// that took it, as it would have followed the page's own answer: a
// recharge's gift goods leave the local stock and "updateVip" goes out.
void followFoundMemberFlight(const localdb::PaymentInFlight& record);

// Says that a member payment left open was found recorded (at the start,
// or asked again from the list of open payments); `slip`: its slip can be
// printed, offered with the notice. Answers whether the cashier saw it
// (closed it), and asked for the slip. The till shows it over its main
// window; tests and an installation without screens leave it empty (then
// there is no one to tell and the record ends as found).
enum class MemberNoticeAnswer { Unseen, Seen, PrintSlip };
using MemberFlightNotice = std::function<QCoro::Task<MemberNoticeAnswer>(QString text, bool slip)>;
MemberFlightNotice& memberFlightNotice();

// Finishes a member payment (paid membership, renewal, recharge) left open
// in the record of payments in flight, at the till's next start: the
// provider is asked about its trade number; a paid one has what it paid for
// posted (once, never twice), a failed one is ended, an unknown one stays
// open for the cashier. One taken by hand is only looked for: found, it
// ends saved; otherwise it stays open for the cashier (who gives it up, or
// asks again). A record found saved has its cash booked (the drawer stays
// shut: no page is open for it), is told (memberFlightNotice) and its slip
// printed on request; it ends Saved only once the cashier saw the notice,
// and stays open ("booked", nothing more to post or book) to be told at the
// next start or from the list of open payments otherwise. Gives the
// record's state afterwards.
QCoro::Task<localdb::FlightState> settleMemberFlight(QObject* context, localdb::PaymentInFlight record);

} // namespace checkout
