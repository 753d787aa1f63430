#pragma once

#include "core/Decimal.h"
#include "core/FormatError.h"

#include <QString>
#include <optional>
#include <string>

namespace core {

// A value of any kind, held as its printed form: an integer prints its digits,
// a double its shortest round-trip text ("0.1", "3.0", "1e-7"), a decimal its
// exact digits, a text stands as it is, and none prints "null" (which reads
// as 0). Converts implicitly so that addDec(0.1, 0.2) and addDec(text, 5) work.
class PrintedValue {
public:
    PrintedValue(std::nullopt_t) : text_(QStringLiteral("null")) {}          // NOLINT
    PrintedValue(const QString& t) : text_(t) {}                             // NOLINT
    PrintedValue(const char* t) : text_(t ? QString::fromUtf8(t) : QStringLiteral("null")) {} // NOLINT
    PrintedValue(const std::optional<QString>& t) : text_(t ? *t : QStringLiteral("null")) {} // NOLINT
    PrintedValue(int v) : text_(QString::number(v)) {}                       // NOLINT
    PrintedValue(long v) : text_(QString::number(v)) {}                      // NOLINT
    PrintedValue(long long v) : text_(QString::number(v)) {}                 // NOLINT
    PrintedValue(double v);                                                  // NOLINT
    PrintedValue(bool) = delete; // a flag is no number: say what is meant
    PrintedValue(const Decimal& v) : text_(QString::fromStdString(v.toPlainString())) {} // NOLINT
    template <typename T>
    PrintedValue(const std::optional<T>& v) : PrintedValue(v ? PrintedValue(*v) : PrintedValue(std::nullopt)) {} // NOLINT

    const QString& text() const { return text_; }

private:
    QString text_;
};

// Exact decimal arithmetic on numeric texts. Texts are read as they stand: a
// text with white space around it, or any text that is not numeric, counts as
// 0; nothing raises an error. Sums, differences and products keep every digit;
// rounding to places is the callers' business.
class MathUtil {
public:
    using Text = std::optional<QString>;

    // None, "" or a non-numeric text (also " 5") gives 0.
    static Decimal parseToDecimal(const Text& text);
    // White space at both ends removed first: " 5" gives 5.
    static Decimal parse2Decimal(const QString& text);

    static Decimal add(const Text& a, const Text& b);
    static Decimal subtraction(const Text& a, const Text& b);
    static Decimal multiplication(const Text& a, const Text& b);
    // 0 for a zero (or empty, or non-numeric) divisor; the exact quotient when
    // it terminates; otherwise the quotient cut toward zero to 8 places
    // (1/3 -> 0.33333333, -2/3 -> -0.66666666).
    static Decimal division(const Text& dividend, const Text& divisor);

    // The same on values of any kind, through their printed forms.
    static Decimal addDec(const PrintedValue& a, const PrintedValue& b);
    static Decimal subtractDec(const PrintedValue& a, const PrintedValue& b);
    static Decimal multiplyDec(const PrintedValue& a, const PrintedValue& b);
    static Decimal divideDec(const PrintedValue& a, const PrintedValue& b);

    // a > b strictly.
    static bool compare(const Text& a, const Text& b);
    static bool equal(const Text& a, const Text& b);

    // 0.0 for a text empty in the sense of StringUtil::isEmpty; otherwise the
    // text read as a double (white space around it allowed, as are "NaN" and
    // "Infinity"). Throws FormatError for any other text.
    static double stringToDouble(const Text& text);

    // The division rule shared by both helper classes, on decimals.
    static Decimal divideTruncating8(const Decimal& dividend, const Decimal& divisor);
};

namespace widget {

// The smaller arithmetic helper of the widget kit: texts are trimmed before
// they are read, and division gives the exact quotient. Its callers only
// divide by "10"; a quotient without a finite expansion (never met there) is
// cut toward zero to 8 places, as core::MathUtil does.
class MathUtil {
public:
    using Text = std::optional<QString>;

    // None or "" gives 0; otherwise the trimmed text, 0 when not numeric.
    static Decimal parse2Decimal(const Text& text);
    static Decimal add(const Text& a, const Text& b);
    static Decimal subtraction(const Text& a, const Text& b);
    static Decimal multiplication(const Text& a, const Text& b);
    static Decimal division(const Text& dividend, const Text& divisor);
};

} // namespace widget

} // namespace core
