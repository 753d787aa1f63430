#pragma once

#include "backend/RequestError.h"

#include <QNetworkReply>
#include <QString>

namespace backend {

// Which network fault Qt's code of a failed request is; None for the
// failures that are not the network's (a certificate, a cancel, a protocol
// error).
RequestError::NetworkFault networkFaultOf(QNetworkReply::NetworkError code);

// A request that failed on its way without an answer, from Qt's code and
// text: a cancel; a network fault, whose message is the cashier's words and
// whose detail is Qt's text; or any other failure, with Qt's text.
RequestError transportFailure(QNetworkReply::NetworkError code, const QString& errorString);

} // namespace backend
