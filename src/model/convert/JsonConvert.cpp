/*
 * Converts a JSON value to the type given by a name, and keeps the register of record readers used
 * for names that are not built in. Readers are added under listed names; asNamed tries the
 * built-in names first and then looks the name up in the register. Scalars go through their text
 * form, so a number sent as a string and a plain number convert alike. Debug lines go to a
 * replaceable sink.
 */
#include "model/convert/JsonConvert.h"

#include "core/NumberText.h"

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace model {

namespace {

// A local static is created at first use, so the sink can be set during start-up whatever the
// initialisation order of other files.
JsonConvert::DebugSink& sink()
{
    static JsonConvert::DebugSink s;
    return s;
}

} // namespace

// The constructor and typeNames() are in model/registry: they name records
// that use this converter.

const JsonConvertClassCollection::Reader* JsonConvertClassCollection::operator[](const QString& name) const
{
    for (const auto& [n, r] : readers_)
        if (n == name)
            return &r;
    return nullptr;
}

bool JsonConvertClassCollection::containsKey(const QString& name) const { return (*this)[name] != nullptr; }

// Walks typeNames(), not the register, so the result follows the listed order however the readers
// were added.
std::vector<QString> JsonConvertClassCollection::names() const
{
    std::vector<QString> out;
    for (const QString& name : typeNames())
        if (containsKey(name))
            out.push_back(name);
    return out;
}

bool JsonConvertClassCollection::add(const QString& name, Reader reader)
{
    const auto& listed = typeNames();
    // Refuses an empty reader, an unlisted name and a second reader for the same name; the first
    // one added stays.
    if (!reader || std::find(listed.begin(), listed.end(), name) == listed.end() || containsKey(name))
        return false;
    readers_.emplace_back(name, std::move(reader));
    return true;
}

JsonConvert& JsonConvert::instance()
{
    static JsonConvert converter;
    return converter;
}

void JsonConvert::setDebugSink(DebugSink s) { sink() = std::move(s); }

void JsonConvert::debug(const QString& line)
{
    // An empty sink sends the lines to qDebug, so setting an empty one restores that output.
    if (sink())
        sink()(line);
    else
        qDebug().noquote() << line;
}

QString JsonConvert::textOf(const core::Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_float())
        return core::NumberText::qOfDouble(value.get<double>());
    // Must stand before the signed test, which is also true for unsigned values: one above the
    // long long range would be changed by that branch.
    if (value.is_number_unsigned())
        return QString::number(value.get<unsigned long long>());
    if (value.is_number_integer())
        return QString::number(value.get<long long>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, lists and maps become their JSON text, so null turns into the text "null".
    return QString::fromStdString(value.dump());
}

// Bad input ends differently by name. For null, "String" gives "null", "int" an empty any, "bool"
// false, while "double", "DateTime" and the maps throw.
std::any JsonConvert::asNamed(const QString& name, const core::Json& value)
{
    const QString text = textOf(value);
    if (name == QLatin1String("String"))
        return text;
    if (name == QLatin1String("int")) {
        bool ok = false;
        const long long whole = text.toLongLong(&ok);
        if (ok)
            return whole;
        // Text that is no whole number is read as a double and cut towards zero: "12.7" gives 12
        // and "-3.9" gives -3. The bound stays just inside the long long range, since casting a
        // larger double is undefined.
        const double d = text.toDouble(&ok);
        if (ok && std::isfinite(d) && std::fabs(d) < 9.2e18)
            return static_cast<long long>(std::trunc(d));
        return std::any();
    }
    if (name == QLatin1String("double")) {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            throw std::invalid_argument("FormatException: Invalid double " + text.toStdString());
        return d;
    }
    if (name == QLatin1String("DateTime")) {
        QString iso = text.trimmed();
        // Index 10 follows a ten-character date, so only the separator before a time is replaced;
        // a bare date is too short and passes unchanged.
        if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
            iso[10] = QLatin1Char('T');
        const QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (!dt.isValid())
            throw std::invalid_argument("FormatException: Invalid date format " + text.toStdString());
        return dt;
    }
    if (name == QLatin1String("bool")) {
        if (text == QLatin1String("0") || text == QLatin1String("1"))
            return text == QLatin1String("1");
        // The match is case-sensitive, and any other text gives false without an error.
        return text == QLatin1String("true");
    }
    if (name == QLatin1String("Map") || name.startsWith(QLatin1String("Map<"))) {
        if (!value.is_object())
            throw std::invalid_argument("the value is no map");
        return value;
    }
    // Reached only after the built-in names, so a registered reader cannot replace one of those.
    if (const JsonConvertClassCollection::Reader* reader = collection_[name]) {
        if (!value.is_object())
            throw std::invalid_argument("the value is no map");
        return (*reader)(value);
    }
    // A logic_error marks a name nobody handles, as distinct from the invalid_argument thrown for
    // a bad value.
    throw std::logic_error(name.toStdString() + " unimplemented,you can try running the app again");
}

} // namespace model
