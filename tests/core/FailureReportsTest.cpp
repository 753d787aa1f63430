// What a failing test says: a wait that does not end fails at the line that
// waited and names it, and the next test runs; a failed comparison shows the
// values compared, never the bytes of the objects.
#include "TestSupport.h"

#include "core/Decimal.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>
#include <QVariant>
#include <QCoro/QCoroTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <chrono>
#include <optional>

using core::Decimal;
using ::testing::PrintToString;

namespace {

// A step that ends long after the bound the test gives it, then says so.
bool g_lateStepEnded = false;

QCoro::Task<int> lateStep()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1500));
    g_lateStepEnded = true;
    co_return 7;
}

void waitTooShortForTheLateStep()
{
    try {
        testsupport::waitFor(lateStep(), 100);
        ADD_FAILURE() << "the wait came back although the step had not ended";
    } catch (const testsupport::WaitRanOut&) {
    }
}

} // namespace

TEST(FailureReportsTest, AWaitThatRunsOutFailsAtItsLineNamingWhatItAwaited)
{
    g_lateStepEnded = false;
    QElapsedTimer clock;
    clock.start();
    EXPECT_NONFATAL_FAILURE(waitTooShortForTheLateStep(),
                            "waited 100 ms for `testsupport::waitFor(lateStep(), 100);`, and it had not ended");
    EXPECT_LT(clock.elapsed(), 1000) << "the wait did not end at its bound";
    // The step left behind still ends, into memory that is still there.
    EXPECT_TRUE(testsupport::waitUntil([] { return g_lateStepEnded; }, 10000));
}

TEST(FailureReportsTest, AStepWithinItsBoundGivesItsValueOrWhatItThrew)
{
    EXPECT_EQ(testsupport::waitFor(lateStep(), 10000), 7);
    auto throwing = []() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        throw std::runtime_error("refused");
    };
    EXPECT_THROW(testsupport::waitFor(throwing()), std::runtime_error);
    // A named task is awaited where it is, and keeps its result.
    QCoro::Task<int> named = lateStep();
    EXPECT_EQ(testsupport::waitFor(named, 10000), 7);
}

TEST(FailureReportsTest, AFailedComparisonShowsTheValuesNotTheirBytes)
{
    const QDateTime noon(QDate(2026, 12, 17), QTime(12, 0, 5, 250), QTimeZone(8 * 3600));
    struct Case {
        const char* what;
        std::string printed;
        const char* shown;
    };
    const Case cases[] = {
        {"a decimal, with its scale", PrintToString(Decimal::parseOr0("12.50")), "12.50"},
        {"a negative decimal", PrintToString(Decimal::parseOr0("-0.005")), "-0.005"},
        {"a decimal that may be absent", PrintToString(std::optional<Decimal>(Decimal(3))), "(3)"},
        {"an enumerator", PrintToString(core::RoundingMode::HalfEven), "core::RoundingMode::HalfEven (2)"},
        {"a value no enumerator names", PrintToString(static_cast<core::RoundingMode>(40)), "enum value 40"},
        {"a text", PrintToString(QStringLiteral("会员")), "\"会员\""},
        {"texts", PrintToString(QStringList{QStringLiteral("a"), QStringLiteral("b")}), "{ \"a\", \"b\" }"},
        {"bytes", PrintToString(QByteArray("a\"\x01", 3)), "\"a\\\"\\x01\""},
        {"a date-time", PrintToString(noon), "2026-12-17T12:00:05.250+08:00"},
        {"no date-time", PrintToString(QDateTime()), "invalid date-time"},
        {"a variant", PrintToString(QVariant(5)), "QVariant(int, \"5\")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.printed, c.shown) << c.what;
}
