/*
 * Edits its own copy of the hotkey map. A valid combination goes in at once through record unless
 * another action holds it; then the map stays as it was and the caller gets that action back, to
 * pass to override if the cashier agrees. The result is read through map().
 */
#include "shell/hotkeys/HotkeyEditor.h"

#include "kit/hotkeys/PosKeyCode.h"

namespace shell {

using kit::PosKeyCode;
using settings::HotKey;
using settings::HotkeyType;

void HotkeyEditor::tap(HotkeyType type)
{
    if (selected_ == type)
        selected_.reset();
    else
        selected_ = type;
}

std::optional<HotkeyType> HotkeyEditor::clashOf(HotkeyType type, const HotKey& combination) const
{
    for (const auto& [other, held] : map_) {
        // Recording an action's present combination again is no clash with itself.
        if (other == type || !held)
            continue;
        if (held->identifier == combination.identifier)
            return other;
        // Only the first modifiers are compared, and both sides need one: the same key under
        // different first modifiers is free, whatever modifiers follow.
        const bool sameKey = held->keyCode == combination.keyCode || PosKeyCode::isSameNumberKey(held->keyCode, combination.keyCode);
        if (sameKey && !held->modifiers.isEmpty() && !combination.modifiers.isEmpty() &&
            held->modifiers.front() == combination.modifiers.front())
            return other;
    }
    return std::nullopt;
}

HotkeyEditor::Recording HotkeyEditor::record(HotkeyType type, const HotKey& combination)
{
    if (!PosKeyCode::isValid(combination))
        return {Verdict::Invalid, std::nullopt};
    if (const auto other = clashOf(type, combination))
        return {Verdict::Clash, other};
    map_[type] = combination;
    return {Verdict::Set, std::nullopt};
}

void HotkeyEditor::override(HotkeyType type, const HotKey& combination, HotkeyType other)
{
    map_[type] = combination;
    // The entry stays in the map without a value, which clashOf and keyLabel treat like a missing
    // one.
    map_[other] = std::nullopt;
}

QString HotkeyEditor::keyLabel(HotkeyType type) const
{
    const auto it = map_.find(type);
    if (it == map_.end() || !it->second)
        return QString();
    return PosKeyCode::comboLabel(*it->second);
}

QString HotkeyEditor::clashText(const HotKey& combination, HotkeyType other)
{
    const QString name = settings::hotkeyLabel(other);
    return QStringLiteral("快捷键[") + PosKeyCode::comboLabel(combination) + QStringLiteral("]已被[") + name +
           QStringLiteral("]占用,覆盖将清空[") + name + QStringLiteral("]的快捷键,取消将取消本次设置");
}

} // namespace shell
