#pragma once

class QWidget;

namespace kit {

// A field whose screen or dialog starts its work with a code: a scan box, a
// bill number box, a card's password. It holds the keyboard whenever its
// screen or dialog is the one on top, so a scanner's code needs no tap
// first:
// - it takes the keyboard as it shows (its screen opened or come back, its
//   dialog opened);
// - a dialog that closes over its screen gives the keyboard back to the
//   field that had it, or to the code box when that field is gone;
// - a loading dialog over it leaves it the keyboard, so codes that come
//   while a look-up is under way are typed on into the box (the Navigator
//   keeps every other dialog modal for the keyboard).
// Marked once where the field is made.
class CodeBox {
public:
    static void mark(QWidget* field);
    static bool isMarked(const QWidget* widget);
    // The first marked field inside `root` that can take keys now (shown,
    // enabled, not read-only); none when there is none.
    static QWidget* within(const QWidget* root);
    // Whether `field` can take keys now.
    static bool canType(const QWidget* field);

    // A dialog with nothing to type into (a loading dialog) leaves the
    // keyboard to a code box under it; any other widget under it loses the
    // keyboard as under every dialog. Set on the dialog's box before it is
    // shown.
    static void leaveKeyboardUnder(QWidget* dialogBox);
    static bool leavesKeyboard(const QWidget* dialogBox);
};

} // namespace kit
