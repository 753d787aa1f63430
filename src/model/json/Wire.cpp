/*
 * Reads typed values out of a JSON object by key and turns optional values back into JSON. Each
 * reader is written once as a template over its source, a plain Json or an Obj cursor: lookup
 * finds the key, present folds null into missing, and a value of the wrong type throws. A macro
 * then stamps out the public overloads for both sources, where the opt form gives an empty result
 * for a missing value, the Or form a fallback and the req form a throw. The writers go the other
 * way and give null for an empty optional.
 */
#include "model/json/Wire.h"

#include <algorithm>
#include <limits>

namespace model::wire {

namespace {

// These two overloads are the one place where the sources differ; the templates call lookup and
// the argument type picks the overload.
inline const Json* lookup(const Json& o, std::string_view key) { return core::find(o, key); }
inline const Json* lookup(const Obj& o, std::string_view key) { return o.find(key); }

template <typename S>
const Json* present(const S& o, std::string_view key)
{
    // For the key "a", both {} and {"a":null} end as nullptr, so callers need no null check of
    // their own.
    const Json* v = lookup(o, key);
    return (v == nullptr || v->is_null()) ? nullptr : v;
}

// Being noreturn, it lets required go straight on to the dereference after calling it.
[[noreturn]] void missing(std::string_view key)
{
    throw core::JsonReadError("\"" + std::string(key) + "\": required value missing");
}

using core::strict::typeError;

template <typename S>
std::optional<QString> optTextT(const S& o, std::string_view key)
{
    const Json* v = present(o, key);
    return v ? std::optional(core::strict::asString(*v, key)) : std::nullopt;
}

template <typename S>
std::optional<long long> optIntT(const S& o, std::string_view key)
{
    const Json* v = present(o, key);
    return v ? std::optional(core::strict::asInteger(*v, key)) : std::nullopt;
}

template <typename S>
std::optional<bool> optBoolT(const S& o, std::string_view key)
{
    const Json* v = present(o, key);
    return v ? std::optional(core::strict::asBoolean(*v, key)) : std::nullopt;
}

template <typename S>
std::optional<Decimal> optNumT(const S& o, std::string_view key)
{
    const Json* v = present(o, key);
    if (!v)
        return std::nullopt;
    // Not core's decimal: the number keeps its kind, and a numeric text is
    // no number here.
    auto d = decimalOf(*v);
    // An empty result must keep meaning missing or null, so a value that is no number throws
    // instead: the text "12.5" fails here.
    if (!d)
        typeError(key, "number", *v);
    return d;
}

template <typename S>
std::optional<Decimal> optFracT(const S& o, std::string_view key)
{
    const Json* v = present(o, key);
    if (!v)
        return std::nullopt;
    // Called only for its throw; the result is dropped because the Decimal has to come from
    // decimalOf, which sets the scale by the number's kind.
    core::strict::asFractional(*v, key);
    auto d = decimalOf(*v);
    if (!d)
        typeError(key, "finite number", *v);
    return d;
}

template <typename S>
Json anyT(const S& o, std::string_view key)
{
    // Goes to lookup, not present, since a missing key and a null both end as null anyway. The
    // result is a copy.
    const Json* v = lookup(o, key);
    return v ? *v : Json(nullptr);
}

template <typename S>
std::optional<QString> anyTextT(const S& o, std::string_view key)
{
    const Json* v = present(o, key);
    if (!v)
        return std::nullopt;
    if (auto text = core::lenient::textOf(*v))
        return text;
    // The array [1,2] becomes the text "[1,2]", so a container is kept here where optTextT would
    // throw.
    return core::qstr(v->dump()); // an object or array as its JSON text
}

template <typename S>
const Json* optObjectT(const S& o, std::string_view key)
{
    const Json* v = present(o, key);
    // The address is that of the value inside the source, not of a copy, so the caller must keep
    // the source alive and unchanged while using the pointer. The same holds for optArrayT.
    return v ? &core::strict::asObject(*v, key) : nullptr;
}

template <typename S>
const Json* optArrayT(const S& o, std::string_view key)
{
    const Json* v = present(o, key);
    return v ? &core::strict::asArray(*v, key) : nullptr;
}

template <typename S>
std::optional<QStringList> optTextListT(const S& o, std::string_view key)
{
    const Json* a = optArrayT(o, key);
    if (!a)
        return std::nullopt;
    QStringList out;
    out.reserve(static_cast<qsizetype>(a->size()));
    for (const Json& item : *a) {
        // One bad item fails the whole list: ["a",1] throws, and so does a null item. An empty
        // array still gives an empty list, which stays distinct from the nullopt of a missing key.
        if (!item.is_string())
            typeError(key, "list of texts", item);
        out.push_back(core::qstr(item.get_ref<const std::string&>()));
    }
    return out;
}

template <typename T>
T required(std::optional<T> v, std::string_view key)
{
    if (!v)
        missing(key);
    return std::move(*v);
}

} // namespace

std::optional<Decimal> decimalOf(const Json& v) { return core::decimalOfKind(v); }

Decimal dec(const char* text) { return Decimal::parseOr0(text); }

// Both sources share one implementation.
#define MODEL_WIRE_READERS(S)                                                                                         \
    std::optional<QString> optText(const S& o, std::string_view key) { return optTextT(o, key); }                      \
    QString textOr(const S& o, std::string_view key, const QString& fallback)                                         \
    {                                                                                                                  \
        return optTextT(o, key).value_or(fallback);                                                                   \
    }                                                                                                                  \
    QString reqText(const S& o, std::string_view key) { return required(optTextT(o, key), key); }                     \
    std::optional<long long> optInt(const S& o, std::string_view key) { return optIntT(o, key); }                     \
    long long intOr(const S& o, std::string_view key, long long fallback) { return optIntT(o, key).value_or(fallback); } \
    long long reqInt(const S& o, std::string_view key) { return required(optIntT(o, key), key); }                     \
    std::optional<bool> optBool(const S& o, std::string_view key) { return optBoolT(o, key); }                        \
    bool boolOr(const S& o, std::string_view key, bool fallback) { return optBoolT(o, key).value_or(fallback); }       \
    bool reqBool(const S& o, std::string_view key) { return required(optBoolT(o, key), key); }                        \
    std::optional<Decimal> optNum(const S& o, std::string_view key) { return optNumT(o, key); }                       \
    Decimal numOr(const S& o, std::string_view key, const Decimal& fallback)                                          \
    {                                                                                                                  \
        auto v = optNumT(o, key);                                                                                     \
        return v ? *v : fallback;                                                                                     \
    }                                                                                                                  \
    Decimal reqNum(const S& o, std::string_view key) { return required(optNumT(o, key), key); }                       \
    std::optional<Decimal> optFrac(const S& o, std::string_view key) { return optFracT(o, key); }                     \
    Json any(const S& o, std::string_view key) { return anyT(o, key); }                                               \
    std::optional<QString> anyText(const S& o, std::string_view key) { return anyTextT(o, key); }                     \
    std::optional<QStringList> optTextList(const S& o, std::string_view key) { return optTextListT(o, key); }         \
    const Json* optObject(const S& o, std::string_view key) { return optObjectT(o, key); }                            \
    const Json* optArray(const S& o, std::string_view key) { return optArrayT(o, key); }

// A fallback covers absence, not a wrong type: intOr with fallback 7 gives 7 for {"n":null} but
// throws for {"n":"x"}. A reader added to the macro can be called from other sources only once
// Wire.h declares it for both Json and Obj.
MODEL_WIRE_READERS(Json)
MODEL_WIRE_READERS(Obj)
#undef MODEL_WIRE_READERS

void requireObject(const Json& v, std::string_view what, bool allowNull)
{
    if (v.is_object() || (allowNull && v.is_null()))
        return;
    // The name passed in takes the place of the key in the message, as a whole record has no key
    // of its own.
    typeError(what, "object", v);
}

Json num(const Decimal& v) { return core::jsonOfKind(v); }

Json num(const std::optional<Decimal>& v) { return v ? num(*v) : Json(nullptr); }

// Going through a double forces the fractional form, so 1 is written as 1.0 whatever its scale;
// digits beyond a double's precision are not kept.
Json frac(const Decimal& v) { return Json(v.toDouble()); }
Json frac(const std::optional<Decimal>& v) { return v ? frac(*v) : Json(nullptr); }

Json textList(const std::optional<QStringList>& v)
{
    // An empty optional goes out as null and an empty list as [], so optTextList reads back the
    // same state that was written.
    if (!v)
        return nullptr;
    Json a = Json::array();
    for (const QString& s : *v)
        a.push_back(core::sstr(s));
    return a;
}

} // namespace model::wire
