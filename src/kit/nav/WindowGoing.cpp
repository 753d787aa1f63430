/*
 * Keeps the mark as a dynamic property on the window itself, so a null widget or an unmarked
 * window reads as false.
 */
#include "kit/nav/WindowGoing.h"

#include <QVariant>
#include <QWidget>

namespace kit {

namespace {

const char* const kWindowGoing = "kitWindowGoing";

} // namespace

void markWindowGoing(QWidget* window)
{
    if (window)
        window->setProperty(kWindowGoing, true);
}

bool windowGoing(const QWidget* widget)
{
    return widget && widget->window()->property(kWindowGoing).toBool();
}

} // namespace kit
