#pragma once

#include "core/Decimal.h"
#include "core/JsonFwd.h"

#include <QString>
#include <optional>

namespace core {

// Conversions that records use to read loosely typed JSON values.
class BaseTypeUtil {
public:
    // An integer as it is; null none; anything else through its text form read
    // as a decimal integer ("12" -> 12; "3.0", 3.0, "abc" -> none).
    static std::optional<long long> toInt(const Json& value);
    // A number as it is (exactly: a double through its shortest printed form);
    // null gives the fallback; anything else through its text form read as a
    // number (white space around it allowed), the fallback when that fails.
    static std::optional<Decimal> toNum(const Json& value, std::optional<Decimal> fallback = std::nullopt);
    // A boolean as it is; the number 1 (also 1.0) true and 0 false; the texts
    // "1"/"true" true and "0"/"false" false (exactly); else the fallback.
    static std::optional<bool> toBoolean(const Json& value, std::optional<bool> fallback = std::nullopt);
    // "ptype_id" -> "ptypeId", "a__b" -> "a_b", "ab_" -> "ab"; trimmed.
    static QString changeUnderscoreCaseToCamelCase(const QString& text);
    // "ptypeId" -> "ptype_id", "AB" -> "_a_b"; trimmed.
    static QString changeCamelCaseToUnderscoreCase(const QString& text);

    // The text form of a JSON value: a text as it is, a number in its printed
    // form, true/false, null as "null", arrays and objects as JSON text.
    static QString textOf(const Json& value);
};

// The save mode of a bill; the wire texts are the names.
enum class SaveModel { Save_MODIFY, SAVE_NEW };
QString wireText(SaveModel m);

class EnumUtil {
public:
    // The save mode whose wire text equals text exactly; SAVE_NEW otherwise.
    static SaveModel valueToEnum(const QString& text);
};

// Stocktaking: a count of the whole stock or of chosen goods only.
enum class CheckTableType { all, select };
QString toString(CheckTableType t); // "CheckTableType.all"

} // namespace core
