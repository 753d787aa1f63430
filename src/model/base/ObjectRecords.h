#pragma once

#include "core/Json.h"

#include <string_view>
#include <vector>

// Readers for field-table entries (.with) whose nested records must come as
// JSON objects, where the record's own reader would accept null or name
// itself rather than the key in its error.
namespace model::records {

// The record under key; a value that is no object fails naming the key.
template <class T>
T objectRecord(const core::Json& v, std::string_view key)
{
    core::strict::asObject(v, key);
    return T::fromMap(v);
}

// The records of the list under key; an element that is no object (null
// included) fails naming the key.
template <class T>
std::vector<T> objectRecords(const core::Json& v, std::string_view key)
{
    core::strict::asArray(v, key);
    std::vector<T> out;
    out.reserve(v.size());
    for (const core::Json& item : v)
        out.push_back(objectRecord<T>(item, key));
    return out;
}

} // namespace model::records
