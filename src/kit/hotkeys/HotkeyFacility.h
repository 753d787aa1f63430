#pragma once

#include "settings/SettingDto.h"

#include <QObject>
#include <QWidget>

#include <functional>
#include <vector>

namespace kit {

// The till's hotkey facility: an event filter on the application that sees
// every key press while one of the till's windows has the focus. A press of
// a registered combination goes to its handler and no further; presses into
// a HotkeyRecorder are left to the recorder.
class HotkeyFacility : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const settings::HotKey&)>;

    static HotkeyFacility& instance();

    // The handler gets the combination as registered.
    void registerHotkey(const settings::HotKey& combination, Handler handler);
    void unregisterAll();
    int registeredCount() const { return static_cast<int>(entries_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HotkeyFacility();
    struct Entry {
        settings::HotKey combination;
        Handler handler;
    };
    std::vector<Entry> entries_;
};

// Records the next key combination pressed while it has the focus (a lone
// modifier is not a combination) and reports it with `recorded`.
class HotkeyRecorder : public QWidget {
    Q_OBJECT
public:
    explicit HotkeyRecorder(QWidget* parent = nullptr);

signals:
    void recorded(const settings::HotKey& combination);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
};

} // namespace kit
