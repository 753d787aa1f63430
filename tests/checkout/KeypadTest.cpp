/*
 * Tests the keypad in two layers. applyKeyText is a plain function that turns a field's text,
 * cursor and marked part plus one key into the next state; the widget publishes key texts through
 * its keyText signal, and an empty text means delete in both. Holding the delete key depends on
 * time, so the keypad takes its timers from a factory, and the fake clock supplies timers that
 * fire during advance. The last test leaves the factory out and runs on the real timer.
 */
#include "checkout/SettlementKeypad.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

using checkout::applyKeyText;
using checkout::KeyEdit;
using checkout::KeypadTimer;
using checkout::SettlementKeypad;

namespace {

// A clock of the test's own: timers fire only when it is advanced.
class FakeClock {
public:
    class Timer : public KeypadTimer {
    public:
        explicit Timer(FakeClock& clock) : clock_(clock) {}
        void start(int intervalMs, bool repeating, std::function<void()> onTimeout) override
        {
            // Starting a timer that is already active simply sets it anew: interval, due time and
            // callback are all replaced, and the due time counts from the clock's present time.
            interval_ = intervalMs;
            repeating_ = repeating;
            due_ = clock_.now_ + intervalMs;
            onTimeout_ = std::move(onTimeout);
            active_ = true;
        }
        void stop() override { active_ = false; }
        bool isActive() const override { return active_; }

    private:
        friend class FakeClock;
        // The timer reads the clock through this reference, so the tests declare the clock before
        // the keypad, which makes it outlive the keypad's timers.
        FakeClock& clock_;
        int interval_ = 0;
        bool repeating_ = false;
        long long due_ = 0;
        bool active_ = false;
        std::function<void()> onTimeout_;
    };

    checkout::KeypadTimerFactory factory()
    {
        // The caller owns the timer and the clock keeps just a raw pointer to it. The clock must
        // therefore not be advanced once the keypad that holds the timers is gone.
        return [this] {
            auto timer = std::make_unique<Timer>(*this);
            timers_.push_back(timer.get());
            return timer;
        };
    }

    void advance(int ms)
    {
        // The end is fixed at the start, and the loop searches anew after each firing. A timer
        // started inside a callback thus still fires in the same call if it falls due by then.
        const long long end = now_ + ms;
        for (;;) {
            Timer* next = nullptr;
            // Picks the earliest due timer, so callbacks run in time order; on a tie the one
            // created first wins. A timer due exactly at the end still fires.
            for (Timer* t : timers_)
                if (t->active_ && t->due_ <= end && (!next || t->due_ < next->due_))
                    next = t;
            if (!next)
                break;
            // Time stands at the due moment while the callback runs, so a timer started there
            // counts from that moment and not from the end of the advance.
            now_ = next->due_;
            // The timer's state is settled before its callback runs, because the callback may stop
            // or restart this very timer, and a later update would undo that.
            if (next->repeating_)
                next->due_ += next->interval_;
            else
                next->active_ = false;
            next->onTimeout_();
        }
        // The last firing may lie before the end, so the clock is moved on; the next advance then
        // starts from the full time asked for.
        now_ = end;
    }

private:
    long long now_ = 0;
    std::vector<Timer*> timers_;
};

} // namespace

TEST(KeypadTest, KeyTextsFollowTheAmountFieldRules)
{
    struct Case {
        const char* name;
        KeyEdit field;
        const char* key;
        int places;
        std::optional<core::Decimal> max;
        const char* expected;
        int expectedCursor;
        bool overMax = false;
    };
    // A field is its text, the cursor and, if given, the other end of the marked part, in either
    // order: 3 and 0 mark all of "123", while 1 and 3 mark the "23" of "1234", so delete leaves
    // "14" with the cursor at 1. For the maximum, "50" after "1" makes 150, which is cut to 100
    // with the cursor at 3 and overMax set; exactly 100 does not set it.
    const std::vector<Case> cases = {
        {"a quick amount replaces zero", {"0", 1}, "50", 2, {}, "50", 2},
        {"a quick amount goes in at the cursor", {"1", 1}, "50", 2, {}, "150", 3},
        {"inserted mid-text", {"12", 1}, "5", 2, {}, "152", 2},
        {"an empty field takes the text", {"", 0}, "7", 2, {}, "7", 1},
        {"zero with a point is kept", {"0.", 2}, "5", 2, {}, "0.5", 3},
        {"a point on zero gives 0.", {"0", 1}, ".", 2, {}, "0.", 2},
        {"a point on an empty field gives 0.", {"", 0}, ".", 2, {}, "0.", 2},
        {"00 on zero stays zero", {"0", 1}, "00", 2, {}, "0", 1},
        {"00 after digits", {"5", 1}, "00", 2, {}, "500", 3},
        {"a leading zero goes", {"12", 0}, "0", 2, {}, "12", 0},
        {"a marked part is replaced", {"123", 3, 0}, "9", 2, {}, "9", 1},
        {"a second point is refused", {"1.5", 3}, ".", 2, {}, "1.5", 3},
        {"a third decimal is refused", {"12.34", 5}, "5", 2, {}, "12.34", 5},
        {"a digit before the point still fits", {"12.34", 0}, "1", 2, {}, "112.34", 1},
        {"no decimals without places", {"12", 2}, ".", 0, {}, "12", 2},
        {"above the maximum is cut to it", {"1", 1}, "50", 2, core::Decimal(100), "100", 3, true},
        {"the maximum itself passes", {"", 0}, "100", 2, core::Decimal(100), "100", 3},
        {"delete takes the character before the cursor", {"150", 2}, "", 2, {}, "10", 1},
        {"delete at the start does nothing", {"15", 0}, "", 2, {}, "15", 0},
        {"delete of the last digit leaves zero", {"5", 1}, "", 2, {}, "0", 1},
        {"delete takes a marked part", {"1234", 1, 3}, "", 2, {}, "14", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyEdit edit = applyKeyText(c.field, c.key, c.places, c.max);
        EXPECT_EQ(edit.text, QString(c.expected));
        EXPECT_EQ(edit.cursor, c.expectedCursor);
        EXPECT_EQ(edit.overMax, c.overMax);
    }
}

TEST(KeypadTest, KeysPublishTheirTextsAndRunTheTwoActions)
{
    int confirms = 0;
    int remarks = 0;
    SettlementKeypad keypad([&] { ++confirms; }, [&] { ++remarks; });
    QSignalSpy texts(&keypad, &SettlementKeypad::keyText);
    for (const char* label : {"1", "50", "100", "200", "00", "0", "."})
        QTest::mouseClick(keypad.key(QString::fromUtf8(label)), Qt::LeftButton);
    // Every one of the seven labels gives one signal, and "50" and "00" arrive whole, not digit by
    // digit.
    ASSERT_EQ(texts.size(), 7);
    EXPECT_EQ(texts.at(1).at(0).toString(), QString("50"));
    EXPECT_EQ(texts.at(6).at(0).toString(), QString("."));

    QTest::mouseClick(keypad.key("确定"), Qt::LeftButton);
    QTest::mouseClick(keypad.key("备注"), Qt::LeftButton);
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(remarks, 1);
    EXPECT_EQ(texts.size(), 7); // the actions publish nothing
    // A key that takes no focus leaves it in the field being edited when it is tapped.
    EXPECT_EQ(keypad.key("确定")->focusPolicy(), Qt::NoFocus);
}

TEST(KeypadTest, DeleteTappedOnceDeletesOnce)
{
    FakeClock clock;
    SettlementKeypad keypad({}, {}, nullptr, clock.factory());
    QSignalSpy texts(&keypad, &SettlementKeypad::keyText);
    QTest::mousePress(keypad.deleteKey(), Qt::LeftButton);
    // Let go 100 ms short of the long press, so it counts as a tap. The long advance after the
    // release would bring out a timer left running, as a second text.
    clock.advance(SettlementKeypad::kLongPressMs - 100);
    QTest::mouseRelease(keypad.deleteKey(), Qt::LeftButton);
    clock.advance(2000);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.at(0).at(0).toString(), QString());
}

TEST(KeypadTest, DeleteHeldRepeatsFiveTimesASecondUntilReleased)
{
    FakeClock clock;
    SettlementKeypad keypad({}, {}, nullptr, clock.factory());
    QSignalSpy texts(&keypad, &SettlementKeypad::keyText);
    QTest::mousePress(keypad.deleteKey(), Qt::LeftButton);
    clock.advance(SettlementKeypad::kLongPressMs);
    // Reaching the long press deletes nothing yet; it starts the repeat, whose first delete comes
    // one interval later.
    EXPECT_EQ(texts.size(), 0);
    clock.advance(1000);
    // With a repeat every 200 ms the deletes fall at 200, 400, 600, 800 and 1000 ms; the fifth
    // counts because the clock includes its end.
    EXPECT_EQ(texts.size(), 5);
    QTest::mouseRelease(keypad.deleteKey(), Qt::LeftButton);
    clock.advance(1000);
    EXPECT_EQ(texts.size(), 5); // releasing stops the repeat and adds no tap

    // A new press starts afresh.
    QTest::mousePress(keypad.deleteKey(), Qt::LeftButton);
    // 400 ms past the long press adds two repeats, so the total goes from 5 to 7 and the release
    // adds none.
    clock.advance(SettlementKeypad::kLongPressMs + 400);
    QTest::mouseRelease(keypad.deleteKey(), Qt::LeftButton);
    EXPECT_EQ(texts.size(), 7);
    for (const auto& args : texts)
        EXPECT_TRUE(args.at(0).toString().isEmpty());
}

TEST(KeypadTest, DeleteHeldOnTheRealTimerRepeats)
{
    SettlementKeypad keypad({}, {});
    QSignalSpy texts(&keypad, &SettlementKeypad::keyText);
    // Calls the press handler directly, without a mouse event; no factory was given, so the keypad
    // uses its own timer.
    keypad.deletePressed();
    // The repeats come however late a busy machine fires the timers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts.size() >= 2; }, 5000));
    keypad.deleteReleased();
    // Counted after the release, since more than two repeats may have come in by the time the wait
    // returned.
    const auto held = texts.size();
    // Nothing may follow the release: no condition can signal that.
    QTest::qWait(2 * SettlementKeypad::kRepeatMs);
    EXPECT_EQ(texts.size(), held);
}
