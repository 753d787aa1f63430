#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>

namespace backend {

// The back end's reply envelope. Only read, never written.
struct ResponseModel {
    std::optional<long long> code;
    std::optional<QString> message;
    std::optional<core::Json> data; // any JSON value; absent for null or missing
    // The whole body, unread, when the call asked for it (rawBody): the
    // fields above are then empty.
    std::optional<QByteArray> rawBody;
    // The data was parsed from a large body: it goes to the JSON disposal
    // worker when the model goes (core::freeOffThread), so a caller that
    // drops a long list on the screen's thread does not free it there.
    bool largeData = false;

    ResponseModel() = default;
    ResponseModel(const ResponseModel&) = default;
    ResponseModel(ResponseModel&&) noexcept = default;
    // The replaced contents leave through the destructor of `other`.
    ResponseModel& operator=(ResponseModel other) noexcept
    {
        std::swap(code, other.code);
        std::swap(message, other.message);
        std::swap(data, other.data);
        std::swap(rawBody, other.rawBody);
        std::swap(largeData, other.largeData);
        return *this;
    }
    ~ResponseModel()
    {
        if (largeData && data && data->is_structured())
            core::freeOffThread(std::move(*data));
    }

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
