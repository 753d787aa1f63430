#include "kit/nav/BringToFront.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kit {
namespace {

// A refused activation is asked for once more after this.
constexpr int kActivateAgainMs = 100;

int g_dialogsToFront = 0;

} // namespace

DialogsToFront::DialogsToFront() { ++g_dialogsToFront; }

DialogsToFront::~DialogsToFront() { --g_dialogsToFront; }

bool DialogsToFront::held() { return g_dialogsToFront > 0; }

void bringToFront(QWidget* inside)
{
    QWidget* window = inside ? inside->window() : nullptr;
    if (!window || !window->isVisible())
        return;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
    // Without a window manager the X server takes the keyboard away from
    // another window only for a request newer than that window's own; the
    // toolkit dates its request by the last event it saw, which may be
    // older. The first request brings a newer date back: asked again then.
    const QPointer<QWidget> again(window);
    QTimer::singleShot(kActivateAgainMs, window, [again] {
        if (again && again->isVisible() && !again->isActiveWindow())
            again->activateWindow();
    });
}

} // namespace kit
