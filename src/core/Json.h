#pragma once

#include "core/Decimal.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace core {

// Every record reads and writes this type: keys keep the order written,
// 64-bit integers stay exact, and a double 12.0 is written as "12.0".
using Json = nlohmann::ordered_json;

// A strict reader met a value of the wrong JSON type; the whole record fails.
class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline QString qstr(const std::string& s) { return QString::fromStdString(s); }
inline std::string sstr(const QString& s) { return s.toStdString(); }

// Parses a JSON text; nullopt when it is not JSON.
std::optional<Json> parseJson(std::string_view text);
std::optional<Json> parseJson(const QByteArray& text);
QByteArray dumpJson(const Json& j);

// The value under key, or nullptr when the object lacks it (or is no object).
const Json* find(const Json& obj, std::string_view key);
bool isAbsent(const Json& obj, std::string_view key); // missing or null

// Strict reading: a missing key or null gives nullopt; a value of another JSON
// type throws JsonReadError naming the key.
namespace strict {
std::optional<QString> string(const Json& obj, std::string_view key);
std::optional<long long> integer(const Json& obj, std::string_view key);  // JSON integer only
std::optional<double> number(const Json& obj, std::string_view key);      // integer or fractional
std::optional<double> fractional(const Json& obj, std::string_view key);  // fractional form only (5.0, not 5)
std::optional<bool> boolean(const Json& obj, std::string_view key);
std::optional<Decimal> decimal(const Json& obj, std::string_view key);    // a number, or a numeric text
const Json* object(const Json& obj, std::string_view key);                // nullptr when absent
const Json* array(const Json& obj, std::string_view key);                 // nullptr when absent
} // namespace strict

// Lenient reading: a value of another type is converted where it can be and
// the default kept where it cannot; nothing throws.
namespace lenient {
std::optional<QString> string(const Json& obj, std::string_view key);   // numbers and booleans as text
std::optional<long long> integer(const Json& obj, std::string_view key); // fractional cut, numeric text read
std::optional<double> number(const Json& obj, std::string_view key);     // numeric text read
std::optional<bool> boolean(const Json& obj, std::string_view key);      // "true"/"false", 1/0
std::optional<Decimal> decimal(const Json& obj, std::string_view key);   // numbers and numeric texts
} // namespace lenient

// A 64-bit id sent as a JSON integer or as a text of digits, read without a
// detour through double. Anything else gives nullopt.
std::optional<long long> readId(const Json& obj, std::string_view key);

// Writing helpers: an absent value writes null.
Json jsonOf(const std::optional<QString>& v);
Json jsonOf(const QString& v);
Json jsonOf(const std::optional<long long>& v);
Json jsonOf(const std::optional<int>& v);
Json jsonOf(const std::optional<bool>& v);
Json jsonOf(const std::optional<double>& v);
// A decimal written as a JSON number in fractional form (12 -> 12.0).
Json jsonDouble(const Decimal& v);
Json jsonDouble(const std::optional<Decimal>& v);
// A decimal written as a JSON number, whole values as integers (12, 12.5).
Json jsonNumber(const Decimal& v);
// A decimal written as its text without needless zeros ("12", "12.5").
Json jsonText(const Decimal& v);
Json jsonText(const std::optional<Decimal>& v);

} // namespace core
