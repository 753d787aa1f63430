#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>
#include <vector>

// Reading and writing helpers shared by the bill and goods records.
//
// Numbers keep their JSON kind through their scale: a whole JSON number reads
// as a Decimal of scale 0 and is written back whole; a fractional JSON number
// (5.0, 0.1, 1e-7) reads with a scale of at least 1 and is written back as a
// fractional number (5.0, 0.1). A value computed in Decimal is written by the
// same rule, so 1.5 * 2 (scale 1) goes out as 3.0 and a default of 0 as 0.
//
// Strict readers: a key that is missing and a key holding null read the same;
// a value of another JSON type throws core::JsonReadError naming the key.
namespace model::wire {

using core::Decimal;
using core::Json;

// A JSON number as a Decimal of its kind (see above). Not a number: nullopt.
std::optional<Decimal> decimalOf(const Json& v);
// A decimal constant from its text ("1.0" keeps scale 1); for defaults.
Decimal dec(const char* text);

// A JSON object read key by key in the record's order (core's cursor).
using Obj = core::JsonCursor;

// ---- strict readers ----
std::optional<QString> optText(const Json& o, std::string_view key);
QString textOr(const Json& o, std::string_view key, const QString& fallback);
QString reqText(const Json& o, std::string_view key);

std::optional<long long> optInt(const Json& o, std::string_view key);
long long intOr(const Json& o, std::string_view key, long long fallback);
long long reqInt(const Json& o, std::string_view key);

std::optional<bool> optBool(const Json& o, std::string_view key);
bool boolOr(const Json& o, std::string_view key, bool fallback);
bool reqBool(const Json& o, std::string_view key);

// Any JSON number, kept in its kind.
std::optional<Decimal> optNum(const Json& o, std::string_view key);
Decimal numOr(const Json& o, std::string_view key, const Decimal& fallback);
Decimal reqNum(const Json& o, std::string_view key);
// A number that must be written in fractional form (5.0, not 5).
std::optional<Decimal> optFrac(const Json& o, std::string_view key);

// The value as it came, null when missing.
Json any(const Json& o, std::string_view key);
// Any value turned into its text: a text unchanged, a whole number its digits,
// a fractional number its shortest text ("12.5", "100.0"), a boolean
// "true"/"false"; missing or null give nullopt.
std::optional<QString> anyText(const Json& o, std::string_view key);

// A list whose items are texts; nullopt when missing.
std::optional<QStringList> optTextList(const Json& o, std::string_view key);

// The object under key (nullptr when missing); throws when it is no object.
const Json* optObject(const Json& o, std::string_view key);
// The array under key (nullptr when missing); throws when it is no array.
const Json* optArray(const Json& o, std::string_view key);


// The same readers over an Obj.
std::optional<QString> optText(const Obj& o, std::string_view key);
QString textOr(const Obj& o, std::string_view key, const QString& fallback);
QString reqText(const Obj& o, std::string_view key);
std::optional<long long> optInt(const Obj& o, std::string_view key);
long long intOr(const Obj& o, std::string_view key, long long fallback);
long long reqInt(const Obj& o, std::string_view key);
std::optional<bool> optBool(const Obj& o, std::string_view key);
bool boolOr(const Obj& o, std::string_view key, bool fallback);
bool reqBool(const Obj& o, std::string_view key);
std::optional<Decimal> optNum(const Obj& o, std::string_view key);
Decimal numOr(const Obj& o, std::string_view key, const Decimal& fallback);
Decimal reqNum(const Obj& o, std::string_view key);
std::optional<Decimal> optFrac(const Obj& o, std::string_view key);
Json any(const Obj& o, std::string_view key);
std::optional<QString> anyText(const Obj& o, std::string_view key);
std::optional<QStringList> optTextList(const Obj& o, std::string_view key);
const Json* optObject(const Obj& o, std::string_view key);
const Json* optArray(const Obj& o, std::string_view key);

// Throws unless v is an object (or null when allowNull).
void requireObject(const Json& v, std::string_view what, bool allowNull = false);
inline void requireObject(const Obj& v, std::string_view what, bool allowNull = false)
{
    requireObject(v.json(), what, allowNull);
}

// Items of the array under key read one by one; nullopt when missing.
template <typename T, typename Source, typename ReadItem>
std::optional<std::vector<T>> optList(const Source& o, std::string_view key, ReadItem readItem)
{
    const Json* a = optArray(o, key);
    if (!a)
        return std::nullopt;
    std::vector<T> out;
    out.reserve(a->size());
    for (const Json& item : *a)
        out.push_back(readItem(item));
    return out;
}

// ---- writers ----
Json num(const Decimal& v);
Json num(const std::optional<Decimal>& v);
// Always in fractional form (1 -> 1.0).
Json frac(const Decimal& v);
Json frac(const std::optional<Decimal>& v);
inline Json text(const std::optional<QString>& v) { return core::jsonOf(v); }
inline Json text(const QString& v) { return core::jsonOf(v); }
inline Json integer(const std::optional<long long>& v) { return core::jsonOf(v); }
inline Json integer(long long v) { return Json(static_cast<std::int64_t>(v)); }
inline Json boolean(const std::optional<bool>& v) { return core::jsonOf(v); }
inline Json boolean(bool v) { return Json(v); }
Json textList(const std::optional<QStringList>& v);

template <typename T>
Json list(const std::vector<T>& items)
{
    Json a = Json::array();
    for (const T& item : items)
        a.push_back(item.toJson());
    return a;
}

template <typename T>
Json list(const std::optional<std::vector<T>>& items)
{
    return items ? list(*items) : Json(nullptr);
}

// Field-by-type shorthands for flat records whose fields are all optional:
// get reads the key strictly into the field (missing or null -> empty), put
// writes the field under the key (empty -> null).
inline void get(const Json& o, std::string_view k, std::optional<QString>& f) { f = optText(o, k); }
inline void get(const Json& o, std::string_view k, std::optional<long long>& f) { f = optInt(o, k); }
inline void get(const Json& o, std::string_view k, std::optional<bool>& f) { f = optBool(o, k); }
inline void get(const Json& o, std::string_view k, std::optional<Decimal>& f) { f = optNum(o, k); }
inline void get(const Json& o, std::string_view k, Json& f) { f = any(o, k); }
inline void get(const Obj& o, std::string_view k, std::optional<QString>& f) { f = optText(o, k); }
inline void get(const Obj& o, std::string_view k, std::optional<long long>& f) { f = optInt(o, k); }
inline void get(const Obj& o, std::string_view k, std::optional<bool>& f) { f = optBool(o, k); }
inline void get(const Obj& o, std::string_view k, std::optional<Decimal>& f) { f = optNum(o, k); }
inline void get(const Obj& o, std::string_view k, Json& f) { f = any(o, k); }
// Appends a key known not to be in j yet (a record writing its own fresh
// object), without the search for an existing key that put does.
inline void addJson(Json& j, std::string_view k, Json v)
{
    j.get_ref<Json::object_t&>().emplace_back(std::string(k), std::move(v));
}
inline void add(Json& j, std::string_view k, const std::optional<QString>& f) { addJson(j, k, text(f)); }
inline void add(Json& j, std::string_view k, const QString& f) { addJson(j, k, text(f)); }
inline void add(Json& j, std::string_view k, const std::optional<long long>& f) { addJson(j, k, integer(f)); }
inline void add(Json& j, std::string_view k, long long f) { addJson(j, k, integer(f)); }
inline void add(Json& j, std::string_view k, const std::optional<bool>& f) { addJson(j, k, boolean(f)); }
inline void add(Json& j, std::string_view k, bool f) { addJson(j, k, Json(f)); }
inline void add(Json& j, std::string_view k, const std::optional<Decimal>& f) { addJson(j, k, num(f)); }
inline void add(Json& j, std::string_view k, const Decimal& f) { addJson(j, k, num(f)); }
inline void add(Json& j, std::string_view k, const Json& f) { addJson(j, k, f); }
inline void put(Json& j, std::string_view k, const std::optional<QString>& f) { j[std::string(k)] = text(f); }
inline void put(Json& j, std::string_view k, const QString& f) { j[std::string(k)] = text(f); }
inline void put(Json& j, std::string_view k, const std::optional<long long>& f) { j[std::string(k)] = integer(f); }
inline void put(Json& j, std::string_view k, const std::optional<bool>& f) { j[std::string(k)] = boolean(f); }
inline void put(Json& j, std::string_view k, bool f) { j[std::string(k)] = f; }
inline void put(Json& j, std::string_view k, const std::optional<Decimal>& f) { j[std::string(k)] = num(f); }
inline void put(Json& j, std::string_view k, const Decimal& f) { j[std::string(k)] = num(f); }
inline void put(Json& j, std::string_view k, const Json& f) { j[std::string(k)] = f; }

} // namespace model::wire

// For records declared with a field list macro F(name) ...: the reader and
// writer bodies, one statement per field in list order.
#define MODEL_WIRE_GET(name) ::model::wire::get(map_, #name, rec_.name);
#define MODEL_WIRE_PUT(name) ::model::wire::put(json_, #name, name);

// The same with a kind per field: P plain (by the field's type), FR a number
// that must come and go in fractional form.
#define MODEL_GET_P(name) ::model::wire::get(map_, #name, rec_.name);
#define MODEL_GET_FR(name) rec_.name = ::model::wire::optFrac(map_, #name);
#define MODEL_PUT_P(name) ::model::wire::put(json_, #name, name);
#define MODEL_PUT_FR(name) json_[#name] = ::model::wire::frac(name);
#define MODEL_WIRE_GET_K(kind, name) MODEL_GET_##kind(name)
#define MODEL_WIRE_PUT_K(kind, name) MODEL_PUT_##kind(name)
