#pragma once

#include "core/Json.h"

#include <QString>
#include <optional>
#include <utility>

namespace model {

// The outcome of reading one record at the edge of an action: the record, or
// the reason it could not be read. Record readers (fromMap) throw
// core::JsonReadError and build into a temporary, so a failed read never
// leaves a half-filled record behind; readRecord turns the throw into a value.
template <typename T>
struct ReadResult {
    std::optional<T> value;
    QString error;

    bool ok() const { return value.has_value(); }
    explicit operator bool() const { return ok(); }
};

// Runs reader(json) and catches the read failure.
template <typename T, typename Reader>
ReadResult<T> readRecord(const core::Json& json, Reader reader)
{
    try {
        return ReadResult<T>{std::optional<T>(reader(json)), QString()};
    } catch (const core::JsonReadError& e) {
        return ReadResult<T>{std::nullopt, QString::fromUtf8(e.what())};
    } catch (const core::Json::exception& e) {
        return ReadResult<T>{std::nullopt, QString::fromUtf8(e.what())};
    }
}

// The common case: T::fromMap(json).
template <typename T>
ReadResult<T> readRecord(const core::Json& json)
{
    return readRecord<T>(json, [](const core::Json& j) { return T::fromMap(j); });
}

} // namespace model
