#pragma once

#include "core/Fields.h"

#include <string>
#include <string_view>
#include <vector>

// Conversions that the field tables of the bill and request records share:
// wire forms that core's table entries do not spell out by themselves.
namespace model::fieldforms {

using core::Json;
namespace f = core::fields;

// A list of records whose items must be objects (null too when AllowNull);
// a missing list reads as an empty one.
template <bool AllowNull, class R, class M>
auto objectList(std::string_view key, M R::*member)
{
    using List = typename f::Member<M>::Value;
    using T = typename List::value_type;
    return f::field(key, member).orElse(List()).with(f::objectRecords<T, AllowNull>, nullptr);
}

// A list of texts: no array fails as "array", an item that is no text as
// "list of texts".
QStringList textList(const Json& v, std::string_view key);
Json textListJson(const QStringList& v);

// A money amount that may come as any scalar and is kept as its text; an
// object or a list fails.
QString moneyText(const Json& v, std::string_view key);
// Any value as its text: a scalar as its lenient text, an object or a list as
// its JSON text.
QString anyText(const Json& v, std::string_view key);
Json textJson(const QString& v);

// A number read in its kind (whole or fractional) but always written
// fractional (5 -> 5.0).
core::Decimal numberOfKind(const Json& v, std::string_view key);
Json fractionalJson(const core::Decimal& v);

// An object kept as it came; anything else fails.
Json object(const Json& v, std::string_view key);
// A list kept as it came; anything else fails.
Json array(const Json& v, std::string_view key);
Json asIs(const Json& v);

// What a record cannot do without: a list (its items through their own
// reader) or a nested record (an object). Missing or null fails with
// "<key>: required".
template <class T>
void readRequired(const Json& v, std::string_view key, std::vector<T>& out)
{
    out = *f::Codec<std::vector<T>>::read(v, key, {});
}
template <class T>
void readRequired(const Json& v, std::string_view key, std::optional<T>& out)
{
    out = T::fromMap(core::strict::asObject(v, key));
}
template <class T>
Json writeRequired(const std::vector<T>& v)
{
    return f::Codec<std::vector<T>>::write(v, {});
}
template <class T>
Json writeRequired(const std::optional<T>& v)
{
    return v ? v->toJson() : Json(nullptr);
}

template <class>
struct MemberOf;
template <class R, class M>
struct MemberOf<M R::*> {
    using Record = R;
};

// The table entry of such a member: required<kKey, &Record::member>().
template <const char* Key, auto Member>
auto required()
{
    using R = typename MemberOf<decltype(Member)>::Record;
    return f::custom<R>(
        Key,
        [](const Json* v, R& rec) {
            if (!v || v->is_null())
                throw core::JsonReadError(std::string(Key) + ": required");
            readRequired(*v, Key, rec.*Member);
        },
        [](const R& rec) { return writeRequired(rec.*Member); });
}

} // namespace model::fieldforms

namespace model {
class VipBillInfoBean;
class VipAssertsBillDtoBean;
}

namespace core::fields {

// The member data of a bill: an object, read through its own reader (whose
// null gives no record).
template <>
struct Codec<model::VipBillInfoBean> {
    static std::optional<model::VipBillInfoBean> read(const Json& v, std::string_view key, const Options& o);
    static Json write(const model::VipBillInfoBean& v, const Options& o);
};

// A sold bill's member asset change bill, likewise.
template <>
struct Codec<model::VipAssertsBillDtoBean> {
    static std::optional<model::VipAssertsBillDtoBean> read(const Json& v, std::string_view key, const Options& o);
    static Json write(const model::VipAssertsBillDtoBean& v, const Options& o);
};

} // namespace core::fields
