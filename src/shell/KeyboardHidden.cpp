/*
 * Decides when the soft keyboard may appear for a text field. Show requests go through
 * TextInputBinaryMessenger::send, which looks at the focused widget and, for a
 * KeyboardHiddenTextField, at hideKeyboard in its focus node. A tap clears that flag, the next
 * show request is let through and sets it again, and a window resize sets it too; while it is set,
 * gaining the focus raises no keyboard. The binding, installed off Windows, routes the toolkit's
 * own requests and those of focus changes the same way.
 */
#include "shell/KeyboardHidden.h"

#include "kit/icons/IconFont.h"
#include "kit/theme/PlatformUtil.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>

namespace shell {

namespace {

bool g_bindingInstalled = false;

// The platform's own input method.
class QtPlatformTextInput : public PlatformTextInput {
public:
    void send(const QString& method) override
    {
        if (method == QLatin1String("TextInput.show"))
            QGuiApplication::inputMethod()->show();
        else if (method == QLatin1String("TextInput.hide"))
            QGuiApplication::inputMethod()->hide();
    }
};

// Routes the toolkit's own keyboard requests (a tap on a field) through the
// messenger.
class SoftwareInputPanelFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Consumed even when the messenger refuses: passed on, the request could still raise the
        // keyboard. Requests to other widgets are left alone.
        if (event->type() == QEvent::RequestSoftwareInputPanel && qobject_cast<KeyboardHiddenTextField*>(watched)) {
            TextInputBinaryMessenger::instance().send(QStringLiteral("TextInput.show"));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The application icon set's "shanchu_2" at 18 in its own colours.
QIcon clearIcon()
{
    return QIcon(kit::IconFont::pixmap(kit::IconNames::shanchu_2, 18));
}

} // namespace

// Checked on each call: a platform already set is kept, and an empty one gets the default.
TextInputBinaryMessenger& TextInputBinaryMessenger::instance()
{
    static TextInputBinaryMessenger messenger;
    static QtPlatformTextInput platform;
    if (!messenger.platform_)
        messenger.platform_ = &platform;
    return messenger;
}

bool TextInputBinaryMessenger::send(const QString& method)
{
    // Only show requests are gated; a hide goes straight to the platform.
    if (method == QLatin1String("TextInput.show")) {
        QWidget* focus = QApplication::focusWidget();
        if (auto* field = qobject_cast<KeyboardHiddenTextField*>(focus)) {
            auto* node = field->focusNode();
            if (node->hideKeyboard)
                return false;
            // Shows this one time.
            node->hideKeyboard = true;
        } else if (focus && focus == scannerCapture_) {
            // The capture widget may hold the focus without raising a keyboard.
            return false;
        }
    }
    if (platform_)
        platform_->send(method);
    return true;
}

void TextInputBinding::ensureInitialized()
{
    // On Windows the flag stays false, so focusInEvent sends nothing there and only a tap asks for
    // the keyboard.
    if (g_bindingInstalled || kit::PlatformUtil::isWindows())
        return;
    g_bindingInstalled = true;
    // Needs an existing application object, which also owns the filter.
    qApp->installEventFilter(new SoftwareInputPanelFilter(qApp));
}

bool TextInputBinding::installed()
{
    return g_bindingInstalled;
}

// The node is read from options_, since the parameter has been moved from, so options_ must be
// initialised before node_. A node passed in is not owned and must outlive the field.
KeyboardHiddenTextField::KeyboardHiddenTextField(Options options, QWidget* parent)
    : QLineEdit(parent), options_(std::move(options)), node_(options_.focusNode ? options_.focusNode : &ownNode_)
{
    setPlaceholderText(options_.hintText);
    setEnabled(options_.enabled);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        hasText_ = !t.isEmpty();
        updateClear();
    });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        // Taken before the handler runs, which may itself change the field; the clearing comes
        // last, so the handler still finds the text in place.
        const QString submitted = text();
        if (options_.onSubmitted)
            options_.onSubmitted(submitted);
        if (options_.clearOnSubmit)
            setText(QString());
    });
    if (options_.showClearButton) {
        clear_ = addAction(clearIcon(), QLineEdit::TrailingPosition);
        connect(clear_, &QAction::triggered, this, &KeyboardHiddenTextField::onCancel);
    }
    updateClear();
    // Focused on its first display.
    setFocus(Qt::OtherFocusReason);
}

bool KeyboardHiddenTextField::clearButtonShown() const
{
    return clear_ && clear_->isVisible();
}

void KeyboardHiddenTextField::onCancel()
{
    // setText signals only a real change, so the flag and the icon are also brought up to date
    // directly.
    setText(QString());
    hasText_ = false;
    updateClear();
}

void KeyboardHiddenTextField::updateClear()
{
    // The icon needs the focus as well as a text: a filled field loses it on focus out and regains
    // it on focus in.
    if (clear_)
        clear_->setVisible(options_.showClearButton && focused_ && hasText_);
}

void KeyboardHiddenTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    focused_ = true;
    updateClear();
    // The platform asks for its keyboard whenever a field gets the focus;
    // the messenger decides.
    if (TextInputBinding::installed())
        TextInputBinaryMessenger::instance().send(QStringLiteral("TextInput.show"));
}

void KeyboardHiddenTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    focused_ = false;
    updateClear();
}

void KeyboardHiddenTextField::mousePressEvent(QMouseEvent* event)
{
    // A tap handler replaces the usual press entirely: no cursor move and no keyboard request from
    // here.
    if (options_.onTap) {
        options_.onTap();
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
    // Without a callback the keyboard is allowed. A false answer still gives the focus but leaves
    // hideKeyboard as it was.
    if (options_.showKeyboardOnTap && !options_.showKeyboardOnTap()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    // Cleared before setFocus, because gaining the focus may already send a show request. That one
    // then uses up the permission and the send below is refused, so one tap shows the keyboard
    // once.
    node_->hideKeyboard = false;
    setFocus(Qt::MouseFocusReason);
    TextInputBinaryMessenger::instance().send(QStringLiteral("TextInput.show"));
}

void KeyboardHiddenTextField::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    // The field may have moved to another window since it was last shown; the filter follows it.
    if (window() != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
}

// Receives the window's events through the filter set in showEvent. A resize withdraws a
// permission not yet used, so the next show request needs a new tap.
bool KeyboardHiddenTextField::eventFilter(QObject* watched, QEvent* event)
{
    // The soft keyboard opening or closing changes the window's metrics.
    if (watched == watchedWindow_ && event->type() == QEvent::Resize)
        node_->hideKeyboard = true;
    return QLineEdit::eventFilter(watched, event);
}

} // namespace shell
