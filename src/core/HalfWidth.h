#pragma once

#include <QString>

namespace core {

// The text with full-width forms read as the characters they stand for: a
// Chinese input method in full-width mode types "１２．５" for "12.5" and
// "Ｐ００１" for "P001"; the ideographic space becomes a plain space. Every
// other character stays as it is.
QString toHalfWidth(const QString& text);

// A typed number as the number fields read it: full-width forms read as
// above, and a comma (also the full-width one) read as the decimal point
// the cashier meant, as on a keypad whose point key prints a comma. Never
// drops a character: "1,5" is "1.5", not "15".
QString typedNumber(const QString& text);

} // namespace core
