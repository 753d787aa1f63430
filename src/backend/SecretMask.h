#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace backend {

// What the debug log writes instead of a secret.
inline constexpr const char* kMasked = "******";

// True for the keys whose values are secrets: tokens, passwords and their
// digests, one-time signs, payment and SMS codes (compared without case).
// "code" counts only on the request side, where it is an SMS code; in a reply
// it is the envelope's result code.
bool isSecretKey(const QString& key, bool requestSide);

// A copy with the value of every secret key masked, at any depth.
core::Json maskSecrets(const core::Json& value, bool requestSide);
// A body for the log: JSON masked as above; other text unchanged.
QString maskBody(const QByteArray& body, bool requestSide);
// The address with secret query values masked and path segments that carry
// a mobile number masked.
QString maskUrl(const QUrl& url);

} // namespace backend
