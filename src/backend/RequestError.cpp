#include "backend/RequestError.h"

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
    }
    return QStringLiteral("other");
}

QString RequestError::toString() const
{
    return QStringLiteral("RequestError [%1]: %2").arg(kindName(kind), message);
}

RequestError RequestError::handled()
{
    RequestError e;
    e.reported = true;
    return e;
}

} // namespace backend
