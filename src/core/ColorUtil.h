#pragma once

#include "core/FormatError.h"

#include <QColor>
#include <QString>

namespace core {

// Colour texts of the screens' code ("#333333", "333333", "0x333333",
// "0xff333333") to colours and back. The first form: always opaque.
class ColorUtil {
public:
    // Normalises the text to 0xffRRGGBB and reads it as an integer literal
    // (0x for hexadecimal, plain digits for decimal); only red, green and blue
    // are kept, so an alpha written in the text is ignored. Throws
    // core::FormatError when the normalised text is no integer literal.
    static QColor stringColor(const QString& text);
    // "#" and the 32-bit ARGB value in lower-case hexadecimal without leading
    // zeros: opaque red gives "#ffff0000", transparent blue "#ff".
    static QString color2String(const QColor& color);

    // The red, green and blue of a colour text, as stringColor reads them.
    static QRgb rgbOf(const QString& text);
};

namespace widget {

// The second form, of the widget kit: the same reading with a chosen alpha,
// alpha * 255 cut to an integer (1.0 gives 255, 0.5 gives 127).
class ColorUtil {
public:
    static QColor stringColor(const QString& text, double alpha = 1.0);
};

} // namespace widget

} // namespace core
