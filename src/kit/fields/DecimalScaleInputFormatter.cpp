#include "kit/fields/DecimalScaleInputFormatter.h"

#include "core/Decimal.h"
#include "core/HalfWidth.h"

#include <QRegularExpression>

namespace kit {

namespace {

// Digits with at most one point and at least one digit before or after it.
bool readsAsNumber(const QString& text, bool pointAllowed)
{
    static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression fraction(QStringLiteral("^([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    return (pointAllowed ? fraction : whole).match(text).hasMatch();
}

core::Decimal valueOrZero(QString text)
{
    if (text.endsWith(u'.'))
        text.chop(1);
    return core::Decimal::parseOr0(text);
}

} // namespace

TextEditingValue DecimalScaleInputFormatter::format(const TextEditingValue& oldValue, const TextEditingValue& newValue) const
{
    const int places = std::max(0, scale);
    // Full-width digits are digits and a comma is the point the cashier
    // meant: refusing it would let the next digit make 1,5 into 15.
    QString text = core::typedNumber(newValue.text).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("0");
    if (!readsAsNumber(text, places > 0))
        return oldValue;

    const int point = int(text.indexOf(u'.'));
    if (point >= 0) {
        // The point stays even without places after it, so "12." survives
        // while the cashier types on.
        QString whole = text.left(point);
        if (whole.isEmpty())
            whole = QStringLiteral("0");
        text = whole + u'.' + text.mid(point + 1).left(places);
    }
    if (removeZero) {
        while (text.size() >= 2 && text[0] == u'0' && (places == 0 || text[1] != u'.'))
            text.remove(0, 1);
    }
    const core::Decimal limit = core::Decimal::parseOr0(max.text());
    if (!limit.isNegative() && valueOrZero(text) > limit)
        text = max.text();
    const int end = int(text.size());
    return {text, end, end};
}

} // namespace kit
