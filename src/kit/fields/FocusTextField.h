#pragma once

#include "kit/fields/ZeltoTextField.h"

#include <QMargins>
#include <QWidget>

class QLineEdit;

namespace kit {

struct FocusTextFieldOptions {
    QString label;                 // the hint reads "请输入" + label
    std::optional<QString> hint;   // a hint of the caller's own, in place of "请输入" + label
    QString value;
    bool obscure = false;          // passwords
    KeyboardType keyboardType = KeyboardType::text;
    QWidget* trailing = nullptr;   // shown beside the input
    std::vector<TextInputFormatter> inputFormatters;
    QWidget* icon = nullptr;       // shown before the text
    std::optional<TextStyle> textStyle;
    QMargins margin;
    QMargins padding;
    std::optional<QColor> borderColor;
    double borderWidth = 1;
    std::function<void(const QString&)> onChanged;
};

// The bordered input row of the login screen: icon, input and an optional
// trailing control in a white box with corners of radius 4.
class FocusTextField : public QWidget {
    Q_OBJECT
public:
    explicit FocusTextField(FocusTextFieldOptions options, QWidget* parent = nullptr);

    QString value() const { return options_.value; }
    // Sets the text (cursor at its end) without reporting it.
    void setValue(const QString& value);
    QLineEdit* input() const { return input_; }
    bool hasInputFocus() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusTextFieldOptions options_;
    QLineEdit* input_ = nullptr;
    TextEditingValue last_;
};

} // namespace kit
