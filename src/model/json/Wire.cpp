#include "model/json/Wire.h"

#include "core/NumberText.h"

#include <cmath>
#include <limits>

namespace model::wire {

namespace {

const Json* present(const Json& o, std::string_view key)
{
    const Json* v = core::find(o, key);
    return (v == nullptr || v->is_null()) ? nullptr : v;
}

[[noreturn]] void missing(std::string_view key)
{
    throw core::JsonReadError("\"" + std::string(key) + "\": required value missing");
}

[[noreturn]] void wrongType(std::string_view key, const char* wanted, const Json& v)
{
    throw core::JsonReadError("\"" + std::string(key) + "\": expected " + wanted + ", got " + v.type_name());
}

} // namespace

std::optional<Decimal> decimalOf(const Json& v)
{
    if (v.is_number_unsigned())
        return Decimal(static_cast<unsigned long long>(v.get<std::uint64_t>()));
    if (v.is_number_integer())
        return Decimal(static_cast<long long>(v.get<std::int64_t>()));
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d))
            return std::nullopt;
        Decimal r = Decimal::fromDouble(d);
        if (r.scale() < 1)
            r = r.setScale(1);
        return r;
    }
    return std::nullopt;
}

Decimal dec(const char* text) { return Decimal::parseOr0(text); }

std::optional<QString> optText(const Json& o, std::string_view key) { return core::strict::string(o, key); }

QString textOr(const Json& o, std::string_view key, const QString& fallback)
{
    auto v = core::strict::string(o, key);
    return v ? *v : fallback;
}

QString reqText(const Json& o, std::string_view key)
{
    auto v = core::strict::string(o, key);
    if (!v)
        missing(key);
    return *v;
}

std::optional<long long> optInt(const Json& o, std::string_view key) { return core::strict::integer(o, key); }

long long intOr(const Json& o, std::string_view key, long long fallback)
{
    auto v = core::strict::integer(o, key);
    return v ? *v : fallback;
}

long long reqInt(const Json& o, std::string_view key)
{
    auto v = core::strict::integer(o, key);
    if (!v)
        missing(key);
    return *v;
}

std::optional<bool> optBool(const Json& o, std::string_view key) { return core::strict::boolean(o, key); }

bool boolOr(const Json& o, std::string_view key, bool fallback)
{
    auto v = core::strict::boolean(o, key);
    return v ? *v : fallback;
}

bool reqBool(const Json& o, std::string_view key)
{
    auto v = core::strict::boolean(o, key);
    if (!v)
        missing(key);
    return *v;
}

std::optional<Decimal> optNum(const Json& o, std::string_view key)
{
    const Json* v = present(o, key);
    if (!v)
        return std::nullopt;
    auto d = decimalOf(*v);
    if (!d)
        wrongType(key, "number", *v);
    return d;
}

Decimal numOr(const Json& o, std::string_view key, const Decimal& fallback)
{
    auto v = optNum(o, key);
    return v ? *v : fallback;
}

Decimal reqNum(const Json& o, std::string_view key)
{
    auto v = optNum(o, key);
    if (!v)
        missing(key);
    return *v;
}

std::optional<Decimal> optFrac(const Json& o, std::string_view key)
{
    const Json* v = present(o, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number_float())
        wrongType(key, "fractional number", *v);
    auto d = decimalOf(*v);
    if (!d)
        wrongType(key, "finite number", *v);
    return d;
}

Json any(const Json& o, std::string_view key)
{
    const Json* v = core::find(o, key);
    return v ? *v : Json(nullptr);
}

std::optional<QString> anyText(const Json& o, std::string_view key)
{
    const Json* v = present(o, key);
    if (!v)
        return std::nullopt;
    if (v->is_string())
        return core::qstr(v->get_ref<const std::string&>());
    if (v->is_number_float())
        return core::NumberText::qOfDouble(v->get<double>());
    if (v->is_number_unsigned())
        return QString::number(v->get<std::uint64_t>());
    if (v->is_number_integer())
        return QString::number(v->get<std::int64_t>());
    if (v->is_boolean())
        return v->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return core::qstr(v->dump());
}

std::optional<QStringList> optTextList(const Json& o, std::string_view key)
{
    const Json* a = optArray(o, key);
    if (!a)
        return std::nullopt;
    QStringList out;
    out.reserve(static_cast<qsizetype>(a->size()));
    for (const Json& item : *a) {
        if (!item.is_string())
            wrongType(key, "list of texts", item);
        out.push_back(core::qstr(item.get_ref<const std::string&>()));
    }
    return out;
}

const Json* optObject(const Json& o, std::string_view key) { return core::strict::object(o, key); }
const Json* optArray(const Json& o, std::string_view key) { return core::strict::array(o, key); }

void requireObject(const Json& v, std::string_view what, bool allowNull)
{
    if (v.is_object() || (allowNull && v.is_null()))
        return;
    wrongType(what, "object", v);
}

Json num(const Decimal& v)
{
    if (v.scale() == 0) {
        static const Decimal kMin(std::numeric_limits<long long>::min());
        static const Decimal kMax(std::numeric_limits<long long>::max());
        if (v >= kMin && v <= kMax)
            return Json(static_cast<std::int64_t>(v.toLongLong()));
    }
    return Json(v.toDouble());
}

Json num(const std::optional<Decimal>& v) { return v ? num(*v) : Json(nullptr); }

Json frac(const Decimal& v) { return Json(v.toDouble()); }
Json frac(const std::optional<Decimal>& v) { return v ? frac(*v) : Json(nullptr); }

Json textList(const std::optional<QStringList>& v)
{
    if (!v)
        return nullptr;
    Json a = Json::array();
    for (const QString& s : *v)
        a.push_back(core::sstr(s));
    return a;
}

} // namespace model::wire
