// A scanner's code told from a person's typing by the keys' own times, on a
// window with a watched quantity field, a scan field that takes its codes
// itself and a button: what each field ends with, what reached the scan,
// and that no key is lost or put out of its order on the way.
#include "kit/hotkeys/ScanDetector.h"

#include "KeysAtPace.h"
#include "kit/hotkeys/ScannedCode.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using kit::ScanDetector;
using kit::ScannerSpeed;
using testsupport::KeysAtPace;

namespace {

class ScanDetectorTest : public ::testing::Test {
protected:
    QWidget window;
    QLineEdit* scanField = nullptr;
    QLineEdit* quantity = nullptr;
    QLineEdit* other = nullptr;
    QPushButton* button = nullptr;
    QStringList codes;        // what reached the scan
    int enters = 0;           // Enter that reached the quantity field
    QString seenByButton;     // the quantity field's text when the button acted

    void SetUp() override
    {
        auto* column = new QVBoxLayout(&window);
        scanField = new QLineEdit(&window);
        quantity = new QLineEdit(&window);
        other = new QLineEdit(&window);
        button = new QPushButton(QStringLiteral("收银"), &window);
        button->setFocusPolicy(Qt::NoFocus);
        for (QWidget* w : {static_cast<QWidget*>(scanField), static_cast<QWidget*>(quantity),
                           static_cast<QWidget*>(other), static_cast<QWidget*>(button)})
            column->addWidget(w);
        QObject::connect(quantity, &QLineEdit::returnPressed, [this] { ++enters; });
        QObject::connect(button, &QPushButton::pressed, [this] { seenByButton = quantity->text(); });
        // The quantity field and the window with nothing focused are
        // watched; the scan field and the other field are code fields and
        // take their keys.
        kit::declareCodes(scanField, kit::ScannedCode::typed);
        kit::declareCodes(other, kit::ScannedCode::typed);
        ScanDetector::Watch watch;
        watch.covers = [this](QWidget* receiver) {
            return receiver == quantity || (receiver == &window && !window.focusWidget());
        };
        watch.onCode = [this](const QString& code) { codes << code; };
        ScanDetector::watch(&window, std::move(watch));
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        quantity->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override { ScanDetector::handOver(); }

    bool waitHandedOver()
    {
        return QTest::qWaitFor([] { return ScanDetector::heldKeys() == 0; }, 2000);
    }
};

// What a code and its Enter at each pace end as in the quantity field.
TEST_F(ScanDetectorTest, OnlyAScannersPaceMakesACode)
{
    struct Case {
        const char* what;
        const char* typed;
        int gapMs;
        bool realPause;     // the test waits between the keys: the pause timer runs
        bool code;          // the keys reached the scan
    };
    const Case cases[] = {
        {"a scanner", "6900000000035", KeysAtPace::kScannerGapMs, false, true},
        {"a scanner at the slowest a scanner is taken at", "6900000000035", int(ScannerSpeed::maxKeyGap.count()), false,
         true},
        {"a scanner's letters", "AB12CD34", KeysAtPace::kScannerGapMs, false, true},
        {"a fast person", "1250", KeysAtPace::kPersonGapMs, true, false},
        {"a person just slower than the slowest scanner", "6900000000035", int(ScannerSpeed::maxKeyGap.count()) + 1,
         false, false},
        {"a short entry at a scanner's pace", "125", KeysAtPace::kScannerGapMs, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        codes.clear();
        enters = 0;
        quantity->clear();
        quantity->setFocus();
        KeysAtPace keys(&window);
        keys.typeLine(QString::fromLatin1(c.typed), c.gapMs, c.realPause);
        ASSERT_TRUE(waitHandedOver());
        if (c.code) {
            EXPECT_EQ(codes, QStringList{QString::fromLatin1(c.typed)});
            EXPECT_EQ(quantity->text(), QString()) << "the code landed in the field";
            EXPECT_EQ(enters, 0);
        } else {
            EXPECT_TRUE(codes.isEmpty());
            EXPECT_EQ(quantity->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(enters, 1);
        }
    }
}

TEST_F(ScanDetectorTest, AKeyHeldDownIsNoCode)
{
    KeysAtPace keys(&window);
    keys.holdDown(u'9', 6, 30);
    keys.enter(30);
    ASSERT_TRUE(waitHandedOver());
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_EQ(quantity->text(), QStringLiteral("9999999"));
    EXPECT_EQ(enters, 1);
}

// Keys typed at a scanner's pace wait only until they cannot be a code:
// whatever comes next finds them in their field, in their order.
TEST_F(ScanDetectorTest, HeldKeysReachTheirFieldBeforeWhatComesNext)
{
    KeysAtPace keys(&window);

    // The till's own pause.
    keys.type(QStringLiteral("12"), KeysAtPace::kScannerGapMs);
    EXPECT_GT(ScanDetector::heldKeys(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return quantity->text() == QStringLiteral("12"); }, 2000));

    // A press of the mouse: its action reads the field with the keys in it.
    quantity->clear();
    keys.type(QStringLiteral("34"), KeysAtPace::kScannerGapMs);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(seenByButton, QStringLiteral("34"));

    // The focus moves on: the keys stay in the field they were typed into.
    quantity->clear();
    keys.type(QStringLiteral("56"), KeysAtPace::kScannerGapMs);
    other->setFocus();
    EXPECT_EQ(quantity->text(), QStringLiteral("56"));
    EXPECT_EQ(other->text(), QString());

    // Backspace comes after the keys before it.
    quantity->clear();
    quantity->setFocus();
    keys.type(QStringLiteral("789"), KeysAtPace::kScannerGapMs);
    keys.press(Qt::Key_Backspace, KeysAtPace::kScannerGapMs);
    EXPECT_EQ(quantity->text(), QStringLiteral("78"));

    // Keys that carry no keyboard time (sent by the program) are not held.
    quantity->clear();
    QTest::keyClicks(quantity, QStringLiteral("42"));
    EXPECT_EQ(quantity->text(), QStringLiteral("42"));
    EXPECT_EQ(ScanDetector::heldKeys(), 0);
    EXPECT_TRUE(codes.isEmpty());
}

TEST_F(ScanDetectorTest, TheScanFieldAndTheWindowWithNothingFocused)
{
    KeysAtPace keys(&window);
    // The scan field is not watched: the code is its own.
    scanField->setFocus();
    keys.scan(QStringLiteral("6900000000028"));
    EXPECT_EQ(scanField->text(), QStringLiteral("6900000000028"));
    EXPECT_TRUE(codes.isEmpty());

    // With nothing focused the keys go to the window, which is watched.
    scanField->clearFocus();
    ASSERT_EQ(window.focusWidget(), nullptr);
    keys.scan(QStringLiteral("6900000000059"));
    EXPECT_EQ(codes, QStringList{QStringLiteral("6900000000059")});
}

} // namespace
