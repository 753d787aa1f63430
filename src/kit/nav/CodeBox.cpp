/*
 * Keeps two flags as dynamic properties on the widgets themselves: a code field, and a dialog box
 * that leaves such a field the keyboard. mark() also attaches a helper that focuses the field
 * after each show; within() finds a flagged field under a root, and canType() decides for both
 * whether it can take keys now.
 */
#include "kit/nav/CodeBox.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kit {

namespace {

constexpr const char* kMarked = "kitCodeBox";
constexpr const char* kLeavesKeyboard = "kitLeavesKeyboard";

// Gives the field the keyboard each time it shows. Asked after the show, so
// that the screen or dialog that shows it is in place (a dialog that keeps
// the keyboard refuses it then).
class TakesKeyboardOnShow : public QObject {
public:
    // A child of the field, so it goes when the field does.
    explicit TakesKeyboardOnShow(QWidget* field) : QObject(field) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            // By the time this runs the field may be deleted, hidden or disabled, so its state is
            // checked then.
            QTimer::singleShot(0, this, [field = QPointer<QWidget>(qobject_cast<QWidget*>(watched))] {
                if (field && CodeBox::canType(field) && !field->hasFocus())
                    field->setFocus(Qt::OtherFocusReason);
            });
        }
        return false;
    }
};

} // namespace

void CodeBox::mark(QWidget* field)
{
    // A second mark would add a second helper.
    if (!field || isMarked(field))
        return;
    field->setProperty(kMarked, true);
    new TakesKeyboardOnShow(field);
}

void CodeBox::leaveKeyboardUnder(QWidget* dialogBox)
{
    if (dialogBox)
        dialogBox->setProperty(kLeavesKeyboard, true);
}

bool CodeBox::leavesKeyboard(const QWidget* dialogBox)
{
    return dialogBox && dialogBox->property(kLeavesKeyboard).toBool();
}

bool CodeBox::isMarked(const QWidget* widget) { return widget && widget->property(kMarked).toBool(); }

bool CodeBox::canType(const QWidget* field)
{
    // isVisible() is also false when a parent is hidden, which rules out fields on hidden pages.
    if (!field || !field->isVisible() || !field->isEnabled() || field->focusPolicy() == Qt::NoFocus)
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return !line->isReadOnly();
    return true;
}

QWidget* CodeBox::within(const QWidget* root)
{
    if (!root)
        return nullptr;
    if (isMarked(root) && canType(root))
        return const_cast<QWidget*>(root);
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (isMarked(w) && canType(w))
            return w;
    }
    return nullptr;
}

} // namespace kit
