#pragma once

// How a failed expectation prints the values tests compare, where gtest alone
// prints the bytes of the object ("48-byte object <…>"). gtest finds a
// PrintTo by the namespace of the type: Qt's types are in the global one, the
// till's decimals and enums in the namespace of their folder.

#include <QString>
#include <QStringList>
#include <ostream>
#include <string_view>
#include <type_traits>
#include <utility>

class QByteArray;
class QDate;
class QDateTime;
class QTime;
class QVariant;

// Texts quoted in UTF-8 ("会员"); bytes quoted with escapes; a date, a time
// and a date-time in ISO form, or "invalid"; a variant as its type and text.
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QStringList& texts, std::ostream* out);
void PrintTo(const QByteArray& bytes, std::ostream* out);
void PrintTo(const QDate& date, std::ostream* out);
void PrintTo(const QTime& time, std::ostream* out);
void PrintTo(const QDateTime& when, std::ostream* out);
void PrintTo(const QVariant& value, std::ostream* out);

namespace testsupport {

namespace detail {

// The name of the enumerator V, as the compiler spells the template argument
// ("backend::RequestError::Kind::ReceiveTimeout"); empty when V names none
// (the compiler then writes a cast, "(Kind)7").
template <auto V>
constexpr std::string_view enumeratorName()
{
    constexpr std::string_view f = __PRETTY_FUNCTION__;
    constexpr std::size_t from = f.find("V = ");
    if constexpr (from == std::string_view::npos) {
        return {};
    } else {
        std::string_view name = f.substr(from + 4);
        name = name.substr(0, name.find_first_of(";]"));
        if (name.empty() || name.front() == '(' || name.front() == '-' || (name.front() >= '0' && name.front() <= '9'))
            return {};
        return name;
    }
}

// The enumerators looked for: the values of -8..63, which covers the till's
// enums (counted from 0, a few negative sentinels).
inline constexpr int kEnumFirst = -8;
inline constexpr int kEnumCount = 72;

template <class E, int... I>
std::string_view enumNameOf(E value, std::integer_sequence<int, I...>)
{
    std::string_view found;
    ((static_cast<E>(kEnumFirst + I) == value ? (found = enumeratorName<static_cast<E>(kEnumFirst + I)>(), 0) : 0),
     ...);
    return found;
}

} // namespace detail

// An enumerator by its name, else the enum's number.
template <class E>
    requires std::is_enum_v<E>
void printEnum(E value, std::ostream* out)
{
    const auto number = static_cast<long long>(static_cast<std::underlying_type_t<E>>(value));
    std::string_view name;
    if (number >= detail::kEnumFirst && number < detail::kEnumFirst + detail::kEnumCount)
        name = detail::enumNameOf(value, std::make_integer_sequence<int, detail::kEnumCount>{});
    if (name.empty())
        *out << "enum value " << number;
    else
        *out << name << " (" << number << ')';
}

} // namespace testsupport

// One printer for the enums of each folder, found by the enum's namespace.
// This header comes first in every test batch, so each namespace named here
// is declared there: folders whose names tests use for their own file-scope
// helpers (`sale(..)`, `goods(..)`, `stock`) are left out.
// An exact decimal by its text with the scale held ("1.50"). A template, so
// this header needs no more than the name; it is made where a test compares
// decimals, and so sees the whole class.
namespace core {
class Decimal;
template <class D>
    requires std::is_same_v<D, Decimal>
void PrintTo(const D& value, std::ostream* out)
{
    *out << value.toPlainString();
}
} // namespace core

#define TILL_ENUM_PRINTER(ns)                                                                                          \
    namespace ns {                                                                                                     \
    template <class E>                                                                                                 \
        requires std::is_enum_v<E>                                                                                     \
    void PrintTo(const E& value, std::ostream* out)                                                                    \
    {                                                                                                                  \
        testsupport::printEnum(value, out);                                                                            \
    }                                                                                                                  \
    }

TILL_ENUM_PRINTER(core)
TILL_ENUM_PRINTER(settings)
TILL_ENUM_PRINTER(backend)
TILL_ENUM_PRINTER(backendsim)
TILL_ENUM_PRINTER(model)
TILL_ENUM_PRINTER(pricing)
TILL_ENUM_PRINTER(localdb)
TILL_ENUM_PRINTER(devices)
TILL_ENUM_PRINTER(kit)
TILL_ENUM_PRINTER(login)
TILL_ENUM_PRINTER(checkout)
TILL_ENUM_PRINTER(billquery)
TILL_ENUM_PRINTER(testsupport)

#undef TILL_ENUM_PRINTER
