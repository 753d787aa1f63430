#pragma once

#include "core/Fields.h"
#include "core/Json.h"

#include <QDateTime>
#include <QString>
#include <any>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace model {

// The converter of the generated readers: turns one decoded JSON value into a
// field's type, giving none where it cannot. Built-in target types and their
// names: QString "String", long long "int", double "double", QDateTime
// "DateTime", bool "bool", core::Json (an object) "Map". A record type is
// converted through the reader registered under its type name; it names
// itself with JsonConvertName<T>.
template <typename T>
struct JsonConvertName; // { static constexpr const char* value = "TypeName"; }

template <> struct JsonConvertName<QString> { static constexpr const char* value = "String"; };
template <> struct JsonConvertName<long long> { static constexpr const char* value = "int"; };
template <> struct JsonConvertName<double> { static constexpr const char* value = "double"; };
template <> struct JsonConvertName<QDateTime> { static constexpr const char* value = "DateTime"; };
template <> struct JsonConvertName<bool> { static constexpr const char* value = "bool"; };
template <> struct JsonConvertName<core::Json> { static constexpr const char* value = "Map"; };

// Readers of record types by name. Only the type names of the generated
// records (typeNames(), in a fixed order) can be registered. The model's own
// records are registered by the constructor; the records of the layers above
// (channel orders, stocktaking) are added by their owners at start-up, before
// their first conversion.
class JsonConvertClassCollection {
public:
    using Reader = std::function<std::any(const core::Json&)>;

    JsonConvertClassCollection();

    // Every name the registry can hold, in its order.
    static const std::vector<QString>& typeNames();

    // The reader registered under the name; nullptr when there is none.
    const Reader* operator[](const QString& name) const;
    bool containsKey(const QString& name) const;
    // The registered names, in the order of typeNames().
    std::vector<QString> names() const;

    // Registers the reader of a listed name. False, and nothing changes, for a
    // name that typeNames() does not hold or that has a reader already: an
    // entry, once made, is never replaced.
    bool add(const QString& name, Reader reader);

private:
    std::vector<std::pair<QString, Reader>> readers_;
};

class JsonConvert {
public:
    // The one application-wide converter, made on first use.
    static JsonConvert& instance();

    JsonConvertClassCollection& collection() { return collection_; }

    // Null gives none; a value of the requested kind is taken as it is;
    // anything else goes through asT, whose failure gives none after a debug
    // line "asT<name> error".
    template <typename T>
    std::optional<T> convert(const core::Json& value)
    {
        if (value.is_null())
            return std::nullopt;
        if (auto same = sameKind<T>(value))
            return same;
        try {
            return asT<T>(value);
        } catch (const std::exception& e) {
            debug(QStringLiteral("asT<%1> %2").arg(QString::fromLatin1(JsonConvertName<T>::value), QString::fromUtf8(e.what())));
            return std::nullopt;
        }
    }

    // The conversion proper: throws where convert gives none with a debug
    // line; gives none (no throw) for an "int" text that is no number.
    template <typename T>
    std::optional<T> asT(const core::Json& value)
    {
        const std::any a = asNamed(QString::fromLatin1(JsonConvertName<T>::value), value);
        if (!a.has_value())
            return std::nullopt;
        if (const T* t = std::any_cast<T>(&a))
            return *t;
        throw std::runtime_error("the conversion gave a value of another type");
    }

    // Where the debug lines go (default: qDebug). Tests capture them.
    using DebugSink = std::function<void(const QString&)>;
    static void setDebugSink(DebugSink sink);

    // The text form the conversions start from: a text as it is, a number in
    // its shortest form, a boolean "true"/"false", a list or map its JSON.
    static QString textOf(const core::Json& value);

private:
    JsonConvert() = default;

    template <typename T>
    static std::optional<T> sameKind(const core::Json& value)
    {
        if constexpr (std::is_same_v<T, QString>) {
            if (value.is_string())
                return QString::fromStdString(value.get<std::string>());
        } else if constexpr (std::is_same_v<T, long long>) {
            if (value.is_number_integer())
                return value.get<long long>();
        } else if constexpr (std::is_same_v<T, double>) {
            if (value.is_number_float())
                return value.get<double>();
        } else if constexpr (std::is_same_v<T, bool>) {
            if (value.is_boolean())
                return value.get<bool>();
        } else if constexpr (std::is_same_v<T, core::Json>) {
            if (value.is_object())
                return value;
        }
        return std::nullopt;
    }

    std::any asNamed(const QString& name, const core::Json& value);
    static void debug(const QString& line);

    JsonConvertClassCollection collection_;
};

// The application-wide conversion of one present value (see convert).
template <typename T>
std::optional<T> convertValue(const core::Json& value)
{
    return JsonConvert::instance().convert<T>(value);
}

// A field-table entry (see core/Fields.h) of a generated reader: a present
// value is converted by the application-wide converter and set only when the
// conversion gives a value, so a missing, null or unconvertible value keeps
// the record's default; the member is written by its type as any table entry
// writes it.
template <class R, class M>
auto converted(std::string_view key, M R::*member)
{
    using Value = typename core::fields::Member<M>::Value;
    return core::fields::field(key, member).convertedBy(&convertValue<Value>);
}

// Registers T's generated reader (T::fromJson) under its JsonConvertName in
// the application-wide converter: for the owners of the records of the layers
// above, at start-up. False when the name is not one of typeNames() or is
// registered already.
template <typename T>
bool registerJsonConvertRecord()
{
    return JsonConvert::instance().collection().add(QString::fromLatin1(JsonConvertName<T>::value),
                                                    [](const core::Json& m) { return std::any(T::fromJson(m)); });
}

} // namespace model
