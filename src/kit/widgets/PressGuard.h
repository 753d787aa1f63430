#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

class QWidget;

namespace kit {

// Keeps the click sequence that opened a dialog from confirming it. A fast
// double click on a button that opens a dialog sends its second press to
// whatever the dialog put under the pointer (the checkout's "确定"): the
// cashier would confirm what was never seen. For kGuardMs after the guarded
// widget shows, a press into it that continues the sequence begun before it
// showed (within the system's double-click interval of the press or release
// before it, by the input's own clock) is taken by the guard, with its
// double-click event and its release. A fresh press goes through at once;
// after the guard time every press does.
class PressGuard : public QObject {
    Q_OBJECT
public:
    static constexpr int kGuardMs = 500;

    // Guards `guarded` and everything in it from now on; lives as its child.
    explicit PressGuard(QWidget* guarded);
    ~PressGuard() override;

    // Whether the guard time still runs.
    bool guarding() const { return timer_.isActive(); }
    // The guard of `w` or of a widget around it; none when there is none.
    static PressGuard* of(const QWidget* w);

    // Starts noting when the mouse was last pressed or let go anywhere in
    // the program, which tells the opening sequence. Each window that shows
    // dialogs calls it once it exists; further calls do nothing.
    static void watchClicks();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inside(QObject* watched) const;
    bool continuesSequence(quint64 timestamp) const;
    void stopWhenDone();

    QPointer<QWidget> guarded_;
    QTimer timer_;
    std::optional<quint64> last_; // the latest press or release of the opening sequence
    bool takingRelease_ = false;
    bool filtering_ = false;
};

} // namespace kit
