#pragma once

// Keys as a keyboard or a keyboard-wedge scanner sends them: each press and
// release goes to the window, which hands it to the widget that holds the
// keyboard (or keeps it when none does), and carries its time on the
// keyboard's clock, as the window system stamps it. A scanner types its code
// and Enter back to back, a few milliseconds a key; a person, however fast,
// 60 ms and more from one key to the next. Between two calls the clock goes
// on as the test's own time does; within a call each key comes the gap
// given after the one before.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace testsupport {

class KeysAtPace {
public:
    static constexpr int kScannerGapMs = 3;
    static constexpr int kPersonGapMs = 70;

    explicit KeysAtPace(QWidget* window) : handle_(window->window()->windowHandle()) {}

    // `text` typed, each key `gapMs` after the one before. With `realPause`
    // the test waits that long before each key too, so that the till's own
    // timers run between the keys as they would; without it the keys come
    // one after the other with nothing run between them, as a scanner's do.
    void type(const QString& text, int gapMs, bool realPause = false)
    {
        startBurst();
        for (const QChar c : text)
            key(keyOf(c), QString(c), gapMs, realPause);
        QCoreApplication::processEvents();
    }
    void enter(int gapMs, bool realPause = false)
    {
        startBurst();
        key(Qt::Key_Return, QStringLiteral("\r"), gapMs, realPause);
        QCoreApplication::processEvents();
    }
    // A key without text (Backspace, Escape).
    void press(Qt::Key k, int gapMs, bool realPause = false)
    {
        startBurst();
        key(k, QString(), gapMs, realPause);
        QCoreApplication::processEvents();
    }
    // A key held down: its first press and `repeats` repeats, `gapMs` apart.
    void holdDown(QChar c, int repeats, int gapMs)
    {
        startBurst();
        key(keyOf(c), QString(c), gapMs, false);
        for (int i = 0; i < repeats; ++i)
            key(keyOf(c), QString(c), gapMs, false, true);
        QCoreApplication::processEvents();
    }
    // `text` and Enter, each key `gapMs` after the one before, in one call.
    void typeLine(const QString& text, int gapMs, bool realPause = false)
    {
        startBurst();
        for (const QChar c : text)
            key(keyOf(c), QString(c), gapMs, realPause);
        key(Qt::Key_Return, QStringLiteral("\r"), gapMs, realPause);
        QCoreApplication::processEvents();
    }
    // A scanner's code and its Enter.
    void scan(const QString& code) { typeLine(code, kScannerGapMs); }

private:
    static Qt::Key keyOf(QChar c)
    {
        const QChar upper = c.toUpper();
        if ((upper >= u'0' && upper <= u'9') || (upper >= u'A' && upper <= u'Z'))
            return Qt::Key(upper.unicode());
        return Qt::Key_unknown;
    }
    // The keyboard's clock goes on while the test does other things: what
    // is typed next comes that much later.
    static quint64 now()
    {
        static QElapsedTimer since;
        if (!since.isValid())
            since.start();
        return kClockStart + quint64(since.elapsed());
    }
    static void startBurst() { clock_ = std::max(clock_, now()); }
    void key(Qt::Key k, const QString& text, int gapMs, bool realPause, bool repeat = false)
    {
        clock_ += quint64(gapMs);
        if (realPause) {
            QTest::qWait(gapMs);
            clock_ = std::max(clock_, now());
        }
        send(QEvent::KeyPress, k, text, repeat);
        send(QEvent::KeyRelease, k, text, repeat);
    }
    void send(QEvent::Type type, Qt::Key k, const QString& text, bool repeat)
    {
        if (!handle_)
            return;
        QKeyEvent event(type, k, Qt::NoModifier, text, repeat);
        event.setTimestamp(clock_);
        QCoreApplication::sendEvent(handle_, &event);
    }

    QWindow* handle_;
    // The keyboard's clock only goes forward, across tests too.
    static constexpr quint64 kClockStart = 10'000'000;
    static inline quint64 clock_ = kClockStart;
};

} // namespace testsupport
