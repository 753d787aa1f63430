#include "backend/ReplyReader.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>
#include <memory>

namespace backend {

namespace {

// True when a reply's code says success, whatever form it takes (200,
// 200.0, "200").
bool codeClaimsSuccess(const core::Json& code)
{
    if (code.is_number())
        return code.get<double>() == 200.0;
    if (code.is_string()) {
        bool ok = false;
        const double v = core::qstr(code.get_ref<const std::string&>()).trimmed().toDouble(&ok);
        return ok && v == 200.0;
    }
    return false;
}

} // namespace

QCoro::Task<std::optional<core::Json>> parseReplyBody(QByteArray body)
{
    if (body.size() < kWorkerParseBytes)
        co_return core::parseJson(body);
    // The worker only turns bytes into a value; nothing it touches is shared.
    // The value comes back in a pointer: a future hands out copies, and a
    // copy of a long list would cost the screen what the worker saved it.
    // (Named, not a temporary of the co_await: the compiler destroys such a
    // temporary twice, and the body's bytes with it.)
    auto work = [bytes = std::move(body)] { return std::make_shared<std::optional<core::Json>>(core::parseJson(bytes)); };
    QFuture<std::shared_ptr<std::optional<core::Json>>> parsing = QtConcurrent::run(std::move(work));
    const std::shared_ptr<std::optional<core::Json>> parsed = co_await parsing;
    co_return std::move(*parsed);
}

QString clipMessage(const QString& text, qsizetype most)
{
    if (text.size() <= most)
        return text;
    qsizetype cut = most;
    // Never between the two halves of a surrogate pair.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("…");
}

QString shownMessage(const QString& message)
{
    const QString text = message.trimmed();
    if (text.isEmpty() || text == QStringLiteral("成功"))
        return {};
    return clipMessage(text);
}

QString bodyMessage(const core::Json& body)
{
    if (!body.is_object())
        return {};
    if (const core::Json* code = core::find(body, "code"); code && codeClaimsSuccess(*code))
        return {};
    const core::Json* message = core::find(body, "message");
    if (!message || !message->is_string())
        return {};
    // Only the start is read: a cut UTF-8 sequence at its end lies beyond the
    // characters shown.
    const std::string& text = message->get_ref<const std::string&>();
    const size_t enough = 4 * static_cast<size_t>(kShownMessageLength) + 4;
    return shownMessage(QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min(text.size(), enough))));
}

QString replyFailureText(int status, const QString& message)
{
    if (message.isEmpty())
        return QString::fromUtf8(kServerReplyErrorMessage).arg(status);
    return message + QStringLiteral("（HTTP %1）").arg(status);
}

QCoro::Task<QString> failureText(const RequestError& error)
{
    if (error.kind == RequestError::Kind::Format || !error.reply)
        co_return error.message;
    const int status = error.reply->status;
    if (status == 200)
        co_return shownMessage(error.message);
    QByteArray bytes = error.reply->body;
    const std::optional<core::Json> body = co_await parseReplyBody(std::move(bytes));
    QString message;
    if (body)
        message = bodyMessage(*body);
    co_return replyFailureText(status, message);
}

} // namespace backend
