#pragma once

#include "core/NumberText.h"

#include <QMetaEnum>
#include <QString>
#include <optional>
#include <span>

namespace core {

class Decimal;

// Text helpers used by nearly every record and screen. The back end sends a
// missing value as an absent key, an empty or blank text or the word "null",
// and zero as "0" or "0E-8"; these helpers decide what counts as empty or zero.
// Every text argument may be absent (std::nullopt); a QString or a string
// literal converts to it.
class StringUtil {
public:
    using Text = std::optional<QString>;

    // True for none, "", only white space, and exactly "null" (not "NULL",
    // not " null").
    static bool isEmpty(const Text& text);
    static bool isNotEmpty(const Text& text) { return !isEmpty(text); }
    // isEmpty, or exactly "0" or exactly "0E-8".
    static bool isZeroOrEmpty(const Text& text);
    static bool isNotZeroOrEmpty(const Text& text) { return !isZeroOrEmpty(text); }
    // Equal as they stand, or equal after trim (so none == "" == "null").
    static bool equal(const Text& a, const Text& b);
    // With an empty trimStr: white space removed at both ends (an empty text in
    // the sense of isEmpty gives ""). Otherwise every repetition of trimStr is
    // removed from both ends; a remainder that is empty when a further pass
    // starts gives "".
    static QString trim(const Text& text, const Text& trimStr = QString());
    // Leading "0" characters removed: "007" -> "7", "0.50" -> ".50", "000" -> "".
    static QString trimLeft(const Text& text);
    // "0" for zero; otherwise the printed form without trailing zeros after
    // the point and without a trailing point: 12.50 -> "12.5", 3.0 -> "3".
    static QString double2FixedString(double value);
    static QString double2FixedString(long long value);
    static QString double2FixedString(int value) { return double2FixedString(static_cast<long long>(value)); }
    static QString double2FixedString(const Decimal& value);
    // Four decimal digits from the system's random source; leading zeros stay.
    static QString buildRandom();

    // The first value whose name (the part after the last "." of its printed
    // form) equals text; nameOf gives the printed form or the bare name.
    template <typename E, typename NameOf>
    static std::optional<E> enumFromString(std::span<const E> values, const QString& text, NameOf nameOf)
    {
        for (const E& v : values) {
            const QString name = QString(nameOf(v));
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            if ((dot < 0 ? name : name.mid(dot + 1)) == text)
                return v;
        }
        return std::nullopt;
    }
    // The same for enumerations registered with Q_ENUM.
    template <typename E>
    static std::optional<E> enumFromString(std::span<const E> values, const QString& text)
    {
        const QMetaEnum meta = QMetaEnum::fromType<E>();
        return enumFromString(values, text,
                              [&meta](E v) { return QString::fromLatin1(meta.valueToKey(static_cast<int>(v))); });
    }
};

// The smaller text helper: the empty/zero tests, equal and trim, with exactly
// the behaviour of core::StringUtil. Callers that need nothing more may use it.
namespace basic {
class StringUtil : private core::StringUtil {
public:
    using core::StringUtil::equal;
    using core::StringUtil::isEmpty;
    using core::StringUtil::isNotEmpty;
    using core::StringUtil::isNotZeroOrEmpty;
    using core::StringUtil::isZeroOrEmpty;
    using core::StringUtil::Text;
    using core::StringUtil::trim;
};
} // namespace basic

} // namespace core
