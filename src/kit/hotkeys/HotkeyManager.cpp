/*
 * Ties the key combinations stored in the till's settings to actions. registerAllHotkey enters
 * them in the HotkeyFacility and in a table of its own; on a press the facility calls
 * onKeyHandler, which finds the action type in that table and then the callback for the type.
 * Combinations and callbacks are kept apart, so either may be set first or replaced alone.
 */
#include "kit/hotkeys/HotkeyManager.h"

#include "kit/hotkeys/HotkeyFacility.h"
#include "kit/hotkeys/PosKeyCode.h"
#include "kit/theme/PlatformUtil.h"
#include "settings/SpTool.h"

#include <QDateTime>

#include <map>
#include <vector>

namespace kit {

namespace {

// One gap for all hotkeys together, in milliseconds.
constexpr qint64 kHotkeyGapMs = 500;

// The process-wide state; hotKeys must stay in step with the facility's entries.
struct HotkeyState {
    // Registered combinations (twins included) and their actions.
    std::vector<std::pair<settings::HotKey, settings::HotkeyType>> hotKeys;
    std::map<settings::HotkeyType, HotkeyManager::Callback> callbacks;
    qint64 lastRun = 0;
    // When empty, the system clock is used.
    std::function<qint64()> clock;
};

HotkeyState& hotkeyState()
{
    static HotkeyState s;
    return s;
}

qint64 hotkeyNow()
{
    auto& clock = hotkeyState().clock;
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

bool sameRegistration(const settings::HotKey& a, const settings::HotKey& b)
{
    return a.identifier == b.identifier && PosKeyCode::sameKeys(a, b);
}

} // namespace

void HotkeyManager::registerAllHotkey()
{
    if (!PlatformUtil::isWindows())
        return;
    // Clears first so that a repeated call adds no duplicates. If the settings then cannot be
    // read, no hotkey remains.
    unregisterAllHotkey();
    std::map<settings::HotkeyType, std::optional<settings::HotKey>> stored;
    try {
        stored = settings::SpTool::getSetting().hotkeyMap;
    } catch (const std::exception& e) {
        qWarning("hotkeys: the till settings cannot be read, no hotkey registered: %s", e.what());
        return;
    }
    for (auto& [type, value] : stored) {
        if (!value)
            continue;
        settings::HotKey combination = *value;
        // Only while the till has the focus, whatever the stored form says.
        combination.scope = QStringLiteral("inapp");
        registerHotkey(combination, type);
        // A number key with a second key code is registered under both, with the same modifiers
        // and action, and counts twice in registeredCount.
        if (const auto twin = PosKeyCode::sameNumberKey(combination.keyCode)) {
            settings::HotKey other = settings::HotKey::make(*twin, combination.modifiers);
            other.scope = combination.scope;
            registerHotkey(other, type);
        }
    }
}

void HotkeyManager::registerHotkey(const settings::HotKey& combination, settings::HotkeyType type)
{
    HotkeyFacility::instance().registerHotkey(combination, &HotkeyManager::onKeyHandler);
    hotkeyState().hotKeys.emplace_back(combination, type);
}

// Callbacks are kept, so they work again after the next registration.
void HotkeyManager::unregisterAllHotkey()
{
    if (!PlatformUtil::isWindows())
        return;
    HotkeyFacility::instance().unregisterAll();
    hotkeyState().hotKeys.clear();
}

void HotkeyManager::registerCallback(settings::HotkeyType type, Callback callback)
{
    if (!PlatformUtil::isWindows())
        return;
    hotkeyState().callbacks[type] = std::move(callback);
}

void HotkeyManager::unregisterAllCallback()
{
    if (!PlatformUtil::isWindows())
        return;
    hotkeyState().callbacks.clear();
}

std::optional<settings::HotkeyType> HotkeyManager::actionOf(const settings::HotKey& combination)
{
    // The first match wins if a combination was registered for two actions.
    for (const auto& [registered, type] : hotkeyState().hotKeys)
        if (sameRegistration(registered, combination))
            return type;
    return std::nullopt;
}

int HotkeyManager::registeredCount() { return static_cast<int>(hotkeyState().hotKeys.size()); }

void HotkeyManager::onKeyHandler(const settings::HotKey& combination)
{
    if (!PlatformUtil::isWindows())
        return;
    const auto type = actionOf(combination);
    if (!type)
        return;
    auto& s = hotkeyState();
    const auto it = s.callbacks.find(*type);
    // Leaves before the time is noted, so a press without a callback does not hold up the next
    // one.
    if (it == s.callbacks.end() || !it->second)
        return;
    const qint64 now = hotkeyNow();
    // After a run at 1000 a press at 1499 is dropped and one at 1500 runs. Dropped presses do not
    // extend the gap.
    if (now - s.lastRun < kHotkeyGapMs)
        return;
    s.lastRun = now;
    const Callback callback = it->second; // the callback may replace itself
    callback(*type);
}

void HotkeyManager::setClockForTests(std::function<qint64()> clock) { hotkeyState().clock = std::move(clock); }

// The test clock stays set. With lastRun at 0, it must read at least 500 for the next press to
// run.
void HotkeyManager::resetForTests()
{
    HotkeyFacility::instance().unregisterAll();
    auto& s = hotkeyState();
    s.hotKeys.clear();
    s.callbacks.clear();
    s.lastRun = 0;
}

} // namespace kit
