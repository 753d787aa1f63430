/*
 * Turns key presses into named combinations, and those names into the labels shown for them. A
 * press goes through fromKeyEvent, which collects the modifiers and has the key named by prefix
 * and character; the other functions work on those strings alone. The fixed list of twenty number
 * names decides what counts as a digit key, both for validity and for pairing the digit row with
 * the keypad. Nothing is kept between calls except that list.
 */
#include "kit/hotkeys/PosKeyCode.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace kit {

namespace {

const QLatin1String kKeyPrefix("key");
const QLatin1String kDigitPrefix("digit");
const QLatin1String kNumpadPrefix("numpad");

// The length is tested first, so code[3] exists. The letter must be a capital, as keyCodeOf writes
// it: "keyS" passes, "keys" does not.
bool isLetterKey(const QString& code)
{
    return code.size() == 4 && code.startsWith(kKeyPrefix) && code[3] >= QLatin1Char('A') && code[3] <= QLatin1Char('Z');
}

QString keyCodeOf(int key, Qt::KeyboardModifiers modifiers)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return kKeyPrefix + QChar(QLatin1Char('A' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        const QChar digit(QLatin1Char('0' + (key - Qt::Key_0)));
        // Qt gives both 5 keys the same key code, Key_5; only KeypadModifier tells "numpad5" from
        // "digit5".
        return (modifiers.testFlag(Qt::KeypadModifier) ? QString(kNumpadPrefix) : QString(kDigitPrefix)) + digit;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("f%1").arg(key - Qt::Key_F1 + 1);
    // Any other key keeps Qt's code, so that it can be shown and refused.
    return QStringLiteral("qt%1").arg(key, 0, 16);
}

} // namespace

QString PosKeyCode::keyLabel(const QString& keyCode)
{
    if (isLetterKey(keyCode))
        return keyCode.mid(3);
    if (keyCode.startsWith(kDigitPrefix))
        return keyCode.mid(kDigitPrefix.size());
    if (keyCode.startsWith(kNumpadPrefix))
        return QStringLiteral("Num ") + keyCode.mid(kNumpadPrefix.size());
    // A lone "f" fails the size test and comes back unchanged at the end.
    if (keyCode.size() > 1 && keyCode.startsWith(QLatin1Char('f')))
        return keyCode.toUpper();
    if (keyCode.startsWith(QLatin1String("qt"))) {
        bool ok = false;
        // Reads back the hexadecimal number keyCodeOf wrote: Escape is stored as "qt1000000" and
        // parsed to 0x1000000, which QKeySequence can name.
        const int key = keyCode.mid(2).toInt(&ok, 16);
        if (ok)
            return QKeySequence(key).toString(QKeySequence::NativeText);
    }
    return keyCode;
}

QString PosKeyCode::modifierLabel(const QString& modifier)
{
    if (modifier == QLatin1String("alt"))
        return QStringLiteral("Alt");
    if (modifier == QLatin1String("control"))
        return QStringLiteral("Ctrl");
    if (modifier == QLatin1String("shift"))
        return QStringLiteral("Shift");
    if (modifier == QLatin1String("meta"))
        return QStringLiteral("Meta");
    return modifier;
}

const QStringList& PosKeyCode::numberKeys()
{
    // Built on the first call and kept, so the returned reference stays valid for callers.
    static const QStringList keys = [] {
        QStringList l;
        for (int d = 0; d <= 9; ++d)
            l << QString(kDigitPrefix) + QString::number(d);
        for (int d = 0; d <= 9; ++d)
            l << QString(kNumpadPrefix) + QString::number(d);
        return l;
    }();
    return keys;
}

std::optional<QString> PosKeyCode::sameNumberKey(const QString& keyCode)
{
    if (!numberKeys().contains(keyCode))
        return std::nullopt;
    // isSameNumberKey also accepts a key as its own twin, so the key itself has to be skipped:
    // "digit5" passes over itself and ends at "numpad5".
    for (const QString& other : numberKeys())
        if (other != keyCode && isSameNumberKey(keyCode, other))
            return other;
    return std::nullopt;
}

bool PosKeyCode::isSameNumberKey(const QString& a, const QString& b)
{
    if (!numberKeys().contains(a))
        return false;
    if (a == b)
        return true;
    if (!numberKeys().contains(b))
        return false;
    // The labels "5" and "Num 5" both end in '5'. The list checks above keep out "f5", whose label
    // ends the same way, and an empty label, on which back() would be invalid.
    return keyLabel(a).back() == keyLabel(b).back();
}

std::optional<settings::HotKey> PosKeyCode::fromKeyEvent(const QKeyEvent& event)
{
    const int key = event.key();
    if (key == Qt::Key_Alt || key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Meta ||
        key == Qt::Key_AltGr || key == Qt::Key_unknown || key == 0)
        return std::nullopt;
    const Qt::KeyboardModifiers mods = event.modifiers();
    QStringList modifiers;
    if (mods.testFlag(Qt::AltModifier))
        modifiers << QStringLiteral("alt");
    if (mods.testFlag(Qt::ControlModifier))
        modifiers << QStringLiteral("control");
    if (mods.testFlag(Qt::ShiftModifier))
        modifiers << QStringLiteral("shift");
    if (mods.testFlag(Qt::MetaModifier))
        modifiers << QStringLiteral("meta");
    // The keypad flag is not listed as a modifier; it survives only in the key's name.
    return settings::HotKey::make(keyCodeOf(key, mods), modifiers);
}

bool PosKeyCode::isValid(const settings::HotKey& combination)
{
    // This also guarantees that front() below has an element to return.
    if (combination.modifiers.size() != 1)
        return false;
    const QString& modifier = combination.modifiers.front();
    if (modifier != QLatin1String("alt") && modifier != QLatin1String("control"))
        return false;
    return isLetterKey(combination.keyCode) || numberKeys().contains(combination.keyCode);
}

QString PosKeyCode::comboLabel(const settings::HotKey& combination)
{
    const QString modifier = combination.modifiers.isEmpty() ? QString() : modifierLabel(combination.modifiers.front());
    const QString key = keyLabel(combination.keyCode);
    return modifier + QLatin1Char('+') + (key.isEmpty() ? QString() : QString(key.back()));
}

bool PosKeyCode::sameKeys(const settings::HotKey& a, const settings::HotKey& b)
{
    if (a.keyCode != b.keyCode || a.modifiers.size() != b.modifiers.size())
        return false;
    // One direction is enough: the sizes are equal, and lists built by fromKeyEvent never repeat a
    // modifier.
    for (const QString& m : a.modifiers)
        if (!b.modifiers.contains(m))
            return false;
    return true;
}

} // namespace kit
