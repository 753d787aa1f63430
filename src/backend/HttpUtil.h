#pragma once

#include "backend/HttpClientManager.h"
#include "core/Alive.h"

#include <QObject>
#include <QString>

namespace backend {

// Options of one call of the request entry.
struct HttpUtilOptions {
    NetMethod requestModel = NetMethod::POST;
    // A map, a list or a text (a JSON string is sent unquoted); for GET a
    // map becomes the query.
    std::optional<core::Json> data;
    bool isLoading = true;
    // False: the call fails quietly, the caller shows what it wants (the
    // failure's message is the text the cashier would have read).
    bool autoHandleError = true;
    std::optional<HttpClientConfig> config;
    ErrorCallBack onErrorCallBack;
    // The longest reply body read; a longer one fails the call (0: no limit).
    qint64 maxReplyBytes = kDefaultMaxReplyBytes;
    // The body comes back unread (ResponseModel::rawBody): the caller reads
    // the envelope and shows a refusal in it itself.
    bool rawBody = false;
    // The body of a 200 reply goes to this stream as it arrives
    // (HttpClientManager::Call::stream); the call completes as with rawBody.
    std::shared_ptr<ReplyStream> stream;
    // A lost answer is not shown: the caller finds out what became of the
    // request and tells the cashier once, in its own words. The failure
    // comes back with kAnswerLostMessage, not `reported`.
    bool callerTellsLostAnswer = false;
    // Chooses the whole-call deadline (CallDeadlines): a lookup unless said
    // otherwise.
    CallKind callKind = CallKind::Lookup;
    // A read the cashier may leave by closing its loading dialog: the call
    // then ends at once, reported, its answer dropped (Call::leavable).
    bool leavable = false;
};

// The one entry for calls to the tenant back end: refuses while offline,
// addresses the saved server ("<server>/sale/<path>"), sends the saved token
// as the only header "authorization", applies the time-outs and, unless the
// caller handles failures itself, shows the failure's message.
//
// Every call completes: with the envelope, or with a RequestError (a
// time-out, a refusal and a 401 too, marked `reported`). Offline it sends
// nothing and completes with RequestError::offlineRefusal() (kind Offline);
// each caller decides what an offline call gives.
//
// Every failure reaches the cashier once: the interceptors' messages, else
// the entry's own (failureText: the envelope's message, the HTTP status with
// the body's message, "服务器返回异常（HTTP n）" for a reply that cannot be
// read, "未知错误" for a refusal without a message), and the failure comes
// back `reported`. With autoHandleError false nothing more is shown and the
// failure's message is that text, for the caller to show.
class HttpUtil {
public:
    using Options = HttpUtilOptions;

    // Configures the client once (log interceptor first, then the message
    // and loading interceptor). Later calls do nothing.
    static void getInstance();

    // `context` is the calling screen (may be null: no screen to check);
    // messages are shown only while it exists.
    static QCoro::Task<Result<ResponseModel>> request(QObject* context, QString path, Options options = {});
    static QCoro::Task<Result<ResponseModel>> request(QObject* context, QString path, NetMethod method,
                                                      std::optional<core::Json> data = {}, bool isLoading = true);

    // The entry's failure rules for a failure the caller found itself in a
    // body it took unread (`rawBody`): an envelope that refused (kind Other)
    // or cannot be read (kind Format, its message the client's text), with
    // the reply. The message becomes the text the cashier reads and, unless
    // `autoHandleError` is false, is shown while `screen` exists; the
    // failure comes back `reported` then.
    static QCoro::Task<RequestError> reportFailure(core::Alive screen, RequestError error, bool autoHandleError);

    // Outside text (an id, a number) as one path segment: percent-encoded so
    // that it can never add segments or a query.
    static QString pathSegment(const QString& text);
};

inline constexpr const char* kDamagedPreferencesMessage = "检测到本地设置配置文件损坏，已修复，请重新登录";
inline constexpr const char* kBeyondRangeMessage = "数据超过系统的支持范围!";
inline constexpr const char* kUnknownErrorMessage = "未知错误";

} // namespace backend
