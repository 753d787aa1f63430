#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include <QString>
#include <QStringList>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// A record declares its wire fields once, in a table, and the table drives
// both its reader and its writer, so the keys it writes are the keys it reads,
// in the table's order.
//
//     const auto& StorePayway::fields()
//     {
//         static const auto table = core::fields::table(
//             core::fields::field("id", &StorePayway::id),
//             core::fields::field("paywayType", &StorePayway::paywayType),
//             core::fields::field("total", &StorePayway::total).fractional());
//         return table;
//     }
//     StorePayway StorePayway::fromMap(const Json& m) { return core::fields::readNew<StorePayway>(fields(), m, "payway"); }
//     Json StorePayway::toJson() const { return core::fields::write(fields(), *this); }
//
// Each entry names the JSON key and the member; the member's type picks the
// conversion (texts, integers, booleans, doubles, Decimals, Json, lists,
// optional values and nested records). Options on an entry:
//   .lenient()      convert a value of another JSON type where possible and
//                   treat the rest as absent (default: strict, a value of
//                   another type fails the record with JsonReadError)
//   .required()     a missing or null value fails the record
//   .orElse(v)      what a missing or null value reads as
//   .fractional()   a Decimal read from a fractional JSON number only and
//                   always written fractional (5 -> 5.0)
//   .whole()        a Decimal written as an integer when it is one (12, 12.5)
//   .asText()       a Decimal written as its text ("12.5")
//   .textToo()      a strict Decimal that may also come as a numeric text
//   .omitAbsent()   an absent value writes no key (default: null)
//   .readOnly()     read, never written; .writeOnly(): written, never read
//   .with(r, w)     a conversion of the entry's own: r(const Json& value,
//                   std::string_view key) -> member type, w(const member&) -> Json
//   .convertedBy(r) a conversion that may give nothing, r(const Json&) ->
//                   std::optional<member type>: nothing reads as absent
// A Decimal without .fractional/.whole/.asText keeps its JSON kind: a whole
// JSON number reads with scale 0 and is written whole, a fractional one reads
// with a scale of at least 1 and is written fractional.
// Entries that no single member holds are custom(key, read, write) with
// read(const Json* valueOrNull, R&) and write(const R&) -> Json.
// Derived records join tables: std::tuple_cat(Base::fields(), table(...)).
namespace core {

namespace fields {

enum class NumberForm : std::uint8_t { Kind, Fractional, Whole, Text };

struct Options {
    bool lenient = false;
    bool required = false;
    bool textToo = false;
    bool omitAbsent = false;
    bool read = true;
    bool write = true;
    NumberForm number = NumberForm::Kind;
};

// ---- value conversions by type ----

template <class T>
struct Codec; // read(const Json& present non-null value, key, options) -> std::optional<T>; write(const T&, options) -> Json

template <class T>
concept RecordFromMap = requires(const Json& j, const T& t) {
    { T::fromMap(j) } -> std::convertible_to<T>;
    { t.toJson() } -> std::convertible_to<Json>;
};
template <class T>
concept RecordFromJson = requires(const Json& j, const T& t) {
    { T::fromJson(j) } -> std::convertible_to<T>;
    { t.toJson() } -> std::convertible_to<Json>;
};

// A record through its own reader (fromMap or fromJson).
template <class T>
    requires RecordFromMap<T> || RecordFromJson<T>
T recordOf(const Json& v)
{
    if constexpr (RecordFromMap<T>)
        return T::fromMap(v);
    else
        return T::fromJson(v);
}

template <>
struct Codec<QString> {
    static std::optional<QString> read(const Json& v, std::string_view key, const Options& o)
    {
        return o.lenient ? lenient::textOf(v) : std::optional<QString>(strict::asString(v, key));
    }
    static Json write(const QString& v, const Options&) { return jsonOf(v); }
};

template <>
struct Codec<long long> {
    static std::optional<long long> read(const Json& v, std::string_view key, const Options& o)
    {
        return o.lenient ? lenient::integerOf(v) : std::optional<long long>(strict::asInteger(v, key));
    }
    static Json write(long long v, const Options&) { return Json(static_cast<std::int64_t>(v)); }
};

template <>
struct Codec<int> {
    static std::optional<int> read(const Json& v, std::string_view key, const Options& o);
    static Json write(int v, const Options&) { return Json(v); }
};

template <>
struct Codec<double> {
    static std::optional<double> read(const Json& v, std::string_view key, const Options& o)
    {
        return o.lenient ? lenient::numberOf(v) : std::optional<double>(strict::asNumber(v, key));
    }
    static Json write(double v, const Options&) { return Json(v); }
};

template <>
struct Codec<bool> {
    static std::optional<bool> read(const Json& v, std::string_view key, const Options& o)
    {
        return o.lenient ? lenient::booleanOf(v) : std::optional<bool>(strict::asBoolean(v, key));
    }
    static Json write(bool v, const Options&) { return Json(v); }
};

template <>
struct Codec<Decimal> {
    static std::optional<Decimal> read(const Json& v, std::string_view key, const Options& o);
    static Json write(const Decimal& v, const Options& o);
};

template <>
struct Codec<Json> {
    static std::optional<Json> read(const Json& v, std::string_view, const Options&) { return v; }
    static Json write(const Json& v, const Options&) { return v; }
};

template <>
struct Codec<QStringList> {
    static std::optional<QStringList> read(const Json& v, std::string_view key, const Options& o);
    static Json write(const QStringList& v, const Options&);
};

template <class T>
struct Codec<std::vector<T>> {
    static std::optional<std::vector<T>> read(const Json& v, std::string_view key, const Options& o)
    {
        if (!v.is_array()) {
            if (o.lenient)
                return std::nullopt;
            strict::typeError(key, "array", v);
        }
        std::vector<T> out;
        out.reserve(v.size());
        for (const Json& item : v) {
            auto r = Codec<T>::read(item, key, o);
            if (!r) {
                if (o.lenient)
                    continue;
                strict::typeError(key, "list item", item);
            }
            out.push_back(std::move(*r));
        }
        return out;
    }
    static Json write(const std::vector<T>& v, const Options& o)
    {
        Json a = Json::array();
        for (const T& item : v)
            a.push_back(Codec<T>::write(item, o));
        return a;
    }
};

// A nested record is read through its own reader, which decides what it
// accepts (null included).
template <class T>
    requires RecordFromMap<T> || RecordFromJson<T>
struct Codec<T> {
    static std::optional<T> read(const Json& v, std::string_view, const Options&) { return recordOf<T>(v); }
    static Json write(const T& v, const Options&) { return v.toJson(); }
};

// Whether values of T have a conversion of their own (entries of other
// types need .with).
template <class T>
concept HasCodec = requires(const Json& v, std::string_view key, const Options& o, const T& t) {
    Codec<T>::read(v, key, o);
    Codec<T>::write(t, o);
};

// Nested records that must come as JSON objects (null too when AllowNull,
// which the record's own reader turns into an empty record): a value of
// another JSON type fails the outer record naming its key, where the nested
// reader alone would accept it or name itself. For .with(...).
template <class T>
T objectRecord(const Json& v, std::string_view key)
{
    strict::asObject(v, key);
    return recordOf<T>(v);
}

template <class T, bool AllowNull = false>
std::vector<T> objectRecords(const Json& v, std::string_view key)
{
    strict::asArray(v, key);
    std::vector<T> out;
    out.reserve(v.size());
    for (const Json& item : v) {
        if (!item.is_object() && !(AllowNull && item.is_null()))
            strict::typeError(key, "object", item);
        out.push_back(recordOf<T>(item));
    }
    return out;
}

// ---- the table entries ----

template <class T>
struct Member {
    using Value = T;
    static constexpr bool optional = false;
};
template <class T>
struct Member<std::optional<T>> {
    using Value = T;
    static constexpr bool optional = true;
};

template <class R, class M>
struct Field {
    using Value = typename Member<M>::Value;
    using ReadFn = Value (*)(const Json& value, std::string_view key);
    using WriteFn = Json (*)(const Value& value);
    using MaybeReadFn = std::optional<Value> (*)(const Json& value);

    std::string_view key;
    M R::*member;
    Options options{};
    std::optional<M> fallback{};
    ReadFn readFn = nullptr;
    WriteFn writeFn = nullptr;
    MaybeReadFn maybeReadFn = nullptr;

    Field lenient() const { return with_([](Options& o) { o.lenient = true; }); }
    Field required() const { return with_([](Options& o) { o.required = true; }); }
    Field fractional() const { return with_([](Options& o) { o.number = NumberForm::Fractional; }); }
    Field whole() const { return with_([](Options& o) { o.number = NumberForm::Whole; }); }
    Field asText() const { return with_([](Options& o) { o.number = NumberForm::Text; }); }
    Field textToo() const { return with_([](Options& o) { o.textToo = true; }); }
    Field omitAbsent() const { return with_([](Options& o) { o.omitAbsent = true; }); }
    Field readOnly() const { return with_([](Options& o) { o.write = false; }); }
    Field writeOnly() const { return with_([](Options& o) { o.read = false; }); }
    Field orElse(M value) const
    {
        Field f = *this;
        f.fallback = std::move(value);
        return f;
    }
    // A conversion of the entry's own that may give nothing: then the entry
    // reads as if the key were missing (its fallback, the record's value, or
    // none). Written by the member's type.
    Field convertedBy(MaybeReadFn r) const
    {
        Field f = *this;
        f.maybeReadFn = r;
        return f;
    }
    Field with(ReadFn r, WriteFn w) const
    {
        Field f = *this;
        f.readFn = r;
        f.writeFn = w;
        return f;
    }

    template <class Source>
    void read(const Source& source, R& rec) const
    {
        if (!options.read)
            return;
        const Json* v = source.find(key);
        std::optional<Value> got;
        if (v && !v->is_null())
            got = readValue(*v);
        if (got) {
            rec.*member = std::move(*got);
            return;
        }
        if (options.required)
            strict::missing(key);
        if (fallback)
            rec.*member = *fallback;
        else if constexpr (Member<M>::optional)
            rec.*member = std::nullopt;
    }

    void write(const R& rec, Json& out) const
    {
        if (!options.write)
            return;
        const M& m = rec.*member;
        Json value;
        if constexpr (Member<M>::optional) {
            if (!m) {
                if (options.omitAbsent)
                    return;
                value = nullptr;
            } else {
                value = writeValue(*m);
            }
        } else {
            value = writeValue(m);
        }
        out.get_ref<Json::object_t&>().emplace_back(std::string(key), std::move(value));
    }

private:
    std::optional<Value> readValue(const Json& v) const
    {
        if (maybeReadFn)
            return maybeReadFn(v);
        if (readFn)
            return readFn(v, key);
        if constexpr (HasCodec<Value>)
            return Codec<Value>::read(v, key, options);
        else
            throw JsonReadError("\"" + std::string(key) + "\": no conversion for this field");
    }
    Json writeValue(const Value& v) const
    {
        if (writeFn)
            return writeFn(v);
        if constexpr (HasCodec<Value>)
            return Codec<Value>::write(v, options);
        else
            return Json(nullptr);
    }

    template <class F>
    Field with_(F f) const
    {
        Field copy = *this;
        f(copy.options);
        return copy;
    }
};

// An entry that no single member holds.
template <class R>
struct Custom {
    using ReadFn = void (*)(const Json* valueOrNull, R& rec);
    using WriteFn = Json (*)(const R& rec);
    std::string_view key;
    ReadFn readFn = nullptr;
    WriteFn writeFn = nullptr;
    bool omitNull = false;

    Custom omitWhenNull() const
    {
        Custom c = *this;
        c.omitNull = true;
        return c;
    }

    template <class Source>
    void read(const Source& source, R& rec) const
    {
        if (readFn)
            readFn(source.find(key), rec);
    }
    void write(const R& rec, Json& out) const
    {
        if (!writeFn)
            return;
        Json v = writeFn(rec);
        if (omitNull && v.is_null())
            return;
        out.get_ref<Json::object_t&>().emplace_back(std::string(key), std::move(v));
    }
};

template <class R, class M>
Field<R, M> field(std::string_view key, M R::*member)
{
    return Field<R, M>{key, member};
}

template <class R>
Custom<R> custom(std::string_view key, typename Custom<R>::ReadFn read, typename Custom<R>::WriteFn write)
{
    return Custom<R>{key, read, write};
}

template <class... Entries>
auto table(Entries... entries)
{
    return std::tuple<Entries...>(std::move(entries)...);
}

// ---- reading and writing a record by its table ----

// Reads every entry of the table from the object into rec, in the table's
// order. Entries whose key is missing or null keep rec's value unless they
// are optional (nullopt), have a fallback or are required (throws). Throws
// JsonReadError naming the key on a value of the wrong type.
template <class Table, class R>
void read(const Table& t, const Json& object, R& rec)
{
    const JsonCursor cursor(object);
    std::apply([&](const auto&... entry) { (entry.read(cursor, rec), ...); }, t);
}

// A fresh record read from an object (what names the record in the error
// when the value is no object); null reads as a fresh record when allowNull.
template <class R, class Table>
R readNew(const Table& t, const Json& object, std::string_view what, bool allowNull = false)
{
    R rec{};
    if (object.is_null() && allowNull)
        return rec;
    if (!object.is_object())
        strict::typeError(what, "object", object);
    read(t, object, rec);
    return rec;
}

// Appends the table's keys, in its order, to out (an object).
template <class Table, class R>
void writeInto(const Table& t, const R& rec, Json& out)
{
    std::apply([&](const auto&... entry) { (entry.write(rec, out), ...); }, t);
}

// A fresh object with the table's keys; room for them is made first, so the
// key list is not grown entry by entry.
template <class Table, class R>
Json write(const Table& t, const R& rec)
{
    Json out = Json::object();
    out.get_ref<Json::object_t&>().reserve(std::tuple_size_v<Table>);
    writeInto(t, rec, out);
    return out;
}

} // namespace fields
} // namespace core
