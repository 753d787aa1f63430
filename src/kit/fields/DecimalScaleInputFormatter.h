#pragma once

#include "core/MathUtil.h"
#include "kit/fields/ZeltoTextField.h"

namespace kit {

// The edit rule of amount fields that always hold a number: an emptied field
// shows "0", leading zeros go, the places are cut to `scale` and a value
// above `max` becomes `max` in its printed form. An edit that is not a number
// (a letter, a lone point, a point where no places are allowed) is refused;
// full-width digits and a comma are read first (core::typedNumber).
// The cursor always ends at the end of the text.
struct DecimalScaleInputFormatter {
    int scale = 0;                  // places allowed; a negative value counts as 0
    bool removeZero = true;         // whether leading zeros are removed
    core::PrintedValue max = -1;    // a negative value: no maximum

    TextEditingValue format(const TextEditingValue& oldValue, const TextEditingValue& newValue) const;
    TextEditingValue operator()(const TextEditingValue& oldValue, const TextEditingValue& newValue) const
    {
        return format(oldValue, newValue);
    }
};

} // namespace kit
