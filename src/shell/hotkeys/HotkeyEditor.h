#pragma once

#include "settings/SettingDto.h"

#include <QString>

#include <map>
#include <optional>

namespace shell {

// The rules of the hotkey settings page over its own copy of the hotkey map:
// which action is selected for recording, whether a recorded combination is
// admitted, and which other action it clashes with.
class HotkeyEditor {
public:
    using Map = std::map<settings::HotkeyType, std::optional<settings::HotKey>>;

    explicit HotkeyEditor(Map stored) : map_(std::move(stored)) {}

    const Map& map() const { return map_; }
    std::optional<settings::HotkeyType> selected() const { return selected_; }
    // A tap on an action's key box: selects it, or deselects it when selected.
    void tap(settings::HotkeyType type);
    void deselect() { selected_.reset(); }

    enum class Verdict { Invalid, Set, Clash };
    struct Recording {
        Verdict verdict;
        std::optional<settings::HotkeyType> other; // the action it clashes with
    };
    // Takes a combination recorded for `type`: an invalid one changes
    // nothing, one without a clash is set at once, a clash waits for the
    // cashier's answer (override).
    Recording record(settings::HotkeyType type, const settings::HotKey& combination);
    // The cashier chose to override: `type` gets the combination, `other` none.
    void override(settings::HotkeyType type, const settings::HotKey& combination, settings::HotkeyType other);

    // The label shown in an action's key box; empty without a combination.
    QString keyLabel(settings::HotkeyType type) const;
    static QString clashText(const settings::HotKey& combination, settings::HotkeyType other);

    static inline const QString kInvalidMessage = QStringLiteral("录入的快捷键不合法");

private:
    std::optional<settings::HotkeyType> clashOf(settings::HotkeyType type, const settings::HotKey& combination) const;

    Map map_;
    std::optional<settings::HotkeyType> selected_;
};

} // namespace shell
