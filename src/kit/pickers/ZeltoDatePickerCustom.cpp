/*
 * Builds the year, month and day lists in that order, since each list depends on the values
 * already settled before it. A turned wheel calls turn(), which records the value in working_ and
 * initDate_, lets refit() remake the dependent lists, and then reports working_. The wheels hold
 * the lists themselves; working_ has to be updated along with them, because the bounds are worked
 * out from its year and month.
 */
#include "kit/pickers/ZeltoDatePickerCustom.h"

#include "kit/pickers/PickerWheel.h"

#include <QHBoxLayout>

namespace kit {

using core::DateType;
using core::TimeUtils;

namespace {

// A limit of 0 counts the same as an absent one.
bool isDateLimit(const std::optional<int>& v)
{
    return v && *v != 0;
}

// Row of `value` in a freshly made list: its position, or the first row.
int wheelStartRow(const QList<int>& list, const std::optional<int>& value)
{
    const int at = value ? int(list.indexOf(*value)) : -1;
    return at < 0 ? 0 : at;
}

// Row of a kept value in a list made anew: past the end it goes to the last
// row, below the start to the first.
int wheelRefitRow(const QList<int>& list, int value)
{
    if (list.isEmpty())
        return 0;
    // Relies on an ascending list. With 1..30 and a kept 31, the row is 29 and the value 30; with
    // 10..30 and a kept 5, indexOf() finds nothing and the row is 0.
    if (value > list.last())
        return int(list.size()) - 1;
    const int at = int(list.indexOf(value));
    return at < 0 ? 0 : at;
}

// An empty list yields 0, which is no real month or day, so such a date can be recognised later as
// invalid.
int wheelValueAt(const QList<int>& list, int row)
{
    return list.isEmpty() ? 0 : list.at(row);
}

} // namespace

ZeltoDatePickerCustom::ZeltoDatePickerCustom(core::PDuration initDate, core::PDuration maxDate, core::PDuration minDate,
                                             Suffix suffix, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), initDate_(initDate), maxDate_(maxDate), minDate_(minDate), onChanged_(std::move(onChanged)),
      year_(new PickerWheel(suffix.yearSuffix, this)), month_(new PickerWheel(suffix.monthSuffix, this)),
      day_(new PickerWheel(suffix.daySuffix, this))
{
    setAutoFillBackground(true);
    setFixedHeight(200);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (PickerWheel* w : {year_, month_, day_})
        row->addWidget(w, 1);

    const QList<int> years = TimeUtils::calcCount(minDate_.year.value_or(0), maxDate_.year.value_or(0));
    const int yearRow = wheelStartRow(years, initDate_.year);
    working_.year = wheelValueAt(years, yearRow);
    year_->setValues(years, yearRow);

    // The dereference holds because working_.year was assigned just above, even when the list was
    // empty.
    const auto [firstMonth, lastMonth] = monthBounds(*working_.year);
    const QList<int> months = TimeUtils::calcMonth(firstMonth, lastMonth);
    const int monthRow = wheelStartRow(months, initDate_.month);
    working_.month = wheelValueAt(months, monthRow);
    month_->setValues(months, monthRow);

    const auto [firstDay, lastDay] = dayBounds(*working_.year, *working_.month);
    const QList<int> days = TimeUtils::calcDay(*working_.year, *working_.month, firstDay, lastDay);
    const int dayRow = wheelStartRow(days, initDate_.day);
    working_.day = wheelValueAt(days, dayRow);
    day_->setValues(days, dayRow);

    connect(year_, &PickerWheel::rested, this, [this](int r) { turn(DateType::Year, r); });
    connect(month_, &PickerWheel::rested, this, [this](int r) { turn(DateType::Month, r); });
    connect(day_, &PickerWheel::rested, this, [this](int r) { turn(DateType::Day, r); });
}

PickerWheel* ZeltoDatePickerCustom::wheel(DateType type) const
{
    switch (type) {
    case DateType::Year: return year_;
    case DateType::Month: return month_;
    case DateType::Day: return day_;
    }
    return day_;
}

const QList<int>& ZeltoDatePickerCustom::values(DateType type) const
{
    return wheel(type)->values();
}

int ZeltoDatePickerCustom::row(DateType type) const
{
    return wheel(type)->row();
}

std::pair<int, int> ZeltoDatePickerCustom::monthBounds(int year) const
{
    // The limit's month counts only in the limit's own year: with a minimum of March 2020, 2020
    // starts at month 3 and 2021 at month 1. An absent year compares unequal to any number.
    const int first = isDateLimit(minDate_.month) && minDate_.year == year ? *minDate_.month : 1;
    const int last = isDateLimit(maxDate_.month) && maxDate_.year == year ? *maxDate_.month : 12;
    return {first, last};
}

std::pair<int, int> ZeltoDatePickerCustom::dayBounds(int year, int month) const
{
    // 31 stands for an open end here; the real length of the month is left to calcDay(), which is
    // given the year and month too.
    if (!isDateLimit(minDate_.day) && !isDateLimit(maxDate_.day))
        return {1, 31};
    const int first = minDate_.year == year && minDate_.month == month ? minDate_.day.value_or(0) : 1;
    // An upper day of 0 is no limit, as everywhere else.
    const int last = maxDate_.year == year && maxDate_.month == month && isDateLimit(maxDate_.day) ? *maxDate_.day : 31;
    return {first, last};
}

void ZeltoDatePickerCustom::refit(bool months)
{
    // The month is settled first because the day list is made from the corrected month, not the
    // old one. A year turn refits the days as well: 29 February 2024 turned to 2023 becomes 28.
    const int year = working_.year.value_or(0);
    if (months) {
        const auto [first, last] = monthBounds(year);
        const QList<int> list = TimeUtils::calcMonth(first, last);
        const int r = wheelRefitRow(list, working_.month.value_or(0));
        working_.month = wheelValueAt(list, r);
        month_->setValues(list, r);
    }
    const int month = working_.month.value_or(0);
    const auto [first, last] = dayBounds(year, month);
    const QList<int> list = TimeUtils::calcDay(year, month, first, last);
    const int r = wheelRefitRow(list, working_.day.value_or(0));
    working_.day = wheelValueAt(list, r);
    day_->setValues(list, r);
}

void ZeltoDatePickerCustom::turn(DateType type, int r)
{
    const QList<int>& list = values(type);
    if (r < 0 || r >= list.size())
        return;
    // Copied out before refit() runs, as `list` refers to the wheel's own storage.
    const int value = list.at(r);
    wheel(type)->jumpTo(r);
    working_.setSingle(type, value);
    initDate_.setSingle(type, value);
    if (type == DateType::Year)
        refit(true);
    else if (type == DateType::Month)
        refit(false);
    // Comes after refit(), so the host receives the corrected date rather than a passing state
    // such as 31 April.
    if (onChanged_)
        onChanged_(working_);
}

} // namespace kit
