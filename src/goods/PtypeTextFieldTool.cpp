/*
 * Works out the text and cursor that one key leaves in a number field. The change is made on a
 * copy: delete removes, other keys insert, isChangeNum keeps the part that reads as a number, and
 * the maximum is applied last. value is written only at the end, so a dropped key leaves the
 * caller's text and selection alone.
 */
#include "goods/PtypeTextFieldTool.h"

#include <QRegularExpression>
#include <algorithm>

namespace goods {

namespace {

bool readsAsZero(const QString& text)
{
    const auto number = core::Decimal::parse(text);
    return number && *number == core::Decimal(0);
}

} // namespace

QString PtypeTextFieldTool::isChange(const QString& text, const QString& pattern)
{
    const QRegularExpression re(pattern);
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(0) : QString();
}

QString PtypeTextFieldTool::isChangeNum(const QString& text, int afterPoint)
{
    const QString n = QString::number(std::max(afterPoint, 0));
    // The ^ binds only the first alternative and the $ only the last. With afterPoint 1, "1.25"
    // gives "1.2" by the first.
    const QString pattern = QStringLiteral("^[1-9]\\d*\\.\\d{0,") + n + QStringLiteral("}|0\\.\\d{0,") + n
                            + QStringLiteral("}|[1-9][0-9]+$");
    return isChange(text, pattern);
}

EditingValue PtypeTextFieldTool::specialTextFiledChangeValue(const QString& key, EditingText& value, int cursorIndex,
                                                             int afterPoint,
                                                             const std::optional<core::Decimal>& maxValue)
{
    QString t = value.text;
    const int s = std::clamp(std::min(value.selectionStart, value.selectionEnd), 0, int(t.size()));
    const int e = std::clamp(std::max(value.selectionStart, value.selectionEnd), 0, int(t.size()));
    int cursor = 0;
    if (key.isEmpty()) {
        if (s != 0) {
            // With the cursor at 2 in "123" and nothing selected, this gives "13" and cursor 1.
            t.remove(s - 1, e - (s - 1));
            cursor = e - 1;
        } else {
            cursor = cursorIndex;
        }
        if (t.isEmpty())
            t = QStringLiteral("0");
    } else {
        const int point = t.indexOf(QLatin1Char('.'));
        // With two decimals allowed, "1.25" refuses a digit after the point, while a 3 typed at
        // position 1 still gives "13.25".
        const bool decimalsFull = point >= 0 && t.size() - point - 1 == afterPoint && point < s;
        const bool pointRefused = afterPoint < 1 && key == QStringLiteral(".");
        if (decimalsFull || pointRefused)
            return EditingValue{s, false, false};
        // A lone 0 is replaced by the digit, "0" and "5" giving "5"; the point is exempt so that
        // "0." can be typed.
        if (!t.isEmpty() && readsAsZero(t) && !t.contains(QLatin1Char('.')) && key != QStringLiteral(".")) {
            t = key;
            cursor = 0;
        } else {
            const QString candidate = t.left(s) + key + t.mid(e);
            const QString kept = isChangeNum(candidate, afterPoint);
            if (kept.isEmpty())
                return EditingValue{s, false, false};
            t = kept;
            cursor = t == candidate ? e + int(key.size()) : e;
        }
    }
    // Deleting the 1 of "1." leaves such a bare point.
    if (t == QStringLiteral("-") || t == QStringLiteral("."))
        t = QStringLiteral("0");
    bool overMax = false;
    if (!t.isEmpty() && maxValue) {
        const auto number = core::Decimal::parse(t);
        // With a maximum of 100, "105" becomes "100" with the cursor at 3; 100 itself passes.
        if (number && *number > *maxValue) {
            t = QString::fromStdString(maxValue->toPlainString());
            overMax = true;
            cursor = int(t.size());
        }
    }
    cursor = std::min(cursor, int(t.size()));
    value.text = t;
    value.selectionStart = value.selectionEnd = cursor == 0 ? int(t.size()) : cursor;
    return EditingValue{cursor, overMax, true};
}

} // namespace goods
