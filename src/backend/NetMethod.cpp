/*
 * Turns a NetMethod into text: wireText holds the names, verb upper-cases them, and toString puts
 * a prefix before the verb.
 */
#include "backend/NetMethod.h"

namespace backend {

QString wireText(NetMethod method)
{
    switch (method) {
    case NetMethod::GET:
        return QStringLiteral("get");
    case NetMethod::POST:
        return QStringLiteral("post");
    case NetMethod::DELETE:
        return QStringLiteral("delete");
    case NetMethod::PUT:
        return QStringLiteral("put");
    }
    // Reached only by a value outside the enum, which counts as POST.
    return QStringLiteral("post");
}

QString toString(NetMethod method)
{
    return QStringLiteral("NetMethod.") + QString::fromLatin1(verb(method));
}

QByteArray verb(NetMethod method) { return wireText(method).toUpper().toLatin1(); }

} // namespace backend
