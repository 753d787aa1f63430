#pragma once

// The JSON type by name only, for headers that merely declare functions and
// members of it; a file that reads, writes or copies JSON includes
// core/Json.h. Keeps the full JSON header out of widely included headers.
#include <nlohmann/json_fwd.hpp>

namespace core {

// Every record reads and writes this type: keys keep the order written,
// 64-bit integers stay exact, and a double 12.0 is written as "12.0".
using Json = nlohmann::ordered_json;

} // namespace core
