#include "checkout/MemberFlights.h"

#include "checkout/PaymentResult.h"
#include "core/Alive.h"
#include "core/Seams.h"
#include "model/calls/BillModel.h"

#include <QLoggingCategory>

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

QCoro::Task<void> tellFoundSaved(const PaymentInFlight& record)
{
    const MemberFlightNotice notice = memberFlightNotice();
    if (!notice)
        co_return;
    co_await notice(QStringLiteral("上次的%1（￥%2）已入账，无需再次收款。")
                        .arg(memberFlightTitle(record), record.amount.toQString()));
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

Json handFlightPayload(const QString& title, const member::MemberPost& post, const Json& sent)
{
    Json j = memberFlightPayload(title, post, sent);
    j["byHand"] = true;
    return j;
}

bool isHandFlight(const PaymentInFlight& record)
{
    const Json* byHand = core::find(record.payload, "byHand");
    return byHand && byHand->is_boolean() && byHand->get<bool>();
}

void noteFlightWrite(const backend::Result<bool>& written, qint64 id)
{
    // The money's state is known in memory and said on screen; a record
    // that could not follow is at least in the log.
    if (!written)
        qCWarning(lcMemberFlights).noquote()
            << QStringLiteral("member payment %1 not written: %2").arg(QString::number(id), written.error().message);
}

Json memberFlightPayload(const QString& title, const member::MemberPost& post, const std::optional<Json>& sent,
                         const QString& payOutNo)
{
    Json j = Json::object();
    j["title"] = core::sstr(title);
    j["post"] = post.toJson();
    j["sent"] = sent ? *sent : Json(nullptr);
    j["payOutNo"] = payOutNo.isEmpty() ? Json(nullptr) : Json(core::sstr(payOutNo));
    return j;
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

QCoro::Task<FlightState> finishPaidMemberFlight(QObject* context, PaymentInFlight record)
{
    const core::Alive alive(context);
    const std::optional<member::MemberPost> post = postOfFlight(record);
    if (!post) {
        // Nothing to post it with: the cashier decides.
        qCWarning(lcMemberFlights).noquote()
            << QStringLiteral("member payment %1 is paid but holds nothing to post").arg(record.id);
        co_return record.state;
    }
    member::PostOnce once;
    once.unanswered = sentEvidence(record);
    const QString title = memberFlightTitle(record);
    const QString payOutNo = memberFlightTradeNo(record) == record.outNo ? QString() : memberFlightTradeNo(record);
    const qint64 id = record.id;
    const member::MemberPostAnswer answer =
        co_await once.post(context, *post, [&](const Json& evidence) {
            return PaymentsInFlight::update(id, FlightState::Paid, memberFlightPayload(title, *post, evidence, payOutNo))
                .ok();
        });
    if (!alive)
        co_return FlightState::Paid;
    if (answer.recorded()) {
        noteFlightWrite(PaymentsInFlight::resolve(id, FlightState::Saved, savedResolution(title, answer)), id);
        co_return FlightState::Saved;
    }
    if (answer.outcome == member::MemberPostAnswer::Outcome::Refused)
        noteFlightWrite(PaymentsInFlight::update(id, FlightState::Paid,
                                                 memberFlightPayload(title, *post, std::nullopt, payOutNo)),
                        id);
    qCInfo(lcMemberFlights).noquote()
        << QStringLiteral("member payment %1 paid, not recorded yet: %2").arg(QString::number(id), answer.message);
    co_return FlightState::Paid;
}

QCoro::Task<std::optional<bool>> lookForHandPost(QObject* context, PaymentInFlight record)
{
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
        co_return false;
    }
    member::MemberPostAnswer found;
    found.outcome = member::MemberPostAnswer::Outcome::Recorded;
    found.foundLanded = true;
    qCInfo(lcMemberFlights).noquote() << QStringLiteral("member payment %1 by hand had landed as %2")
                                             .arg(QString::number(record.id), *landed.value());
    noteFlightWrite(PaymentsInFlight::resolve(record.id, FlightState::Saved,
                                              savedResolution(memberFlightTitle(record), found)),
                    record.id);
    co_return true;
}

QCoro::Task<FlightState> settleMemberFlight(QObject* context, PaymentInFlight record)
{
    const core::Alive alive(context);
    if (record.kind != localdb::FlightKind::Member || !record.open())
        co_return record.state;
    if (isHandFlight(record)) {
        // No provider to ask, and the money may have gone back to the
        // customer: only a post found landed ends it here.
        const std::optional<bool> found = co_await lookForHandPost(context, record);
        if (!alive)
            co_return record.state;
        if (!found || !*found)
            co_return found ? FlightState::Unknown : record.state;
        co_await tellFoundSaved(record);
        co_return FlightState::Saved;
    }
    if (record.state != FlightState::Paid) {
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
    const FlightState end = co_await finishPaidMemberFlight(context, std::move(record));
    if (alive && end == FlightState::Saved)
        co_await tellFoundSaved(paid);
    co_return end;
}

} // namespace checkout
