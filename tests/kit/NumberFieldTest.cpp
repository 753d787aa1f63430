/*
 * Checks what the number fields accept, keystroke by keystroke, and what text, cursor and change
 * reports follow. A test builds a field, hands it to NumberFieldWindow, which shows, focuses and
 * from then on owns it, and sends real key events. The table tests use typeEach() to record the
 * text after every key, so a refused key shows up as a repeated text. Two rule sets are covered:
 * ZeltoNumberTextField refuses a key that would pass its maximum, while DecimalScaleInputFormatter
 * puts the maximum in place of the text. The paste test goes through the application's clipboard,
 * so it sets the clipboard right before each paste.
 */
#include "kit/fields/DecimalScaleInputFormatter.h"
#include "kit/fields/ZeltoNumberTextField.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace kit;

namespace {

// A shown, active window holding one field with the focus, so that key
// events reach it as they do on the till.
struct NumberFieldWindow {
    QWidget window;
    // Must stay declared after window, whose address it takes while the members are initialised.
    // The window owns the layout and deletes it.
    QVBoxLayout* layout = new QVBoxLayout(&window);
    explicit NumberFieldWindow(QLineEdit* field)
    {
        // Adding the field to the layout makes it a child of window, so the callers' plain `new`
        // needs no delete and the pointer is dead once the host is gone.
        layout->addWidget(field);
        window.resize(400, 120);
        window.show();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window);
        // A widget has the focus only while its window is the active one, so this comes after the
        // wait for activation.
        field->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
};

// Types `keys` one at a time ('<' is Backspace) and answers the text after each.
std::vector<QString> typeEach(QLineEdit* field, const QString& keys)
{
    std::vector<QString> seen;
    for (QChar c : keys) {
        if (c == u'<')
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, QString(c));
        // One entry per key, also when the key changed nothing; the expected lists must therefore
        // be as long as the key string.
        seen.push_back(field->text());
    }
    return seen;
}

struct NumberKeysCase {
    const char* name;
    // An empty value and 0 differ: empty puts no limit on the places, 0 allows no point at all.
    // With 0 the keys "1.2" give "1", "1", "12", since the point is dropped and the 2 still lands.
    std::optional<int> decimalCount;
    // 0 switches the maximum off. Otherwise a key that would pass it is refused and the text
    // stays: with 99, the last key of "100" leaves "10", and the 5 of "99.5" leaves "99.".
    double max;
    const char* keys;
    std::vector<QString> shown; // the text after each key
};

} // namespace

TEST(NumberFieldTest, KeysFollowPlacesPointsAndMaximum)
{
    const std::vector<NumberKeysCase> cases = {
        {"two places", 2, 0, "1.234", {"1", "1.", "1.2", "1.23", "1.23"}},
        {"second point refused", 2, 0, "1.2.", {"1", "1.", "1.2", "1.2"}},
        {"point into empty", 2, 0, ".5", {"0.", "0.5"}},
        {"no places", 0, 0, "1.2", {"1", "1", "12"}},
        {"no limit on places", std::nullopt, 0, "1.23456.", {"1", "1.", "1.2", "1.23", "1.234", "1.2345", "1.23456", "1.23456"}},
        {"maximum 99", std::nullopt, 99, "991", {"9", "99", "99"}},
        {"maximum 99 refuses 100", std::nullopt, 99, "100", {"1", "10", "10"}},
        {"maximum 99 with places", 2, 99, "99.5", {"9", "99", "99.", "99."}},
        {"maximum 0 is no maximum", std::nullopt, 0, "123456789", {"1", "12", "123", "1234", "12345", "123456", "1234567", "12345678", "123456789"}},
        {"deleting the last digit empties", 2, 0, "5<", {"5", ""}},
        {"letters dropped", 2, 0, "1a", {"1", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the host because the field's callback writes to it by reference; the
        // host, and the field with it, is destroyed first.
        std::vector<QString> reported;
        ZeltoNumberTextFieldOptions o;
        o.decimalCount = c.decimalCount;
        auto* field = new ZeltoNumberTextField(16, c.max, [&](const QString& t) { reported.push_back(t); }, o);
        NumberFieldWindow host(field);
        EXPECT_EQ(typeEach(field, QString::fromUtf8(c.keys)), c.shown);
        // Every change the field kept was reported, in order, and nothing else.
        std::vector<QString> changes;
        // Starts as the empty text the field has at first, so only real changes are collected.
        // "1.2." shows "1", "1.", "1.2", "1.2" and yields three reports; "5<" yields two, as
        // emptying the field is a change too.
        QString last;
        for (const auto& t : c.shown)
            if (t != last)
                changes.push_back(last = t);
        EXPECT_EQ(reported, changes);
    }
}

TEST(NumberFieldTest, PointIntoEmptyFieldPutsCursorAtEnd)
{
    ZeltoNumberTextFieldOptions o;
    o.decimalCount = 2;
    auto* field = new ZeltoNumberTextField(16, 0, {}, o);
    NumberFieldWindow host(field);
    QTest::keyClick(field, Qt::Key_Period);
    EXPECT_EQ(field->text(), "0.");
    // One key put in two characters, so the cursor has to stand behind both. Left at 1, the 7
    // typed next would give "07." instead of "0.7".
    EXPECT_EQ(field->cursorPosition(), 2);
    QTest::keyClicks(field, "7");
    EXPECT_EQ(field->text(), "0.7");
}

TEST(NumberFieldTest, PasteKeepsDigitsAndTheOldCursor)
{
    auto* field = new ZeltoNumberTextField(16, 0, {}, {});
    NumberFieldWindow host(field);
    QApplication::clipboard()->setText(QStringLiteral("1a2b3"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "123");
    // The pasted text was filtered, and the cursor stays where it was before the paste, not behind
    // the new digits.
    EXPECT_EQ(field->cursorPosition(), 0);

    // A paste of two points into a field with places keeps neither a second
    // point nor a place too many.
    ZeltoNumberTextFieldOptions two;
    two.decimalCount = 2;
    auto* places = new ZeltoNumberTextField(16, 0, {}, two);
    NumberFieldWindow other(places);
    QApplication::clipboard()->setText(QStringLiteral("1.2.3"));
    QTest::keyClick(places, Qt::Key_V, Qt::ControlModifier);
    // Everything from the second point on is cut. Dropping just the point would have given "1.23".
    EXPECT_EQ(places->text(), "1.2");
}

TEST(NumberFieldTest, ShowsNoClearButton)
{
    // A tap on a clear button would empty a quantity: the number field has none.
    auto* field = new ZeltoNumberTextField(16, 0, {}, {});
    // Text and focus together are what makes a clear button appear on the plain field below, so
    // the check is made under the conditions where one would show.
    field->setText(QStringLiteral("12"));
    NumberFieldWindow host(field);
    ASSERT_TRUE(field->hasFocus());
    for (auto* button : field->findChildren<QToolButton*>())
        EXPECT_FALSE(button->isVisible());

    // A field that has one shows it only while focused and not empty.
    ZeltoTextFieldOptions o;
    o.showClear = true;
    auto* plain = new ZeltoTextField(0, 16, o);
    NumberFieldWindow other(plain);
    const auto buttons = plain->findChildren<QToolButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    // The field has the focus here but is still empty, and both are needed for the button.
    EXPECT_FALSE(buttons.front()->isVisible());
    QTest::keyClicks(plain, "a");
    EXPECT_TRUE(buttons.front()->isVisible());
    QTest::mouseClick(buttons.front(), Qt::LeftButton);
    EXPECT_EQ(plain->text(), "");
    EXPECT_FALSE(buttons.front()->isVisible());
}

TEST(NumberFieldTest, NewMaximumRulesLaterEditsAndKeepsTheText)
{
    auto* field = new ZeltoNumberTextField(16, 50, {}, {});
    NumberFieldWindow host(field);
    QTest::keyClicks(field, "45");
    EXPECT_EQ(field->text(), "45");
    // The new maximum is not applied to the text already there: 45 stays although it is above 5.
    field->setNumberOptions(5, {});
    EXPECT_EQ(field->text(), "45");
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, "6");
    // Two Backspaces took 45 through 4 to empty, then 6 was refused as above 5. The 5 typed next
    // is taken, so the maximum itself is allowed.
    EXPECT_EQ(field->text(), "");
    QTest::keyClicks(field, "5");
    EXPECT_EQ(field->text(), "5");
}

namespace {

struct ScaleKeysCase {
    const char* name;
    // Held by value, so each case keeps its own copy of the settings and the cases cannot affect
    // one another.
    DecimalScaleInputFormatter formatter;
    const char* start; // the field's text before, cursor at `cursor`
    int cursor;
    const char* keys;  // '<' is Backspace
    std::vector<QString> shown;
};

} // namespace

TEST(DecimalScaleInputFormatterTest, KeysGiveANumberAtAllTimes)
{
    // The defaults allow no places and strip leading zeros: deleting the last digit leaves "0",
    // and a 5 typed after it gives "5", not "05".
    DecimalScaleInputFormatter defaults;
    DecimalScaleInputFormatter two;
    two.scale = 2;
    DecimalScaleInputFormatter hundred;
    // Going over this maximum replaces the text: "15" followed by 0 would be 150 and becomes
    // "100".
    hundred.max = 100;
    DecimalScaleInputFormatter realMax;
    realMax.scale = 2;
    realMax.max = 99.5;
    DecimalScaleInputFormatter keepZeros;
    keepZeros.removeZero = false;
    DecimalScaleInputFormatter negativeScale;
    negativeScale.scale = -3;

    const std::vector<ScaleKeysCase> cases = {
        {"defaults: last digit deleted leaves 0, then 5, point refused", defaults, "5", 1, "<5.", {"0", "5", "5"}},
        {"two places", two, "", 0, "1.239", {"1", "1.", "1.2", "1.23", "1.23"}},
        {"lone point refused", two, "", 0, ".", {""}},
        {"0.5 stays", two, "0.", 2, "5", {"0.5"}},
        {"00.5 becomes 0.5", two, "0.5", 0, "0", {"0.5"}},
        {"letter refused", two, "1.2", 3, "x", {"1.2"}},
        {"maximum 100", hundred, "", 0, "150", {"1", "15", "100"}},
        {"a real maximum in its printed form", realMax, "", 0, "150", {"1", "15", "99.5"}},
        {"zeros kept", keepZeros, "0", 1, "5", {"05"}},
        {"negative places count as none", negativeScale, "1", 1, ".", {"1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZeltoTextFieldOptions o;
        o.inputFormatters = {c.formatter};
        auto* field = new ZeltoTextField(0, 16, o);
        field->setText(QString::fromUtf8(c.start));
        field->setCursorPosition(c.cursor);
        NumberFieldWindow host(field);
        // Set again after the host has shown and focused the field, so that typing starts at the
        // case's position. The "00.5" case relies on it: its 0 must go in front of "0.5".
        field->setCursorPosition(c.cursor);
        EXPECT_EQ(typeEach(field, QString::fromUtf8(c.keys)), c.shown);
        // Holds for every case, even the one that types at position 0, where the cursor ends up
        // behind "0.5".
        EXPECT_EQ(field->cursorPosition(), field->text().size()) << "cursor at the end";
    }
}

