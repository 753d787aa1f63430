#pragma once

#include "core/Decimal.h"
#include "kit/fields/ZeltoTextField.h"

#include <QMetaObject>
#include <functional>
#include <optional>

namespace goods {

struct PtypeTextFieldOptions {
    QString textString; // shown whenever the field does not hold the focus
    QColor textColor = Qt::black;
    std::function<void(const QString&)> onChange; // each change while focused
    int afterPoint = 0;                           // 0 or less: no decimal point
    // None: the company's largest value (a configured 0 or less sets no limit).
    std::optional<core::Decimal> maxValue;
    bool enable = true;
    QString tips; // empty: "已达最大值!"
    Qt::Alignment textAlign = Qt::AlignRight;
};

// The number field of the on-screen keypads. It never opens a soft keyboard:
// while it holds the focus it takes each key of the keypad bus and edits its
// text by PtypeTextFieldTool; a real keyboard goes through the decimal-scale
// rule. Without the focus it shows its owner's value.
class PtypeTextField : public kit::ZeltoTextField {
    Q_OBJECT
public:
    explicit PtypeTextField(PtypeTextFieldOptions options, QWidget* parent = nullptr);
    ~PtypeTextField() override;

    // The owner rebuilt the field: an unfocused field shows the new value.
    void setFieldOptions(PtypeTextFieldOptions options);
    const PtypeTextFieldOptions& fieldOptions() const { return options_; }
    std::optional<core::Decimal> effectiveMax() const { return max_; }
    int cursorIndex() const { return cursorIndex_; }

    static inline const QString defaultTips = QStringLiteral("已达最大值!");

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void controllerMax();
    void initSelection();
    void onKey(const QString& key);

    PtypeTextFieldOptions options_;
    std::optional<core::Decimal> max_;
    int cursorIndex_ = 0;
    bool askedFocus_ = false;
    QMetaObject::Connection busConnection_;
};

} // namespace goods
