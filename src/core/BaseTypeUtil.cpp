/*
 * Reads loosely typed JSON values as integers, decimals, booleans or text, and converts names and
 * enum values to and from their text forms. The numeric readers take native JSON numbers directly
 * and send what remains through textOf(), so strings and other types share one parsing path. Input
 * that cannot be read gives an empty result or the caller's fallback, not an exception.
 */
#include "core/BaseTypeUtil.h"

#include "core/Json.h"
#include "core/NumberText.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace core {

QString BaseTypeUtil::textOf(const Json& value)
{
    if (value.is_null())
        return QStringLiteral("null");
    if (value.is_string())
        return qstr(value.get_ref<const std::string&>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Unsigned is tested before integer because the integer test is true for unsigned values too,
    // and those above the signed range would come out negative.
    if (value.is_number_unsigned())
        return QString::number(value.get<std::uint64_t>());
    if (value.is_number_integer())
        return QString::number(value.get<std::int64_t>());
    if (value.is_number_float())
        return NumberText::qOfDouble(value.get<double>());
    return qstr(value.dump());
}

std::optional<long long> BaseTypeUtil::toInt(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // A value above 9223372036854775807 gives none instead of wrapping to a negative number.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<long long>::max()))
            return std::nullopt;
        return static_cast<long long>(u);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    const QString text = textOf(value);
    // The pattern keeps out text that toLongLong would accept, such as " 12" with its leading
    // space. It also rejects "3.0", the printed form of a float.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch())
        return std::nullopt;
    // Text can match the pattern and still be too long for the type; ok catches that.
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    return ok ? std::optional<long long>(v) : std::nullopt;
}

std::optional<Decimal> BaseTypeUtil::toNum(const Json& value, std::optional<Decimal> fallback)
{
    if (value.is_null())
        return fallback;
    if (value.is_number_unsigned())
        return Decimal(static_cast<unsigned long long>(value.get<std::uint64_t>()));
    if (value.is_number_integer())
        return Decimal(static_cast<long long>(value.get<std::int64_t>()));
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // NaN and infinity have no decimal value, so they give the fallback.
        return std::isfinite(d) ? std::optional<Decimal>(Decimal::fromDouble(d)) : fallback;
    }
    // Surrounding space is trimmed here, unlike in toInt().
    if (auto d = Decimal::parse(textOf(value).trimmed()))
        return d;
    return fallback;
}

std::optional<bool> BaseTypeUtil::toBoolean(const Json& value, std::optional<bool> fallback)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number()) {
        const double d = value.get<double>();
        if (d == 1)
            return true;
        if (d == 0)
            return false;
        // Other numbers are not taken as true: 2 gives the fallback.
        return fallback;
    }
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        if (s == "1" || s == "true")
            return true;
        if (s == "0" || s == "false")
            return false;
    }
    return fallback;
}

QString BaseTypeUtil::changeUnderscoreCaseToCamelCase(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString s = text.trimmed();
    if (!s.contains(QLatin1Char('_')))
        return s;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) != QLatin1Char('_'))
            continue;
        // The underscore and the next character become one upper-case character, and the loop then
        // steps past it. In "a__b" the second underscore is that character, so one underscore
        // stays: "a_b".
        if (i + 1 < s.size())
            s.replace(i, 2, s.mid(i + 1, 1).toUpper());
        else
            s.chop(1);
    }
    return s;
}

QString BaseTypeUtil::changeCamelCaseToUnderscoreCase(const QString& text)
{
    if (text.isEmpty())
        return text;
    const QString s = text.trimmed();
    if (s == s.toLower())
        return s;
    QString out;
    out.reserve(s.size() * 2);
    for (QChar c : s) {
        const QString lower = QString(c).toLower();
        // A character counts as upper case when lowering changes it, so digits and underscores
        // pass through. A leading capital also gains an underscore: "Ab" gives "_ab".
        if (lower != QString(c)) {
            out += QLatin1Char('_');
            out += lower;
        } else {
            out += c;
        }
    }
    return out;
}

QString wireText(SaveModel m)
{
    return m == SaveModel::Save_MODIFY ? QStringLiteral("Save_MODIFY") : QStringLiteral("SAVE_NEW");
}

SaveModel EnumUtil::valueToEnum(const QString& text)
{
    for (SaveModel m : {SaveModel::Save_MODIFY, SaveModel::SAVE_NEW})
        if (wireText(m) == text)
            return m;
    // Unknown or empty text is treated as a new bill.
    return SaveModel::SAVE_NEW;
}

QString toString(CheckTableType t)
{
    return t == CheckTableType::all ? QStringLiteral("CheckTableType.all") : QStringLiteral("CheckTableType.select");
}

} // namespace core
