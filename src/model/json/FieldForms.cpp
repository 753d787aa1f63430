/*
 * Turns JSON values into field types and back, leaning on core's codecs and strict readers; where
 * a type is refused, the refusal is thrown with the key in it.
 */
#include "model/json/FieldForms.h"

namespace model::fieldforms {

QStringList textList(const Json& v, std::string_view key)
{
    // Besides naming the failure "array", this stops null before the codec, whose optional result
    // is dereferenced below.
    core::strict::asArray(v, key);
    return *f::Codec<QStringList>::read(v, key, {});
}

Json textListJson(const QStringList& v) { return f::Codec<QStringList>::write(v, {}); }

QString moneyText(const Json& v, std::string_view key)
{
    // Without this check anyText would keep the list [1] as the amount text "[1]".
    if (v.is_object() || v.is_array())
        throw core::JsonReadError("\"" + std::string(key) + "\": expected an amount, got " + v.type_name());
    return anyText(v, key);
}

QString anyText(const Json& v, std::string_view)
{
    if (auto text = core::lenient::textOf(v))
        return *text;
    return core::qstr(v.dump());
}

Json textJson(const QString& v) { return core::jsonOf(v); }

core::Decimal numberOfKind(const Json& v, std::string_view key) { return *f::Codec<core::Decimal>::read(v, key, {}); }

Json fractionalJson(const core::Decimal& v) { return Json(v.toDouble()); }

Json object(const Json& v, std::string_view key) { return core::strict::asObject(v, key); }

Json array(const Json& v, std::string_view key) { return core::strict::asArray(v, key); }

Json asIs(const Json& v) { return v; }

} // namespace model::fieldforms
