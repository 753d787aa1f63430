#pragma once

#include "backend/NetMethod.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>
#include <utility>
#include <variant>

namespace backend {

// The words for each network fault: what went wrong, told as a network
// fault, and what the cashier can do.
inline constexpr const char* kTimeoutMessage = "网络连接超时,请检查网络再次重试！";
inline constexpr const char* kConnectionRefusedMessage = "无法连接服务器，请检查网络后重试；仍无法连接请联系管理员！";
inline constexpr const char* kHostNotFoundMessage = "找不到服务器，请检查网络后重试；仍无法连接请联系管理员！";
inline constexpr const char* kUnreachableMessage = "网络不通，请检查网线或无线网络后重试！";
inline constexpr const char* kConnectionClosedMessage = "与服务器的连接已断开，请检查网络后重试！";
// A read whose connection closed before its answer came, and again when it
// was sent once more: nothing was submitted, the look-up is to be tried
// again (see ReadCalls.h).
inline constexpr const char* kLookupBrokenMessage = "网络连接中断，查询未完成，请重试";

// The failure of one back-end request, and of reading a record at the edge
// of an action. Every call and every record read completes with a Result<T>:
// the value or one of these.
struct RequestError {
    enum class Kind {
        ConnectTimeout,
        SendTimeout,
        ReceiveTimeout,
        Response, // an HTTP status outside 200 to 299
        Cancel,
        Other,
        // A reply that cannot be read: a 200 reply that is no envelope (not
        // a JSON object, or a code that is no whole number), a body above
        // the call's size limit, or data that the records cannot be read
        // from. The request entry shows the client's (its message is the
        // cashier's text); a record's failure carries the reader's message
        // and is the caller's to show.
        Format,
        // The call was refused because the till works offline: nothing was
        // sent and the person has been told (always `reported`).
        Offline,
        // A request that changes something went out and its connection
        // closed before the whole answer came: the back end may have done
        // the work. It is never sent again by itself (see
        // HttpClientManager); the message is kAnswerLostMessage.
        AnswerLost,
    };
    // Why no answer came, when the network is to blame: the cashier is told
    // a network fault in words (networkFaultText), never the transport's own.
    enum class NetworkFault {
        None,         // an answer came, or the failure is not the network's
        TimedOut,     // the till's time-outs, or the system's
        Refused,      // nothing listens at the server's address
        HostNotFound, // the server's name could not be looked up
        Unreachable,  // no route to the server, or the network is down
        Closed,       // the server closed the connection without an answer
    };
    struct Reply {
        int status = 0;
        QString statusText;
        QByteArray body;
    };

    Kind kind = Kind::Other;
    std::optional<Reply> reply;
    // The request it belongs to.
    NetMethod method = NetMethod::POST;
    QString url;
    bool isLoading = false;
    // The error's message (empty when there is none). For a network fault,
    // the cashier's words.
    QString message;
    NetworkFault network = NetworkFault::None;
    // The transport's own description of a network fault (for the log).
    QString detail;
    // The person has been told already (a time-out, refusal or re-login
    // message of the interceptor), or the caller's own hook dealt with the
    // reply: whoever receives the failure shows nothing more.
    bool reported = false;

    // "RequestError [<kind>]: <message>".
    QString toString() const;
    static QString kindName(Kind kind);

    // The cashier's words for a network fault; empty for None.
    static QString networkFaultText(NetworkFault fault);
    bool isNetworkFault() const { return network != NetworkFault::None; }

    bool isOfflineRefusal() const { return kind == Kind::Offline; }
    bool isAnswerLost() const { return kind == Kind::AnswerLost; }

    // A failure that carries no message and has been dealt with.
    static RequestError handled();
    // The refusal of a call while offline; its message is the notice the
    // person has been shown.
    static RequestError offlineRefusal();
    // A caught exception (a reader's complaint, usually) as a failure of
    // `kind`: the message is what() unchanged, or "<context>: <what()>".
    static RequestError fromException(const std::exception& e, Kind kind = Kind::Format,
                                      const QString& context = QString());
};

// The outcome of a call: a value or the failure.
template <class T>
class Result {
public:
    // A failure without message (what a call that never ran would give).
    Result()
        : v_(RequestError{})
    {
    }
    Result(T value)
        : v_(std::move(value))
    {
    }
    Result(RequestError error)
        : v_(std::move(error))
    {
    }

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(v_); }
    T& value() { return std::get<0>(v_); }
    const T* operator->() const { return &value(); }
    const RequestError& error() const { return std::get<1>(v_); }
    // The call was refused offline (see RequestError::Kind::Offline).
    bool isOfflineRefusal() const { return !ok() && error().isOfflineRefusal(); }

private:
    std::variant<T, RequestError> v_;
};

} // namespace backend
