#pragma once

#include "core/Decimal.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "goods/PtypeTextField.h"
#include "kit/dialogs/ZeltoLabel.h"
#include "kit/fields/ZeltoCountStepper.h"

namespace sale {

struct CountStepperOptions {
    QString value;           // the quantity to show
    core::Decimal maxValue;  // the largest quantity; 0 makes the stepper read-only
    bool enable = true;      // whether the quantity may be changed
    std::function<void(const QString&)> onChange;
    // The quantity's decimal places; none: the company's quantity places.
    std::optional<int> afterPoint;
};

// The quantity control of a goods line: minus, a keypad number field, plus.
// The buttons step by one within 0 and the maximum and report the new text;
// typing in the field reports straight from the field. The owner stores the
// quantity and passes it back, and its value always wins. Read-only (not
// enabled, or a maximum of 0): a red label, no buttons.
class CountStepper : public QWidget {
    Q_OBJECT
public:
    explicit CountStepper(CountStepperOptions options, QWidget* parent = nullptr);

    // The owner's new parameters: the shown text becomes the new value.
    void setOptions(CountStepperOptions options);
    const CountStepperOptions& options() const { return options_; }

    // The text the stepper shows now.
    QString text() const { return text_; }
    bool editable() const;
    goods::PtypeTextField* field() const { return field_; }
    kit::StepperButton* addButton() const { return add_; }
    kit::StepperButton* subButton() const { return sub_; }
    kit::ZeltoPosLabel* label() const { return label_; }

private:
    void init();
    void rebuild();
    void onAddPressed();
    void onSubPressed();
    void clearFocus();
    void step(bool add);

    CountStepperOptions options_;
    QString text_;
    QPointer<goods::PtypeTextField> field_;
    QPointer<kit::StepperButton> add_;
    QPointer<kit::StepperButton> sub_;
    QPointer<kit::ZeltoPosLabel> label_;
    QWidget* body_ = nullptr;
};

} // namespace sale
