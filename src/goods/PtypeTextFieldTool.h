#pragma once

#include "core/Decimal.h"

#include <QString>
#include <optional>

namespace goods {

// The result of one keypad key on a number field.
struct EditingValue {
    int offset = 0;       // the new cursor; 0 puts the cursor at the end
    bool overMax = false; // the text was cut to the maximum
    bool changed = true;  // false: the key was dropped, text and cursor stay
};

// The text of a number field and its selection, as the keypad edits them.
struct EditingText {
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;
};

// The editing rules of the keypad number fields: one key (a digit, ".", a
// multi-digit key such as "00", or the empty text for delete) applied at the
// selection, with at most `afterPoint` decimals and at most `maxValue` (none:
// no maximum).
class PtypeTextFieldTool {
public:
    // Applies `key` to `value.text`; `cursorIndex` is the cursor the field
    // kept from the last key (what delete at the start leaves).
    static EditingValue specialTextFiledChangeValue(const QString& key, EditingText& value, int cursorIndex,
                                                    int afterPoint, const std::optional<core::Decimal>& maxValue);

    // The first part of `text` that reads as a number the field accepts with
    // `afterPoint` decimals: "105.123" with 2 gives "105.12", "012" gives "12",
    // a single digit gives nothing (empty text).
    static QString isChangeNum(const QString& text, int afterPoint);
    // The first match of `pattern` in `text`, else the empty text.
    static QString isChange(const QString& text, const QString& pattern);
};

} // namespace goods
