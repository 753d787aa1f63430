#pragma once

class QWidget;

namespace kit {

// Marks a window as going for good (its destructor has begun): nothing is
// raised over it from then on, not even by the widgets it still destroys.
void markWindowGoing(QWidget* window);
// Whether the window of `widget` was marked going.
bool windowGoing(const QWidget* widget);

} // namespace kit
