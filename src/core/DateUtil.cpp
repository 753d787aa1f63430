/*
 * Parses date texts, formats dates in several layouts, and holds the date and time parts that
 * pickers work with. getDateTime() is the entry for text; its result goes to formatDate() for
 * token patterns or to standardText(), whose fixed layout the named formats are cut from. shown()
 * decides the zone for output: UTC dates stay in UTC and others become local. Text that cannot be
 * read gives an empty result.
 */
#include "core/DateUtil.h"

#include "core/StringUtil.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace core {

namespace {

// Indexed by the numeric value of DateFormat, so the order must follow the enum.
const char* const kDateFormatNames[] = {
    "DEFAULT", "NORMAL", "YEAR_MONTH_DAY", "ZH_DEFAULT", "ZH_NORMAL", "ZH_YEAR_MONTH_DAY_HOUR_MINUTE",
    "ZH_YEAR_MONTH_DAY", "ZH_YEAR_MONTH", "ZH_MONTH_DAY", "ZH_MONTH_DAY_HOUR_MINUTE", "ZH_HOUR_MINUTE_SECOND",
    "ZH_HOUR_MINUTE",
};

// A UTC date stays in UTC; anything else is shown in local time.
QDateTime shown(const QDateTime& d)
{
    switch (d.timeSpec()) {
    case Qt::UTC:
    case Qt::LocalTime:
        return d;
    case Qt::TimeZone:
        // A named zone equal to UTC is changed to the plain UTC form, which standardText() tests
        // for when it adds the "Z".
        if (d.timeZone() == QTimeZone::utc())
            return d.toUTC();
        break;
    default:
        break;
    }
    return d.toLocalTime();
}

QString padded(long long v, int width)
{
    // The sign is put in front after padding, so -5 at width 4 gives "-0005". A number wider than
    // the width is not cut.
    const QString digits = QString::number(v < 0 ? -v : v).rightJustified(width, QLatin1Char('0'));
    return v < 0 ? QLatin1Char('-') + digits : digits;
}

// Replaces the token where the full form occurs, else the single letter.
void replaceToken(QString& s, QChar single, const QString& full, int value)
{
    if (!s.contains(single))
        return;
    // Once the full form occurs, single letters elsewhere stay as they are: in March "M MM"
    // becomes "M 03". The inserted digits hold no token letters, so later replacements leave them
    // alone.
    if (s.contains(full))
        s.replace(full, padded(value, static_cast<int>(full.size())));
    else
        s.replace(single, QString::number(value));
}

// Replaces the first occurrence of what, at or after from; returns the index
// just past the replacement, or from when there was none.
qsizetype replaceFirst(QString& s, const QString& what, const QString& with, qsizetype from = 0)
{
    const qsizetype i = s.indexOf(what, from);
    if (i < 0)
        return from;
    s.replace(i, what.size(), with);
    return i + with.size();
}

// Each call replaces the first separator still left, so the order of the calls decides which unit
// goes where. "2024-03-05 07:08:09.123" becomes "2024年03月05日 07时08分09秒123毫秒".
QString chineseText(const DateTime& d)
{
    QString s = DateUtil::standardText(d);
    replaceFirst(s, QStringLiteral("-"), QStringLiteral("年"));
    replaceFirst(s, QStringLiteral("-"), QStringLiteral("月"));
    replaceFirst(s, QStringLiteral(" "), QStringLiteral("日 "));
    replaceFirst(s, QStringLiteral(":"), QStringLiteral("时"));
    replaceFirst(s, QStringLiteral(":"), QStringLiteral("分"));
    replaceFirst(s, QStringLiteral("."), QStringLiteral("秒"));
    return s + QStringLiteral("毫秒");
}

} // namespace

// QDateTime stops at milliseconds; the three digits after them are carried separately.
DateTime::DateTime(const QDateTime& at, int microsecond) : QDateTime(at), microsecond_(microsecond) {}

QString toString(DateFormat f)
{
    return QStringLiteral("DateFormat.") + QLatin1String(kDateFormatNames[static_cast<int>(f)]);
}

QString toString(DateType t)
{
    static const char* const names[] = {"Year", "Month", "Day"};
    return QStringLiteral("DateType.") + QLatin1String(names[static_cast<int>(t)]);
}

QString toString(ZeltoTPTimeType t)
{
    static const char* const names[] = {"Hour", "Minute", "Second"};
    return QStringLiteral("ZeltoTPTimeType.") + QLatin1String(names[static_cast<int>(t)]);
}

QString DateUtil::formatDate(const std::optional<QDateTime>& date, const QString& format)
{
    if (!date || !date->isValid())
        return QString();
    const QDateTime d = shown(*date);
    const QDate day = d.date();
    const QTime time = d.time();
    QString out = format;
    // The year is handled apart from the other tokens because "yy" means its last two digits: 2024
    // gives "24".
    if (out.contains(QLatin1String("yy"))) {
        const QString year = QString::number(day.year());
        if (out.contains(QLatin1String("yyyy")))
            out.replace(QLatin1String("yyyy"), year);
        else
            out.replace(QLatin1String("yy"), year.right(2));
    }
    // Tokens are case-sensitive: M is the month and m the minute. On 5 March 2024 at 07:08,
    // "yyyy-M-d HH:mm" gives "2024-3-5 07:08".
    replaceToken(out, u'M', QStringLiteral("MM"), day.month());
    replaceToken(out, u'd', QStringLiteral("dd"), day.day());
    replaceToken(out, u'H', QStringLiteral("HH"), time.hour());
    replaceToken(out, u'm', QStringLiteral("mm"), time.minute());
    replaceToken(out, u's', QStringLiteral("ss"), time.second());
    replaceToken(out, u'S', QStringLiteral("SSS"), time.msec());
    return out;
}

std::optional<DateTime> DateUtil::getDateTime(const std::optional<QString>& text, std::optional<bool> isUtc)
{
    if (StringUtil::isEmpty(text))
        return std::nullopt;
    QString s = *text;
    s.replace(QLatin1Char('/'), QLatin1Char('-'));
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone suffix, and 9
    // to 11 the sign, hours and minutes of an offset. Month and day need two digits, so "2024/3/5"
    // is refused while "2024/03/05" is read.
    static const QRegularExpression iso(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
        R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = iso.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    auto num = [&m](int group) { return m.captured(group).toInt(); };
    const QDate day(num(1), num(2), num(3));
    // The fraction to the microsecond: QTime takes the milliseconds, the
    // date the three digits after them.
    int msec = 0;
    int usec = 0;
    if (m.hasCaptured(7)) {
        // Cut or padded to six digits: ".5" becomes "500000", that is 500 ms and 0 µs, and
        // ".1234567" gives 123 ms and 456 µs.
        const QString micros = m.captured(7).left(6).leftJustified(6, QLatin1Char('0'));
        msec = micros.left(3).toInt();
        usec = micros.mid(3).toInt();
    }
    const QTime time(m.hasCaptured(4) ? num(4) : 0, m.hasCaptured(5) ? num(5) : 0, m.hasCaptured(6) ? num(6) : 0,
                     msec);
    // The pattern checks only the number of digits; month 13 or hour 25 is turned away here.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    QDateTime result;
    if (m.hasCaptured(8)) {
        int offset = 0;
        // A plain "Z" fills group 8 but not group 9, so the offset stays 0.
        if (m.hasCaptured(9)) {
            const int minutes = m.hasCaptured(11) ? num(11) : 0;
            if (num(10) > 23 || minutes > 59)
                return std::nullopt;
            offset = (num(10) * 3600 + minutes * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
        }
        // The offset is subtracted to reach UTC: 08:00 with "+08:00" has an offset of 28800
        // seconds and becomes 00:00 UTC.
        result = QDateTime(day, time, Qt::UTC).addSecs(-offset);
    } else {
        // Without a zone suffix the text is taken as local time.
        result = QDateTime(day, time);
    }
    if (!result.isValid())
        return std::nullopt;
    const DateTime read(result, usec);
    // With no isUtc the date stays as it was read: UTC if the text had a zone, local otherwise.
    if (isUtc)
        return *isUtc ? read.toUTC() : read.toLocalTime();
    return read;
}

QString DateUtil::formatDateStr(const std::optional<QString>& text, const QString& format)
{
    // Asks for local time, so a text ending in "Z" is shown converted to the local zone.
    const auto d = getDateTime(text, false);
    return d ? formatDate(d, format) : QString();
}

QString DateUtil::standardText(const DateTime& date)
{
    const QDateTime d = shown(date);
    QString s = padded(d.date().year(), 4) + QLatin1Char('-') + padded(d.date().month(), 2) + QLatin1Char('-')
        + padded(d.date().day(), 2) + QLatin1Char(' ') + padded(d.time().hour(), 2) + QLatin1Char(':')
        + padded(d.time().minute(), 2) + QLatin1Char(':') + padded(d.time().second(), 2) + QLatin1Char('.')
        + padded(d.time().msec(), 3);
    // The fraction therefore has three digits, or six when there are microseconds to show.
    if (date.microsecond() != 0)
        s += padded(date.microsecond(), 3);
    if (d.timeSpec() == Qt::UTC)
        s += QLatin1Char('Z');
    return s;
}

std::optional<QString> DateUtil::getDateStrByDateTime(const std::optional<DateTime>& date, DateFormat format)
{
    if (!date || !date->isValid())
        return std::nullopt;
    struct Cut {
        qsizetype from;
        qsizetype to; // -1: to the end
    };
    // One row for each DateFormat, in enum order. The offsets count characters in a text with a
    // four-digit year: in the Chinese form the month starts at 5, the hour at 12, and 21 lies just
    // past "秒".
    static const Cut cuts[] = {
        {0, -1}, {0, 19}, {0, 10},                     // DEFAULT, NORMAL, YEAR_MONTH_DAY
        {0, -1}, {0, 21}, {0, 18}, {0, 11}, {0, 8},    // ZH_DEFAULT .. ZH_YEAR_MONTH
        {5, 11}, {5, 18}, {12, 21}, {12, 18},          // ZH_MONTH_DAY .. ZH_HOUR_MINUTE
    };
    const auto i = static_cast<int>(format);
    // Relies on the Chinese formats following the plain ones in the enum.
    const QString text = i >= static_cast<int>(DateFormat::ZH_DEFAULT) ? chineseText(*date) : standardText(*date);
    const Cut c = cuts[i];
    return c.to < 0 ? text.mid(c.from) : text.mid(c.from, c.to - c.from);
}

QString DateUtil::getUTCDateStr(const std::optional<QString>& text)
{
    const auto d = getDateTime(text);
    if (!d)
        return QString();
    // Converting first makes standardText() add the "Z": "2024-03-05 08:00:00+08:00" ends up as
    // "2024-03-05T00:00:00.000Z".
    QString s = standardText(d->toUTC());
    replaceFirst(s, QStringLiteral(" "), QStringLiteral("T"));
    return s;
}

QString DateUtil::nowText(const QString& format)
{
    return formatDate(QDateTime::currentDateTime(), format);
}

QDateTime DateUtil::fromMillisecondsSinceEpoch(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
}

QString DateUtil::reformat(const std::optional<QString>& text, const QString& format, Zone zone)
{
    std::optional<bool> isUtc;
    // For AsWritten the option stays empty, so a text with an offset is formatted in UTC and one
    // without a zone keeps its own clock time.
    if (zone != Zone::AsWritten)
        isUtc = zone == Zone::Utc;
    const auto d = getDateTime(text, isUtc);
    return d ? formatDate(d, format) : QString();
}

void PDuration::parse(const QDateTime& date)
{
    // Goes through shown(), so the parts agree with what formatDate() prints for the same date.
    const QDate d = shown(date).date();
    year = d.year();
    month = d.month();
    day = d.day();
}

// Changes only the named part; the value is not checked against the calendar.
void PDuration::setSingle(DateType type, int value)
{
    switch (type) {
    case DateType::Year: year = value; break;
    case DateType::Month: month = value; break;
    case DateType::Day: day = value; break;
    }
}

namespace {
// Lets toString() tell a part that was not set from one that is 0.
QString orNull(const std::optional<int>& v)
{
    return v ? QString::number(*v) : QStringLiteral("null");
}
} // namespace

QString PDuration::toString() const
{
    return QStringLiteral("PDuration{year: %1, month: %2, day: %3}").arg(orNull(year), orNull(month), orNull(day));
}

void ZeltoTPTimeData::parse(const QDateTime& date)
{
    // Uses the same zone choice as the date parts, so both describe one clock.
    const QTime t = shown(date).time();
    hour = t.hour();
    minute = t.minute();
    second = t.second();
}

void ZeltoTPTimeData::setTime(ZeltoTPTimeType type, int value)
{
    switch (type) {
    case ZeltoTPTimeType::Hour: hour = value; break;
    case ZeltoTPTimeType::Minute: minute = value; break;
    case ZeltoTPTimeType::Second: second = value; break;
    }
}

QString ZeltoTPTimeData::toString() const
{
    return QStringLiteral("ZeltoTPTimeData -> [hour: %1, minute: %2, second: %3]")
        .arg(orNull(hour), orNull(minute), orNull(second));
}

QList<int> TimeUtils::calcMonth(int firstMonth, int lastMonth)
{
    // Bounds outside the year are pulled in: 0 and 15 give the months 1 to 12.
    return calcCount(firstMonth > 0 ? firstMonth : 1, lastMonth > 12 ? 12 : lastMonth);
}

QList<int> TimeUtils::calcDay(int year, int month, int firstDay, int lastDay)
{
    // The last day is capped by the length of the month: February 2023 with bounds 0 and 31 gives
    // 1 to 28.
    return calcCount(firstDay > 0 ? firstDay : 1, std::min(lastDay, calcDateCount(year, month)));
}

int TimeUtils::calcDateCount(int year, int month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 2:
        // 2000 gives 29 days and 1900 gives 28, since a century year needs to divide by 400.
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    default:
        return 30;
    }
}

// An end just one below the start still yields the start, so the list has an entry: 5 and 4 give
// [5]. An end further below, such as 5 and 3, gives an empty list.
QList<int> TimeUtils::calcCount(int start, int end)
{
    QList<int> out;
    if (end >= start) {
        out.reserve(end - start + 1);
        for (int v = start; v <= end; ++v)
            out.append(v);
    } else if (end == start - 1) {
        out.append(start);
    }
    return out;
}

} // namespace core
