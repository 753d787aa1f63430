#pragma once

class QWidget;

namespace kit {

// Puts the till's window that holds `inside` in front of every other window
// and gives it the keyboard. For a notice the cashier must answer: drawn on a
// window that lies under another one (the customer display on the same
// screen, a window the cashier clicked), its buttons could not be reached
// until the window was raised by hand. A minimized window is restored first;
// an activation the window system refused is asked for once more shortly
// after. Nothing when `inside` is null or its window is not shown.
void bringToFront(QWidget* inside);

} // namespace kit
