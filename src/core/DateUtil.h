#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace core {

// The named output forms of DateUtil::getDateStrByDateTime. The ZH_ forms are
// the Chinese ones.
enum class DateFormat {
    DEFAULT,
    NORMAL,
    YEAR_MONTH_DAY,
    ZH_DEFAULT,
    ZH_NORMAL,
    ZH_YEAR_MONTH_DAY_HOUR_MINUTE,
    ZH_YEAR_MONTH_DAY,
    ZH_YEAR_MONTH,
    ZH_MONTH_DAY,
    ZH_MONTH_DAY_HOUR_MINUTE,
    ZH_HOUR_MINUTE_SECOND,
    ZH_HOUR_MINUTE,
};
QString toString(DateFormat f); // "DateFormat.NORMAL"

// The wheels of the date picker.
enum class DateType { Year, Month, Day };
QString toString(DateType t); // "DateType.Year"

// The wheels of the time picker.
enum class ZeltoTPTimeType { Hour, Minute, Second };
QString toString(ZeltoTPTimeType t); // "ZeltoTPTimeType.Hour"

// A date with microseconds. QDateTime counts whole milliseconds; a date text
// with a six-digit fraction carries three more digits, which ride here beside
// it. A QDateTime converts to a DateTime without microseconds; handing a
// DateTime on as a QDateTime (or using QDateTime's arithmetic) drops them.
class DateTime : public QDateTime {
public:
    DateTime() = default;
    DateTime(const QDateTime& at, int microsecond = 0); // NOLINT: a QDateTime is a DateTime without microseconds

    // The microseconds within the millisecond, 0 to 999.
    int microsecond() const { return microsecond_; }

    // The same instant in UTC or in local time, microseconds kept.
    DateTime toUTC() const { return {QDateTime::toUTC(), microsecond_}; }
    DateTime toLocalTime() const { return {QDateTime::toLocalTime(), microsecond_}; }

    // Equal instants to the microsecond; a QDateTime has none.
    friend bool operator==(const DateTime& a, const DateTime& b)
    {
        return static_cast<const QDateTime&>(a) == static_cast<const QDateTime&>(b)
            && a.microsecond_ == b.microsecond_;
    }
    friend bool operator==(const DateTime& a, const QDateTime& b) { return a == DateTime(b); }

private:
    int microsecond_ = 0;
};

// Dates as texts and back. A date is shown either in UTC (Qt::UTC) or in local
// time; a date in any other zone is treated as the same instant in local time.
class DateUtil {
public:
    static inline const QString kDefaultPattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");

    // The date written by the pattern; "" when there is no date. Tokens, in
    // this order: yyyy (or yy), M/MM, d/dd, H/HH, m/mm, s/ss, S/SSS. Where the
    // full token occurs only full tokens are replaced; every other character
    // stays as it is.
    static QString formatDate(const std::optional<QDateTime>& date, const QString& format = kDefaultPattern);
    // Reads an ISO 8601 date ("/" taken as "-"): with "Z" or an offset it is a
    // UTC date, otherwise local. isUtc true converts to UTC, false to local
    // time. None for an empty (StringUtil::isEmpty) or unreadable text or an
    // impossible date (30 February). A fraction of a second is kept to the
    // microsecond; further digits are dropped.
    static std::optional<DateTime> getDateTime(const std::optional<QString>& text,
                                                std::optional<bool> isUtc = std::nullopt);
    // getDateTime(text, false) written by formatDate; "" when no date reads.
    static QString formatDateStr(const std::optional<QString>& text, const QString& format = kDefaultPattern);
    // The standard text of the date cut to a named format; none without a date.
    static std::optional<QString> getDateStrByDateTime(const std::optional<DateTime>& date,
                                                       DateFormat format = DateFormat::NORMAL);
    // The date converted to UTC as "2024-01-01T19:04:05.000Z"; "" when the
    // text holds no date.
    static QString getUTCDateStr(const std::optional<QString>& text);

    // "2024-01-02 03:04:05.678", with three more digits when the microseconds
    // are not 0 ("…05.678901") and a trailing "Z" for a UTC date.
    static QString standardText(const DateTime& date);

    // Three conveniences of the platform's date texts that screens use beside
    // DateUtil: the current local time in the default pattern, a local date
    // from milliseconds since the epoch, and a date text read and written again
    // in its own zone (UTC when it carried "Z" or an offset) unless a zone is
    // asked for.
    enum class Zone { AsWritten, Utc, Local };
    static QString nowText(const QString& format = kDefaultPattern);
    static QDateTime fromMillisecondsSinceEpoch(qint64 ms);
    static QString reformat(const std::optional<QString>& text, const QString& format = kDefaultPattern,
                            Zone zone = Zone::AsWritten);
};

// A calendar date without time: the value and the limits of the date picker.
// For a limit, a month or day of 0 or none means no limit.
struct PDuration {
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;

    PDuration() = default;
    PDuration(std::optional<int> y, std::optional<int> m, std::optional<int> d)
        : year(y), month(m), day(d) {}

    // Takes the date's own calendar fields, in the zone it is shown in.
    void parse(const QDateTime& date);
    void setSingle(DateType type, int value);
    // "PDuration{year: 2024, month: 1, day: null}"
    QString toString() const;
    friend bool operator==(const PDuration&, const PDuration&) = default;
};

// A time of day: the value of the time picker.
struct ZeltoTPTimeData {
    std::optional<int> hour;
    std::optional<int> minute;
    std::optional<int> second;

    ZeltoTPTimeData() = default;
    ZeltoTPTimeData(std::optional<int> h, std::optional<int> m, std::optional<int> s)
        : hour(h), minute(m), second(s) {}

    void parse(const QDateTime& date);
    void setTime(ZeltoTPTimeType type, int value);
    // "ZeltoTPTimeData -> [hour: 3, minute: 4, second: null]"
    QString toString() const;
    friend bool operator==(const ZeltoTPTimeData&, const ZeltoTPTimeData&) = default;
};

// The value lists of the date wheels, ascending.
class TimeUtils {
public:
    // Months from firstMonth (1 when not above 0) to lastMonth (12 when above 12).
    static QList<int> calcMonth(int firstMonth, int lastMonth);
    // Days from firstDay (1 when not above 0) to the smaller of lastDay and the
    // month's length.
    static QList<int> calcDay(int year, int month, int firstDay, int lastDay);
    // Days of the month; 29 for February of a leap year; 30 for any month
    // outside 1..12.
    static int calcDateCount(int year, int month);
    // start..end; [start] when end is start - 1; empty when end is lower still.
    static QList<int> calcCount(int start, int end);
};

} // namespace core
