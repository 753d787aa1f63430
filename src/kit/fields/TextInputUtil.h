#pragma once

#include <QString>

class QLineEdit;

namespace kit {

// Editing a field at its cursor, for the on-screen keyboards: each operation
// sets the field's text and cursor in one step.
class TextInputUtil {
public:
    // Replaces the selection (a bare cursor is an empty one) by `text`; the
    // cursor ends right after the inserted text.
    static void insert(QLineEdit* field, const QString& text);
    // Removes the selection, or the character before a bare cursor; nothing at
    // position 0 or in an empty field. The cursor ends where the removal began.
    static void deleteText(QLineEdit* field);
    // Empties the field, cursor at 0.
    static void setValue(QLineEdit* field);
};

} // namespace kit
