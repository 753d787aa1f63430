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

// The start's dialogs come to the front. While one of these lives, every
// dialog a navigator opens first brings its window to the front
// (bringToFront). The login screen holds one: it is a start, and what it
// opens comes unasked or while another window may lie over the till's (the
// damaged-settings notice, the privacy notice, what an automatic login
// shows: an update offer, the data sync, a notice). Several may live at
// once.
class DialogsToFront {
public:
    DialogsToFront();
    ~DialogsToFront();
    DialogsToFront(const DialogsToFront&) = delete;
    DialogsToFront& operator=(const DialogsToFront&) = delete;

    // Whether one lives now.
    static bool held();
};

} // namespace kit
