#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace kit {

// A widget dropped just below another one, like a drop-down list. One
// pop-up at a time for the whole program: while it is open a transparent
// mask over the window takes every tap beside it and closes it, so nothing
// below is reached.
class ZeltoPopWindow {
public:
    static ZeltoPopWindow& instance();

    // Shows `widget` with its top-left corner intervalLeft to the right of
    // the anchor's left edge and intervalTop below its bottom edge.
    static void show(QWidget* anchor, QWidget* widget, int intervalLeft = 0, int intervalTop = 0);
    // Removes the open pop-up; nothing when none is open.
    static void disMiss();
    // The window position of that point of `anchor`.
    static QPoint getPosition(const QWidget* anchor, int left, int top);

    bool isShowing() const { return entry_ != nullptr; }
    QWidget* mask() const { return entry_; }
    QColor maskColor() const { return maskColor_; }

private:
    QPointer<QWidget> entry_;
    QColor maskColor_ = Qt::transparent;
};

} // namespace kit
