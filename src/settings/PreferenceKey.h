#pragma once

#include "core/Json.h"
#include "settings/SpCustomUtil.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <optional>
#include <type_traits>
#include <vector>

namespace settings {

// Where a kept value lives: the part of its key text that comes from the
// stored login, store or cash register. A scope that needs a part that is not
// there throws PreferenceError (with the message the cashier is shown);
// the login scopes write "null" for an absent part instead.
enum class PreferenceScope {
    Global,        // name
    Login,         // profileId "_" employeeId "_" name
    LoginAndStore, // profileId "_" employeeId "_" name "_" store otypeId
    ProfileStore,  // profileId "_" store otypeId "_" name
    ProfilePrefix, // profileId name (needs a profile)
    ProfileSuffix, // name profileId (needs a profile)
    Shift,         // profileId cashRegisterId otypeId (needs all three; the name is empty)
};

// Which stored texts mean that nothing is stored, so the key's fallback is
// used.
enum class PreferenceAbsent {
    EmptyTest, // no text, a blank one or "null" (core::StringUtil::isEmpty)
    EmptyText, // no text or the empty one; for JSON also the JSON null
    Blank,     // no text or a blank one
};

// How a value is kept in the preference file. Each form reads a value (or
// nothing) from one key text and writes a value under one key text.
namespace form {
struct Text;       // QString, kept as it is
struct Int;        // long long
struct Bool;       // bool
struct Object;     // a record (through RecordMap), kept as the JSON text of its object
struct ObjectList; // std::vector<Json> of objects, kept as a list of JSON texts
struct ObjectArray; // std::vector<Json> of objects, kept as the JSON text of one array
struct Flag;       // bool, kept as the JSON text of a one-field object {field: value}
} // namespace form

// One kept value: its name, scope, fallback, type and form, declared once
// (see PreferenceKeys.h). Read and write it with prefs::get and prefs::save.
template <class T, class Form>
struct PreferenceKey {
    using Value = T;
    using Kept = Form;

    const char* name;
    PreferenceScope scope;
    // The value read when nothing is stored (a function: some fallbacks are
    // built from other kept values or are records).
    T (*fallback)();
    PreferenceAbsent absent = PreferenceAbsent::EmptyTest;
    // An older layout kept the value under the same name in this scope; it is
    // read when the key's own scope holds nothing, and never written.
    std::optional<PreferenceScope> earlier = std::nullopt;
    // form::Flag: the object's one field.
    const char* field = nullptr;
    // The fallback is written back when it is read, so the file shows it.
    bool keepsFallback = false;
};

// How a record kept under form::Object reads from and writes to its JSON
// object. Records with other reader names specialise it (PreferenceKeys.h).
template <class R>
struct RecordMap {
    static R read(const core::Json& map) { return R::fromMap(map); }
    static core::Json write(const R& record) { return record.toJson(); }
};

template <>
struct RecordMap<core::Json> {
    static core::Json read(const core::Json& map) { return map; }
    static core::Json write(const core::Json& map) { return map; }
};

// The key text for a scope and name. Throws PreferenceError when the scope
// needs a login, store or cash register part that is not stored.
QString preferenceKeyText(PreferenceScope scope, const char* name);

// ---- the stored forms (the parts that do not depend on the value type)
namespace prefs_detail {
std::optional<QString> readText(const QString& key, PreferenceAbsent absent);
// The stored object; throws core::JsonReadError when the text is not a JSON
// object.
std::optional<core::Json> readObject(const QString& key, PreferenceAbsent absent);
std::optional<std::vector<core::Json>> readObjectArray(const QString& key, PreferenceAbsent absent);
std::optional<std::vector<core::Json>> readObjectList(const QString& key);
QCoro::Task<bool> writeJson(const QString& key, const core::Json& value);
QCoro::Task<bool> writeObjectArray(const QString& key, const std::vector<core::Json>& list);
std::optional<bool> flagOf(const core::Json& object, const char* field);
core::Json flagObject(const char* field, bool value);
} // namespace prefs_detail

namespace form {

struct Text {
    static std::optional<QString> read(const QString& key, const PreferenceKey<QString, Text>& k)
    {
        return prefs_detail::readText(key, k.absent);
    }
    static QCoro::Task<bool> write(const QString& key, const QString& value, const PreferenceKey<QString, Text>&)
    {
        return SpCustomUtil::putString(key, value);
    }
};

struct Int {
    static std::optional<long long> read(const QString& key, const PreferenceKey<long long, Int>&)
    {
        return SpCustomUtil::findInt(key);
    }
    static QCoro::Task<bool> write(const QString& key, long long value, const PreferenceKey<long long, Int>&)
    {
        return SpCustomUtil::putInt(key, value);
    }
};

struct Bool {
    static std::optional<bool> read(const QString& key, const PreferenceKey<bool, Bool>&)
    {
        return SpCustomUtil::findBool(key);
    }
    static QCoro::Task<bool> write(const QString& key, bool value, const PreferenceKey<bool, Bool>&)
    {
        return SpCustomUtil::putBool(key, value);
    }
};

struct Object {
    template <class R>
    static std::optional<R> read(const QString& key, const PreferenceKey<R, Object>& k)
    {
        auto map = prefs_detail::readObject(key, k.absent);
        if (!map)
            return std::nullopt;
        return RecordMap<R>::read(*map);
    }
    template <class R>
    static QCoro::Task<bool> write(const QString& key, const R& value, const PreferenceKey<R, Object>&)
    {
        return prefs_detail::writeJson(key, RecordMap<R>::write(value));
    }
};

// An empty list counts as nothing stored.
struct ObjectList {
    static std::optional<std::vector<core::Json>> read(const QString& key,
                                                       const PreferenceKey<std::vector<core::Json>, ObjectList>&)
    {
        return prefs_detail::readObjectList(key);
    }
    static QCoro::Task<bool> write(const QString& key, const std::vector<core::Json>& list,
                                   const PreferenceKey<std::vector<core::Json>, ObjectList>&)
    {
        return SpCustomUtil::putObjectList(key, list);
    }
};

struct ObjectArray {
    static std::optional<std::vector<core::Json>> read(const QString& key,
                                                       const PreferenceKey<std::vector<core::Json>, ObjectArray>& k)
    {
        return prefs_detail::readObjectArray(key, k.absent);
    }
    static QCoro::Task<bool> write(const QString& key, const std::vector<core::Json>& list,
                                   const PreferenceKey<std::vector<core::Json>, ObjectArray>&)
    {
        return prefs_detail::writeObjectArray(key, list);
    }
};

// A stored object whose field is missing or not a boolean holds nothing.
struct Flag {
    static std::optional<bool> read(const QString& key, const PreferenceKey<bool, Flag>& k)
    {
        auto map = prefs_detail::readObject(key, k.absent);
        if (!map)
            return std::nullopt;
        return prefs_detail::flagOf(*map, k.field);
    }
    static QCoro::Task<bool> write(const QString& key, bool value, const PreferenceKey<bool, Flag>& k)
    {
        return prefs_detail::writeJson(key, prefs_detail::flagObject(k.field, value));
    }
};

} // namespace form

// The generic operations over every key. Key texts are formed before
// anything is read or written, so a missing login, store or cash register
// throws PreferenceError from the call itself (also from a save, before its
// task exists). A damaged stored text throws core::JsonReadError.
namespace prefs {

template <class T, class F>
QString keyText(const PreferenceKey<T, F>& key)
{
    return preferenceKeyText(key.scope, key.name);
}

// The stored value under the key's scope, else under its earlier scope;
// nullopt when neither holds one.
template <class T, class F>
std::optional<T> find(const PreferenceKey<T, F>& key)
{
    if (auto v = F::read(keyText(key), key))
        return v;
    if (key.earlier)
        return F::read(preferenceKeyText(*key.earlier, key.name), key);
    return std::nullopt;
}

template <class T, class F>
QCoro::Task<bool> save(const PreferenceKey<T, F>& key, const std::type_identity_t<T>& value)
{
    return F::write(keyText(key), value, key);
}

// The stored value, or the key's fallback.
template <class T, class F>
T get(const PreferenceKey<T, F>& key)
{
    if (auto v = find(key))
        return std::move(*v);
    T fallback = key.fallback();
    if (key.keepsFallback)
        save(key, fallback); // the value is seen at once; the file follows
    return fallback;
}

// Keeps a map from the back end as it came under a record's key; the
// record reads it back.
template <class T>
QCoro::Task<bool> saveMap(const PreferenceKey<T, form::Object>& key, const core::Json& map)
{
    return prefs_detail::writeJson(keyText(key), map);
}

template <class T, class F>
QCoro::Task<bool> remove(const PreferenceKey<T, F>& key)
{
    return SpCustomUtil::remove(keyText(key));
}

} // namespace prefs

} // namespace settings
