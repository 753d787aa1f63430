#pragma once

#include "core/Fields.h"
#include "model/goods/SkuBean.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Field-table pieces the goods and goods-item records share: the SKU as a
// nested record, and entries for the few keys a plain entry cannot say.
namespace core::fields {

// A SKU reads through its own reader, which gives no SKU for null.
template <>
struct Codec<model::SkuBean> {
    static std::optional<model::SkuBean> read(const Json& v, std::string_view, const Options&)
    {
        return model::SkuBean::fromMap(v);
    }
    static Json write(const model::SkuBean& v, const Options&) { return v.toJson(); }
};

} // namespace core::fields

namespace model::goodsfields {

using core::Json;
using core::fields::Field;

// One value already looked up, as the source of an entry's reader.
struct OneValue {
    const Json* value;
    const Json* find(std::string_view) const { return value; }
};

// An entry read from one of two keys: the first that holds a value (not
// null) wins, each read by the entry's rules under its own key. Written
// under the entry's key.
template <class R, class M>
struct EitherKey {
    Field<R, M> first;
    Field<R, M> second;
    bool writeFirst;

    template <class Source>
    void read(const Source& source, R& rec) const
    {
        const Json* v = source.find(first.key);
        if (v && !v->is_null())
            first.read(OneValue{v}, rec);
        else
            second.read(source, rec);
    }
    void write(const R& rec, Json& out) const { (writeFirst ? first : second).write(rec, out); }
};

// The entry's key, else `alias` when the key holds nothing.
template <class R, class M>
EitherKey<R, M> orFrom(Field<R, M> f, std::string_view alias)
{
    Field<R, M> second = f;
    second.key = alias;
    return EitherKey<R, M>{std::move(f), std::move(second), true};
}

// `alias` when it holds a value, else the entry's own key.
template <class R, class M>
EitherKey<R, M> preferring(std::string_view alias, Field<R, M> f)
{
    Field<R, M> first = f;
    first.key = alias;
    return EitherKey<R, M>{std::move(first), std::move(f), false};
}

// An entry read into its member but written from the whole record (an
// accessor a derived record may override).
template <class R, class M>
struct WrittenFrom {
    Field<R, M> field;
    Json (*writeRec)(const R& rec);

    template <class Source>
    void read(const Source& source, R& rec) const
    {
        field.read(source, rec);
    }
    void write(const R& rec, Json& out) const
    {
        out.get_ref<Json::object_t&>().emplace_back(std::string(field.key), writeRec(rec));
    }
};

template <class R, class M>
WrittenFrom<R, M> writtenFrom(Field<R, M> f, std::type_identity_t<Json (*)(const R&)> writeRec)
{
    return WrittenFrom<R, M>{std::move(f), writeRec};
}

} // namespace model::goodsfields
