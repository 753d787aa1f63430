#pragma once

#include "core/Decimal.h"
#include "core/JsonFwd.h"

#include <QString>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

class QThreadPool;

namespace core {

// A strict reader met a value of the wrong JSON type; the whole record fails.
class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline QString qstr(const std::string& s) { return QString::fromStdString(s); }
inline std::string sstr(const QString& s) { return s.toStdString(); }

// How deep arrays and objects may nest in a parsed text. Copying, writing
// and reading a value recurse once per level, so a text from outside (a
// reply of 100,000 nested brackets) must not reach them; nothing the till
// exchanges nests deeper than a few dozen levels.
inline constexpr int kMaxJsonDepth = 256;

// Parses a JSON text; nullopt when it is not JSON or nests deeper than
// kMaxJsonDepth.
std::optional<Json> parseJson(std::string_view text);
std::optional<Json> parseJson(const QByteArray& text);
QByteArray dumpJson(const Json& j);

// Destroys a value on the JSON disposal worker (one thread, no other work).
// A tree parsed from a long list is freed node by node, which holds the
// thread that drops it for tens of milliseconds; the screen's thread hands
// such a tree over here instead. Moving the value out costs nothing; what is
// left behind is null.
void freeOffThread(Json&& value);
// The disposal worker's pool, for tests that need to know when it is done.
QThreadPool& jsonDisposalPool();

// The value under key, or nullptr when the object lacks it (or is no object).
const Json* find(const Json& obj, std::string_view key);
bool isAbsent(const Json& obj, std::string_view key); // missing or null

// A JSON number as a Decimal (a fractional one through its shortest text);
// nullopt when v is no number or not finite.
std::optional<Decimal> decimalOfNumber(const Json& v);

// A JSON number as a Decimal of its kind: a whole number with scale 0, a
// fractional one (5.0, 0.1) with a scale of at least 1. Not a number: nullopt.
std::optional<Decimal> decimalOfKind(const Json& v);
// A Decimal written by its kind: scale 0 whole (when it fits 64 bits), any
// other scale as a fractional number.
Json jsonOfKind(const Decimal& v);
Json jsonOfKind(const std::optional<Decimal>& v); // null when absent

// A JSON object read key by key, with lookups that follow the object's own
// order: a record reads its keys in the order it writes them, so each lookup
// usually finds its key right after the previous one instead of scanning the
// whole object. Holds a reference: keep the object alive.
class JsonCursor {
public:
    explicit JsonCursor(const Json& object) : json_(&object) {}
    const Json* find(std::string_view key) const;
    const Json& json() const { return *json_; }
    bool is_null() const { return json_->is_null(); }

private:
    const Json* json_;
    mutable std::size_t cursor_ = 0;
    // Built on the first lookup that misses at the cursor: the keys sorted,
    // each with its position.
    mutable std::vector<std::pair<std::string_view, std::size_t>> index_;
};

// Strict reading: a missing key or null gives nullopt; a value of another JSON
// type throws JsonReadError naming the key.
namespace strict {
// Throws JsonReadError: "\"key\": expected <wanted>, got <type of v>".
[[noreturn]] void typeError(std::string_view key, const char* wanted, const Json& v);
// Throws JsonReadError: "\"key\": required value missing".
[[noreturn]] void missing(std::string_view key);

// The type checks on a value already looked up (present and not null), for
// readers with lookups of their own; key only names the value in the error.
inline QString asString(const Json& v, std::string_view key)
{
    if (!v.is_string())
        typeError(key, "string", v);
    return qstr(v.get_ref<const std::string&>());
}
inline long long asInteger(const Json& v, std::string_view key) // JSON integer only
{
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<long long>::max()))
            typeError(key, "64-bit integer", v);
        return static_cast<long long>(u);
    }
    if (!v.is_number_integer())
        typeError(key, "integer", v);
    return v.get<std::int64_t>();
}
inline double asNumber(const Json& v, std::string_view key) // integer or fractional
{
    if (!v.is_number())
        typeError(key, "number", v);
    return v.get<double>();
}
inline double asFractional(const Json& v, std::string_view key) // fractional form only
{
    if (!v.is_number_float())
        typeError(key, "fractional number", v);
    return v.get<double>();
}
inline bool asBoolean(const Json& v, std::string_view key)
{
    if (!v.is_boolean())
        typeError(key, "boolean", v);
    return v.get<bool>();
}
Decimal asDecimal(const Json& v, std::string_view key); // a number, or a numeric text
inline const Json& asObject(const Json& v, std::string_view key)
{
    if (!v.is_object())
        typeError(key, "object", v);
    return v;
}
inline const Json& asArray(const Json& v, std::string_view key)
{
    if (!v.is_array())
        typeError(key, "array", v);
    return v;
}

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
// A text as it is, a number as its shortest text, a boolean "true"/"false";
// nullopt for null, objects and arrays.
std::optional<QString> textOf(const Json& v);
std::optional<QString> string(const Json& obj, std::string_view key);   // numbers and booleans as text
std::optional<long long> integer(const Json& obj, std::string_view key); // fractional cut, numeric text read
std::optional<double> number(const Json& obj, std::string_view key);     // numeric text read
std::optional<bool> boolean(const Json& obj, std::string_view key);      // "true"/"false", 1/0
std::optional<Decimal> decimal(const Json& obj, std::string_view key);   // numbers and numeric texts
// The same conversions on a value already looked up (present and not null).
std::optional<long long> integerOf(const Json& v);
std::optional<double> numberOf(const Json& v);
std::optional<bool> booleanOf(const Json& v);
std::optional<Decimal> decimalOf(const Json& v);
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
