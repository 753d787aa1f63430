#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

namespace shell {

// The platform's soft keyboard. Requests go through the messenger below,
// which may keep them from the platform.
class PlatformTextInput {
public:
    virtual ~PlatformTextInput() = default;
    virtual void send(const QString& method) = 0;
};

// The focus wish of a field: while hideKeyboard is true no automatic
// "TextInput.show" reaches the platform.
class KeyboardHiddenFocusNode {
public:
    bool hideKeyboard = true;
};

// Every text-input request of the application passes here. "TextInput.show"
// is swallowed while the focused field is a keyboard-hidden one whose node
// hides the keyboard, or the scanner's capture field; a node that lets the
// keyboard show does so once and hides it again. Everything else passes.
class TextInputBinaryMessenger {
public:
    static TextInputBinaryMessenger& instance();

    // True when the request reached the platform.
    bool send(const QString& method);

    void setPlatform(PlatformTextInput* platform) { platform_ = platform; }
    // The capture field of the keyboard-wedge scanner facility.
    void setScannerCaptureWidget(QWidget* widget) { scannerCapture_ = widget; }

private:
    PlatformTextInput* platform_ = nullptr;
    QPointer<QWidget> scannerCapture_;
};

// The application binding: installs the messenger as the way of every
// text-input request (the platform's own requests on focus and tap are
// routed through it). Off the Windows road only.
class TextInputBinding {
public:
    static void ensureInitialized();
    static bool installed();
};

struct KeyboardHiddenFieldOptions {
    std::function<void()> onTap;                 // replaces the field's own tap
    KeyboardHiddenFocusNode* focusNode = nullptr;
    QString hintText;
    std::function<void(const QString&)> onSubmitted;
    std::function<bool()> showKeyboardOnTap;     // false keeps the keyboard away
    bool clearOnSubmit = false;
    bool showClearButton = false;
    bool enabled = true;
};

// A text field that shows the soft keyboard only when the cashier taps it:
// getting the focus otherwise (autofocus, a program, a scan) shows none.
class KeyboardHiddenTextField : public QLineEdit {
    Q_OBJECT
public:
    using Options = KeyboardHiddenFieldOptions;
    explicit KeyboardHiddenTextField(Options options = {}, QWidget* parent = nullptr);

    KeyboardHiddenFocusNode* focusNode() const { return node_; }
    bool focused() const { return focused_; }
    bool hasText() const { return hasText_; }
    // The clear icon is shown.
    bool clearButtonShown() const;
    void onCancel();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateClear();

    Options options_;
    KeyboardHiddenFocusNode ownNode_;
    KeyboardHiddenFocusNode* node_;
    bool focused_ = false;
    bool hasText_ = false;
    QAction* clear_ = nullptr;
    QPointer<QWidget> watchedWindow_;
};

// A value holder whose value can be replaced without telling its listeners.
template <class T>
class InterceptValueNotifier {
public:
    explicit InterceptValueNotifier(T value) : value_(std::move(value)) {}

    const T& value() const { return value_; }
    void setValue(T v)
    {
        if (v == value_)
            return;
        value_ = std::move(v);
        notifyListeners();
    }
    void setValueWithoutNotify(T v)
    {
        intercept = true;
        setValue(std::move(v));
        intercept = false;
    }
    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void notifyListeners()
    {
        if (intercept)
            return;
        for (const auto& l : listeners_)
            l();
    }

    bool intercept = false;

private:
    T value_;
    std::vector<std::function<void()>> listeners_;
};

} // namespace shell
