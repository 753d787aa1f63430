/*
 * Checks how date texts are read, moved between zones and written again, and how the picker
 * records and wheel lists behave. A text goes through getDateTime() into a core::DateTime, a
 * QDateTime with microseconds added, and comes out by a free pattern, a named format or as UTC
 * text. Expected local times are written out as literals, so the process has to run at UTC+8,
 * which the first test asserts. The tests share no state, only the two helpers that build expected
 * dates.
 */
#include "core/DateUtil.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using core::DateFormat;
using core::DateUtil;
using core::TimeUtils;

namespace {

// Without a time spec the fields are local time, so the instant this stands for depends on the
// zone of the process.
QDateTime local(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Takes the same fields as local() but pins them to UTC, so the instant is the same in any zone.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

} // namespace

// If this fails, look at the zone of the test run first; failures about local time further down
// follow from it.
TEST(DateUtil, TestsRunInBeijingTime)
{
    // Every expectation below about local time assumes UTC+8 without DST.
    ASSERT_EQ(local(2024, 1, 2, 8, 0, 0, 0).toUTC(), utc(2024, 1, 2, 0, 0, 0, 0));
}

TEST(DateUtil, FormatDateReplacesTokensInPlace)
{
    // Single-digit fields tell padded tokens from plain ones: 7 milliseconds give "7" for S and
    // "007" for SSS.
    const QDateTime d = local(2024, 1, 2, 3, 4, 5, 7);
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2024-01-02 03:04:05"},
        {"yy.M.d", "24.1.2"},
        {"yyyy-MM-dd", "2024-01-02"},
        {"yyyy.MM.dd", "2024.01.02"},
        {"yyyy年MM月dd日", "2024年01月02日"},
        {"H:m:s.S", "3:4:5.7"},
        {"SSS", "007"},
        {"MM/M", "01/M"},            // the full token wins; the lone letter stays
        {"Mon", "1on"},              // plain replacement touches literal letters too
        {"yyyy yy", "2024 yy"},      // with yyyy present, yy is left alone
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateUtil::formatDate(d, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected)) << c.pattern;
    EXPECT_EQ(DateUtil::formatDate(d), "2024-01-02 03:04:05");
    // A missing date gives an empty text, with or without a pattern.
    EXPECT_EQ(DateUtil::formatDate(std::nullopt), "");
    EXPECT_EQ(DateUtil::formatDate(std::nullopt, "yyyy"), "");

    // A bill's time: the date converted to UTC first.
    const QString billPattern = QStringLiteral("yyyy-MM-ddTHH:mm:ss.SSS+00:00");
    // The +00:00 in the pattern is plain text and formatDate() converts nothing, so the caller has
    // to pass a date that is already in UTC.
    EXPECT_EQ(DateUtil::formatDate(utc(2024, 1, 2, 3, 4, 5, 7), billPattern), "2024-01-02T03:04:05.007+00:00");
    EXPECT_EQ(DateUtil::formatDate(utc(2024, 1, 2, 3, 4, 5, 123), billPattern), "2024-01-02T03:04:05.123+00:00");
    // 03:04:05 local less eight hours is 19:04:05 on the day before, so the date part changes too.
    EXPECT_EQ(DateUtil::formatDate(local(2024, 1, 2, 3, 4, 5, 7).toUTC(), billPattern),
              "2024-01-01T19:04:05.007+00:00");
}

TEST(DateUtil, GetDateTimeReadsIsoTexts)
{
    // Values out of range are refused, not carried over: month 13 does not become January, nor 29
    // February 2023 the first of March. One-digit months, a T with no time after it and an offset
    // of 24 hours are refused as well.
    for (const char* none : {"null", "", "   ", "2024-13-01", "2023-02-29", "2024-01-02 25:00", "yesterday",
                             "2024-1-2", "2024-01-02T", "2024-01-02 10:00+24:00"})
        EXPECT_FALSE(DateUtil::getDateTime(QString::fromUtf8(none)).has_value()) << none;
    EXPECT_FALSE(DateUtil::getDateTime(std::nullopt, true).has_value());

    // The fraction .6789 is read as 678900 microseconds, hence 678 milliseconds and 900
    // microseconds. The offset -0130 lies behind UTC, so 03:04:05 becomes 04:34:05 UTC.
    struct Case {
        const char* text;
        core::DateTime expected;
    } cases[] = {
        {"2024/01/02", local(2024, 1, 2, 0, 0, 0, 0)},
        {"20240102", local(2024, 1, 2, 0, 0, 0, 0)},
        {"2024-01-02 03:04:05", local(2024, 1, 2, 3, 4, 5, 0)},
        {"2024-01-02T03:04", local(2024, 1, 2, 3, 4, 0, 0)},
        {"2024-01-02 03:04:05.6789", core::DateTime(local(2024, 1, 2, 3, 4, 5, 678), 900)},
        {"2024-01-02T03:04:05.5Z", utc(2024, 1, 2, 3, 4, 5, 500)},
        {"2024-01-02T03:04:05+08:00", utc(2024, 1, 1, 19, 4, 5, 0)},
        {"2024-01-02T03:04:05-0130", utc(2024, 1, 2, 4, 34, 5, 0)},
    };
    for (const auto& c : cases) {
        const auto d = DateUtil::getDateTime(QString::fromUtf8(c.text));
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(*d, c.expected) << c.text;
        // Dates are equal when they mean the same instant, whatever their zone, so the zone has to
        // be compared separately.
        EXPECT_EQ(d->timeSpec(), c.expected.timeSpec()) << c.text;
    }

    // The second argument picks the zone of the result: left out, the text's own zone stays; false
    // converts to local time and true to UTC.
    const auto asRead = DateUtil::getDateTime("2024-01-02T03:04:05Z");
    const auto asLocal = DateUtil::getDateTime("2024-01-02T03:04:05Z", false);
    // A text without a zone is read as local time, so 11:04:05 becomes 03:04:05 in UTC.
    const auto asUtc = DateUtil::getDateTime("2024-01-02 11:04:05", true);
    EXPECT_EQ(asRead->timeSpec(), Qt::UTC);
    EXPECT_EQ(asLocal->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(*asLocal, *asRead); // the same instant
    EXPECT_EQ(asLocal->time(), QTime(11, 4, 5));
    EXPECT_EQ(asUtc->timeSpec(), Qt::UTC);
    EXPECT_EQ(asUtc->time(), QTime(3, 4, 5));
}

TEST(DateUtil, FormatDateStrAndUtcText)
{
    EXPECT_EQ(DateUtil::formatDateStr("2024-01-02T03:04:05Z"), "2024-01-02 11:04:05");
    EXPECT_EQ(DateUtil::formatDateStr("2024/01/02", "yyyy年MM月dd日"), "2024年01月02日");
    // Unreadable texts give an empty text here, not an error.
    EXPECT_EQ(DateUtil::formatDateStr("null"), "");
    EXPECT_EQ(DateUtil::formatDateStr("garbage"), "");
    // The text has no zone and is taken as local, which moves it back eight hours. The
    // milliseconds are written with three digits even when they are zero.
    EXPECT_EQ(DateUtil::getUTCDateStr("2024-01-02 03:04:05"), "2024-01-01T19:04:05.000Z");
    EXPECT_EQ(DateUtil::getUTCDateStr("2024-01-02T03:04:05.25Z"), "2024-01-02T03:04:05.250Z");
    EXPECT_EQ(DateUtil::getUTCDateStr("garbage"), "");
}

TEST(DateUtil, NamedFormatsCutTheStandardText)
{
    const QDateTime d = local(2024, 1, 2, 3, 4, 5, 678);
    struct Case {
        DateFormat format;
        const char* expected;
    } cases[] = {
        {DateFormat::DEFAULT, "2024-01-02 03:04:05.678"},
        {DateFormat::NORMAL, "2024-01-02 03:04:05"},
        {DateFormat::YEAR_MONTH_DAY, "2024-01-02"},
        {DateFormat::ZH_DEFAULT, "2024年01月02日 03时04分05秒678毫秒"},
        {DateFormat::ZH_NORMAL, "2024年01月02日 03时04分05秒"},
        {DateFormat::ZH_YEAR_MONTH_DAY_HOUR_MINUTE, "2024年01月02日 03时04分"},
        {DateFormat::ZH_YEAR_MONTH_DAY, "2024年01月02日"},
        {DateFormat::ZH_YEAR_MONTH, "2024年01月"},
        {DateFormat::ZH_MONTH_DAY, "01月02日"},
        {DateFormat::ZH_MONTH_DAY_HOUR_MINUTE, "01月02日 03时04分"},
        {DateFormat::ZH_HOUR_MINUTE_SECOND, "03时04分05秒"},
        {DateFormat::ZH_HOUR_MINUTE, "03时04分"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateUtil::getDateStrByDateTime(d, c.format), QString::fromUtf8(c.expected))
            << core::toString(c.format).toStdString();
    // Without a format the NORMAL one is used.
    EXPECT_EQ(DateUtil::getDateStrByDateTime(d), "2024-01-02 03:04:05");
    // A missing date gives no value here, while formatDate() gives an empty text for it.
    EXPECT_EQ(DateUtil::getDateStrByDateTime(std::nullopt), std::nullopt);

    const QDateTime u = utc(2024, 1, 2, 3, 4, 5, 678);
    // Only the full format carries the Z; NORMAL cuts the text after the seconds, and the Z goes
    // with the fraction.
    EXPECT_EQ(DateUtil::getDateStrByDateTime(u, DateFormat::DEFAULT), "2024-01-02 03:04:05.678Z");
    EXPECT_EQ(DateUtil::getDateStrByDateTime(u, DateFormat::NORMAL), "2024-01-02 03:04:05");
    // A date in the UTC zone counts as a UTC date; one in another zone is shown in local time.
    EXPECT_EQ(DateUtil::getDateStrByDateTime(u.toTimeZone(QTimeZone::utc()), DateFormat::DEFAULT),
              "2024-01-02 03:04:05.678Z");
    // London is at UTC+0 in January, so its clock agrees with UTC, yet the date is shown as 11:04
    // local and without Z. The zone itself decides, not its offset.
    EXPECT_EQ(DateUtil::getDateStrByDateTime(u.toTimeZone(QTimeZone("Europe/London")), DateFormat::DEFAULT),
              "2024-01-02 11:04:05.678");
    EXPECT_EQ(core::toString(DateFormat::ZH_MONTH_DAY), "DateFormat.ZH_MONTH_DAY");
}

TEST(DateUtil, PickerRecords)
{
    core::PDuration p;
    EXPECT_EQ(p.toString(), "PDuration{year: null, month: null, day: null}");
    // 23:00 UTC on 31 March is already 1 April in Beijing, so a conversion to local time would
    // show up as a different day and month.
    p.parse(utc(2024, 3, 31, 23, 0, 0, 0)); // the date's own fields, no conversion to local time
    EXPECT_EQ(p, core::PDuration(2024, 3, 31));
    p.setSingle(core::DateType::Month, 2);
    p.setSingle(core::DateType::Day, 9);
    p.setSingle(core::DateType::Year, 2023);
    EXPECT_EQ(p.toString(), "PDuration{year: 2023, month: 2, day: 9}");

    core::ZeltoTPTimeData t;
    t.parse(local(2024, 1, 2, 3, 4, 5, 0));
    EXPECT_EQ(t.toString(), "ZeltoTPTimeData -> [hour: 3, minute: 4, second: 5]");
    t.setTime(core::ZeltoTPTimeType::Second, 59);
    // A field that has been reset is written as null while the others keep their values.
    t.minute.reset();
    EXPECT_EQ(t.toString(), "ZeltoTPTimeData -> [hour: 3, minute: null, second: 59]");
    EXPECT_EQ(core::toString(core::DateType::Day), "DateType.Day");
    EXPECT_EQ(core::toString(core::ZeltoTPTimeType::Hour), "ZeltoTPTimeType.Hour");
}

TEST(TimeUtils, WheelLists)
{
    auto range = [](int a, int b) {
        QList<int> r;
        for (int i = a; i <= b; ++i)
            r.append(i);
        return r;
    };
    // February follows the full leap year rule: 2024 and 2000 have 29 days, but 1900, divisible by
    // 100 and not by 400, has 28.
    EXPECT_EQ(TimeUtils::calcDay(2023, 2, 1, 31), range(1, 28));
    EXPECT_EQ(TimeUtils::calcDay(2024, 2, 1, 31), range(1, 29));
    EXPECT_EQ(TimeUtils::calcDay(1900, 2, 1, 31), range(1, 28));
    EXPECT_EQ(TimeUtils::calcDay(2000, 2, 1, 31), range(1, 29));
    // The asked range is cut to the days the month has: 0 to 31 in April gives 1 to 30.
    EXPECT_EQ(TimeUtils::calcDay(2024, 4, 0, 31), range(1, 30));
    EXPECT_EQ(TimeUtils::calcDay(2024, 1, 10, 20), range(10, 20));
    // A month number that does not exist is treated as having 30 days.
    EXPECT_EQ(TimeUtils::calcDay(2024, 13, 1, 31), range(1, 30));
    // Months are held to 1 to 12 in the same way.
    EXPECT_EQ(TimeUtils::calcMonth(0, 99), range(1, 12));
    EXPECT_EQ(TimeUtils::calcMonth(5, 4), QList<int>{5});
    EXPECT_EQ(TimeUtils::calcMonth(5, 3), QList<int>{});
    EXPECT_EQ(TimeUtils::calcCount(2020, 2024), range(2020, 2024));
}

TEST(DateUtil, SixDigitFractionsKeepTheirMicroseconds)
{
    struct Case {
        const char* text;
        // Empty keeps the zone the text was read in; true and false convert as the second argument
        // of getDateTime() does.
        std::optional<bool> isUtc;
        DateFormat format;
        const char* expected;
    } cases[] = {
        {"2024-01-02 03:04:05.678901", {}, DateFormat::DEFAULT, "2024-01-02 03:04:05.678901"},
        {"2024-01-02 03:04:05.678901", {}, DateFormat::ZH_DEFAULT, "2024年01月02日 03时04分05秒678901毫秒"},
        {"2024-01-02 03:04:05.678901", {}, DateFormat::NORMAL, "2024-01-02 03:04:05"},
        {"2024-01-02 03:04:05.000001", {}, DateFormat::DEFAULT, "2024-01-02 03:04:05.000001"},
        {"2024-01-02 03:04:05.6789", {}, DateFormat::DEFAULT, "2024-01-02 03:04:05.678900"},
        // Zero microseconds are not written.
        {"2024-01-02 03:04:05.678000", {}, DateFormat::DEFAULT, "2024-01-02 03:04:05.678"},
        // Digits past the sixth are dropped, not rounded.
        {"2024-01-02 03:04:05.1234569", {}, DateFormat::DEFAULT, "2024-01-02 03:04:05.123456"},
        // A change of zone keeps them.
        {"2024-01-02T03:04:05.678901Z", {}, DateFormat::DEFAULT, "2024-01-02 03:04:05.678901Z"},
        {"2024-01-02T03:04:05.678901Z", false, DateFormat::DEFAULT, "2024-01-02 11:04:05.678901"},
        {"2024-01-02 11:04:05.678901", true, DateFormat::DEFAULT, "2024-01-02 03:04:05.678901Z"},
    };
    // Each case runs the whole way from text to date and back, so microseconds lost in reading,
    // converting or writing all show up here.
    for (const auto& c : cases)
        EXPECT_EQ(DateUtil::getDateStrByDateTime(DateUtil::getDateTime(QString::fromUtf8(c.text), c.isUtc), c.format),
                  QString::fromUtf8(c.expected))
            << c.text << " " << core::toString(c.format).toStdString();

    // The UTC text has six fraction digits as soon as there are microseconds to show, and three
    // otherwise.
    EXPECT_EQ(DateUtil::getUTCDateStr("2024-01-02 03:04:05.000001"), "2024-01-01T19:04:05.000001Z");
    EXPECT_EQ(DateUtil::getUTCDateStr("2024-01-02T03:04:05.123456+01:00"), "2024-01-02T02:04:05.123456Z");
    // Patterns know no microseconds: "SSS" stays the milliseconds.
    EXPECT_EQ(DateUtil::formatDateStr("2024-01-02 03:04:05.678901", "ss.SSS"), "05.678");

    // A date is equal to another only to the microsecond; a QDateTime has none.
    const core::DateTime withMicros(local(2024, 1, 2, 3, 4, 5, 678), 901);
    EXPECT_EQ(DateUtil::standardText(withMicros), "2024-01-02 03:04:05.678901");
    EXPECT_EQ(withMicros, *DateUtil::getDateTime("2024-01-02T03:04:05.678901"));
    // Compared in both orders, because a QDateTime on either side has to count as zero
    // microseconds; with 901 on the other side the two differ.
    EXPECT_FALSE(withMicros == local(2024, 1, 2, 3, 4, 5, 678));
    EXPECT_FALSE(local(2024, 1, 2, 3, 4, 5, 678) == withMicros);
    EXPECT_TRUE(core::DateTime(local(2024, 1, 2, 3, 4, 5, 678)) == local(2024, 1, 2, 3, 4, 5, 678));
    // Converting to UTC must carry the microseconds over, since the QDateTime inside cannot hold
    // them.
    EXPECT_EQ(withMicros.toUTC().microsecond(), 901);
}
