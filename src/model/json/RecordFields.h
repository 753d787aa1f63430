#pragma once

#include "core/Fields.h"
#include "model/json/CopyPtr.h"

// The model's additions to core's field tables.
namespace core::fields {

// A record held through a CopyPtr: null reads and writes as null, anything
// else through the record's own reader and writer.
template <class T>
struct Codec<model::CopyPtr<T>> {
    static std::optional<model::CopyPtr<T>> read(const Json& v, std::string_view key, const Options& o)
    {
        auto r = Codec<T>::read(v, key, o);
        if (!r)
            return std::nullopt;
        return model::CopyPtr<T>::make(std::move(*r));
    }
    static Json write(const model::CopyPtr<T>& v, const Options& o)
    {
        return v ? Codec<T>::write(*v, o) : Json(nullptr);
    }
};

} // namespace core::fields
