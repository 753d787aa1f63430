/*
 * Sorts Qt's error codes into the till's own network faults and builds the RequestError of a
 * request that got no answer.
 */
#include "backend/NetworkFault.h"

namespace backend {

RequestError::NetworkFault networkFaultOf(QNetworkReply::NetworkError code)
{
    using F = RequestError::NetworkFault;
    switch (code) {
    case QNetworkReply::TimeoutError:
    // Proxy errors share the case of their direct counterparts, so the cashier reads the same
    // words for both.
    case QNetworkReply::ProxyTimeoutError:
        return F::TimedOut;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return F::Refused;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return F::HostNotFound;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    // Qt's code for the socket errors it has no code of its own for,
    // "Network unreachable" among them.
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::UnknownProxyError:
        return F::Unreachable;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return F::Closed;
    default:
        return F::None;
    }
}

RequestError transportFailure(QNetworkReply::NetworkError code, const QString& errorString)
{
    RequestError e;
    e.message = errorString;
    // Tested before the mapping: networkFaultOf gives None for a cancel, which would then end up
    // as Kind::Other.
    if (code == QNetworkReply::OperationCanceledError) {
        e.kind = RequestError::Kind::Cancel;
        return e;
    }
    e.kind = RequestError::Kind::Other;
    e.network = networkFaultOf(code);
    // ConnectionRefusedError, for example, maps to Refused: the fault's text replaces the message
    // and Qt's text moves to detail. A failed SSL handshake maps to None and keeps Qt's text as
    // its message.
    if (e.isNetworkFault()) {
        e.message = RequestError::networkFaultText(e.network);
        e.detail = errorString;
    }
    return e;
}

} // namespace backend
