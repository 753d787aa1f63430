#include "kit/hotkeys/ScanDetector.h"

#include "kit/dialogs/ZeltoToast.h"
#include "kit/hotkeys/ScannedCode.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace kit {

namespace {

// A press, a move or a release of the mouse, a touch or a pen.
bool isPointer(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

bool isEnterKey(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// A key that only changes the others (Shift before a capital letter).
bool isModifierKey(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

// A key that types a character as a scanner does: no Control, Alt or Meta
// with it (a capital letter comes with Shift, a digit of the number pad
// with its modifier).
bool typesText(const QKeyEvent* key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

} // namespace

ScanDetector::ScanDetector()
{
    pause_.setSingleShot(true);
    pause_.setTimerType(Qt::PreciseTimer);
    pause_.setInterval(ScannerSpeed::maxKeyGap);
    connect(&pause_, &QTimer::timeout, this, &ScanDetector::send);
    if (auto* app = QCoreApplication::instance()) {
        setParent(app);
        app->installEventFilter(this);
    }
}

ScanDetector& ScanDetector::instance()
{
    static ScanDetector* detector = new ScanDetector; // lives as long as the application
    return *detector;
}

void ScanDetector::watch(QObject* owner, Watch watch)
{
    ScanDetector& d = instance();
    auto& all = d.watches_;
    all.erase(std::remove_if(all.begin(), all.end(), [](const Entry& e) { return !e.owner; }), all.end());
    all.insert(all.begin(), Entry{owner, std::make_shared<Watch>(std::move(watch))});
}

void ScanDetector::listen() { instance(); }

void ScanDetector::handOver() { instance().send(); }

int ScanDetector::heldKeys() { return int(instance().held_.size()); }

ScanDetector::Found ScanDetector::watchOf(QWidget* receiver)
{
    for (const Entry& e : watches_)
        if (e.owner && e.watch->covers && e.watch->covers(receiver))
            return {e.watch, e.owner};
    // What the field that holds the keyboard, or its screen, declared.
    CodeUse declared = codeUseOf(receiver);
    auto watch = std::make_shared<Watch>();
    switch (declared.use) {
    case ScannedCode::typed:
        return {};
    case ScannedCode::refused:
        // The code's keys never reach the field: it keeps what was typed.
        watch->onCode = [field = QPointer<QWidget>(receiver)](const QString&) {
            if (field)
                ZeltoToast::show(field, kCodeRefused);
        };
        return {watch, receiver};
    case ScannedCode::scanned:
        if (!declared.onCode)
            return {};
        watch->onCode = std::move(declared.onCode);
        return {watch, declared.declaredAt};
    }
    return {};
}

bool ScanDetector::eventFilter(QObject* watched, QEvent* event)
{
    if (sending_)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        // A key reaches the window first, then the widget that holds the
        // keyboard (or the window's own widget): that copy counts. A key that
        // cannot go on with the held ones lets them go on the window's copy,
        // before any filter acts on the widget's (a hotkey on them).
        if (!watched->isWidgetType()) {
            if (type == QEvent::KeyPress && !held_.empty() && !goesOn(static_cast<QKeyEvent*>(event)))
                send();
            return false;
        }
        auto* receiver = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        return type == QEvent::KeyPress ? keyPress(receiver, key) : keyRelease(receiver, key);
    }
    // A press that ended held keys is on its way again: what follows it from
    // its window comes after it.
    if (!replay_.empty() && watched == replayTo_ && isPointer(type)) {
        replay_.push_back(std::unique_ptr<QEvent>(event->clone()));
        event->accept();
        return true;
    }
    if (held_.empty())
        return false;
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        // Before the press reaches anything (its window's copy comes first):
        // what it does may read what was typed. The keys may redraw what lies
        // under the finger (a quantity's line, the rows after it, once the
        // work they queued has run): the window's press goes on only after
        // that, to whatever is under it then, so that it still does what it
        // was aimed at.
        if (!watched->isWidgetType()) {
            replayTo_ = watched;
            replay_.push_back(std::unique_ptr<QEvent>(event->clone()));
            send();
            QMetaObject::invokeMethod(this, &ScanDetector::replay, Qt::QueuedConnection);
            event->accept();
            return true;
        }
        send();
        break;
    case QEvent::Wheel:
        send();
        break;
    case QEvent::FocusAboutToChange:
    case QEvent::FocusOut:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::DeferredDelete:
        if (watched == target_)
            send();
        break;
    case QEvent::WindowDeactivate:
        if (target_ && watched == target_->window())
            send();
        break;
    default:
        break;
    }
    return false;
}

bool ScanDetector::goesOn(const QKeyEvent* key) const
{
    const quint64 at = key->timestamp();
    if (at == 0 || key->isAutoRepeat())
        return false;
    if (isModifierKey(key))
        return true;
    if (!ScannerSpeed::continues(lastAt_, at))
        return false;
    return typesText(key) || (isEnterKey(key) && ScannerSpeed::isCode(code_.size()));
}

bool ScanDetector::keyPress(QWidget* receiver, QKeyEvent* key)
{
    enterReleaseOf_ = nullptr;
    // Keys for another widget come after those held for this one.
    if (!held_.empty() && receiver != target_)
        send();
    const quint64 at = key->timestamp();
    // A key sent by the program itself has no time to judge by.
    if (at == 0) {
        send();
        return false;
    }
    if (isModifierKey(key)) {
        if (held_.empty())
            return false;
        hold(key);
        return true;
    }
    if (isEnterKey(key)) {
        if (held_.empty())
            return false;
        const bool code = !key->isAutoRepeat() && ScannerSpeed::continues(lastAt_, at)
            && ScannerSpeed::isCode(code_.size()) && targetOwner_;
        if (!code) {
            send();
            return false;
        }
        // A scanner's code: its keys and its Enter go to the watch, not to
        // the widget.
        const std::shared_ptr<Watch> watch = targetWatch_;
        const QString text = code_;
        enterReleaseOf_ = receiver;
        pause_.stop();
        held_.clear();
        clear();
        key->accept();
        if (watch->onCode)
            watch->onCode(text);
        return true;
    }
    if (typesText(key) && !key->isAutoRepeat()) {
        if (!held_.empty() && !ScannerSpeed::continues(lastAt_, at))
            send();
        if (held_.empty()) {
            Found found = watchOf(receiver);
            if (!found.watch)
                return false;
            target_ = receiver;
            targetWatch_ = std::move(found.watch);
            targetOwner_ = found.owner;
        }
        hold(key);
        code_ += key->text();
        lastAt_ = at;
        pause_.start();
        return true;
    }
    // Any other key (Backspace, a shortcut, a key held down): what was held
    // goes first.
    send();
    return false;
}

bool ScanDetector::keyRelease(QWidget* receiver, QKeyEvent* key)
{
    if (enterReleaseOf_ && receiver == enterReleaseOf_ && isEnterKey(key)) {
        enterReleaseOf_ = nullptr;
        key->accept();
        return true;
    }
    if (held_.empty() || receiver != target_)
        return false;
    hold(key);
    return true;
}

void ScanDetector::hold(QKeyEvent* key)
{
    held_.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(key->clone())));
    // Taken: it goes no further, not to the widget's parents either.
    key->accept();
}

void ScanDetector::send()
{
    pause_.stop();
    if (held_.empty()) {
        clear();
        return;
    }
    const std::vector<std::unique_ptr<QKeyEvent>> keys = std::move(held_);
    held_.clear();
    const QPointer<QWidget> to = target_;
    clear();
    sending_ = true;
    for (const auto& key : keys) {
        if (!to)
            break;
        QCoreApplication::sendEvent(to, key.get());
    }
    sending_ = false;
}

void ScanDetector::replay()
{
    std::vector<std::unique_ptr<QEvent>> events = std::move(replay_);
    replay_.clear();
    const QPointer<QObject> to = replayTo_;
    replayTo_ = nullptr;
    const bool wasSending = std::exchange(sending_, true);
    for (const auto& e : events) {
        if (!to)
            break;
        QCoreApplication::sendEvent(to, e.get());
    }
    sending_ = wasSending;
}

void ScanDetector::clear()
{
    target_ = nullptr;
    targetWatch_.reset();
    targetOwner_ = nullptr;
    code_.clear();
    lastAt_ = 0;
}

} // namespace kit
