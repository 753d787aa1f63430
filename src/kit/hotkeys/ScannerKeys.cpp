#include "kit/hotkeys/ScannerKeys.h"

#include "kit/hotkeys/ScannedCode.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace kit {

ScannerKeys::ScannerKeys(QWidget* screen, std::function<void(QString code)> onCode)
    : QObject(screen)
    , screen_(screen)
    , onCode_(std::move(onCode))
{
}

ScannerKeys::~ScannerKeys()
{
    if (!window_)
        return;
    window_->removeEventFilter(this);
    if (holds_ > 0)
        undeclareCodes(window_);
}

ScannerKeys::Hold ScannerKeys::hold()
{
    // The window is the one the screen is on now: keys that no widget takes
    // travel up to it.
    if (holds_++ == 0 && screen_) {
        QWidget* window = screen_->window();
        if (window != window_) {
            if (window_)
                window_->removeEventFilter(this);
            window_ = window;
            window_->installEventFilter(this);
        }
        // The keys of a code typed while held are this screen's to gather,
        // whatever of the window holds the keyboard.
        declareCodes(window_, ScannedCode::typed);
    }
    QPointer<ScannerKeys> self(this);
    return Hold(nullptr, [self](void*) {
        if (self)
            self->released();
    });
}

void ScannerKeys::released()
{
    if (--holds_ > 0)
        return;
    holds_ = 0;
    undeclareCodes(window_);
    // A code cut short by the release is no code.
    typed_.clear();
    if (!waiting_.isEmpty())
        QTimer::singleShot(0, this, [this] { handOn(); });
}

void ScannerKeys::handOn()
{
    // The next code only once the one before is done with (its own hold).
    if (holds_ > 0 || waiting_.isEmpty() || !onCode_)
        return;
    onCode_(waiting_.takeFirst());
    if (holds_ == 0 && !waiting_.isEmpty())
        QTimer::singleShot(0, this, [this] { handOn(); });
}

bool ScannerKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || holds_ == 0 || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (typed_.isEmpty())
            return false;
        waiting_.append(typed_);
        typed_.clear();
        return true;
    }
    const QString text = key->text();
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); }))
        return false;
    typed_ += text;
    return true;
}

} // namespace kit
