#pragma once

#include "backend/HttpClientConfig.h"
#include "backend/Interceptor.h"
#include "backend/ReplyReader.h"
#include "backend/ReplyStream.h"
#include "backend/RequestError.h"
#include "backend/ResponseModel.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace backend {

// Given the raw reply body of an envelope whose code is not 200; answers true
// when it has dealt with it.
using ErrorCallBack = std::function<bool(const core::Json& body)>;

// What a call is, for the bound on its whole length (CallDeadlines).
enum class CallKind {
    Lookup,    // a read of a few records, a login, a setting; also the default
    ListPage,  // one page of a list or of the goods download
    MoneyPost, // a post that pays or saves a bill: ended early, its outcome is not known
};

// The longest a call of each kind takes from its start to the last byte of
// its answer, however steadily the answer trickles in: the time-outs bound
// only the gaps (the connection, the sending, the longest wait without a
// byte). A call that reaches its bound ends as a receive time-out. A lookup
// or a page holds the cashier (or the download) no longer than two minutes;
// a money post gets longer, since ending it leaves its outcome to be asked
// about.
struct CallDeadlines {
    int lookupMs = 90000;
    int listPageMs = 120000;
    int moneyPostMs = 180000;

    int of(CallKind kind) const;
};

// The one HTTP client of the till. Every call to the back end passes through
// `request`: it sends, checks the envelope (HTTP 200 and code 200) and turns
// every other outcome into a RequestError. It never shows anything itself;
// its interceptors do.
//
// Only https addresses are sent to, except loopback addresses (the local
// simulator); certificate errors are never ignored. Redirects are followed by
// the manager itself: each target must pass the same rule, and the caller's
// headers (the token) go only to the address the call was made to.
class HttpClientManager {
public:
    static HttpClientManager& instance();

    struct Call {
        QString path;                         // appended to the base address
        QObject* context = nullptr;           // the calling screen, may be null
        std::optional<QString> url;           // base address of this call
        std::optional<core::Json> data;       // map, list or text (a JSON string goes unquoted)
        bool isLoading = true;
        NetMethod method = NetMethod::POST;
        ErrorCallBack onErrorCallBack;
        std::optional<HttpClientConfig> config;
        // Headers of this request only (the content type is always JSON).
        QList<QPair<QByteArray, QByteArray>> headers;
        // Time-outs of this request; the config's when not given.
        std::optional<int> connectTimeout, sendTimeout, receiveTimeout;
        // The longest reply body this call reads (see kDefaultMaxReplyBytes).
        qint64 maxReplyBytes = kDefaultMaxReplyBytes;
        // The reply's body is handed back unread in ResponseModel::rawBody
        // once the HTTP status is 200 (code, message and data stay empty):
        // the caller reads the envelope itself, as it streams a large reply.
        bool rawBody = false;
        // The body of a 200 reply goes to this stream as it arrives and is
        // not kept; the call then completes as with rawBody, without the
        // body. Other replies are read as usual.
        std::shared_ptr<ReplyStream> stream;
        // The caller tells the cashier itself what a lost answer means for
        // it (RequestOptions::callerTellsLostAnswer).
        bool callerTellsLostAnswer = false;
        // Chooses the call's whole-call deadline.
        CallKind kind = CallKind::Lookup;
        // A read the cashier may walk away from: when the cashier closes its
        // loading dialog (the back key), the call ends at once as Cancel,
        // `reported` (nothing to tell), and its answer, should it come, is
        // dropped. A post that changes something runs on to its answer.
        bool leavable = false;
        // A read that changes nothing on the back end (ReadCalls.h): met by
        // a connection that closes before any byte of its answer, it is sent
        // once more on a new connection, and a close it meets is told as a
        // look-up that failed (kLookupBrokenMessage), never as a lost
        // answer. Every other call is sent once.
        bool read = false;
    };

    // Completes with the envelope of a successful reply, or with the failure.
    // When the caller's onErrorCallBack dealt with a failed envelope, the
    // failure is RequestError::handled() (no message, reported).
    //
    // A 200 reply that is no envelope (not JSON, cut off, not UTF-8, nested
    // too deep, a code or message of the wrong type) and a body longer than
    // the call's limit fail with kind Format and a message for the cashier
    // (kServerReplyErrorMessage, kReplyTooLargeMessage). A connection that
    // breaks before the whole body came is a transport failure, whatever
    // status was announced. Large bodies are parsed on a worker thread.
    QCoro::Task<Result<ResponseModel>> request(Call call);

    HttpClientConfig& config() { return config_; }
    // The base address of one request: `url` unless empty, else the config's;
    // a non-empty baseUrl of the per-request config wins.
    QString getUrl(const std::optional<HttpClientConfig>& config, const std::optional<QString>& url) const;

    // Appends the interceptor unless that same object is installed already.
    // Not owned.
    void addInterceptors(Interceptor* interceptor);
    // Installs the log interceptor once; later calls do nothing.
    void openDebug();
    const std::vector<Interceptor*>& interceptors() const { return interceptors_; }
    // Removes every interceptor (tests).
    void resetInterceptors();

    // http only for loopback hosts; https everywhere.
    static bool isAllowedAddress(const QUrl& url);
    // A redirect from `from` to `to` is followed only when `to` is an allowed
    // address and the call does not go down from https to http.
    static bool isAllowedRedirect(const QUrl& from, const QUrl& to);
    // How many redirects one call follows before it fails.
    static constexpr int kMaxRedirects = 10;

    QNetworkAccessManager& network();

    // The deadlines of the calls started from now on (tests shorten them
    // and put the defaults back).
    CallDeadlines& deadlines() { return deadlines_; }

private:
    HttpClientManager();
    struct Sent;
    struct Hop;
    struct Bounds;
    // Sends the request and follows its redirects.
    QCoro::Task<Sent> send(RequestOptions& options, Bounds& bounds);
    // One exchange with one address.
    QCoro::Task<Sent> sendHop(const RequestOptions& options, const Hop& hop, Bounds& bounds);

    HttpClientConfig config_;
    CallDeadlines deadlines_;
    // Owned by the application object, so it goes before Qt shuts down.
    QPointer<QNetworkAccessManager> network_;
    std::vector<Interceptor*> interceptors_;
    std::unique_ptr<Interceptor> logInterceptor_;
};

// The message of a failure when the machine has no network.
inline const char* kNoNetworkMessage = "无网络连接,请连接网络后重试！";

} // namespace backend
