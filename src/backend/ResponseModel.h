#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace backend {

// The back end's reply envelope. Only read, never written.
struct ResponseModel {
    std::optional<long long> code;
    std::optional<QString> message;
    std::optional<core::Json> data; // any JSON value; absent for null or missing
    // The whole body, unread, when the call asked for it (rawBody): the
    // fields above are then empty.
    std::optional<QByteArray> rawBody;

    // "code": an integer, or a text holding a base-10 whole number; "message":
    // a text or null. Throws core::JsonReadError otherwise (and for a map
    // that is not a JSON object).
    static ResponseModel fromJson(const core::Json& map);

    bool isSuccess() const { return code && *code == 200; }
    // The data when it is a JSON value other than null.
    const core::Json* dataOrNull() const { return data ? &*data : nullptr; }
};

} // namespace backend
