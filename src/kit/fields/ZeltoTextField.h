#pragma once

#include "kit/theme/AppColorHelper.h"

#include <QColor>
#include <QLineEdit>
#include <QString>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

class QAction;

namespace kit {

// A field's text with its selection (a bare cursor when start == end).
struct TextEditingValue {
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;
    bool operator==(const TextEditingValue&) const = default;
};

// Reshapes an edit: given the value before and the value the edit would
// give, answers the value to keep. Formatters run on every edit, in order.
using TextInputFormatter = std::function<TextEditingValue(const TextEditingValue& oldValue, const TextEditingValue& newValue)>;

// At most `maxLength` characters: a longer edit is cut, or refused when the
// text was already full.
TextInputFormatter lengthLimitingFormatter(int maxLength);
// Digits 0-9 only: every other character of an edit is dropped.
TextInputFormatter digitsOnlyFormatter();

enum class TextInputAction { done, next, search, go, send };
enum class KeyboardType { text, number, phone, decimal };

struct ZeltoTextFieldOptions {
    QColor backgroundColor = Qt::white;
    std::optional<QString> defaultText;
    bool enabled = true;
    int fontWeight = 400;
    std::optional<TextStyle> hintStyle;
    std::optional<QString> hintText;
    std::vector<TextInputFormatter> inputFormatters;
    KeyboardType keyboardType = KeyboardType::text;
    std::optional<int> maxLength;
    double maxWidth = std::numeric_limits<double>::infinity();
    double minWidth = 0;
    std::function<void(const QString&)> onChanged;
    std::function<void()> onEditingComplete;
    std::function<void(bool)> onFocusChanged;
    std::function<void(const QString&)> onSubmitted;
    bool showClear = false;
    Qt::Alignment textAlign = Qt::AlignLeft;
    std::optional<QColor> textColor;
    TextInputAction textInputAction = TextInputAction::done;
};

// The kit's one-line text field: filled, borderless, with an optional clear
// icon, length limit, width bounds and focus callback. The field is its own
// controller: keyboards edit it with TextInputUtil. A field that is not
// enabled takes no input and shows it: grey text on a grey ground.
class ZeltoTextField : public QLineEdit {
    Q_OBJECT
public:
    static inline const QColor kReadOnlyBackground = QColor(0xF0, 0xF1, 0xF3);
    static inline const QColor kReadOnlyText = QColor(0x99, 0x99, 0x99);

    ZeltoTextField(double contentPadding, double fontSize, ZeltoTextFieldOptions options = {}, QWidget* parent = nullptr);

    const ZeltoTextFieldOptions& options() const { return options_; }
    // The owner rebuilt the field with new options: an unfocused field takes
    // the new default text (cursor at its end); a focused one keeps what was typed.
    void setOptions(ZeltoTextFieldOptions options);

    // The caller's formatters, then the length limit when there is one.
    std::vector<TextInputFormatter> buildInputFormatters() const;
    bool clearIconVisible() const;
    QAction* clearAction() const { return clear_; }
    // What a tap on the clear icon does.
    void tapClear();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyLook();
    void onEdited(const QString& text);
    void onReturn();
    void refreshClear();
    TextEditingValue currentValue() const;

    double padding_;
    double fontSize_;
    ZeltoTextFieldOptions options_;
    QAction* clear_ = nullptr;
    TextEditingValue last_;
    bool formatting_ = false;
};

} // namespace kit
