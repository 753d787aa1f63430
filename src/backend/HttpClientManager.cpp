#include "backend/HttpClientManager.h"

#include "backend/Connectivity.h"
#include "backend/HttpInterceptor.h"
#include "backend/LogInterceptor.h"
#include "backend/NetworkFault.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QIODevice>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstring>

namespace backend {

struct HttpClientManager::Sent {
    std::optional<RawReply> reply;
    std::optional<RequestError> error;
    // A redirect: its status and its target as sent (possibly relative).
    int redirectStatus = 0;
    std::optional<QUrl> redirect;
    // A read whose connection closed before any byte of its answer came:
    // it may be sent once more.
    bool closedUnanswered = false;
};

// One exchange of a call: the address, method and body of this step, and
// whether the caller's headers go along.
struct HttpClientManager::Hop {
    QUrl url;
    NetMethod method = NetMethod::POST;
    QByteArray body;
    bool withHeaders = true;
};

namespace {

// The cashier's way out of a leavable call: set once the loading dialog was
// left; `abort` stops the exchange under way.
struct CallLeave {
    bool left = false;
    std::function<void()> abort;

    void leave()
    {
        if (left)
            return;
        left = true;
        if (abort)
            abort();
    }
};

} // namespace

// What ends a call besides its answer: its whole-call deadline, and the
// cashier leaving its wait.
struct HttpClientManager::Bounds {
    QDeadlineTimer deadline;
    int deadlineMs = 0;
    // Shared with the loading dialog's hold on it, which may outlast the call.
    std::shared_ptr<CallLeave> leave;
    // Where a 200 reply's body goes as it arrives (the call's stream).
    ReplyStream* stream = nullptr;
    // The call is a read (Call::read), and whether it was sent once more.
    bool read = false;
    bool sentAgain = false;

    bool left() const { return leave && leave->left; }
};

int CallDeadlines::of(CallKind kind) const
{
    switch (kind) {
    case CallKind::Lookup:
        return lookupMs;
    case CallKind::ListPage:
        return listPageMs;
    case CallKind::MoneyPost:
        return moneyPostMs;
    }
    return lookupMs;
}

namespace {

// How much of a reply's body Qt's network thread reads ahead of the call.
// Each delivery is copied out on the screen's thread: a megabyte at a time
// took up to 27 ms where fresh memory was slow to come (little free memory),
// a quarter of that stays within a frame.
constexpr qint64 kReadWindowBytes = 256 * 1024;

// The body of a request that is sent once (every request but a GET).
//
// Qt's HTTP/1 channel sends a request again, on a new connection and up to
// three times, when its connection closes before the answer - whatever the
// method: a relay that hangs up after forwarding a recharge, or a back end
// that goes down between booking it and answering, would book it again. To
// send again Qt rewinds the body; when the body refuses, Qt fails the
// request with ContentReSendError instead. A QByteArray body always rewinds,
// so the body goes as this device, which refuses once Qt has read from it,
// that is once the request has started going out; a request found unsent
// on a connection that had closed still goes. An empty body gives no sign
// of going out and never rewinds. (HTTP/2 never sends a request again, and
// redirects come back here to be sent as new requests.) A read with a body
// goes this way too: the manager itself sends it once more when it met a
// closed connection (Call::read), Qt never does.
class SentOnceBody : public QIODevice {
public:
    explicit SentOnceBody(QByteArray data)
        : data_(std::move(data))
        , read_(data_.isEmpty())
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return data_.size(); }
    bool seek(qint64 pos) override { return (!read_ || pos == this->pos()) && QIODevice::seek(pos); }
    bool reset() override { return !read_ && QIODevice::reset(); }

protected:
    qint64 readData(char* out, qint64 most) override
    {
        const qint64 at = pos();
        const qint64 n = std::clamp<qint64>(data_.size() - at, 0, most);
        if (n > 0) {
            std::memcpy(out, data_.constData() + at, static_cast<size_t>(n));
            read_ = true;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    bool read_;
};

QString queryValue(const core::Json& v)
{
    if (v.is_string())
        return core::qstr(v.get_ref<const std::string&>());
    if (v.is_null())
        return {};
    return QString::fromUtf8(core::dumpJson(v));
}

// The pieces of a body as one array. A large body is joined on a worker,
// which frees the pieces too: copying megabytes into memory the process has
// not touched yet held the screen for up to a quarter of a second on a
// machine short of free memory.
QCoro::Task<QByteArray> joinedBody(QByteArrayList pieces, qint64 bytes)
{
    if (pieces.size() == 1)
        co_return std::move(pieces.front());
    if (bytes < kWorkerParseBytes)
        co_return pieces.join();
    // Named, not a temporary of the co_await (GCC 12 destroys such a
    // temporary twice).
    auto work = [parts = std::move(pieces)]() mutable {
        QByteArray whole = parts.join();
        parts.clear();
        return whole;
    };
    QFuture<QByteArray> joining = QtConcurrent::run(std::move(work));
    co_return co_await joining;
}

RequestError failure(RequestError::Kind kind, const QString& message, std::optional<RequestError::Reply> reply = {})
{
    RequestError e;
    e.kind = kind;
    e.message = message;
    e.reply = std::move(reply);
    return e;
}

int defaultPortOf(const QUrl& url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPortOf(a) == defaultPortOf(b);
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Qt's codes for an HTTP error status (4xx as content errors, 5xx as server
// errors): the reply itself came whole. Every other error with a status
// broke the exchange after the headers (a body cut off), so what arrived is
// not the reply.
bool isStatusError(QNetworkReply::NetworkError e)
{
    return e == QNetworkReply::NoError
        || (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError)
        || (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

// A call the cashier left: nothing more to tell.
RequestError leftByCashier()
{
    RequestError e = failure(RequestError::Kind::Cancel, QStringLiteral("Left by the cashier"));
    e.reported = true;
    return e;
}

RequestError replyTooLarge(qint64 limit, RequestError::Reply reply)
{
    const qint64 mb = std::max<qint64>(1, limit / (1024 * 1024));
    return failure(RequestError::Kind::Format, QString::fromUtf8(kReplyTooLargeMessage).arg(mb), std::move(reply));
}

// A 200 reply that is no envelope: the body's own message when it has one
// worth showing, with the status.
RequestError unreadableReply(const std::optional<core::Json>& body, const RequestError::Reply& reply)
{
    return failure(RequestError::Kind::Format, replyFailureText(reply.status, body ? bodyMessage(*body) : QString()),
                   reply);
}

} // namespace

HttpClientManager& HttpClientManager::instance()
{
    static HttpClientManager manager;
    return manager;
}

HttpClientManager::HttpClientManager() = default;

QNetworkAccessManager& HttpClientManager::network()
{
    if (!network_) {
        network_ = new QNetworkAccessManager(QCoreApplication::instance());
        // Redirects may not leave https for http.
        network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return *network_;
}

QString HttpClientManager::getUrl(const std::optional<HttpClientConfig>& config, const std::optional<QString>& url) const
{
    QString base = url.value_or(QString());
    if (base.isEmpty())
        base = config_.baseUrl.value_or(QString());
    if (config && config->baseUrl && !config->baseUrl->isEmpty())
        base = *config->baseUrl;
    return base;
}

void HttpClientManager::addInterceptors(Interceptor* interceptor)
{
    if (!interceptor)
        return;
    if (std::find(interceptors_.begin(), interceptors_.end(), interceptor) == interceptors_.end())
        interceptors_.push_back(interceptor);
}

void HttpClientManager::openDebug()
{
    if (logInterceptor_)
        return;
    logInterceptor_ = std::make_unique<LogInterceptor>();
    addInterceptors(logInterceptor_.get());
}

void HttpClientManager::resetInterceptors()
{
    interceptors_.clear();
    logInterceptor_.reset();
}

bool HttpClientManager::isAllowedAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool HttpClientManager::isAllowedRedirect(const QUrl& from, const QUrl& to)
{
    if (!isAllowedAddress(to))
        return false;
    const bool leavesHttps = from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
    return !leavesHttps;
}

QCoro::Task<HttpClientManager::Sent> HttpClientManager::send(RequestOptions& o, Bounds& bounds)
{
    Hop hop{o.url, o.method, o.body, true};
    for (int redirects = 0;; ++redirects) {
        Sent sent = co_await sendHop(o, hop, bounds);
        // A kept connection the back end (or a relay) closed just as the
        // read went out on it: asked once more, on a new connection.
        if (sent.closedUnanswered && !bounds.sentAgain && !bounds.left()) {
            bounds.sentAgain = true;
            sent = co_await sendHop(o, hop, bounds);
        }
        if (bounds.left()) {
            // Whatever came meanwhile is dropped: the cashier has moved on.
            Sent left;
            left.error = leftByCashier();
            co_return left;
        }
        if (!sent.redirect)
            co_return sent;
        Sent refused;
        const QUrl target = hop.url.resolved(*sent.redirect);
        if (redirects == kMaxRedirects) {
            refused.error = failure(RequestError::Kind::Other, QStringLiteral("重定向次数过多（超过%1次）").arg(kMaxRedirects));
            co_return refused;
        }
        if (!isAllowedRedirect(hop.url, target)) {
            // The same rule as for the first address, and never down from
            // https: the body (passwords, bills) would travel in the clear.
            refused.error = failure(RequestError::Kind::Other,
                                    QStringLiteral("重定向地址不安全（仅支持https）：%1")
                                        .arg(target.host().isEmpty() ? target.toString() : target.host()));
            co_return refused;
        }
        // The token is for the server the call was made to. Once the call
        // has left it, a later step back is still chosen by the other host,
        // so the headers stay behind for good.
        if (!sameOrigin(o.url, target))
            hop.withHeaders = false;
        // As browsers do: 303 always, and 301/302 after a POST, fetch the
        // target with GET and no body; 307/308 repeat the request as it was.
        const bool toGet = sent.redirectStatus == 303
            || ((sent.redirectStatus == 301 || sent.redirectStatus == 302) && hop.method == NetMethod::POST);
        if (toGet) {
            hop.method = NetMethod::GET;
            hop.body.clear();
        }
        hop.url = target;
    }
}

QCoro::Task<HttpClientManager::Sent> HttpClientManager::sendHop(const RequestOptions& o, const Hop& hop,
                                                               Bounds& bounds)
{
    QNetworkRequest req(hop.url);
    // Redirects come back here, where their target is checked and the
    // headers are chosen (Qt would carry the token along to any host).
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    if (hop.withHeaders) {
        for (const auto& [name, value] : o.headers)
            req.setRawHeader(name, value);
    }

    QNetworkReply* reply = nullptr;
    if (hop.method == NetMethod::GET) {
        reply = network().get(req);
    } else {
        auto* body = new SentOnceBody(hop.body);
        reply = network().sendCustomRequest(req, verb(hop.method), body);
        body->setParent(reply);
    }
    // Qt's network thread hands over a reply's body only while the reply
    // holds less than its read buffer, and reads no more of the connection
    // meanwhile; the body is taken from the reply at each delivery (see
    // below), which lets it read on. So a call holds its limit and at most
    // one buffer more, however fast the body comes and however busy this
    // thread is. Qt passes the size on to its network thread only once the
    // request has started, which for a request with a body is a queued
    // step: it is set again after that.
    reply->setReadBufferSize(kReadWindowBytes);
    QMetaObject::invokeMethod(
        reply, [reply] { reply->setReadBufferSize(kReadWindowBytes); }, Qt::QueuedConnection);
    // Connections die with the guard, before this frame goes.
    QObject guard;
    std::optional<RequestError::Kind> timedOut;
    bool pastDeadline = false;
    QTimer connectTimer;
    QTimer sendTimer;
    QTimer receiveTimer;
    QTimer deadlineTimer;
    // The abort is queued: it resumes this coroutine, which then destroys
    // the timer that would otherwise still be emitting.
    auto abortLater = [reply] { QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection); };
    for (QTimer* t : {&connectTimer, &sendTimer, &receiveTimer, &deadlineTimer})
        t->setSingleShot(true);
    auto expire = [&](RequestError::Kind kind) {
        return [&, kind] {
            if (timedOut)
                return;
            timedOut = kind;
            abortLater();
        };
    };
    QObject::connect(&connectTimer, &QTimer::timeout, &guard, expire(RequestError::Kind::ConnectTimeout));
    QObject::connect(&sendTimer, &QTimer::timeout, &guard, expire(RequestError::Kind::SendTimeout));
    QObject::connect(&receiveTimer, &QTimer::timeout, &guard, expire(RequestError::Kind::ReceiveTimeout));
    // The whole call's bound, across its redirects: a reply that trickles a
    // byte at a time restarts the receive time-out forever, never this.
    QObject::connect(&deadlineTimer, &QTimer::timeout, &guard, [&] {
        if (timedOut)
            return;
        timedOut = RequestError::Kind::ReceiveTimeout;
        pastDeadline = true;
        abortLater();
    });
    // The cashier leaving the wait ends this exchange; the flag is read
    // once the reply has finished.
    if (bounds.leave)
        bounds.leave->abort = abortLater;

    // Any sign of the request going out ends the connect phase; a body that
    // has started to go out must finish within the send time-out; the
    // receive time-out is the longest wait without anything arriving. (Qt
    // signals neither the connection nor a body-less request reliably, so
    // the receive clock runs from the start as well.)
    auto progress = [&] {
        connectTimer.stop();
        if (receiveTimer.isActive())
            receiveTimer.start(std::max(o.receiveTimeout, 1));
    };
    QObject::connect(reply, &QNetworkReply::uploadProgress, &guard, [&, progress](qint64 sent, qint64 total) {
        if (sent <= 0)
            return;
        progress();
        if (total > 0 && sent < total) {
            if (!sendTimer.isActive())
                sendTimer.start(std::max(o.sendTimeout, 1));
        } else {
            sendTimer.stop();
        }
    });
    QObject::connect(reply, &QNetworkReply::requestSent, &guard, [&, progress] {
        sendTimer.stop();
        progress();
    });
    // A body above the limit is not read on: an announced length ends the
    // call with the headers, a body without one (chunked) with the delivery
    // that passes the limit. (Qt's progress signal comes at most every
    // 100 ms: on loopback a body runs to hundreds of megabytes meanwhile.)
    bool tooLarge = false;
    const auto checkSize = [&](qint64 size) {
        if (o.maxReplyBytes <= 0 || tooLarge || size <= o.maxReplyBytes)
            return;
        tooLarge = true;
        abortLater();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &guard, [&, progress] {
        progress();
        checkSize(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    // The body read so far, as delivered (joined once it is whole), unless
    // the call streams its 200 reply: then each delivery goes on to the
    // stream, as fast as the stream takes it.
    QByteArrayList received;
    qint64 receivedBytes = 0;
    ReplyStream* const stream = bounds.stream;
    bool streaming = false;
    const auto readOn = [&] {
        if (tooLarge)
            return;
        if (!streaming) {
            received << reply->readAll();
            receivedBytes += received.back().size();
            checkSize(receivedBytes);
            return;
        }
        // Taken whole (the read window bounds it): a read that empties the
        // window exactly is the one that tells Qt's network thread to read on.
        while (reply->bytesAvailable() > 0 && !stream->behind()) {
            QByteArray piece = reply->readAll();
            if (piece.isEmpty())
                break;
            receivedBytes += piece.size();
            checkSize(receivedBytes);
            if (tooLarge)
                return;
            stream->take(std::move(piece));
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &guard, [&] {
        streaming = stream && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &guard, [&, progress] {
        progress();
        readOn();
    });
    // A stream that caught up: what waits in the read window is taken on,
    // and the wait for the next byte starts again.
    if (stream)
        stream->resume = [&, progress] {
            progress();
            readOn();
        };
    connectTimer.start(std::max(o.connectTimeout, 1));
    receiveTimer.start(std::max(o.receiveTimeout, 1));
    deadlineTimer.start(static_cast<int>(std::max<qint64>(bounds.deadline.remainingTime(), 1)));
    if (bounds.left())
        abortLater();

    co_await reply;
    connectTimer.stop();
    sendTimer.stop();
    receiveTimer.stop();
    deadlineTimer.stop();
    if (bounds.leave)
        bounds.leave->abort = nullptr;
    if (stream)
        stream->resume = nullptr;
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });

    Sent out;
    if (bounds.left()) {
        out.error = leftByCashier();
        co_return out;
    }
    if (pastDeadline) {
        out.error = failure(*timedOut, QStringLiteral("Call deadline passed [%1ms]").arg(bounds.deadlineMs));
        co_return out;
    }
    if (timedOut) {
        const int ms = *timedOut == RequestError::Kind::ReceiveTimeout ? o.receiveTimeout
            : *timedOut == RequestError::Kind::SendTimeout             ? o.sendTimeout
                                                                       : o.connectTimeout;
        const QString what = *timedOut == RequestError::Kind::ReceiveTimeout ? QStringLiteral("Receiving data timeout")
            : *timedOut == RequestError::Kind::SendTimeout                    ? QStringLiteral("Sending timeout")
                                                                              : QStringLiteral("Connecting timed out");
        out.error = failure(*timedOut, QStringLiteral("%1 [%2ms]").arg(what).arg(ms));
        co_return out;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (tooLarge) {
        out.error = replyTooLarge(o.maxReplyBytes,
                                  RequestError::Reply{status.toInt(),
                                                      reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                                                      QByteArray()});
        co_return out;
    }
    if (status.isValid() && isStatusError(reply->error())) {
        RawReply raw;
        raw.status = status.toInt();
        raw.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (streaming && raw.status == 200) {
            // The rest of the body, whether the stream is behind or not:
            // nothing more comes.
            QByteArray rest = reply->readAll();
            receivedBytes += rest.size();
            if (o.maxReplyBytes > 0 && receivedBytes > o.maxReplyBytes) {
                out.error = replyTooLarge(o.maxReplyBytes, RequestError::Reply{raw.status, raw.statusText, QByteArray()});
                co_return out;
            }
            if (!rest.isEmpty())
                stream->take(std::move(rest));
            raw.streamedBytes = receivedBytes;
            out.reply = raw;
            co_return out;
        }
        received << reply->readAll();
        receivedBytes += received.back().size();
        raw.body = co_await joinedBody(std::move(received), receivedBytes);
        const QByteArray location = reply->rawHeader("Location");
        if (isRedirectStatus(raw.status) && !location.isEmpty()) {
            out.redirectStatus = raw.status;
            out.redirect = QUrl(QString::fromUtf8(location));
        } else if (raw.status >= 200 && raw.status < 300) {
            out.reply = raw;
        } else {
            out.error = failure(RequestError::Kind::Response, QStringLiteral("Http status error [%1]").arg(raw.status),
                                RequestError::Reply{raw.status, raw.statusText, raw.body});
        }
        co_return out;
    }
    const bool closed = reply->error() == QNetworkReply::ContentReSendError
        || reply->error() == QNetworkReply::RemoteHostClosedError;
    // A read has no outcome to lose: a close before its answer is a look-up
    // that did not finish, sent once more when no byte of the answer came.
    // (A GET Qt has sent again itself, and its close is told as such.)
    if (closed && bounds.read && hop.method != NetMethod::GET) {
        out.closedUnanswered = !status.isValid() && receivedBytes == 0;
        out.error = failure(RequestError::Kind::Other, QString::fromUtf8(kLookupBrokenMessage));
        out.error->network = RequestError::NetworkFault::Closed;
        out.error->detail = reply->errorString();
        co_return out;
    }
    // The connection closed after the request went out and before the
    // whole answer came (Qt refused to send it again, or gave up): whatever
    // the back end did is not known, and the request is not sent again.
    const bool answerLost = hop.method != NetMethod::GET && closed;
    if (answerLost) {
        out.error = failure(RequestError::Kind::AnswerLost, QString::fromUtf8(kAnswerLostMessage));
        co_return out;
    }
    out.error = transportFailure(reply->error(), reply->errorString());
    co_return out;
}

QCoro::Task<Result<ResponseModel>> HttpClientManager::request(Call call)
{
    const HttpClientConfig& cfg = call.config ? *call.config : config_;
    RequestOptions o;
    o.method = call.method;
    QUrl url(getUrl(call.config, call.url) + call.path);
    if (call.method == NetMethod::GET) {
        if (call.data && call.data->is_object()) {
            QUrlQuery query;
            for (auto it = call.data->begin(); it != call.data->end(); ++it)
                query.addQueryItem(QString::fromStdString(it.key()), queryValue(it.value()));
            url.setQuery(query);
            o.params = call.data;
        }
    } else if (call.data) {
        o.data = call.data;
        o.body = call.data->is_string() ? QByteArray::fromStdString(call.data->get<std::string>())
                                        : core::dumpJson(*call.data);
    }
    o.url = url;
    o.headers = call.headers;
    o.connectTimeout = call.connectTimeout.value_or(cfg.connectTimeout);
    o.sendTimeout = call.sendTimeout.value_or(cfg.connectTimeout);
    o.receiveTimeout = call.receiveTimeout.value_or(cfg.receiveTimeout);
    o.maxReplyBytes = call.maxReplyBytes;
    o.isLoading = call.isLoading;
    o.callerTellsLostAnswer = call.callerTellsLostAnswer;
    o.screen = core::Alive(call.context);
    Bounds bounds;
    bounds.stream = call.stream.get();
    bounds.read = call.read;
    if (call.leavable) {
        bounds.leave = std::make_shared<CallLeave>();
        o.leave = [leave = bounds.leave] { leave->leave(); };
    }

    auto stamp = [&](RequestError e) {
        e.method = o.method;
        e.url = o.url.toString();
        e.isLoading = o.isLoading;
        return e;
    };

    for (Interceptor* i : interceptors_)
        i->onRequest(o);

    Sent sent;
    // The clock runs from the sending on; every redirect counts against it.
    bounds.deadlineMs = std::max(deadlines_.of(call.kind), 1);
    bounds.deadline = QDeadlineTimer(bounds.deadlineMs);
    if (!isAllowedAddress(o.url)) {
        // Nothing leaves the machine for an address that is not https (or
        // loopback): the token and passwords would travel in the clear.
        sent.error = failure(RequestError::Kind::Other,
                             QStringLiteral("服务器地址不安全（仅支持https）：%1").arg(o.url.host().isEmpty() ? o.url.toString() : o.url.host()));
    } else {
        sent = co_await send(o, bounds);
    }

    if (sent.error) {
        RequestError e = stamp(*sent.error);
        // A money post that went out and timed out (its deadline included)
        // may have been booked: its outcome is unknown, and a network fault
        // to try again would have the money taken twice.
        const bool timedOut = e.kind == RequestError::Kind::ReceiveTimeout || e.kind == RequestError::Kind::SendTimeout
            || (e.network == RequestError::NetworkFault::TimedOut && e.kind != RequestError::Kind::ConnectTimeout);
        if (call.kind == CallKind::MoneyPost && timedOut) {
            e.network = RequestError::NetworkFault::TimedOut;
            e.detail = e.message;
            e.message = QString::fromUtf8(kMoneyPostUnknownMessage);
        }
        for (Interceptor* i : interceptors_) {
            if (!i->onError(o, e)) {
                e.reported = true;
                co_return e;
            }
        }
        // Left by the cashier: there is nothing to tell, with or without a
        // network.
        if (bounds.left())
            co_return e;
        // A lost answer keeps its own message: the request went out, so
        // trying again is the cashier's choice after checking.
        if (!e.isAnswerLost() && connectivity().state() == Connectivity::State::None) {
            RequestError none = stamp(failure(RequestError::Kind::Other, QString::fromUtf8(kNoNetworkMessage)));
            none.reported = e.reported; // what the interceptors showed stays shown
            co_return none;
        }
        co_return e;
    }

    const RawReply& raw = *sent.reply;
    for (Interceptor* i : interceptors_)
        i->onResponse(o, raw);
    const RequestError::Reply replyCopy{raw.status, raw.statusText, raw.body};

    if (raw.status != 200)
        co_return stamp(failure(RequestError::Kind::Other, raw.statusText, replyCopy));
    if (raw.streamedBytes)
        co_return ResponseModel();
    if (call.rawBody) {
        ResponseModel unread;
        unread.rawBody = raw.body;
        co_return unread;
    }

    std::optional<core::Json> json = co_await parseReplyBody(raw.body);
    // A large body's tree leaves on the disposal worker, on every path.
    const bool large = raw.body.size() >= kWorkerParseBytes;
    struct TreeDisposal {
        std::optional<core::Json>& tree;
        bool large;
        ~TreeDisposal()
        {
            if (large && tree && tree->is_structured())
                core::freeOffThread(std::move(*tree));
        }
    } disposal{json, large};
    if (!json || !json->is_object())
        co_return stamp(unreadableReply(json, replyCopy));
    ResponseModel model;
    try {
        model = ResponseModel::headOf(*json);
    } catch (const core::JsonReadError&) {
        co_return stamp(unreadableReply(json, replyCopy));
    }
    if (model.code && *model.code == cfg.successCode) {
        // Moved, not copied: the data of a list runs to megabytes.
        if (auto data = json->find("data"); data != json->end() && !data->is_null())
            model.data = std::move(*data);
        model.largeData = large;
        co_return model;
    }
    if (call.onErrorCallBack && call.onErrorCallBack(*json))
        co_return stamp(RequestError::handled());
    co_return stamp(failure(RequestError::Kind::Other, model.message.value_or(QString()), replyCopy));
}

} // namespace backend
