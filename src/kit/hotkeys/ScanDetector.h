#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QKeyEvent;
class QWidget;

namespace kit {

// How a keyboard-wedge scanner is told from a person at the keyboard, in
// one place. A scanner types its whole code and Enter a few milliseconds a
// key; a person, however fast, takes 60 ms and more from one key to the
// next, and types a quantity or an amount of a few keys. The keys are a
// scanner's code when every key of it and the Enter after it came at most
// `maxKeyGap` after the key before (on the keyboard's own clock, the time
// each key carries), and the code has at least `minCodeLength` characters.
// A key held down and repeating is never a scanner's.
struct ScannerSpeed {
    static constexpr std::chrono::milliseconds maxKeyGap{40};
    static constexpr int minCodeLength = 4;

    // Whether a key at `at` continues keys whose last came at `before`
    // (milliseconds of the keyboard's clock).
    static constexpr bool continues(quint64 before, quint64 at)
    {
        return at >= before && at - before <= quint64(maxKeyGap.count());
    }
    // Whether `length` characters typed at that speed make a code.
    static constexpr bool isCode(qsizetype length) { return length >= minCodeLength; }
};

// Tells a scanner's code from typing wherever it is aimed, so that the code
// reaches the scan and never lands in a quantity or an amount field. What a
// code means is the focused widget's declaration (ScannedCode.h), in every
// window of the till: the keys typed into a widget whose code is refused or
// scanned are held back while they come at a scanner's speed; a code field
// takes its keys as typed. Owners may also name the widgets they watch
// (`watch`), before any declaration. A code and its Enter at that speed go to
// the watch's `onCode` (the screen's scan, or the refusal) in place of the
// keys, and the Enter reaches nothing; any
// other keys reach their widget as typed, in their order, as soon as they
// cannot be a code: at a pause of `ScannerSpeed::maxKeyGap`, at a key of
// another kind (a slow one, a key held down, Backspace, a shortcut), at a
// press of the mouse or a touch anywhere, when the widget loses the focus,
// hides or goes, or when the window is left. Keys that carry no time of
// the keyboard (sent by the program itself) are never held.
//
// One detector serves the application (an event filter on it); a watch
// ends with its owner.
class ScanDetector : public QObject {
    Q_OBJECT
public:
    struct Watch {
        // Whether keys aimed at `receiver` are watched: the widget that holds
        // the keyboard, or the window itself while no widget of it does.
        std::function<bool(QWidget* receiver)> covers;
        // A scanner's code typed there, without its Enter.
        std::function<void(const QString& code)> onCode;
    };

    // Starts watching the application's keys, once: every declaration of
    // what a code means (ScannedCode.h) does, so the till listens from its
    // first field on (the login's).
    static void listen();
    // Watches for `owner`'s life. A newer watch comes before older ones.
    static void watch(QObject* owner, Watch watch);
    // Hands over at once what is held back.
    static void handOver();
    // The keys held back now (presses and releases).
    static int heldKeys();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScanDetector();
    static ScanDetector& instance();

    struct Entry {
        QPointer<QObject> owner;
        std::shared_ptr<Watch> watch;
    };

    // Whether a key may go on with the keys held (by its kind and time).
    bool goesOn(const QKeyEvent* key) const;
    bool keyPress(QWidget* receiver, QKeyEvent* key);
    bool keyRelease(QWidget* receiver, QKeyEvent* key);
    struct Found {
        std::shared_ptr<Watch> watch;
        QPointer<QObject> owner;
    };
    // The explicit watch that covers `receiver`, else what the widget that
    // holds the keyboard declared (kit/hotkeys/ScannedCode.h).
    Found watchOf(QWidget* receiver);
    void hold(QKeyEvent* key);
    void send();
    void replay();
    void clear();

    std::vector<Entry> watches_;
    // The keys held back, the widget they were aimed at and whose watch it is.
    QPointer<QWidget> target_;
    std::shared_ptr<Watch> targetWatch_;
    QPointer<QObject> targetOwner_;
    std::vector<std::unique_ptr<QKeyEvent>> held_;
    QString code_;
    quint64 lastAt_ = 0;
    // After a code: the release of its Enter is the code's too.
    QPointer<QWidget> enterReleaseOf_;
    bool sending_ = false;
    QTimer pause_;
    // A window's press that handed held keys over, and what followed it
    // from there, to go on once the keys' own work has run.
    QPointer<QObject> replayTo_;
    std::vector<std::unique_ptr<QEvent>> replay_;
};

} // namespace kit
