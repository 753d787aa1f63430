/*
 * Writes requests, replies and failures as readable lines, to an installed sink or else to
 * standard output. The three hooks build their lines from headersText and bodyText, which mask
 * secret values first, and pass them to line. The sink is shared by all instances. The hooks
 * change neither request nor error, and onError lets the failure go on to later interceptors.
 */
#include "backend/LogInterceptor.h"

#include "backend/SecretMask.h"

#include <cstdio>

namespace backend {

namespace {

// A function-local static is built on first use, so setSink may run during static initialisation
// too. It starts empty, which selects standard output.
LogInterceptor::Sink& sink()
{
    static LogInterceptor::Sink s;
    return s;
}

void line(const QString& text)
{
    if (sink()) {
        sink()(text);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    // Flushed after each line, so that what was logged is not left in the buffer if the process
    // dies.
    std::fflush(stdout);
}

QString headersText(const RequestOptions& r)
{
    QStringList parts;
    // The content type is not among r.headers, so it is added here by hand.
    parts << QStringLiteral("content-type: application/json; charset=utf-8");
    for (const auto& [name, value] : r.headers) {
        const QString n = QString::fromLatin1(name);
        parts << n + QStringLiteral(": ")
                + (isSecretKey(n, true) ? QString::fromLatin1(kMasked) : QString::fromUtf8(value));
    }
    return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
}

// Bodies above this size (pages of the goods download run to megabytes)
// are logged by their size only: masking and writing them would cost more
// than the call itself.
constexpr qsizetype kLoggedBodyLimit = 64 * 1024;

// The limit is in bytes and inclusive: 65536 bytes are still written, 65537 give "<65537 bytes,
// not shown>".
QString bodyText(const QByteArray& body, bool requestSide)
{
    if (body.size() > kLoggedBodyLimit)
        return QStringLiteral("<%1 bytes, not shown>").arg(body.size());
    return maskBody(body, requestSide);
}

} // namespace

// Passing an empty function sends the log back to standard output.
void LogInterceptor::setSink(Sink s) { sink() = std::move(s); }

void LogInterceptor::onRequest(RequestOptions& r)
{
    line(QString());
    line(QStringLiteral("================================= 请求数据 ================================="));
    line(QStringLiteral("method = ") + QString::fromLatin1(verb(r.method)));
    line(QStringLiteral("url = ") + maskUrl(r.url));
    line(QStringLiteral("headers = ") + headersText(r));
    line(QStringLiteral("params = ")
         + (r.params ? QString::fromUtf8(core::dumpJson(maskSecrets(*r.params, true))) : QStringLiteral("{}")));
    // Logs the bytes that go on the wire, not the payload as the caller gave it in r.data.
    line(QStringLiteral("data = ") + bodyText(r.body, true));
}

void LogInterceptor::onResponse(RequestOptions&, const RawReply& reply)
{
    line(QString());
    line(QStringLiteral("================================= 响应数据开始 ================================="));
    line(QStringLiteral("code = ") + QString::number(reply.status));
    // A streamed body has already gone to its stream and left reply.body empty, so only its size
    // can be told.
    if (reply.streamedBytes > 0)
        line(QStringLiteral("data = <%1 bytes, read as they came>").arg(reply.streamedBytes));
    else
        line(QStringLiteral("data = ") + bodyText(reply.body, false));
    line(QStringLiteral("================================= 响应数据结束 ================================="));
    line(QString());
}

bool LogInterceptor::onError(RequestOptions&, RequestError& error)
{
    line(QString());
    line(QStringLiteral("=================================错误响应数据 ================================="));
    line(QStringLiteral("错误信息 =  ") + error.message);
    line(QStringLiteral("错误类型 =  ") + RequestError::kindName(error.kind));
    if (!error.detail.isEmpty())
        line(QStringLiteral("错误详情 =  ") + error.detail);
    line(QString());
    // True passes the failure on; false would keep later interceptors from closing the loading
    // dialog and showing the message.
    return true;
}

} // namespace backend
