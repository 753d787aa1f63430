#pragma once

#include <QString>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace model {

// Each enumeration of the bill records names its values in a constant table
// of value to wire text (the value's name exactly, case and underscores
// included), in declaration order. EnumTexts<E>::table is that table.
template <typename E>
struct EnumTexts;

template <typename E>
constexpr std::span<const std::pair<E, std::string_view>> enumTable()
{
    return std::span<const std::pair<E, std::string_view>>(EnumTexts<E>::table);
}

// Value to wire text; every value has its text. The texts are made once and
// handed out as they are: entries are filed and looked up by them on every
// repricing.
template <typename E>
const QString& wireText(E value)
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> out;
        for (const auto& [v, text] : enumTable<E>())
            out.push_back(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        return out;
    }();
    static const QString none;
    const auto table = enumTable<E>();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].first == value)
            return texts[i];
    return none;
}

// Wire text to value: the first value whose text equals `text` exactly;
// nullopt when none does (other letter case included).
template <typename E>
std::optional<E> fromWire(const QString& text)
{
    for (const auto& [v, t] : enumTable<E>())
        if (text == QLatin1String(t.data(), static_cast<qsizetype>(t.size())))
            return v;
    return std::nullopt;
}

template <typename E>
std::optional<E> fromWire(const std::optional<QString>& text)
{
    return text ? fromWire<E>(*text) : std::nullopt;
}

// The value's position in its declaration.
template <typename E>
constexpr int position(E value)
{
    return static_cast<int>(value);
}

} // namespace model
