#pragma once

#include "core/Fields.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

// The settings' additions to core's field tables.
namespace settings::fields {

// The entry of a nested record held in member m that must come as an object:
// another JSON type fails the whole record naming the key.
template <class R, class M>
auto object(std::string_view key, M R::*m)
{
    using T = typename core::fields::Member<M>::Value;
    return core::fields::field(key, m).with(&core::fields::objectRecord<T>, nullptr);
}

// A value as text: a text as it is, any other JSON value as its JSON form
// (12 -> "12", null -> "null", {"a":1} -> "{\"a\":1}").
inline QString textOrDump(const core::Json& v)
{
    return v.is_string() ? core::qstr(v.get_ref<const std::string&>()) : core::qstr(v.dump());
}

// A list whose elements are each taken by textOrDump; a value that is no
// list fails the record.
inline QStringList textsOf(const core::Json& v, std::string_view key)
{
    QStringList out;
    for (const core::Json& e : core::strict::asArray(v, key))
        out << textOrDump(e);
    return out;
}

inline core::Json textsJson(const QStringList& list)
{
    core::Json a = core::Json::array();
    for (const QString& t : list)
        a.push_back(core::sstr(t));
    return a;
}

// The entry of a text list held in member m, read by textsOf.
template <class R>
auto texts(std::string_view key, QStringList R::*m)
{
    return core::fields::field(key, m).with(&textsOf, &textsJson);
}

// A fresh record read by its table. Unlike core::fields::readNew, a map that
// is no object reads as one without keys: the records that need another rule
// say so before calling.
template <class R, class Table>
R readFresh(const Table& table, const core::Json& m)
{
    R r;
    core::fields::read(table, m, r);
    return r;
}

} // namespace settings::fields
