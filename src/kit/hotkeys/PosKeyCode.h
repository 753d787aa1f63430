#pragma once

#include "settings/SettingDto.h"

#include <QString>
#include <QStringList>

#include <optional>

class QKeyEvent;

namespace kit {

// The key names of a hotkey combination ("keyS", "digit5", "numpad5", "f1";
// modifiers "alt", "control", "shift", "meta") and their display labels. The
// labels of digit-row and keypad keys end with their digit, so a digit-row
// key and the keypad key of the same digit show alike in a combination label.
class PosKeyCode {
public:
    // "keyS" → "S", "digit5" → "5", "numpad5" → "Num 5", "f1" → "F1".
    static QString keyLabel(const QString& keyCode);
    // "alt" → "Alt", "control" → "Ctrl", "shift" → "Shift", "meta" → "Meta".
    static QString modifierLabel(const QString& modifier);

    // Digit row 0 to 9, then keypad 0 to 9.
    static const QStringList& numberKeys();
    // The other key of the number list that stands for the same digit; none
    // for a key outside the list.
    static std::optional<QString> sameNumberKey(const QString& keyCode);
    // Whether both are keys of the number list standing for the same digit
    // (a key is its own twin).
    static bool isSameNumberKey(const QString& a, const QString& b);

    // The combination a key press makes; none for a lone modifier key.
    // The combination gets a fresh identifier.
    static std::optional<settings::HotKey> fromKeyEvent(const QKeyEvent& event);

    // Exactly one modifier, Alt or Control, with a letter, a digit-row digit
    // or a keypad digit.
    static bool isValid(const settings::HotKey& combination);
    // The first modifier's label, "+", and the last character of the key's
    // label: "Alt+S", "Alt+5" for the digit-row and the keypad 5 alike.
    static QString comboLabel(const settings::HotKey& combination);
    // Same key and the same modifiers in any order.
    static bool sameKeys(const settings::HotKey& a, const settings::HotKey& b);
};

} // namespace kit
