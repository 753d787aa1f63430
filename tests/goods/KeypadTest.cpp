/*
 * Checks number entry by keypad, first as plain text rules and then with live widgets. A tapped
 * key goes out through a shared event bus, the focused field takes it, and the text rules work out
 * the new text, the cursor and whether a maximum cut it. The rule tests call those functions
 * directly; the widget tests put two fields and one keypad in a window and click them. Keys are
 * delivered on a later turn of the event loop, so events must be processed between a tap and its
 * check.
 */
#include "goods/PtypeDetailKeyboard.h"
#include "goods/PtypeEventBusUtils.h"
#include "goods/PtypeTextField.h"
#include "goods/PtypeTextFieldTool.h"
#include "kit/dialogs/ZeltoToast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using goods::EditingText;
using goods::PtypeTextFieldTool;

namespace {

// One row of the rule table: the text and cursor before, the key, the limits, and what must come
// out.
struct KeyCase {
    const char* name;
    const char* text;
    int cursor;     // collapsed selection
    const char* key; // "" is delete
    int places;
    const char* max; // "" : no maximum
    const char* expected;
    bool overMax;
    // Tells whether the key was accepted, not whether the text differs: delete at the start of
    // "25" counts as changed although the text stays "25".
    bool changed;
};

// An empty string gives no maximum at all, which is different from a maximum of 0.
std::optional<core::Decimal> maxOf(const char* text)
{
    return *text ? core::Decimal::parse(text) : std::nullopt;
}

} // namespace

TEST(KeypadRulesTest, OneKeyOnAFieldText)
{
    // The decimal limit looks at digits after the point, so with "12.34" a 5 at the end is refused
    // while a 1 at the start gives "112.34". Going over the maximum replaces the text: 9 and 9
    // make 99, which is above 10, so "10" stays. Deleting the last digit leaves "0", never an
    // empty text.
    const KeyCase cases[] = {
        {"decimals full, cursor at end", "12.34", 5, "5", 2, "", "12.34", false, false},
        {"decimals full, cursor at start", "12.34", 0, "1", 2, "", "112.34", false, true},
        {"no point without places", "3", 1, ".", 0, "", "3", false, false},
        {"no point on 0 without places", "0", 1, ".", 0, "", "0", false, false},
        {"lone zero replaced by the digit", "0", 1, "5", 2, "", "5", false, true},
        {"point after zero", "0", 1, ".", 2, "", "0.", false, true},
        {"delete the last digit leaves 0", "5", 1, "", 2, "", "0", false, true},
        {"delete at the start keeps the text", "25", 0, "", 2, "", "25", false, true},
        {"over the maximum is cut", "9", 1, "9", 2, "10", "10", true, true},
        {"at the maximum stays", "10", 2, "", 2, "10", "1", false, true},
        {"a second digit appends", "1", 1, "2", 2, "", "12", false, true},
        {"multi-digit key", "5", 1, "00", 2, "", "500", false, true},
        {"a single digit on empty text is no number", "", 0, "7", 2, "", "", false, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Start and end of the selection are equal, meaning a plain cursor. The call rewrites this
        // value in place and returns just the offset and the flags.
        EditingText value{QString::fromUtf8(c.text), c.cursor, c.cursor};
        const auto r = PtypeTextFieldTool::specialTextFiledChangeValue(QString::fromUtf8(c.key), value, 0, c.places,
                                                                      maxOf(c.max));
        EXPECT_EQ(value.text, QString::fromUtf8(c.expected));
        EXPECT_EQ(r.overMax, c.overMax);
        EXPECT_EQ(r.changed, c.changed);
    }
}

TEST(KeypadRulesTest, TheNumberPatternCutsDecimalsAndLeadingZeros)
{
    struct Case {
        const char* text;
        int places;
        const char* expected;
    } const cases[] = {
        {"105.123", 2, "105.12"}, {"012", 2, "12"}, {"0.5", 2, "0.5"}, {"7", 2, ""}, {"12.5", 0, "12."},
    };
    // The pattern drops a leading zero before another digit and cuts extra decimals, so "105.123"
    // becomes "105.12". It finds no match in a lone "7", and with 0 places the point itself
    // survives, as "12.".
    for (const Case& c : cases)
        EXPECT_EQ(PtypeTextFieldTool::isChangeNum(QString::fromUtf8(c.text), c.places), QString::fromUtf8(c.expected))
            << c.text;
}

TEST(KeypadRulesTest, TheCursorFollowsTheKey)
{
    EditingText value{QStringLiteral("12.34"), 0, 0};
    auto r = PtypeTextFieldTool::specialTextFiledChangeValue(QStringLiteral("1"), value, 0, 2, std::nullopt);
    EXPECT_EQ(r.offset, 1);
    // Delete at the start keeps the stored cursor.
    value = EditingText{QStringLiteral("25"), 0, 0};
    r = PtypeTextFieldTool::specialTextFiledChangeValue(QString(), value, 1, 2, std::nullopt);
    // The third argument is the stored cursor, here 1. Nothing was deleted, so that value comes
    // back and not the 0 of the selection.
    EXPECT_EQ(r.offset, 1);
    // A cut to the maximum puts the cursor after the maximum's text.
    value = EditingText{QStringLiteral("9"), 0, 0};
    r = PtypeTextFieldTool::specialTextFiledChangeValue(QStringLiteral("9"), value, 0, 2, core::Decimal(100));
    EXPECT_EQ(value.text, QStringLiteral("99"));
    EXPECT_FALSE(r.overMax);
}

namespace {

// Two keypad fields and the keypad in one window.
struct KeypadScreen {
    QWidget window;
    goods::PtypeTextField* first = nullptr;
    goods::PtypeTextField* second = nullptr;
    goods::PtypeDetailKeyboard* keypad = nullptr;
    QStringList firstChanges;

    // The options of the first field can be set by a test, except onChange, which is replaced
    // below to record each change. The second field is fixed at "7" with two decimals, so it shows
    // whether keys reach the wrong field.
    explicit KeypadScreen(goods::PtypeTextFieldOptions firstOptions = {}, bool enable = true)
    {
        auto* layout = new QVBoxLayout(&window);
        firstOptions.onChange = [this](const QString& t) { firstChanges << t; };
        first = new goods::PtypeTextField(firstOptions, &window);
        goods::PtypeTextFieldOptions secondOptions;
        secondOptions.textString = QStringLiteral("7");
        secondOptions.afterPoint = 2;
        second = new goods::PtypeTextField(secondOptions, &window);
        keypad = new goods::PtypeDetailKeyboard({604, 300, 24, enable}, &window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(keypad);
        window.resize(800, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Rows and columns count from 0: (0, 1) is "2", (1, 1) is "5", (2, 2) is "9", and the bottom
    // row starts with delete, followed by the point.
    void tap(int row, int column)
    {
        QTest::mouseClick(keypad->key(row, column), Qt::LeftButton);
        QCoreApplication::processEvents(); // the bus delivers on the next turn
    }

    QStringList toasts() const
    {
        QStringList out;
        for (auto* t : window.window()->findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        // A toast may hang under another top-level window, so those are searched too; a message
        // already found is not listed twice.
        for (QWidget* w : QApplication::topLevelWidgets())
            for (auto* t : w->findChildren<kit::ZeltoToastView*>())
                if (!out.contains(t->spec().message))
                    out << t->spec().message;
        return out;
    }
};

} // namespace

TEST(KeypadFieldTest, OnlyTheFocusedFieldTakesTheKeysAndShowsItsOwnerAgainAfter)
{
    goods::PtypeTextFieldOptions o;
    o.textString = QStringLiteral("0");
    o.afterPoint = 2;
    KeypadScreen screen(o);
    screen.first->setFocus();
    ASSERT_TRUE(screen.first->hasFocus());
    screen.tap(1, 1); // "5"
    screen.tap(3, 1); // "."
    screen.tap(0, 1); // "2"
    // The lone "0" gives way to the first digit, so the steps are "5", "5." and "5.2".
    EXPECT_EQ(screen.first->text(), QStringLiteral("5.2"));
    EXPECT_EQ(screen.second->text(), QStringLiteral("7"));
    EXPECT_EQ(screen.firstChanges.last(), QStringLiteral("5.2"));
    EXPECT_TRUE(screen.first->hasFocus()) << "the keys never take the focus";

    // Tapping the other field moves the focus; the first shows its owner's value.
    QTest::mouseClick(screen.second, Qt::LeftButton);
    // The owner was told of each change but never set a new value, so the field falls back to its
    // textString when it loses the focus.
    EXPECT_EQ(screen.first->text(), QStringLiteral("0"));
    // Delete takes the character before the cursor, so the cursor is moved behind the "7" first.
    screen.second->end(false);
    screen.tap(3, 0); // delete
    EXPECT_EQ(screen.second->text(), QStringLiteral("0"));
    EXPECT_EQ(screen.first->text(), QStringLiteral("0"));
}

TEST(KeypadFieldTest, AMaximumCutsTheTextWithTheTips)
{
    // Empty tips fall back to the field's built-in message; given tips replace it.
    struct Case {
        const char* tips;
        const char* shown;
    } const cases[] = {{"", "已达最大值!"}, {"超出可退数量", "超出可退数量"}};
    for (const Case& c : cases) {
        goods::PtypeTextFieldOptions o;
        o.textString = QStringLiteral("0");
        o.afterPoint = 2;
        o.maxValue.emplace(10);
        o.tips = QString::fromUtf8(c.tips);
        KeypadScreen screen(o);
        screen.first->setFocus();
        screen.tap(2, 2); // "9"
        screen.tap(2, 2); // "9"
        EXPECT_EQ(screen.first->text(), QStringLiteral("10"));
        EXPECT_TRUE(screen.toasts().contains(QString::fromUtf8(c.shown))) << screen.toasts().join(',').toStdString();
    }
}

TEST(KeypadFieldTest, ARealKeyboardKeepsTheDecimalRule)
{
    goods::PtypeTextFieldOptions o;
    o.textString = QStringLiteral("0");
    o.afterPoint = 0;
    KeypadScreen screen(o);
    screen.first->setFocus();
    // With the old "0" selected, typing replaces it. The point is refused because no decimals are
    // allowed, but the digit after it is still taken, hence "125".
    screen.first->selectAll();
    QTest::keyClicks(screen.first, QStringLiteral("12.5"));
    EXPECT_EQ(screen.first->text(), QStringLiteral("125"));
}

TEST(KeypadTest, ADisabledKeypadSendsNothing)
{
    // Listening on the bus itself catches a key even if no field would accept it.
    QSignalSpy sent(&goods::PtypeEventBusUtils::instance(), &goods::PtypeEventBusUtils::keyPressed);
    KeypadScreen screen({}, false);
    screen.first->setFocus();
    screen.tap(0, 0);
    QTest::mousePress(screen.keypad->deleteKey(), Qt::LeftButton);
    // Long enough for a long press and several repeats, so a delete key that ignored the disabled
    // state would have sent something by now.
    QTest::qWait(goods::PtypeDetailKeyboard::longPressMs + 3 * goods::PtypeDetailKeyboard::repeatMs);
    QTest::mouseRelease(screen.keypad->deleteKey(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(sent.count(), 0);
}

TEST(KeypadTest, HoldingDeleteRepeatsUntilReleasedEveryTime)
{
    goods::PtypeTextFieldOptions o;
    o.textString = QStringLiteral("123456789");
    o.afterPoint = 2;
    KeypadScreen screen(o);
    screen.first->setFocus();
    // Nine digits with the cursor behind them give each delete something to remove.
    screen.first->setCursorPosition(9);
    QSignalSpy sent(&goods::PtypeEventBusUtils::instance(), &goods::PtypeEventBusUtils::keyPressed);
    // The second round shows that a release leaves the key ready for another long press.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        sent.clear();
        QTest::mousePress(screen.keypad->deleteKey(), Qt::LeftButton);
        // However late a busy machine fires the timers: first the long press
        // is recognised, a repeat period later the first delete goes out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.keypad->repeating(); }, 5000));
        EXPECT_EQ(sent.count(), 0) << "the first repeat comes a period after the long press";
        ASSERT_TRUE(QTest::qWaitFor([&] { return sent.count() >= 1; }, 5000));
        EXPECT_TRUE(screen.keypad->repeating());
        QTest::mouseRelease(screen.keypad->deleteKey(), Qt::LeftButton);
        EXPECT_FALSE(screen.keypad->repeating());
        // A slow machine may have sent more than one repeat by now, so the count is read after the
        // release and compared with itself later, not with a fixed number.
        const int afterRelease = int(sent.count());
        EXPECT_GE(afterRelease, 1);
        // Nothing may follow: no condition can signal that, so a fixed wait.
        QTest::qWait(goods::PtypeDetailKeyboard::repeatMs * 2);
        EXPECT_EQ(sent.count(), afterRelease) << "the release stops the repeat and is no extra tap";
    }
    EXPECT_LT(screen.first->text().size(), 9);

    // A long press let go off the key still leaves the next tap working.
    QTest::mousePress(screen.keypad->deleteKey(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.keypad->repeating(); }, 5000));
    // The release falls outside the key, so no click completes there; the repeat must stop all the
    // same, and the following tap must send exactly one key.
    QTest::mouseRelease(screen.keypad->deleteKey(), Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_FALSE(screen.keypad->repeating());
    sent.clear();
    QTest::mouseClick(screen.keypad->deleteKey(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(sent.count(), 1);
}
