#include "core/HalfWidth.h"

namespace core {

QString toHalfWidth(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // The full-width block mirrors printable ASCII at a fixed distance.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = QLatin1Char(' ');
    }
    return out;
}

QString typedNumber(const QString& text)
{
    QString out = toHalfWidth(text);
    out.replace(QLatin1Char(','), QLatin1Char('.'));
    return out;
}

} // namespace core
