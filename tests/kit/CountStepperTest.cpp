/*
 * Tests a number field with plus and minus buttons, from its key filter up to the whole widget. A
 * notifier holds the number and its bounds; buttons and typing change it, the field shows it and a
 * callback reports each change. Tests therefore compare three things: the text, the notifier's
 * number and the list of reports. Text and number can differ for a while during editing, as with
 * "1." for 1, and completing the edit brings the text back in line.
 */
#include "kit/fields/ZeltoCountStepper.h"
#include "kit/fields/ZeltoNumberTextField.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kit;
using core::Decimal;

namespace {

// The text must be a valid number, as the parse result is dereferenced without a check.
Decimal dec(const char* text) { return *Decimal::parse(text); }

// Applies the formatter to typing `keys` one by one at the end of the text.
std::vector<QString> typeThrough(const TextInputFormatter& f, const QString& keys)
{
    // Each key is added to what the formatter returned for the previous one, not to the raw keys.
    // For "999" with maximum 99 this gives "9", "99", then "999" is refused and "99" stays. The
    // cursor is placed at the new end, as it is when typing.
    std::vector<QString> shown;
    TextEditingValue value;
    for (QChar k : keys) {
        TextEditingValue next{value.text + k, int(value.text.size()) + 1, int(value.text.size()) + 1};
        value = f(value, next);
        shown.push_back(value.text);
    }
    return shown;
}

// A stepper on a notifier of `start` and `maximum`, recording what it reports.
struct Stepper {
    // Declared before the widget so that it is destroyed after it: the widget's callback writes
    // into this vector.
    std::vector<Decimal> reported;
    std::unique_ptr<ZeltoCountStepper> widget;

    // The callback captures `this`, so a Stepper has to stay where it was built. The widget takes
    // over the notifier, which is why callers pass one made with new.
    Stepper(ZeltoCountStepperNotifier* notifier, int places = 2)
    {
        ZeltoCountStepperOptions o;
        o.addContent = new QLabel("+");
        o.subContent = new QLabel("-");
        o.decimalPlaces = places;
        o.notifier = notifier;
        o.onChanged = [this](const Decimal& v) { reported.push_back(v); };
        widget = std::make_unique<ZeltoCountStepper>(o);
        widget->show();
    }
    // No maximum and a maximum of "0" are different things: the first leaves the number unbounded,
    // the second is a bound of zero.
    Stepper(const char* start, std::optional<const char*> maximum, int places = 2)
        : Stepper(new ZeltoCountStepperNotifier(dec(start), maximum ? std::optional(dec(*maximum)) : std::nullopt), places)
    {
    }
    QString text() const { return widget->field()->text(); }
    void plus() { QTest::mouseClick(widget->addButton(), Qt::LeftButton); }
    void minus() { QTest::mouseClick(widget->subButton(), Qt::LeftButton); }
    void type(const QString& keys) { QTest::keyClicks(widget->field(), keys); }
    void erase()
    {
        // Selecting everything first lets one Backspace empty the field in a single change, so the
        // stepper does not see shorter numbers in between.
        widget->field()->setFocus();
        widget->field()->selectAll();
        QTest::keyClick(widget->field(), Qt::Key_Backspace);
    }
};

} // namespace

TEST(CountStepperTest, NumberFormatterKeyRules)
{
    struct Case {
        const char* name;
        // An empty optional puts no limit on the places, while 0 forbids the point itself. For the
        // maximum it is the other way round: here 0 stands for no limit.
        std::optional<int> places;
        double maximum;
        QString keys;
        std::vector<QString> shown;
    } cases[] = {
        {"two places stop at the second", 2, 0, "1.234", {"1", "1.", "1.2", "1.23", "1.23"}},
        {"a second point is cut", std::nullopt, 0, "1.2.", {"1", "1.", "1.2", "1.2"}},
        {"no limit on places", std::nullopt, 0, "0.12345", {"0", "0.", "0.1", "0.12", "0.123", "0.1234", "0.12345"}},
        {"lone point gets a zero", 2, 0, ".", {"0."}},
        {"no places refuses the point", 0, 0, "1.", {"1", "1"}},
        {"above the maximum is refused", 2, 99, "999", {"9", "99", "99"}},
        {"maximum 0 limits nothing", 2, 0, "12345", {"1", "12", "123", "1234", "12345"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typeThrough(numberFormat(c.places, c.maximum), c.keys), c.shown);
    }
    // A paste is filtered and keeps the cursor it had.
    const auto pasted = numberFormat(2, 0)({"", 0, 0}, {"1a2b3", 5, 5});
    // The letters are cut from "1a2b3", giving "123", but the cursor stays at 0, where it was
    // before the paste, and does not move to the end.
    EXPECT_EQ(pasted, (TextEditingValue{"123", 0, 0}));
    // A point typed into an empty field leaves the cursor after "0.".
    EXPECT_EQ(numberFormat(2, 0)({"", 0, 0}, {".", 1, 1}), (TextEditingValue{"0.", 2, 2}));
}

TEST(CountStepperTest, RemoveTrailingZero)
{
    EXPECT_EQ(removeTrailingZero("3.50"), "3.5");
    EXPECT_EQ(removeTrailingZero("3.00"), "3");
    // Zeros are removed only behind a decimal point; those of a whole number are part of its
    // value.
    EXPECT_EQ(removeTrailingZero("100"), "100");
}

TEST(CountStepperTest, ButtonsStepByOneWithinTheBounds)
{
    struct Case {
        const char* name;
        const char* start;
        std::optional<const char*> maximum;
        bool plus;
        QString shown;
        const char* value;
        bool subEnabled, addEnabled;
    } cases[] = {
        {"0 plus 1", "0", "10", true, "1", "1", true, true},
        {"2.5 plus 1", "2.5", "10", true, "3.5", "3.5", true, true},
        {"2 plus 1 shows 3", "2", "10", true, "3", "3", true, true},
        {"0.5 minus 1 is clamped to 0", "0.5", "10", false, "0", "0", false, true},
        {"the maximum minus 1", "10", "10", false, "9", "9", true, true},
        {"9.5 plus 1 stops at the maximum", "9.5", "10", true, "10", "10", true, false},
        {"no maximum never disables plus", "99999", std::nullopt, true, "100000", "100000", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stepper s(c.start, c.maximum);
        if (c.plus)
            s.plus();
        else
            s.minus();
        EXPECT_EQ(s.text(), c.shown);
        EXPECT_EQ(s.widget->notifier()->number(), dec(c.value));
        // Exactly one report for each tap, and with the clamped number: 0.5 minus 1 would be -0.5
        // and is reported as 0, and 9.5 plus 1 would be 10.5 and is reported as 10.
        ASSERT_EQ(s.reported.size(), 1u);
        EXPECT_EQ(s.reported[0], dec(c.value));
        EXPECT_EQ(s.widget->subButton()->isEnabled(), c.subEnabled);
        EXPECT_EQ(s.widget->addButton()->isEnabled(), c.addEnabled);
    }
}

TEST(CountStepperTest, DisabledButtonsIgnoreTaps)
{
    // Each button is disabled at its own bound, 0 below and the maximum above, and a tap there
    // must not even report the unchanged number.
    Stepper atZero("0", "5");
    EXPECT_FALSE(atZero.widget->subButton()->isEnabled());
    atZero.minus();
    EXPECT_TRUE(atZero.reported.empty());

    Stepper atMax("5", "5");
    EXPECT_FALSE(atMax.widget->addButton()->isEnabled());
    atMax.plus();
    EXPECT_TRUE(atMax.reported.empty());
    EXPECT_EQ(atMax.text(), "5");
}

TEST(CountStepperTest, ComputedMaximumOfZeroFreezesButGlobalZeroLimitsNothing)
{
    // With the number and the maximum both 0 there is no way up or down, so both buttons are off.
    Stepper computed("0", "0");
    EXPECT_FALSE(computed.widget->subButton()->isEnabled());
    EXPECT_FALSE(computed.widget->addButton()->isEnabled());
    computed.type("5");
    EXPECT_EQ(computed.text(), "0") << "a typed number is rewritten to the maximum";
    EXPECT_EQ(computed.widget->notifier()->number(), Decimal(0));

    // Built through withGlobalMaximum(), the same 0 means that no maximum applies, so plus works
    // and a six-digit number can be typed.
    Stepper global(ZeltoCountStepperNotifier::withGlobalMaximum(Decimal(3), 0));
    EXPECT_TRUE(global.widget->addButton()->isEnabled());
    global.plus();
    EXPECT_EQ(global.text(), "4");
    global.erase();
    global.type("123456");
    EXPECT_EQ(global.text(), "123456");
    EXPECT_EQ(global.widget->notifier()->number(), Decimal(123456));

    // The two kinds of maximum also treat typing differently. With a global 50 the first 0 gives
    // "30" and is kept, the second would give "300" and is refused, so the text stays as it was; a
    // computed maximum rewrites the text instead.
    Stepper real(ZeltoCountStepperNotifier::withGlobalMaximum(Decimal(3), 50));
    real.type("00");
    EXPECT_EQ(real.text(), "30") << "300 is above the global maximum and refused";
}

TEST(CountStepperTest, TypingReportsChangedNumbersOnly)
{
    Stepper s("2", "99");
    s.widget->field()->setFocus();
    // The selection makes the first key replace the 2 instead of being added to it.
    s.widget->field()->selectAll();
    s.type("1");
    EXPECT_EQ(s.text(), "1");
    s.type(".");
    EXPECT_EQ(s.text(), "1.") << "1. equals the value and stays";
    s.type("5");
    EXPECT_EQ(s.text(), "1.5");
    // Three keys but two reports: "1." has the same value as "1", so it counts as no change.
    // Rewriting the text at that point would remove the point and make 1.5 impossible to type.
    EXPECT_EQ(s.reported, (std::vector<Decimal>{Decimal(1), dec("1.5")}));
}

TEST(CountStepperTest, EmptyingTheField)
{
    // At 5 the value drops to 0 at once and the field shows it.
    Stepper five("5", "10");
    five.erase();
    EXPECT_EQ(five.text(), "0");
    EXPECT_EQ(five.reported, (std::vector<Decimal>{Decimal(0)}));

    // At 0 the field stays empty; a plus commits it as 0 and gives 1.
    Stepper zero("0", "10");
    // An empty field counts as 0 and the number is 0 already, so nothing changes: there is no
    // report and the text is not rewritten, unlike at 5.
    zero.erase();
    EXPECT_EQ(zero.text(), "");
    EXPECT_TRUE(zero.reported.empty());
    zero.plus();
    EXPECT_EQ(zero.text(), "1");
    // One report: committing the empty text as 0 before the step is no change either, so only the
    // 1 is passed on.
    EXPECT_EQ(zero.reported, (std::vector<Decimal>{Decimal(1)}));
}

TEST(CountStepperTest, CompletingTheEditShowsThePlainForm)
{
    Stepper s("1", "99");
    std::vector<Decimal> completed;
    s.widget->field()->setFocus();
    s.widget->field()->selectAll();
    s.type("99");
    EXPECT_EQ(s.text(), "99");
    // Reaching the maximum by typing must update the buttons just as a tap does, before the edit
    // is completed.
    EXPECT_TRUE(s.widget->notifier()->isMax());
    EXPECT_FALSE(s.widget->addButton()->isEnabled());
    QTest::keyClick(s.widget->field(), Qt::Key_Return);
    // While typing, the text stayed "99" as entered; Return replaces it with the notifier's own
    // form of the maximum and also takes the focus away.
    EXPECT_EQ(s.text(), "99.0") << "the maximum is a real number";
    EXPECT_FALSE(s.widget->field()->hasFocus());
    EXPECT_EQ(s.reported.back(), Decimal(99));

    // A blank or "null" text is committed as 0.
    Stepper blank("4", "10");
    blank.widget->field()->setText("null");
    QTest::keyClick(blank.widget->field(), Qt::Key_Return);
    EXPECT_EQ(blank.text(), "0");
    // The number goes from 4 to 0, which is a change and so is reported once.
    EXPECT_EQ(blank.reported, (std::vector<Decimal>{Decimal(0)}));
}

TEST(CountStepperTest, DisplayFormRoundsToThePlaces)
{
    // The display is rounded to two places, 1.256 to 1.26, and a trailing zero is then dropped, so
    // 2.50 shows as 2.5.
    Stepper s("1.256", "10", 2);
    EXPECT_EQ(s.text(), "1.26");
    Stepper whole("2.50", "10", 2);
    EXPECT_EQ(whole.text(), "2.5");
}

TEST(CountStepperTest, ANewNotifierReplacesAndDisposesTheOld)
{
    Stepper s("2", "10");
    // A QPointer turns null when its object is deleted, so it can still be asked after the
    // notifier is gone.
    QPointer<ZeltoCountStepperNotifier> old = s.widget->notifier();
    // Number and maximum are both 7, so the new notifier must turn plus off and leave minus on,
    // although the old one had allowed both.
    s.widget->setNotifier(new ZeltoCountStepperNotifier(Decimal(7), dec("7")));
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(s.text(), "7");
    EXPECT_FALSE(s.widget->addButton()->isEnabled());
    EXPECT_TRUE(s.widget->subButton()->isEnabled());
    // The tap gives 6 and not 1, so the buttons work on the new notifier and not on the old number
    // 2.
    s.minus();
    EXPECT_EQ(s.text(), "6");
}
