#pragma once

#include "backend/NetMethod.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>
#include <utility>
#include <variant>

namespace backend {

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
    // The error's message (empty when there is none).
    QString message;
    // The person has been told already (a time-out, refusal or re-login
    // message of the interceptor), or the caller's own hook dealt with the
    // reply: whoever receives the failure shows nothing more.
    bool reported = false;

    // "RequestError [<kind>]: <message>".
    QString toString() const;
    static QString kindName(Kind kind);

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
