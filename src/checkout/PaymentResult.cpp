/*
 * Turns the answers about scan payments into an outcome, a readable result and the text shown to
 * the cashier. Status codes are judged in outcomeOf(), which failureText() and the pending-payment
 * poller share. Replies of failed requests are read piece by piece, so a missing or malformed part
 * leaves a default or empty value.
 */
#include "checkout/PaymentResult.h"

namespace checkout {

namespace {

// Skips missing and empty texts alike and falls back to tradeFailed, so the result is not empty.
QString firstText(std::initializer_list<std::optional<QString>> texts)
{
    for (const auto& t : texts)
        if (t && !t->isEmpty())
            return *t;
    return PaymentResult::tradeFailed;
}

} // namespace

PayOutcome PaymentResult::outcomeOf(const std::optional<QString>& status)
{
    if (!status)
        return PayOutcome::Failed;
    // The match is exact, so " 1" would count as failed; the poller trims the status before it
    // asks.
    if (*status == QLatin1String("1"))
        return PayOutcome::Paid;
    if (*status == QLatin1String("4"))
        return PayOutcome::Cancelled;
    if (*status == QLatin1String("9"))
        return PayOutcome::Pending;
    return PayOutcome::Failed;
}

model::PayResult PaymentResult::read(const core::Json& data)
{
    try {
        return model::PayResult::fromJson(data);
    } catch (const core::JsonReadError&) {
        // Starts from a fresh result, so nothing half read from the bad answer is carried along.
        model::PayResult failed;
        failed.message = unreadable;
        return failed;
    }
}

QString PaymentResult::failureText(const model::PayResult& result)
{
    if (outcomeOf(result.status) == PayOutcome::Cancelled) {
        // The payment service's error first, then the save's message.
        if (result.tradeResult && !result.tradeResult->error_msg.isEmpty())
            return result.tradeResult->error_msg;
        // A cancelled payment without a trade error uses the save's message; the answer's own
        // message is not used in this branch.
        if (result.resultDTO)
            return firstText({result.resultDTO->message});
        return tradeFailed;
    }
    return firstText({result.message});
}

QString PaymentResult::failureText(const model::PayResultDtoEntity& entity)
{
    return firstText({entity.tradeResult ? std::optional<QString>(entity.tradeResult->error_msg) : std::nullopt});
}

PaymentResult::FailedSave PaymentResult::readFailedSave(const backend::RequestError& error)
{
    FailedSave out;
    if (!error.reply)
        return out;
    // Set before the body is parsed: a reply that is no JSON still counts as answered.
    out.answered = true;
    const auto body = core::parseJson(error.reply->body);
    if (!body || !body->is_object())
        return out;
    if (const core::Json* data = core::find(*body, "data"); data && data->is_object()) {
        // A bad "data" entry is noted and passed over, so the message below is still read.
        try {
            out.carried = model::PayResult::fromJson(*data);
        } catch (const std::exception& e) {
            out.unreadableData = QString::fromUtf8(e.what());
        }
    }
    if (const core::Json* m = core::find(*body, "message"); m && m->is_string())
        out.message = core::qstr(m->get<std::string>());
    return out;
}

QString PaymentResult::refusalOf(const backend::RequestError& error)
{
    using Kind = backend::RequestError::Kind;
    if (!error.reply || error.isNetworkFault())
        return {};
    // This kind carries its words in the error itself; a Response error has them in the reply's
    // body.
    if (error.kind == Kind::Other)
        return error.message.trimmed();
    if (error.kind != Kind::Response)
        return {};
    // A status error whose body is still the back end's envelope.
    const auto body = core::parseJson(error.reply->body);
    if (!body || !body->is_object())
        return {};
    const core::Json* m = core::find(*body, "message");
    // A message of blanks trims to empty, which the poller takes as no refusal.
    return m && m->is_string() ? core::qstr(m->get<std::string>()).trimmed() : QString();
}

} // namespace checkout
