#pragma once

#include <QByteArray>
#include <QString>

namespace backend {

// The HTTP method of a back-end call.
enum class NetMethod { GET, POST, DELETE, PUT };

// "get", "post", "delete", "put".
QString wireText(NetMethod method);
// "NetMethod.GET" and so on.
QString toString(NetMethod method);
// The verb on the wire, upper case.
QByteArray verb(NetMethod method);

} // namespace backend
