/*
 * Gives failures their log names and network faults their words for the cashier, and builds the
 * ready-made failures. Both switches return from each enumerator and have no default label, so a
 * compiler can warn when a new one is left out. The factories start from the defaults of the
 * struct and set just what differs; handled and offlineRefusal mark the failure as reported, while
 * fromException leaves that to whoever shows it.
 */
#include "backend/RequestError.h"

#include "backend/OfflineMode.h"

namespace backend {

QString RequestError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::ConnectTimeout:
        return QStringLiteral("connectTimeout");
    case Kind::SendTimeout:
        return QStringLiteral("sendTimeout");
    case Kind::ReceiveTimeout:
        return QStringLiteral("receiveTimeout");
    case Kind::Response:
        return QStringLiteral("response");
    case Kind::Cancel:
        return QStringLiteral("cancel");
    case Kind::Other:
        return QStringLiteral("other");
    case Kind::Format:
        return QStringLiteral("format");
    case Kind::Offline:
        return QStringLiteral("offline");
    case Kind::AnswerLost:
        return QStringLiteral("answerLost");
    }
    return QStringLiteral("other");
}

QString RequestError::networkFaultText(NetworkFault fault)
{
    switch (fault) {
    case NetworkFault::None:
        return QString();
    case NetworkFault::TimedOut:
        return QString::fromUtf8(kTimeoutMessage);
    case NetworkFault::Refused:
        return QString::fromUtf8(kConnectionRefusedMessage);
    case NetworkFault::HostNotFound:
        return QString::fromUtf8(kHostNotFoundMessage);
    case NetworkFault::Unreachable:
        return QString::fromUtf8(kUnreachableMessage);
    case NetworkFault::Closed:
        return QString::fromUtf8(kConnectionClosedMessage);
    }
    return QString();
}

QString RequestError::toString() const
{
    // Both texts go in through one arg call, so a "%1" inside the message stays as it is; chained
    // calls would replace it.
    return QStringLiteral("RequestError [%1]: %2").arg(kindName(kind), message);
}

RequestError RequestError::handled()
{
    RequestError e;
    e.reported = true;
    return e;
}

RequestError RequestError::offlineRefusal()
{
    RequestError e;
    e.kind = Kind::Offline;
    e.message = QString::fromUtf8(kOfflineMessage);
    e.reported = true;
    return e;
}

RequestError RequestError::fromException(const std::exception& e, Kind kind, const QString& context)
{
    RequestError r;
    r.kind = kind;
    const QString what = QString::fromUtf8(e.what());
    // With the context "store" and what() "no data" the message is "store: no data".
    r.message = context.isEmpty() ? what : context + QStringLiteral(": ") + what;
    return r;
}

} // namespace backend
