#pragma once

#include "kit/fields/ZeltoTextField.h"

#include <QColor>
#include <QString>

#include <functional>
#include <limits>
#include <optional>

namespace kit {

// The number field's edit rule. Full-width digits read as digits and a comma
// as the point (core::typedNumber). Only digits and one point are kept; a
// leading point gets a "0" in front; `decimalCount` limits the places (0
// refuses the point, none sets no limit); an edit whose value exceeds a
// positive `max` is refused (0 or less: no maximum). A blank or "null" text
// passes as it is, so the field can be emptied.
TextInputFormatter numberFormat(std::optional<int> decimalCount, double max);

struct ZeltoNumberTextFieldOptions {
    QColor backgroundColor = Qt::white;
    std::optional<int> decimalCount;
    bool enabled = true;
    std::optional<int> fontWeight; // none: the normal weight
    double maxWidth = std::numeric_limits<double>::infinity();
    double minWidth = 0;
    std::function<void()> onEditingComplete;
    Qt::Alignment textAlign = Qt::AlignLeft;
    std::optional<QColor> textColor;
};

// The kit's field for quantities, prices, points and amounts: a
// ZeltoTextField without padding, hint or clear icon whose every edit goes
// through numberFormat. Like every kit field it is its own controller.
class ZeltoNumberTextField : public ZeltoTextField {
    Q_OBJECT
public:
    ZeltoNumberTextField(double fontSize, double max, std::function<void(const QString&)> onChanged,
                         ZeltoNumberTextFieldOptions options = {}, QWidget* parent = nullptr);

    double maximum() const { return max_; }
    const ZeltoNumberTextFieldOptions& numberOptions() const { return numberOptions_; }
    // The owner rebuilt the field with another maximum or other options (a
    // stepper whose bounds moved): the text stays, later edits follow the
    // new rule.
    void setNumberOptions(double max, ZeltoNumberTextFieldOptions options);

private:
    static ZeltoTextFieldOptions textOptions(double max, const ZeltoNumberTextFieldOptions& options,
                                             std::function<void(const QString&)> onChanged);

    double max_;
    ZeltoNumberTextFieldOptions numberOptions_;
    std::function<void(const QString&)> onChanged_;
};

} // namespace kit
