/*
 * Turns colour texts into colours and back. Both stringColor() forms read through rgbOf(), which
 * brings the short notations to one form and parses that as an integer; they differ only in the
 * alpha they set.
 */
#include "core/ColorUtil.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace core {

QRgb ColorUtil::rgbOf(const QString& text)
{
    QString s = text;
    // Six characters are taken as hexadecimal even when all are decimal digits: "333333" becomes
    // "0xff333333".
    if (s.size() == 6 && !s.startsWith(QLatin1String("0xff")))
        s.prepend(QLatin1String("0xff"));
    else if (s.size() == 8 && s.startsWith(QLatin1String("0x")))
        s.replace(0, 2, QLatin1String("0xff"));
    else if (s.size() == 7 && s.startsWith(QLatin1Char('#')))
        s.replace(0, 1, QLatin1String("0xff"));

    // An integer literal: optional sign, then 0x and hexadecimal digits or
    // decimal digits; nothing else.
    QStringView digits(s);
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("0X"))) {
        base = 16;
        digits = digits.mid(2);
    }
    bool ok = !digits.isEmpty();
    for (QChar c : digits)
        ok = ok && (base == 16 ? std::isxdigit(c.toLatin1()) != 0 : c.isDigit() && c.unicode() < 0x80);
    // Digits that overflow 64 bits clear ok as well and end in the same exception.
    const qulonglong value = ok ? digits.toULongLong(&ok, base) : 0;
    if (!ok)
        throw FormatError("not a colour: " + text.toStdString());
    // For example "-1" becomes all one bits, and its low 24 bits give white.
    const qulonglong v = negative ? (~value + 1) : value; // two's complement, as an integer's low bits
    return static_cast<QRgb>(v & 0xffffffu) | 0xff000000u;
}

QColor ColorUtil::stringColor(const QString& text)
{
    return QColor::fromRgba(rgbOf(text));
}

QString ColorUtil::color2String(const QColor& color)
{
    return QLatin1Char('#') + QString::number(color.rgba(), 16);
}

namespace widget {

QColor ColorUtil::stringColor(const QString& text, double alpha)
{
    QColor c = QColor::fromRgba(core::ColorUtil::rgbOf(text));
    // A NaN or infinite alpha counts as opaque. Clamping precedes the conversion to int, so 2.0
    // gives 255 and -1 gives 0.
    const double a = std::isfinite(alpha) ? alpha * 255 : 255;
    c.setAlpha(static_cast<int>(std::clamp(std::trunc(a), 0.0, 255.0)));
    return c;
}

} // namespace widget

} // namespace core
