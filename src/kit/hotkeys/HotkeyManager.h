#pragma once

#include "settings/SettingDto.h"

#include <QtGlobal>

#include <functional>
#include <optional>

namespace kit {

// Routes the hotkeys of the till settings to the sale screen's actions. The
// home frame registers the stored combinations when it starts (and the hotkey
// settings page after saving); the current sale screen registers one
// callback per action. A press runs its action's callback at most once in
// 500 ms, one gate for all actions; a press that finds no action or no
// callback leaves the gate as it was. Off the desktop road nothing happens.
class HotkeyManager {
public:
    using Callback = std::function<void(settings::HotkeyType)>;

    // Registers each stored combination, with its digit twin (digit row and
    // keypad), in place of what was registered before.
    static void registerAllHotkey();
    // Forgets the registered combinations; the callbacks stay.
    static void unregisterAllHotkey();
    static void registerCallback(settings::HotkeyType type, Callback callback);
    static void unregisterAllCallback();

    // The action a registered combination runs; none when it is not registered.
    static std::optional<settings::HotkeyType> actionOf(const settings::HotKey& combination);
    static int registeredCount();

    // Milliseconds since the epoch; null restores the system clock (tests).
    static void setClockForTests(std::function<qint64()> clock);
    // Back to the start: nothing registered, the gate open (tests).
    static void resetForTests();

private:
    static void registerHotkey(const settings::HotKey& combination, settings::HotkeyType type);
    static void onKeyHandler(const settings::HotKey& combination);
};

} // namespace kit
