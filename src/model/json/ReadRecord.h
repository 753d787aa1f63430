#pragma once

#include "backend/RequestError.h"
#include "backend/ResponseModel.h"
#include "core/Json.h"

namespace model {

// Reads one record at the edge of an action: the record, or a failure of kind
// Format whose message is the reader's (naming the key). Record readers
// (fromMap) throw core::JsonReadError and build into a temporary, so a failed
// read never leaves a half-filled record behind; readRecord turns the throw
// into a value.
template <typename T, typename Reader>
backend::Result<T> readRecord(const core::Json& json, Reader reader)
{
    try {
        return backend::Result<T>(reader(json));
    } catch (const core::JsonReadError& e) {
        return backend::RequestError::fromException(e);
    } catch (const core::Json::exception& e) {
        return backend::RequestError::fromException(e);
    }
}

// The common case: T::fromMap(json).
template <typename T>
backend::Result<T> readRecord(const core::Json& json)
{
    return readRecord<T>(json, [](const core::Json& j) { return T::fromMap(j); });
}

// What the reply of a call gives: its data (null when it has none) read by
// `read`. A failed call stays the failure and a read failure is a Format
// failure. With `OfflineAsEmpty`, an offline refusal reads as a reply without
// data: the call's own empty outcome.
enum class Offline { Failure, AsEmpty };

template <typename T, typename Read>
backend::Result<T> readReply(const backend::Result<backend::ResponseModel>& r, Read read,
                             Offline offline = Offline::Failure)
{
    if (!r && !(offline == Offline::AsEmpty && r.isOfflineRefusal()))
        return r.error();
    const core::Json* data = r ? r.value().dataOrNull() : nullptr;
    try {
        return read(data);
    } catch (const core::JsonReadError& e) {
        return backend::RequestError::fromException(e);
    } catch (const core::Json::exception& e) {
        return backend::RequestError::fromException(e);
    }
}

} // namespace model
