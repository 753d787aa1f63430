/*
 * Each edit computes the whole new text and cursor from the field's current state and leaves the
 * writing to setWhole. A null field is ignored, and a deletion with nothing to remove sends no
 * textChanged.
 */
#include "kit/fields/TextInputUtil.h"

#include <QLineEdit>

namespace kit {

namespace {

void setWhole(QLineEdit* field, const QString& text, int cursor)
{
    // One update: the text and the cursor are written together, with the
    // field's signals blocked in between so listeners never see a stale cursor.
    const bool blocked = field->blockSignals(true);
    field->setText(text);
    // setText moves the cursor to the end, so the position must be set after it.
    field->setCursorPosition(cursor);
    field->blockSignals(blocked);
    // Sent by hand because the block swallowed setText's own signal; a field the caller had
    // already blocked stays silent here too.
    emit field->textChanged(text);
}

} // namespace

void TextInputUtil::insert(QLineEdit* field, const QString& text)
{
    if (!field)
        return;
    const QString old = field->text();
    int start = field->cursorPosition();
    int end = start;
    if (field->hasSelectedText()) {
        start = field->selectionStart();
        // With "23" selected in "1234", inserting "9" gives start 1 and end 3: the text becomes
        // "194", cursor at 2.
        end = start + int(field->selectedText().size());
    }
    start = std::clamp(start, 0, int(old.size()));
    end = std::clamp(end, start, int(old.size()));
    setWhole(field, old.left(start) + text + old.mid(end), start + int(text.size()));
}

void TextInputUtil::deleteText(QLineEdit* field)
{
    if (!field)
        return;
    const QString old = field->text();
    if (old.isEmpty())
        return;
    if (field->hasSelectedText()) {
        const int start = field->selectionStart();
        const int end = start + int(field->selectedText().size());
        setWhole(field, old.left(start) + old.mid(end), start);
        return;
    }
    const int cursor = std::clamp(field->cursorPosition(), 0, int(old.size()));
    if (cursor == 0)
        return;
    setWhole(field, old.left(cursor - 1) + old.mid(cursor), cursor - 1);
}

void TextInputUtil::setValue(QLineEdit* field)
{
    if (!field)
        return;
    setWhole(field, QString(), 0);
}

} // namespace kit
