#pragma once

// Input as the window system delivers it: the events go to the window and Qt
// finds the receiver itself (the widget under the pointer, the widget that
// holds the keyboard), as for a real mouse, touch screen or keyboard-wedge
// scanner. Events sent to a chosen widget would skip exactly what these
// tests are about.

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace testsupport {

// A keyboard-wedge scanner: the code's keys, then Enter, to whatever holds
// the keyboard of `window`.
inline void scanInto(QWidget* window, const QString& code)
{
    QWindow* handle = window->windowHandle();
    for (const QChar c : code)
        QTest::keyClick(handle, c.toLatin1());
    QTest::keyClick(handle, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Pointer clicks at the middle of `target` on one input clock: each press
// and release comes `gapMs` after the event before it.
class ClickSequence {
public:
    explicit ClickSequence(QWidget* target)
        : handle_(target->window()->windowHandle())
        , at_(target->mapTo(target->window(), target->rect().center()))
        , time_(QTest::lastMouseTimestamp + QTest::mouseDoubleClickInterval)
    {
    }
    ~ClickSequence()
    {
        // Later clicks of the tests start a sequence of their own.
        QTest::lastMouseTimestamp = time_ + QTest::mouseDoubleClickInterval;
    }

    void press(int gapMs = 60) { send(QEvent::MouseButtonPress, Qt::LeftButton, gapMs); }
    void release(int gapMs = 60) { send(QEvent::MouseButtonRelease, Qt::NoButton, gapMs); }
    void click(int gapMs = 60)
    {
        press(gapMs);
        release();
    }

    // A fast double click: a click, `between` (what the first click opened
    // may be awaited there: the input's clock stands still), and a second
    // click within the double-click interval, for which Qt adds its
    // double-click event after the press.
    void doubleClick(const std::function<void()>& between = {})
    {
        click();
        if (between)
            between();
        click(90);
    }

private:
    void send(QEvent::Type type, Qt::MouseButtons buttons, int gapMs)
    {
        time_ += gapMs;
        QTest::lastMouseTimestamp = time_;
        qt_handleMouseEvent(handle_, at_, handle_->mapToGlobal(at_), buttons, Qt::LeftButton, type, Qt::NoModifier,
                            time_);
        QCoreApplication::processEvents();
    }

    QWindow* handle_;
    QPoint at_;
    int time_;
};

} // namespace testsupport
