#pragma once

#include "backend/NetMethod.h"
#include "backend/RequestError.h"
#include "core/Alive.h"
#include "core/Json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

namespace backend {

// One request as it is sent: fixed when the call starts, so requests that
// overlap in time never share headers, address or time-outs.
struct RequestOptions {
    NetMethod method = NetMethod::POST;
    QUrl url;                                       // full address with the query
    QList<QPair<QByteArray, QByteArray>> headers;   // besides the content type
    std::optional<core::Json> params;               // GET: the query map
    std::optional<core::Json> data;                 // the payload as given (text: a JSON string)
    QByteArray body;                                // what goes on the wire
    int connectTimeout = 60000;
    int sendTimeout = 60000;
    int receiveTimeout = 60000;
    qint64 maxReplyBytes = 0;                       // the longest body read; 0: no limit

    // Extras for the interceptors.
    bool isLoading = false;
    core::Alive screen{nullptr}; // the calling screen (none: nothing to check)
    int loadingHandle = 0;       // the loading dialog of this request
    // A lost answer (RequestError::Kind::AnswerLost) is the caller's to
    // tell: it asks what became of the request and says so in its own words,
    // so the interceptors show nothing for it.
    bool callerTellsLostAnswer = false;
    // Set for a call the cashier may leave (HttpClientManager::Call::
    // leavable): ends the call at once. The interceptor that opens the
    // loading dialog hands it on, to be called when the cashier closes it.
    std::function<void()> leave;

    // True while the calling screen is shown (or when none was given).
    bool contextShown() const { return bool(screen); }
};

struct RawReply {
    int status = 0;
    QString statusText;
    QByteArray body;
    // The bytes of a body that went to the call's stream as it arrived (the
    // body is then empty); 0 otherwise.
    qint64 streamedBytes = 0;
};

// A hook on every request of the HTTP client, run in the order installed.
class Interceptor {
public:
    virtual ~Interceptor() = default;
    virtual void onRequest(RequestOptions& request) { (void)request; }
    virtual void onResponse(RequestOptions& request, const RawReply& reply)
    {
        (void)request;
        (void)reply;
    }
    // Returns false to stop the failure here: it has been reported and no
    // later interceptor sees it (the call still completes with it).
    virtual bool onError(RequestOptions& request, RequestError& error)
    {
        (void)request;
        (void)error;
        return true;
    }
};

} // namespace backend
