/*
 * Drives the kit's two text field widgets and the digits-only formatter, mostly with simulated key
 * presses. A field test fills an options struct, builds the field from it, adds the field to a
 * FieldHost and shows the window before it moves the focus, since key handling, the clear icon and
 * the blur callback depend on real focus in an active window. Callbacks write into local lists, so
 * a test can compare both what was reported and in which order. The formatter test needs no window
 * and works on plain editing values.
 */
#include "kit/fields/FocusTextField.h"
#include "kit/fields/ZeltoTextField.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// A shown, active window so that focus behaves as on the till.
struct FieldHost {
    QWidget window;
    // The window must stay declared above the layout and the line edit, because members are
    // initialised in that order and both take its address.
    QVBoxLayout* layout = new QVBoxLayout(&window);
    // A second widget that can hold the focus, so a test can take it away from the field it
    // examines.
    QLineEdit* other = new QLineEdit(&window);
    FieldHost()
    {
        layout->addWidget(other);
        window.resize(400, 200);
    }
    void add(QWidget* w) { layout->addWidget(w); }
    void showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window);
    }
    void focus(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
};

} // namespace

TEST(TextFieldTest, DefaultTextReturnsOnRebuildOnlyWhileUnfocused)
{
    FieldHost host;
    ZeltoTextFieldOptions options;
    options.defaultText = "12";
    auto* field = new ZeltoTextField(10, 20, options);
    host.add(field);
    host.showActive();
    EXPECT_EQ(field->text(), "12");

    host.focus(field);
    // With the cursor after "12" the typed 3 is appended and gives "123"; at another position the
    // expected text would differ.
    field->setCursorPosition(2);
    QTest::keyClicks(field, "3");
    EXPECT_EQ(field->text(), "123");
    field->setOptions(options); // rebuilt while focused: typed text stays
    EXPECT_EQ(field->text(), "123");

    // Once the focus is elsewhere, the same setOptions call replaces "123" with the default "12"
    // and puts the cursor at its end, position 2.
    host.focus(host.other);
    field->setOptions(options);
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(field->cursorPosition(), 2);
}

TEST(TextFieldTest, ClearIconFollowsFocusAndTextAndReportsEmptyText)
{
    FieldHost host;
    QStringList changes;
    ZeltoTextFieldOptions options;
    options.showClear = true;
    options.onChanged = [&](const QString& t) { changes << t; };
    auto* field = new ZeltoTextField(10, 20, options);
    host.add(field);
    host.showActive();

    field->setText("abc");
    EXPECT_FALSE(field->clearIconVisible()) << "unfocused";
    field->clear();
    host.focus(field);
    EXPECT_FALSE(field->clearIconVisible()) << "focused but empty";
    QTest::keyClicks(field, "a");
    EXPECT_TRUE(field->clearIconVisible());
    EXPECT_TRUE(field->clearAction()->isVisible());
    field->clearAction()->trigger();
    EXPECT_EQ(field->text(), "");
    // Only the typed "a" and the icon's clearing are reported. The earlier setText("abc") and
    // clear() came from code and must leave no entry.
    EXPECT_EQ(changes, QStringList({"a", ""}));
    EXPECT_FALSE(field->clearIconVisible());
}

TEST(TextFieldTest, CallerFormattersRunBeforeTheLengthLimit)
{
    FieldHost host;
    ZeltoTextFieldOptions options;
    options.maxLength = 10;
    options.inputFormatters = {digitsOnlyFormatter()};
    auto* field = new ZeltoTextField(10, 20, options);
    host.add(field);
    host.showActive();
    host.focus(field);
    // Letters are dropped first, so the limit counts digits only.
    QTest::keyClicks(field, "1a2b3c4d5e6f7g8h9i0j");
    EXPECT_EQ(field->text(), "1234567890");
    QTest::keyClicks(field, "1");
    EXPECT_EQ(field->text(), "1234567890") << "a full field refuses more";
    // A paste longer than the limit into a shorter text is cut.
    field->clear();
    // The 16 characters hold 14 digits, of which the first ten stay. Cutting to ten characters
    // first would leave "12ab345678", and so only eight digits.
    field->insert("12ab345678901234");
    EXPECT_EQ(field->text(), "1234567890");
}

TEST(TextFieldTest, DigitsOnlyDropsOtherCharactersAndKeepsTheCursorOnItsDigit)
{
    // The two numbers after a text are its selection ends, equal for a bare cursor. An end moves
    // to the number of digits before it: in "x1y2" offset 1 becomes 0 and offset 4 becomes 2.
    struct Case {
        TextEditingValue typed;
        TextEditingValue kept;
    };
    const std::vector<Case> cases = {
        {{"123", 3, 3}, {"123", 3, 3}},
        {{"1a2", 2, 2}, {"12", 1, 1}},         // cursor after the letter: back over it
        {{"ab12cd", 4, 4}, {"12", 2, 2}},
        {{"1２3", 3, 3}, {"13", 2, 2}},         // a full-width digit is not 0-9
        {{"x1y2", 1, 4}, {"12", 0, 2}},        // a selection keeps its ends on the digits
        {{"", 0, 0}, {"", 0, 0}},
    };
    const TextInputFormatter digits = digitsOnlyFormatter();
    for (const Case& c : cases)
        EXPECT_EQ(digits({}, c.typed), c.kept) << c.typed.text.toStdString();
}

TEST(TextFieldTest, ActionKeyGivesUpFocusThenReports)
{
    FieldHost host;
    std::vector<QString> events;
    ZeltoTextFieldOptions options;
    // Declared ahead of the callbacks because onEditingComplete captures the variable by
    // reference. It is read when the callback runs, by which time the new field has been assigned.
    ZeltoTextField* field = nullptr;
    // Records whether the field still has focus at the moment of the call, so a plain "complete"
    // proves that the focus was given up first.
    options.onEditingComplete = [&] { events.push_back(field->hasFocus() ? "complete-focused" : "complete"); };
    options.onSubmitted = [&](const QString& t) { events.push_back("submit:" + t); };
    options.onFocusChanged = [&](bool f) { events.push_back(f ? "focus" : "blur"); };
    field = new ZeltoTextField(10, 20, options);
    host.add(field);
    host.showActive();
    host.focus(field);
    QTest::keyClicks(field, "x");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(events, (std::vector<QString>{"focus", "blur", "complete", "submit:x"}));
}

TEST(TextFieldTest, FocusTextFieldKeepsValueAndHint)
{
    FieldHost host;
    QStringList reported;
    FocusTextFieldOptions options;
    options.label = "密码";
    options.obscure = true;
    options.value = "ab";
    options.onChanged = [&](const QString& v) { reported << v; };
    auto* field = new FocusTextField(options);
    host.add(field);
    host.showActive();
    // No hint was set, so the placeholder is built from the label with "请输入" in front.
    EXPECT_EQ(field->input()->placeholderText(), "请输入密码");
    EXPECT_EQ(field->input()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->input()->cursorPosition(), 2);
    host.focus(field->input());
    QTest::keyClicks(field->input(), "c");
    EXPECT_EQ(field->value(), "abc");
    EXPECT_EQ(reported, QStringList({"abc"}));

    // A hint of the caller's own stands as it is.
    FocusTextFieldOptions own;
    own.label = "公司名";
    own.hint = QStringLiteral("公司名");
    FocusTextField plain(own);
    EXPECT_EQ(plain.input()->placeholderText(), "公司名");
}
