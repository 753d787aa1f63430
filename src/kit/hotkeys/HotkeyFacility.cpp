#include "kit/hotkeys/HotkeyFacility.h"

#include "kit/hotkeys/PosKeyCode.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace kit {

HotkeyFacility& HotkeyFacility::instance()
{
    static HotkeyFacility* facility = new HotkeyFacility; // lives as long as the application
    return *facility;
}

HotkeyFacility::HotkeyFacility()
{
    if (auto* app = QCoreApplication::instance()) {
        setParent(app);
        app->installEventFilter(this);
    }
}

void HotkeyFacility::registerHotkey(const settings::HotKey& combination, Handler handler)
{
    entries_.push_back({combination, std::move(handler)});
}

void HotkeyFacility::unregisterAll() { entries_.clear(); }

bool HotkeyFacility::eventFilter(QObject* watched, QEvent* event)
{
    // A key press reaches the window first and then its focus widget; the
    // widget's copy is the one that counts.
    const bool override = event->type() == QEvent::ShortcutOverride;
    if ((event->type() != QEvent::KeyPress && !override) || !watched->isWidgetType() || entries_.empty())
        return false;
    if (qobject_cast<HotkeyRecorder*>(watched))
        return false;
    const auto pressed = PosKeyCode::fromKeyEvent(*static_cast<QKeyEvent*>(event));
    if (!pressed)
        return false;
    for (const Entry& e : entries_) {
        if (!PosKeyCode::sameKeys(e.combination, *pressed))
            continue;
        if (override) {
            // A hotkey comes before the window's shortcuts and mnemonics:
            // taking the override makes the press arrive as a key press.
            event->accept();
            return true;
        }
        // The handler may register anew; keep what it needs.
        const Handler handler = e.handler;
        const settings::HotKey combination = e.combination;
        handler(combination);
        return true;
    }
    return false;
}

HotkeyRecorder::HotkeyRecorder(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

bool HotkeyRecorder::event(QEvent* e)
{
    // Tab and Alt combinations are the recorder's, not focus moves or shortcuts.
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return QWidget::event(e);
}

void HotkeyRecorder::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    if (const auto combination = PosKeyCode::fromKeyEvent(*event))
        emit recorded(*combination);
}

} // namespace kit
