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
    // that is not a JSON object). A fractional JSON number is no code, even
    // with a whole value (200.0): the back end writes its codes as integers,
    // so such a reply is not the envelope it answers with, and a success
    // cannot be told from it.
    static ResponseModel fromJson(const core::Json& map);
    // The same reading without the data (code and message only), for a
    // reader that moves a large data out of the map itself.
    static ResponseModel headOf(const core::Json& map);

    bool isSuccess() const { return code && *code == 200; }
    // The data when it is a JSON value other than null.
    const core::Json* dataOrNull() const { return data ? &*data : nullptr; }
};

} // namespace backend
