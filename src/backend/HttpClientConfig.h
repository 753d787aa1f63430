#pragma once

#include <QString>
#include <optional>

namespace backend {

// The configuration of a request: the manager holds a default one, a caller
// may pass its own for one request (the goods search by full barcode uses
// 5000 ms time-outs).
struct HttpClientConfig {
    // A non-empty value in a per-request config overrides every other base
    // address.
    std::optional<QString> baseUrl;
    QString dataKey = QStringLiteral("data");
    QString codeKey = QStringLiteral("code");
    QString messageKey = QStringLiteral("message");
    int connectTimeout = 60000; // ms; also the send time-out
    int receiveTimeout = 60000; // ms
    int successCode = 200;
};

} // namespace backend
