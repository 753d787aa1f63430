/*
 * Checks how key presses become named combinations and how stored hotkeys run their callbacks. The
 * PosKeyCode tests call plain functions, two of them with tables of cases. The HotkeyWindow tests
 * go the whole way: store() saves a map and registers it, listen() adds a recording callback, and
 * press() moves a fake clock and clicks a key in a real text field. What ran ends up in `runs`, in
 * order. HotkeyManager keeps static state, so the fixture resets it before and after each test.
 */
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/hotkeys/PosKeyCode.h"
#include "kit/theme/PlatformUtil.h"
#include "settings/SpTool.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include "StoreFixture.h"

using namespace kit;
using settings::HotKey;
using settings::HotkeyType;

namespace {

HotKey combo(const char* key, QStringList modifiers) { return HotKey::make(QString::fromLatin1(key), modifiers); }

// A shown window with a focused text field, the stored hotkeys registered,
// a clock the test moves, and every callback run recorded.
class HotkeyWindow : public StoreTest {
protected:
    QWidget window;
    QLineEdit* field = nullptr;
    // Starts far from zero, so the first press would be clear of the half-second gate even if the
    // last run were counted from 0.
    qint64 now = 1'000'000;
    std::vector<HotkeyType> runs;

    void SetUp() override
    {
        StoreTest::SetUp();
        HotkeyManager::resetForTests();
        HotkeyManager::setClockForTests([this] { return now; });
        auto* column = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        column->addWidget(field);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // A QShortcut with the default context fires only in the active window, so the shortcut
        // test depends on this.
        window.activateWindow();
        field->setFocus();
    }
    void TearDown() override
    {
        HotkeyManager::resetForTests();
        // The clock lambda holds a pointer to this fixture, so it must be taken out before the
        // fixture is destroyed.
        HotkeyManager::setClockForTests({});
        StoreTest::TearDown();
    }
    void store(std::map<HotkeyType, std::optional<HotKey>> map)
    {
        // Starts from the current settings and replaces the hotkey map alone. The save is waited
        // for because registerAllHotkey gets no arguments and works from what is stored.
        settings::SettingDto s = settings::SpTool::getSetting();
        s.hotkeyMap = std::move(map);
        testsupport::waitFor(settings::SpTool::saveSetting(s));
        HotkeyManager::registerAllHotkey();
    }
    void listen(HotkeyType type)
    {
        HotkeyManager::registerCallback(type, [this](HotkeyType t) { runs.push_back(t); });
    }
    // `afterMs` counts from the previous press, whether or not that one ran anything. The clock
    // moves before the click, so the press is judged at the new time.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers, qint64 afterMs = 0)
    {
        now += afterMs;
        QTest::keyClick(field, key, modifiers);
    }
};

} // namespace

TEST(PosKeyCode, NumberTwinsAndLabels)
{
    struct Case {
        const char* key;
        std::optional<QString> twin;
        const char* label;
    } cases[] = {
        {"digit5", QStringLiteral("numpad5"), "5"},
        {"numpad0", QStringLiteral("digit0"), "Num 0"},
        {"keyS", std::nullopt, "S"},
        {"f1", std::nullopt, "F1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PosKeyCode::sameNumberKey(QString::fromLatin1(c.key)), c.twin) << c.key;
        EXPECT_EQ(PosKeyCode::keyLabel(QString::fromLatin1(c.key)), QString::fromLatin1(c.label)) << c.key;
    }
    EXPECT_TRUE(PosKeyCode::isSameNumberKey("digit1", "digit1"));
    EXPECT_TRUE(PosKeyCode::isSameNumberKey("numpad1", "digit1"));
    EXPECT_FALSE(PosKeyCode::isSameNumberKey("digit1", "numpad2"));
    EXPECT_FALSE(PosKeyCode::isSameNumberKey("keyS", "keyS")); // only number keys are twins
    EXPECT_FALSE(PosKeyCode::isSameNumberKey("digit1", "keyS"));

    // In a combination the keypad key reads as a plain 5, although keyLabel alone calls such keys
    // "Num".
    EXPECT_EQ(PosKeyCode::comboLabel(combo("numpad5", {"alt"})), QStringLiteral("Alt+5"));
    EXPECT_EQ(PosKeyCode::comboLabel(combo("keyS", {"control"})), QStringLiteral("Ctrl+S"));
}

// Each refused row departs from the accepted Alt+A in one respect: another modifier, one too many,
// none at all, or a key that is neither letter nor digit.
TEST(PosKeyCode, OnlyOneOfAltOrControlWithALetterOrDigitIsValid)
{
    struct Case {
        HotKey combination;
        bool valid;
    } cases[] = {
        {combo("keyA", {"alt"}), true},
        {combo("keyZ", {"control"}), true},
        {combo("digit0", {"alt"}), true},
        {combo("numpad9", {"control"}), true},
        {combo("keyA", {"shift"}), false},
        {combo("keyA", {"alt", "control"}), false},
        {combo("f1", {"alt"}), false},
        {combo("keyA", {}), false},
        {combo("keyA", {"meta"}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosKeyCode::isValid(c.combination), c.valid)
            << c.combination.keyCode.toStdString() << " " << c.combination.modifiers.join('+').toStdString();
}

TEST(PosKeyCode, ReadsKeyPresses)
{
    // Qt reports the keypad's 5 as Key_5 with an extra flag. The flag decides between numpad5 and
    // digit5 and must not turn up among the modifiers.
    QKeyEvent keypad(QEvent::KeyPress, Qt::Key_5, Qt::AltModifier | Qt::KeypadModifier);
    const auto k = PosKeyCode::fromKeyEvent(keypad);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->keyCode, QStringLiteral("numpad5"));
    EXPECT_EQ(k->modifiers, QStringList{QStringLiteral("alt")});

    QKeyEvent both(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(PosKeyCode::fromKeyEvent(both)->modifiers, (QStringList{QStringLiteral("alt"), QStringLiteral("control")}));
    // Holding a modifier down is not yet a combination, so the press gives no result.
    QKeyEvent loneAlt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_FALSE(PosKeyCode::fromKeyEvent(loneAlt));
}

TEST_F(HotkeyWindow, DigitRowAndKeypadFireTheSameAction)
{
    store({{HotkeyType::saveDraft, combo("digit5", {"alt"})}});
    listen(HotkeyType::saveDraft);
    press(Qt::Key_5, Qt::AltModifier);
    // Only digit5 was stored, yet its keypad twin must fire too. The 600 ms put this press beyond
    // the gate.
    press(Qt::Key_5, Qt::AltModifier | Qt::KeypadModifier, 600);
    EXPECT_EQ(runs, (std::vector{HotkeyType::saveDraft, HotkeyType::saveDraft}));
    // The hotkey does not reach the field; other keys do.
    press(Qt::Key_A, Qt::NoModifier, 600);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
}

TEST_F(HotkeyWindow, AHotkeyComesBeforeTheWindowsOwnShortcut)
{
    int shortcutRuns = 0;
    // Uses Alt+S, the same keys as the default hotkey for choosing goods, so both compete for one
    // press.
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), &window);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++shortcutRuns; });
    store(settings::SettingDto::defaultHotkeys());
    listen(HotkeyType::selectGoods);
    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(runs, std::vector{HotkeyType::selectGoods});
    EXPECT_EQ(shortcutRuns, 0);
    HotkeyManager::unregisterAllHotkey();
    press(Qt::Key_S, Qt::AltModifier, 600);
    EXPECT_EQ(shortcutRuns, 1); // without the hotkey the shortcut has it
}

TEST_F(HotkeyWindow, OneGateOfHalfASecondForAllActions)
{
    store(settings::SettingDto::defaultHotkeys()); // Alt+S choose goods, Alt+G hold the bill
    listen(HotkeyType::selectGoods);
    listen(HotkeyType::saveDraft);

    press(Qt::Key_S, Qt::AltModifier);
    press(Qt::Key_S, Qt::AltModifier, 300);
    EXPECT_EQ(runs, std::vector{HotkeyType::selectGoods});

    // This is 1000 ms after the last run, so it passes. The Alt+G that follows 300 ms later is
    // refused although it is a different action, as the gate is shared.
    press(Qt::Key_S, Qt::AltModifier, 700);
    press(Qt::Key_G, Qt::AltModifier, 300);
    EXPECT_EQ(runs, (std::vector{HotkeyType::selectGoods, HotkeyType::selectGoods}));

    // Shows two things: the limit itself already counts as open, and the refused press 200 ms
    // earlier did not restart the gate.
    press(Qt::Key_G, Qt::AltModifier, 200); // exactly 500 ms after the last run
    EXPECT_EQ(runs.back(), HotkeyType::saveDraft);
}

TEST_F(HotkeyWindow, APressWithoutCallbackLeavesTheGateOpen)
{
    store(settings::SettingDto::defaultHotkeys());
    listen(HotkeyType::saveDraft);
    // The combination is registered but has no callback. Alt+G passes only 100 ms later, so the
    // gate closes when a callback runs, not when a hotkey is recognised.
    press(Qt::Key_S, Qt::AltModifier); // choose goods: no screen listens
    press(Qt::Key_G, Qt::AltModifier, 100);
    EXPECT_EQ(runs, std::vector{HotkeyType::saveDraft});
}

TEST_F(HotkeyWindow, RegistersWhatIsStoredAndNothingElse)
{
    store({{HotkeyType::selectGoods, std::nullopt}, {HotkeyType::getDraft, combo("keyQ", {"control"})},
           {HotkeyType::orderMemo, combo("numpad1", {"alt"})}});
    EXPECT_EQ(HotkeyManager::registeredCount(), 3); // Ctrl+Q, Alt with both 1 keys
    listen(HotkeyType::getDraft);
    listen(HotkeyType::selectGoods);
    // Alt+Q has the wrong modifier, and Alt+S is the default of an action stored without a
    // combination: an empty entry must not fall back to its default.
    press(Qt::Key_Q, Qt::AltModifier);
    press(Qt::Key_S, Qt::AltModifier, 600);
    EXPECT_TRUE(runs.empty());
    press(Qt::Key_Q, Qt::ControlModifier, 600);
    EXPECT_EQ(runs, std::vector{HotkeyType::getDraft});

    // Registering again replaces; unregistering keeps the callbacks.
    HotkeyManager::registerAllHotkey();
    // Still 3 and not 6, so the earlier registrations were dropped first.
    EXPECT_EQ(HotkeyManager::registeredCount(), 3);
    HotkeyManager::unregisterAllHotkey();
    press(Qt::Key_Q, Qt::ControlModifier, 600);
    EXPECT_EQ(runs.size(), 1u);
    HotkeyManager::registerAllHotkey();
    press(Qt::Key_Q, Qt::ControlModifier, 600);
    EXPECT_EQ(runs.size(), 2u);
}

TEST_F(HotkeyWindow, AwayFromTheDesktopNothingIsRegistered)
{
    // Has to be in place before store(), because that is where the hotkeys are registered.
    ScopedPlatform android(Platform::Android);
    store(settings::SettingDto::defaultHotkeys());
    listen(HotkeyType::selectGoods);
    EXPECT_EQ(HotkeyManager::registeredCount(), 0);
    press(Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(runs.empty());
}
