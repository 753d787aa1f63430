/*
 * Clicks and types into a count stepper in a real window and compares what it reports with fixed
 * expectations. StepperScreen holds the window, the stepper and a log; a click or key goes to the
 * stepper, whose onChange callback appends the new text to the log. Nothing hands that text back
 * as a new option value, so the screen behaves like an owner that does not store the change. The
 * cases cover stepping between zero and the maximum, the read-only form and the change of focus
 * from field to button.
 */
#include "goods/PtypeEventBusUtils.h"
#include "goods/PtypeTextField.h"
#include "sale/CountStepper.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct StepperScreen {
    QWidget window;
    sale::CountStepper* stepper = nullptr;
    QStringList changes;

    // Shows and activates the window before returning, because the focus checks need an active
    // window and the clicks an exposed one. The window is the stepper's parent and deletes it.
    StepperScreen(const QString& value, int max, bool enable = true)
    {
        auto* layout = new QVBoxLayout(&window);
        stepper = new sale::CountStepper(options(value, max, enable), &window);
        layout->addWidget(stepper);
        window.resize(300, 80);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Also used to build replacement options for a live stepper. The callback captures this
    // screen, so the options must not be used after it is gone.
    sale::CountStepperOptions options(const QString& value, int max, bool enable)
    {
        sale::CountStepperOptions o;
        o.value = value;
        o.maxValue = core::Decimal(max);
        o.enable = enable;
        o.afterPoint = 2;
        o.onChange = [this](const QString& t) { changes << t; };
        return o;
    }
};

} // namespace

TEST(CountStepperTest, ButtonsStepWithinZeroAndTheMaximum)
{
    // An empty field counts as 0: plus gives 1, minus has nowhere to go. Results are clamped, so
    // plus on 12 with a maximum of 10 gives 10, and minus on 0.5 gives 0.
    struct Case {
        const char* name;
        const char* value;
        int max;
        bool add;
        const char* expected; // "" : nothing changes, nothing reported
    } const cases[] = {
        {"plus on an empty field", "", 10, true, "1"},
        {"minus on an empty field", "", 10, false, ""},
        {"decimals are kept", "2.5", 10, true, "3.5"},
        {"minus keeps decimals", "2.5", 10, false, "1.5"},
        {"plus at the maximum", "10", 10, true, ""},
        {"plus above the maximum", "12", 10, true, "10"},
        {"minus at zero", "0", 10, false, ""},
        {"minus below one", "0.5", 10, false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepperScreen screen(QString::fromUtf8(c.value), c.max);
        ASSERT_TRUE(screen.stepper->addButton() && screen.stepper->subButton());
        QTest::mouseClick(c.add ? screen.stepper->addButton() : screen.stepper->subButton(), Qt::LeftButton);
        const QString expected = QString::fromUtf8(c.expected);
        // Comparing the whole log also proves that a click reports once at most.
        EXPECT_EQ(screen.changes, expected.isEmpty() ? QStringList{} : QStringList{expected});
        if (!expected.isEmpty()) {
            EXPECT_EQ(screen.stepper->field()->text(), expected);
        }
    }
}

TEST(CountStepperTest, AReadOnlyStepperIsALabelWithoutButtons)
{
    struct Case {
        const char* name;
        int max;
        bool enable;
    } const cases[] = {{"maximum 0 though enabled", 0, true}, {"not enabled", 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepperScreen screen(QStringLiteral("3"), c.max, c.enable);
        EXPECT_EQ(screen.stepper->addButton(), nullptr);
        EXPECT_EQ(screen.stepper->subButton(), nullptr);
        EXPECT_EQ(screen.stepper->field(), nullptr);
        ASSERT_NE(screen.stepper->label(), nullptr);
        EXPECT_EQ(screen.stepper->label()->text(), QStringLiteral("3"));
    }
}

TEST(CountStepperTest, AButtonTakesTheFocusFromTheFieldAndTheOwnerWins)
{
    StepperScreen screen(QStringLiteral("2"), 100);
    goods::PtypeTextField* field = screen.stepper->field();
    field->setFocus();
    // The cursor goes behind the 2, so that the fired 5 makes 25.
    field->end(false);
    ASSERT_TRUE(field->hasFocus());
    goods::PtypeEventBusUtils::fire({QStringLiteral("5")});
    QApplication::processEvents();
    EXPECT_EQ(screen.changes, QStringList{QStringLiteral("25")}) << "typing reports straight from the field";

    // The owner did not store 25: the press first ends the typing, so the
    // field shows the owner's 2 again, and plus makes 3.
    QTest::mouseClick(screen.stepper->addButton(), Qt::LeftButton);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(screen.changes.last(), QStringLiteral("3"));

    // New parameters replace the text, also right after a press.
    screen.stepper->setOptions(screen.options(QStringLiteral("7"), 100, true));
    EXPECT_EQ(screen.stepper->field()->text(), QStringLiteral("7"));
    // Only the maximum differs from the call before, so the switch to read-only comes from that
    // alone.
    screen.stepper->setOptions(screen.options(QStringLiteral("7"), 0, true));
    EXPECT_EQ(screen.stepper->addButton(), nullptr) << "a maximum of 0 makes it read-only";
}
