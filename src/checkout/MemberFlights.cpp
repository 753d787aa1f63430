#include "checkout/MemberFlights.h"

#include "checkout/MemberPayment.h"
#include "checkout/PaymentResult.h"
#include "core/Alive.h"
#include "core/Seams.h"
#include "localdb/DatabaseHelper.h"
#include "member/RechargeSettlement.h"
#include "model/calls/BillModel.h"
#include "model/calls/BillModelOther.h"
#include "model/goodsbill/GoodsBillDto.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <set>

Q_LOGGING_CATEGORY(lcMemberFlights, "till.checkout.memberflights")

namespace checkout {

using core::Json;
using localdb::FlightState;
using localdb::PaymentInFlight;
using localdb::PaymentsInFlight;

namespace {

std::optional<Json> sentEvidence(const PaymentInFlight& record)
{
    const Json* sent = core::find(record.payload, "sent");
    if (!sent || sent->is_null())
        return std::nullopt;
    return *sent;
}

std::optional<member::MemberPost> postOfFlight(const PaymentInFlight& record)
{
    const Json* postJson = core::find(record.payload, "post");
    return postJson ? member::MemberPost::fromJson(*postJson) : std::nullopt;
}

// The records whose notice is up: asked about again meanwhile (from the
// list of open payments), they are not told twice.
std::set<qint64>& beingTold()
{
    static std::set<qint64> ids;
    return ids;
}

// Tells the cashier that a payment left open was found recorded, with its
// slip on request (no page is open for it: the drawer stays shut). The
// record ends once the cashier saw the notice; true then.
QCoro::Task<bool> tellFoundSaved(const PaymentInFlight& record, MemberFlightEnd end)
{
    const MemberFlightNotice notice = memberFlightNotice();
    if (!notice) {
        // No screen to tell it on: it ends as found.
        markMemberFlightTold(record.id);
        co_return true;
    }
    if (!beingTold().insert(record.id).second)
        co_return false;
    struct Told {
        qint64 id;
        ~Told() { beingTold().erase(id); }
    } const told{record.id};
    QString text = QStringLiteral("上次的%1（￥%2）已入账，无需再次收款。")
                       .arg(memberFlightTitle(record), record.amount.toQString());
    // The page's own words for the drawer's record.
    if (end.cashBoxFailed)
        text += QStringLiteral("\n%1，请核对钱箱。").arg(MemberPayment::cashBoxFailed);
    else if (end.cashBoxUnsure)
        text += QStringLiteral("\n%1。").arg(MemberPayment::cashBoxUnsure);
    const MemberNoticeAnswer answer = co_await notice(text, end.slip.has_value());
    if (answer == MemberNoticeAnswer::Unseen) {
        qCInfo(lcMemberFlights).noquote()
            << QStringLiteral("member payment %1 found recorded, notice not seen: told again later").arg(record.id);
        co_return false;
    }
    markMemberFlightTold(record.id);
    if (answer == MemberNoticeAnswer::PrintSlip && end.slip)
        co_await devices::RechargeSlip::printRecharge(nullptr, *end.slip);
    co_return true;
}

// Whether the record's payload holds `key` as true.
bool payloadFlag(const PaymentInFlight& record, const char* key)
{
    const Json* flag = core::find(record.payload, key);
    return flag && flag->is_boolean() && flag->get<bool>();
}

bool cashBoxSent(const PaymentInFlight& record) { return payloadFlag(record, "cashBoxSent"); }

// The record as it stands now: whoever finished it meanwhile is seen.
// `read` false: the database could not be read.
struct FlightRead {
    bool read = false;
    std::optional<PaymentInFlight> record;
};

FlightRead currentFlight(qint64 id)
{
    QString failure;
    try {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database();
        auto r = PaymentsInFlight::byId(db, id);
        if (r)
            return FlightRead{true, r.value()};
        failure = r.error().message;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    qCWarning(lcMemberFlights).noquote() << QStringLiteral("member payment %1 not read: %2").arg(QString::number(id), failure);
    return FlightRead{};
}

const Json* bookedOf(const PaymentInFlight& record)
{
    const Json* booked = core::find(record.payload, "booked");
    return booked && booked->is_object() ? booked : nullptr;
}

bool jsonFlag(const Json& j, const char* key)
{
    const Json* flag = core::find(j, key);
    return flag && flag->is_boolean() && flag->get<bool>();
}

QString jsonText(const Json& j, const char* key)
{
    const Json* text = core::find(j, key);
    return text && text->is_string() ? core::qstr(text->get<std::string>()) : QString();
}

// The slip of a recharge found recorded later: printed then, it names the
// recharge's own time and the cashier who took it, not the print's.
std::optional<devices::RechargeSlipTexts> foundSlip(const PaymentInFlight& record,
                                                    const std::optional<member::MemberPost>& post)
{
    std::optional<devices::RechargeSlipTexts> slip = post ? member::recharge::slipOf(post->receipt) : std::nullopt;
    if (!slip)
        return slip;
    if (slip->cashierName.isEmpty())
        slip->cashierName = record.employeeName;
    if (slip->rechargeTime.isEmpty() && record.askedAtMs > 0)
        slip->rechargeTime =
            QDateTime::fromMSecsSinceEpoch(record.askedAtMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return slip;
}

} // namespace

QString memberFlightTitle(const PaymentInFlight& record)
{
    const Json* title = core::find(record.payload, "title");
    return title && title->is_string() ? core::qstr(title->get<std::string>()) : record.code;
}

MemberFlightNotice& memberFlightNotice()
{
    static MemberFlightNotice notice;
    return notice;
}
TILL_SEAM("checkout::memberFlightNotice", memberFlightNotice());

Json handFlightPayload(const QString& title, const member::MemberPost& post, const Json& sent,
                       const std::optional<model::CashBoxPaymentRequestDto>& cashBox)
{
    Json j = memberFlightPayload(title, post, sent, QString(), cashBox);
    j["byHand"] = true;
    return j;
}

std::optional<model::CashBoxPaymentRequestDto> flightCashBox(const PaymentInFlight& record)
{
    const Json* cash = core::find(record.payload, "cashBox");
    if (!cash || !cash->is_object())
        return std::nullopt;
    try {
        return model::CashBoxPaymentRequestDto::fromMap(*cash);
    } catch (const std::exception& e) {
        qCWarning(lcMemberFlights).noquote() << QStringLiteral("member payment %1 holds an unreadable cash box record: %2")
                                                    .arg(QString::number(record.id), QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

bool isHandFlight(const PaymentInFlight& record) { return payloadFlag(record, "byHand"); }

void noteFlightWrite(const backend::Result<bool>& written, qint64 id)
{
    // The money's state is known in memory and said on screen; a record
    // that could not follow is at least in the log.
    if (!written)
        qCWarning(lcMemberFlights).noquote()
            << QStringLiteral("member payment %1 not written: %2").arg(QString::number(id), written.error().message);
}

Json memberFlightPayload(const QString& title, const member::MemberPost& post, const std::optional<Json>& sent,
                         const QString& payOutNo, const std::optional<model::CashBoxPaymentRequestDto>& cashBox)
{
    Json j = Json::object();
    j["title"] = core::sstr(title);
    j["post"] = post.toJson();
    j["sent"] = sent ? *sent : Json(nullptr);
    j["payOutNo"] = payOutNo.isEmpty() ? Json(nullptr) : Json(core::sstr(payOutNo));
    j["cashBox"] = cashBox ? cashBox->toJson() : Json(nullptr);
    return j;
}

bool isBookedUntold(const PaymentInFlight& record) { return bookedOf(record) != nullptr; }

bool isKnownBooked(const PaymentInFlight& record) { return isBookedUntold(record) || cashBoxSent(record); }

void markMemberFlightTold(qint64 id)
{
    const FlightRead now = currentFlight(id);
    if (!now.record || !now.record->open())
        return;
    const Json* booked = bookedOf(*now.record);
    const QString resolution = booked ? jsonText(*booked, "resolution") : QString();
    noteFlightWrite(PaymentsInFlight::resolve(id, FlightState::Saved,
                                              resolution.isEmpty() ? memberFlightTitle(*now.record) + QStringLiteral("：已入账")
                                                                   : resolution),
                    id);
}

QCoro::Task<MemberFlightEnd> completeMemberFlight(QObject* context, PaymentInFlight record, QString resolution,
                                                  CashBoxUpload upload, bool holdUntilTold, QString memberId)
{
    MemberFlightEnd end;
    const FlightRead now = currentFlight(record.id);
    if (now.read && (!now.record || !now.record->open())) {
        // Ended meanwhile: whoever ended it saw to its cash.
        end.state = now.record ? now.record->state : record.state;
        co_return end;
    }
    if (now.record && postOfFlight(*now.record)) {
        record = *now.record;
    } else if (postOfFlight(record)) {
        // Not to be read back: what its caller wrote is gone by.
        qCWarning(lcMemberFlights).noquote()
            << QStringLiteral("member payment %1 completed from its page's copy").arg(record.id);
        if (now.record)
            record.state = now.record->state;
    } else {
        qCWarning(lcMemberFlights).noquote()
            << QStringLiteral("member payment %1 holds nothing to complete it by").arg(record.id);
        end.state = now.record ? now.record->state : record.state;
        co_return end;
    }
    const std::optional<member::MemberPost> post = postOfFlight(record);
    end.slip = foundSlip(record, post);
    if (const Json* booked = bookedOf(record)) {
        // Booked by an earlier step that waited to tell: only its end is left.
        end.bookedBefore = true;
        end.tookCash = jsonFlag(*booked, "tookCash");
        end.cashBoxFailed = jsonFlag(*booked, "cashBoxFailed");
        end.cashBoxUnsure = jsonFlag(*booked, "cashBoxUnsure");
        end.memberId = jsonText(*booked, "memberId");
        if (!holdUntilTold)
            markMemberFlightTold(record.id);
        end.state = FlightState::Saved;
        co_return end;
    }
    end.memberId = memberId;
    Json payload = record.payload;
    const std::optional<model::CashBoxPaymentRequestDto> cash = flightCashBox(record);
    end.tookCash = cash.has_value();
    if (cash && !cashBoxSent(record)) {
        // Marked before it goes: a post whose answer is lost, or a kill right
        // after it, must not book the same cash a second time.
        payload["cashBoxSent"] = true;
        const auto written = PaymentsInFlight::update(record.id, record.state, payload);
        if (written) {
            if (!upload)
                upload = [](QObject* c, model::CashBoxPaymentRequestDto r) {
                    return model::BillModelOther::uploadCashBoxPayment(c, r);
                };
            const bool stored = co_await upload(context, *cash);
            // The record ends all the same: what it paid for is recorded, and
            // the cashier is told to see to the drawer's record.
            end.cashBoxFailed = !stored;
            if (!stored)
                resolution += QStringLiteral("（钱箱记录未保存）");
        } else {
            // Not marked, not sent: a later run that reads the record may
            // still send it, so whether it will be there is not known.
            noteFlightWrite(written, record.id);
            end.cashBoxUnsure = true;
            resolution += QStringLiteral("（钱箱记录结果未知）");
        }
    } else if (cash) {
        // Marked by a run that ended before the post's answer: never sent
        // again, and the cashier is told to check rather than left unaware.
        end.cashBoxUnsure = true;
        resolution += QStringLiteral("（钱箱记录结果未知）");
    }
    end.state = FlightState::Saved;
    if (holdUntilTold) {
        Json booked = Json::object();
        booked["resolution"] = core::sstr(resolution);
        booked["tookCash"] = end.tookCash;
        booked["cashBoxFailed"] = end.cashBoxFailed;
        booked["cashBoxUnsure"] = end.cashBoxUnsure;
        booked["memberId"] = core::sstr(end.memberId);
        payload["booked"] = std::move(booked);
        const auto held = PaymentsInFlight::update(record.id, record.state, payload);
        if (held)
            co_return end;
        // Not to be held open as booked: it ends now, told or not, rather
        // than be posted or booked again.
        noteFlightWrite(held, record.id);
    }
    noteFlightWrite(PaymentsInFlight::resolve(record.id, FlightState::Saved, resolution), record.id);
    co_return end;
}

void followFoundMemberFlight(const PaymentInFlight& record)
{
    const std::optional<member::MemberPost> post = postOfFlight(record);
    if (!post || post->kind != member::MemberPostKind::Recharge)
        return;
    const member::recharge::RechargeHooks& hooks = member::recharge::rechargeHooks();
    if (hooks.takeStock) {
        const Json* bill = core::find(post->body, "goodsBill");
        if (bill && bill->is_object()) {
            try {
                hooks.takeStock(model::GoodsBillDto::fromMap(*bill).outDetail);
            } catch (const std::exception& e) {
                qCWarning(lcMemberFlights).noquote()
                    << QStringLiteral("member payment %1: gift goods not read: %2")
                           .arg(QString::number(record.id), QString::fromUtf8(e.what()));
            }
        }
    }
    if (hooks.fireEvent)
        hooks.fireEvent(QStringLiteral("updateVip"));
}

QString savedResolution(const QString& title, const member::MemberPostAnswer& answer)
{
    return title + (answer.foundLanded ? QStringLiteral("：已入账（上次提交已成功）") : QStringLiteral("：已入账"));
}

QString memberFlightTradeNo(const PaymentInFlight& record)
{
    const Json* no = core::find(record.payload, "payOutNo");
    return no && no->is_string() && !no->get_ref<const std::string&>().empty() ? core::qstr(no->get<std::string>())
                                                                                : record.outNo;
}

QCoro::Task<MemberFlightEnd> finishPaidMemberFlight(QObject* context, PaymentInFlight record, CashBoxUpload upload,
                                                    bool holdUntilTold)
{
    if (isBookedUntold(record))
        co_return co_await completeMemberFlight(context, std::move(record), QString(), std::move(upload), holdUntilTold);
    const core::Alive alive(context);
    MemberFlightEnd end;
    end.state = record.state;
    const std::optional<member::MemberPost> post = postOfFlight(record);
    if (!post) {
        // Nothing to post it with: the cashier decides.
        qCWarning(lcMemberFlights).noquote()
            << QStringLiteral("member payment %1 is paid but holds nothing to post").arg(record.id);
        co_return end;
    }
    member::PostOnce once;
    once.unanswered = sentEvidence(record);
    const QString title = memberFlightTitle(record);
    const QString payOutNo = memberFlightTradeNo(record) == record.outNo ? QString() : memberFlightTradeNo(record);
    const std::optional<model::CashBoxPaymentRequestDto> cash = flightCashBox(record);
    const qint64 id = record.id;
    const member::MemberPostAnswer answer =
        co_await once.post(context, *post, [&](const Json& evidence) {
            return PaymentsInFlight::update(id, FlightState::Paid,
                                            memberFlightPayload(title, *post, evidence, payOutNo, cash))
                .ok();
        });
    end.state = FlightState::Paid;
    if (!alive)
        co_return end;
    if (answer.recorded()) {
        end = co_await completeMemberFlight(context, record, savedResolution(title, answer), std::move(upload),
                                            holdUntilTold, answer.memberId);
        end.memberId = answer.memberId;
        co_return end;
    }
    if (answer.outcome == member::MemberPostAnswer::Outcome::Refused)
        noteFlightWrite(PaymentsInFlight::update(id, FlightState::Paid,
                                                 memberFlightPayload(title, *post, std::nullopt, payOutNo, cash)),
                        id);
    qCInfo(lcMemberFlights).noquote()
        << QStringLiteral("member payment %1 paid, not recorded yet: %2").arg(QString::number(id), answer.message);
    co_return end;
}

QCoro::Task<std::optional<MemberFlightEnd>> lookForHandPost(QObject* context, PaymentInFlight record,
                                                            CashBoxUpload upload, bool holdUntilTold)
{
    if (isBookedUntold(record))
        co_return co_await completeMemberFlight(context, std::move(record), QString(), std::move(upload), holdUntilTold);
    const core::Alive alive(context);
    const std::optional<member::MemberPost> post = postOfFlight(record);
    const std::optional<Json> sent = sentEvidence(record);
    if (!post || !sent)
        co_return std::nullopt;
    auto landed = co_await member::MemberPosts::landedSince(context, *post, *sent);
    if (!alive || !landed)
        co_return std::nullopt;
    if (!landed.value()) {
        // Not there: whether it may be posted again, or was given back, is
        // the cashier's to say.
        if (record.state != FlightState::Unknown)
            noteFlightWrite(PaymentsInFlight::update(record.id, FlightState::Unknown), record.id);
        MemberFlightEnd open;
        open.state = FlightState::Unknown;
        co_return open;
    }
    member::MemberPostAnswer found;
    found.outcome = member::MemberPostAnswer::Outcome::Recorded;
    found.foundLanded = true;
    qCInfo(lcMemberFlights).noquote() << QStringLiteral("member payment %1 by hand had landed as %2")
                                             .arg(QString::number(record.id), *landed.value());
    const QString memberId = post->kind == member::MemberPostKind::Registration ? *landed.value() : post->vipId;
    MemberFlightEnd end = co_await completeMemberFlight(
        context, record, savedResolution(memberFlightTitle(record), found), std::move(upload), holdUntilTold, memberId);
    end.memberId = memberId;
    co_return end;
}

QCoro::Task<FlightState> settleMemberFlight(QObject* context, PaymentInFlight record)
{
    const core::Alive alive(context);
    if (record.kind != localdb::FlightKind::Member || !record.open())
        co_return record.state;
    if (isHandFlight(record)) {
        // No provider to ask, and the money may have gone back to the
        // customer: only a post found landed ends it here.
        const std::optional<MemberFlightEnd> found =
            co_await lookForHandPost(context, record, {}, /*holdUntilTold=*/true);
        if (!alive)
            co_return record.state;
        if (!found || !found->saved())
            co_return found ? found->state : record.state;
        if (!found->bookedBefore)
            followFoundMemberFlight(record);
        const bool told = co_await tellFoundSaved(record, *found);
        co_return told ? FlightState::Saved : record.state;
    }
    if (record.state != FlightState::Paid && !isBookedUntold(record)) {
        // One question, quietly: the start-up check shows what stays open.
        auto reply = co_await model::BillModel::queryPayStatus(context, memberFlightTradeNo(record), record.paywayId,
                                                               Json::object(), true);
        if (!alive || !reply)
            co_return record.state;
        switch (PaymentResult::outcomeOf(reply.value().status.trimmed())) {
        case PayOutcome::Paid:
            noteFlightWrite(PaymentsInFlight::update(record.id, FlightState::Paid), record.id);
            record.state = FlightState::Paid;
            break;
        case PayOutcome::Pending:
            if (record.state == FlightState::Asked)
                noteFlightWrite(PaymentsInFlight::update(record.id, FlightState::Unknown), record.id);
            co_return FlightState::Unknown;
        case PayOutcome::Cancelled:
        case PayOutcome::Failed:
            noteFlightWrite(PaymentsInFlight::resolve(record.id, FlightState::Failed,
                                                      memberFlightTitle(record) + QStringLiteral("：支付未成功")),
                            record.id);
            co_return FlightState::Failed;
        }
    }
    const PaymentInFlight paid = record;
    const MemberFlightEnd end = co_await finishPaidMemberFlight(context, std::move(record), {}, /*holdUntilTold=*/true);
    if (!alive || !end.saved())
        co_return end.state;
    if (!end.bookedBefore)
        followFoundMemberFlight(paid);
    const bool told = co_await tellFoundSaved(paid, end);
    co_return told ? FlightState::Saved : paid.state;
}

} // namespace checkout
