#include "kit/nav/BringToFront.h"

#include <QWidget>

namespace kit {

void bringToFront(QWidget* inside)
{
    QWidget* window = inside ? inside->window() : nullptr;
    if (!window || !window->isVisible())
        return;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
}

} // namespace kit
