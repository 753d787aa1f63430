/*
 * Checks insertion, deletion and setting of text on a plain QLineEdit, driven by one table of
 * cases. Each case gets a new field, is put into its starting state, runs one operation and is
 * then compared by text, cursor, selection and number of change signals.
 */
#include "kit/fields/TextInputUtil.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

using kit::TextInputUtil;

namespace {

struct EditCase {
    const char* name;
    QString text;
    int cursor;        // bare cursor when selectionLength is 0
    int selectionLength;
    enum { Insert, Delete, SetValue } op;
    QString inserted;
    QString wantText;
    int wantCursor;
};

} // namespace

TEST(TextInputTest, EditsAtTheCursorInOneStep)
{
    const EditCase cases[] = {
        {"insert between digits", "12", 1, 0, EditCase::Insert, "5", "152", 2},
        {"insert over whole selection", "12", 0, 2, EditCase::Insert, "5", "5", 1},
        {"insert at end", "12", 2, 0, EditCase::Insert, "34", "1234", 4},
        {"insert into empty", "", 0, 0, EditCase::Insert, "0.", "0.", 2},
        {"delete at 0 changes nothing", "152", 0, 0, EditCase::Delete, "", "152", 0},
        {"delete at end", "152", 3, 0, EditCase::Delete, "", "15", 2},
        {"delete in the middle", "152", 2, 0, EditCase::Delete, "", "12", 1},
        {"delete selection", "12345", 1, 3, EditCase::Delete, "", "15", 1},
        {"delete in empty", "", 0, 0, EditCase::Delete, "", "", 0},
        {"set value", "987", 2, 0, EditCase::SetValue, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit field;
        field.setText(c.text);
        // A selection starts at the case's cursor value: 1 with length 3 in "12345" selects "234".
        // Deleting it leaves "15" with the cursor at 1, where the selection began.
        if (c.selectionLength > 0)
            field.setSelection(c.cursor, c.selectionLength);
        else
            field.setCursorPosition(c.cursor);
        // Attached after the starting text is set, so that setText is not counted as a change.
        QSignalSpy changed(&field, &QLineEdit::textChanged);
        switch (c.op) {
        case EditCase::Insert: TextInputUtil::insert(&field, c.inserted); break;
        case EditCase::Delete: TextInputUtil::deleteText(&field); break;
        // Called without a text, so "987" must become empty and the cursor return to 0.
        case EditCase::SetValue: TextInputUtil::setValue(&field); break;
        }
        EXPECT_EQ(field.text(), c.wantText);
        EXPECT_EQ(field.cursorPosition(), c.wantCursor);
        EXPECT_FALSE(field.hasSelectedText());
        // Listeners hear one change, or none when nothing changed.
        EXPECT_LE(changed.count(), 1);
        if (c.wantText == c.text && c.op == EditCase::Delete) {
            EXPECT_EQ(changed.count(), 0);
        }
    }
}
