/*
 * Tells the rest of an opening double click from a fresh press by comparing input timestamps. An
 * application-wide filter notes the latest mouse event; a new guard copies that moment, then
 * filters events itself and swallows presses that follow too closely, each with its release. Once
 * its time is up and no release is owed, it takes its filter out again.
 */
#include "kit/widgets/PressGuard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>

namespace kit {

namespace {

// When the mouse was last pressed or let go, on the input's clock.
class LastClickClock : public QObject {
public:
    using QObject::QObject;
    std::optional<quint64> last;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick)
            && watched->isWidgetType())
            last = static_cast<QMouseEvent*>(event)->timestamp();
        // It just looks on: the event goes on to its receiver.
        return false;
    }
};

QPointer<LastClickClock> lastClickClock;

} // namespace

void PressGuard::watchClicks()
{
    auto* app = QCoreApplication::instance();
    if (lastClickClock || !app)
        return;
    // The application owns the clock, and the QPointer empties when it goes, so a later
    // application can install a new one.
    lastClickClock = new LastClickClock(app);
    app->installEventFilter(lastClickClock);
}

PressGuard::PressGuard(QWidget* guarded) : QObject(guarded), guarded_(guarded)
{
    // Copied before the guarded widget gets any press, so it still marks the opening sequence.
    if (lastClickClock)
        last_ = lastClickClock->last;
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PressGuard::stopWhenDone);
    if (auto* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        filtering_ = true;
    }
    timer_.start(kGuardMs);
}

PressGuard::~PressGuard()
{
    if (filtering_)
        if (auto* app = QCoreApplication::instance())
            app->removeEventFilter(this);
}

PressGuard* PressGuard::of(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* guard = w->findChild<PressGuard*>(QString(), Qt::FindDirectChildrenOnly))
            return guard;
    return nullptr;
}

bool PressGuard::inside(QObject* watched) const
{
    if (!guarded_ || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    return w == guarded_ || guarded_->isAncestorOf(w);
}

bool PressGuard::continuesSequence(quint64 timestamp) const
{
    const auto interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // The order test comes before the subtraction because unsigned values would wrap. With an
    // interval of 400 and a last event at 10000, a press at 10399 continues the sequence and one
    // at 10400 does not.
    return last_ && timestamp >= *last_ && timestamp - *last_ < interval;
}

bool PressGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    const bool press = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick;
    if ((!press && t != QEvent::MouseButtonRelease) || !inside(watched))
        return false;
    const quint64 timestamp = static_cast<QMouseEvent*>(event)->timestamp();
    if (press) {
        if (!timer_.isActive() || !continuesSequence(timestamp))
            return false;
        takingRelease_ = true;
    } else {
        // A release is taken just when its press was, even after the guard time, so the widget
        // never sees half a click.
        if (!takingRelease_)
            return false;
        takingRelease_ = false;
    }
    // Moves the mark on, so a third quick press is measured from this event.
    last_ = timestamp;
    event->accept();
    if (!press)
        stopWhenDone();
    return true;
}

void PressGuard::stopWhenDone()
{
    if (timer_.isActive() || takingRelease_ || !filtering_)
        return;
    filtering_ = false;
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

} // namespace kit
