// The count stepper's field under real taps and keys: a tap that brings the
// focus selects the number, so what is typed replaces it; after that every
// digit goes where the cursor stands and the cursor stays behind it, so the
// number typed is the number shown and the number reported.
#include "kit/fields/ZeltoCountStepper.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using core::Decimal;
using kit::ZeltoCountStepper;

namespace {

// A stepper alone in an active window, recording what it reports.
struct TappedStepper {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPointer<ZeltoCountStepper> stepper;
    std::vector<Decimal> reported;

    TappedStepper(const char* start, std::optional<const char*> maximum)
    {
        kit::ZeltoCountStepperOptions o;
        o.addContent = new QLabel(QStringLiteral("+"));
        o.subContent = new QLabel(QStringLiteral("-"));
        o.inputMaxWidth = 120;
        o.minWidth = 120;
        std::optional<Decimal> max;
        if (maximum)
            max = Decimal::parseOr0(QString::fromLatin1(*maximum));
        o.notifier = new kit::ZeltoCountStepperNotifier(Decimal::parseOr0(QString::fromLatin1(start)), max);
        o.overMaxTips = QStringLiteral("超出最大数量");
        o.onChanged = [this](const Decimal& v) { reported.push_back(v); };
        stepper = new ZeltoCountStepper(o, window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(stepper);
        window->resize(300, 80);
        window->show();
        window->activateWindow();
    }
    QLineEdit* field() const { return stepper ? stepper->field() : nullptr; }

    // Plays a script: 'T' a tap in the middle of the field, 'E' a tap at its
    // left edge, 'H' Home, '<' and '>' the arrow keys; anything else is typed.
    void play(const QString& script)
    {
        for (QChar c : script) {
            QLineEdit* f = field();
            ASSERT_NE(f, nullptr);
            if (c == u'T') {
                QTest::mouseClick(f, Qt::LeftButton, {}, f->rect().center());
            } else if (c == u'E') {
                QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(1, f->rect().center().y()));
            } else if (c == u'H') {
                QTest::keyClick(f, Qt::Key_Home);
            } else if (c == u'<') {
                QTest::keyClick(f, Qt::Key_Left);
            } else if (c == u'>') {
                QTest::keyClick(f, Qt::Key_Right);
            } else {
                QTest::keyClick(f, c.toLatin1());
            }
            QApplication::processEvents();
        }
    }
};

} // namespace

TEST(StepperTapTest, TheNumberTypedIsTheNumberShownAndReported)
{
    struct Case {
        const char* what;
        const char* start;
        std::optional<const char*> maximum;
        const char* script;
        const char* shown;
        int cursor;
    };
    const Case cases[] = {
        {"a tap on the 1, then 25", "1", std::nullopt, "T25", "25", 2},
        {"a tap on 214, then 25", "214", std::nullopt, "T25", "25", 2},
        {"a digit put in the middle stays there", "1", std::nullopt, "T25H>0", "205", 2},
        {"and the next one follows it", "1", std::nullopt, "T25H>01", "2015", 3},
        {"a second tap places the cursor and selects nothing", "1", std::nullopt, "T25E1", "125", 1},
        {"a leading zero is dropped, the digit after it kept", "1", std::nullopt, "T05", "5", 1},
        {"above the maximum the maximum shows", "1", "30", "T45", "30", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TappedStepper s(c.start, c.maximum);
        ASSERT_TRUE(QTest::qWaitForWindowActive(s.window.get()));
        ASSERT_NO_FATAL_FAILURE(s.play(QString::fromLatin1(c.script)));
        ASSERT_NE(s.field(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), s.field()) << "the field keeps the focus while typing";
        EXPECT_EQ(s.field()->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(s.field()->cursorPosition(), c.cursor);
        const Decimal shown = Decimal::parseOr0(QString::fromLatin1(c.shown));
        EXPECT_EQ(s.stepper->notifier()->number(), shown);
        ASSERT_FALSE(s.reported.empty());
        EXPECT_EQ(s.reported.back(), shown) << "what is reported is what shows";
    }
}
