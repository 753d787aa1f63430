/*
 * Turns the wheels of the date, time and combined pickers and checks the lists they offer, the row
 * they stand on and the values they report. A turn first changes one part, then the dependent
 * lists are rebuilt and the day is fitted into its new list, and after that the callback gets the
 * fitted value. The combined picker keeps the date and time parts itself, because its two pages
 * are built when shown. The last tests press the buttons of the sheet or call confirm, where an
 * untouched picker hands back what it was given.
 */
#include "KitPageWindow.h"

#include "kit/dialogs/ZeltoDialog.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/pickers/DatePicker.h"
#include "kit/pickers/PickerWheel.h"
#include "kit/pickers/ZeltoDatePickerCustom.h"
#include "kit/pickers/ZeltoDateTimePicker.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kit;
using core::DateType;
using core::PDuration;
using core::ZeltoTPTimeData;
using core::ZeltoTPTimeType;

namespace {

// The list includes both ends: span(3, 5) is 3, 4, 5.
QList<int> span(int from, int to)
{
    return core::TimeUtils::calcCount(from, to);
}

const Suffix kDateSuffix{QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")};

// A date wheel picker that keeps every report it makes.
struct DateWheels {
    // Stands before picker so that it exists for as long as the picker's callback may write to it.
    std::vector<PDuration> reports;
    ZeltoDatePickerCustom picker;
    // Takes the limits as lower, upper, while the picker's constructor takes the upper one first.
    // Two swapped PDuration values would still compile.
    DateWheels(PDuration init, PDuration min, PDuration max)
        : picker(init, max, min, kDateSuffix, [this](const PDuration& d) { reports.push_back(d); })
    {
    }
    void turnTo(DateType type, int value)
    {
        // turn() expects a row, not a value, so the value is looked up in the list offered now.
        // The ASSERT below leaves this helper alone; the calling test goes on.
        const int row = int(picker.values(type).indexOf(value));
        ASSERT_GE(row, 0) << value << " is not offered";
        picker.turn(type, row);
    }
};

// Finds a button by its exact text and waits up to three seconds for it to be visible, since the
// sheet may still be opening. Gives null on a timeout or when there is no sheet.
struct PickerSheetFixture : KitPageWindowTest {
    QPushButton* button(QWidget* sheet, const QString& text)
    {
        QPushButton* found = nullptr;
        (void)QTest::qWaitFor([&] {
            if (!sheet)
                return false;
            for (auto* b : sheet->findChildren<QPushButton*>())
                if (b->text() == text && b->isVisible())
                    found = b;
            return found != nullptr;
        }, 3000);
        return found;
    }
};

} // namespace

TEST(DatePickerCustomTest, LimitsShapeTheMonthAndDayLists)
{
    // April lies between the limit months, so it has all of its 30 days. March is cut at the front
    // by the lower limit, 15 to 31, and May at the end by the upper one, 1 to 10.
    DateWheels w({2024, 4, 20}, {2024, 3, 15}, {2024, 5, 10});
    EXPECT_EQ(w.picker.values(DateType::Year), QList<int>{2024});
    EXPECT_EQ(w.picker.values(DateType::Month), span(3, 5));
    EXPECT_EQ(w.picker.values(DateType::Day), span(1, 30));
    EXPECT_TRUE(w.reports.empty()) << "the first build reports nothing";

    w.turnTo(DateType::Month, 3);
    EXPECT_EQ(w.picker.values(DateType::Day), span(15, 31));
    EXPECT_EQ(w.picker.working(), PDuration(2024, 3, 20)) << "a day inside the new list is kept";

    w.turnTo(DateType::Month, 5);
    EXPECT_EQ(w.picker.values(DateType::Day), span(1, 10));
    EXPECT_EQ(w.picker.working(), PDuration(2024, 5, 10)) << "past the last day it stops on the last";
}

TEST(DatePickerCustomTest, DayBelowTheLowerLimitGoesToTheFirstRow)
{
    // Day 5 exists in April but not in March, which starts at 15. The day moves up to the first
    // one offered, not to the last.
    DateWheels w({2024, 4, 5}, {2024, 3, 15}, {2024, 5, 10});
    w.turnTo(DateType::Month, 3);
    EXPECT_EQ(w.picker.working().day, 15);
    EXPECT_EQ(w.picker.row(DateType::Day), 0);
}

TEST(DatePickerCustomTest, MonthTurnFitsTheDayAndReportsTheFittedDate)
{
    DateWheels w({2024, 3, 31}, {1900, 0, 0}, {2100, 0, 0});
    w.turnTo(DateType::Month, 4);
    EXPECT_EQ(w.picker.values(DateType::Day), span(1, 30));
    // One turn makes one report, although the day wheel was refitted too: moving 31 to 30 sends
    // nothing of its own.
    ASSERT_EQ(w.reports.size(), 1u);
    EXPECT_EQ(w.reports.back(), PDuration(2024, 4, 30));
    EXPECT_EQ(w.picker.wheel(DateType::Day)->currentItem()->text(), QStringLiteral("30日"));
    // Only the turned wheel reaches initDate: the host must read the report.
    EXPECT_EQ(w.picker.initDate(), PDuration(2024, 4, 31));
}

TEST(DatePickerCustomTest, YearsAndLeapFebruary)
{
    DateWheels w({2024, 2, 29}, {1900, 0, 0}, {2100, 0, 0});
    // 1900 to 2100 with both ends is 201 years.
    EXPECT_EQ(w.picker.values(DateType::Year).size(), 201);
    EXPECT_EQ(w.picker.values(DateType::Year).at(w.picker.row(DateType::Year)), 2024);
    EXPECT_EQ(w.picker.values(DateType::Day).size(), 29);

    // 2023 has no 29 February, so a turn of the year also shortens the day list and moves the day
    // to 28.
    w.turnTo(DateType::Year, 2023);
    EXPECT_EQ(w.picker.values(DateType::Day).size(), 28);
    EXPECT_EQ(w.reports.back(), PDuration(2023, 2, 28));
}

TEST(DatePickerCustomTest, StartYearOutsideTheListStartsOnTheFirstYear)
{
    // 2019 is not among 2024 to 2026, so there is no row for it. The working date takes the year
    // of the first row, keeping the value and the wheel in step.
    DateWheels w({2019, 6, 1}, {2024, 0, 0}, {2026, 0, 0});
    EXPECT_EQ(w.picker.row(DateType::Year), 0);
    EXPECT_EQ(w.picker.working().year, 2024);
}

TEST(DatePickerCustomTest, TurningTheWheelItselfReports)
{
    DateWheels w({2024, 3, 9}, {1900, 0, 0}, {2100, 0, 0});
    PickerWheel* day = w.picker.wheel(DateType::Day);
    // Moves the wheel widget directly instead of calling turn(), to show that the picker listens
    // to its wheels.
    day->setCurrentRow(day->values().indexOf(12));
    ASSERT_EQ(w.reports.size(), 1u);
    EXPECT_EQ(w.reports.back(), PDuration(2024, 3, 12));
}

TEST(TimePickerTest, EachWheelFollowsItsOwnLimits)
{
    std::vector<ZeltoTPTimeData> reports;
    // The limits are read per wheel and not as one span of time: minutes stop at 30 at nine
    // o'clock as well, not just at 18.
    ZeltoTimePicker picker({9, 0, 0}, {8, 0, 0}, {18, 30, 30}, {}, [&](const ZeltoTPTimeData& t) { reports.push_back(t); });
    EXPECT_EQ(picker.values(ZeltoTPTimeType::Hour), span(8, 18));
    EXPECT_EQ(picker.values(ZeltoTPTimeType::Minute), span(0, 30));
    EXPECT_EQ(picker.values(ZeltoTPTimeType::Second), span(0, 30));
    // The argument is a row: row 10 of a list that starts at 8 is hour 18.
    picker.turn(ZeltoTPTimeType::Hour, 10);
    EXPECT_EQ(picker.values(ZeltoTPTimeType::Minute), span(0, 30)) << "minutes do not depend on the hour";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back(), ZeltoTPTimeData(18, 0, 0));
}

TEST(DateTimePickerTest, TurningTheMinuteDropsTheMilliseconds)
{
    const QDateTime start(QDate(2024, 3, 9), QTime(14, 5, 30, 250));
    std::vector<QDateTime> reports;
    ZeltoDateTimePicker picker(start, [&](const QDateTime& at) { reports.push_back(at); });
    picker.showPage(ZeltoDateTimePickerType::Time);
    ASSERT_NE(picker.timePicker(), nullptr);
    EXPECT_EQ(picker.datePicker(), nullptr) << "only the page shown exists";
    // Row 6 is minute 6, as the list starts at 0. The new time is put together from hour, minute
    // and second, so the 250 ms of the start become 0.
    picker.timePicker()->turn(ZeltoTPTimeType::Minute, 6);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back(), QDateTime(QDate(2024, 3, 9), QTime(14, 6, 30, 0)));
}

TEST(DateTimePickerTest, AChoiceSurvivesSwitchingTabs)
{
    std::vector<QDateTime> reports;
    ZeltoDateTimePicker picker(QDateTime(QDate(2024, 3, 9), QTime(14, 5, 30)),
                               [&](const QDateTime& at) { reports.push_back(at); });
    // This pointer is good until the page is switched. Showing the time page removes the date
    // picker, which is why it is fetched again further down.
    ZeltoDatePickerCustom* date = picker.datePicker();
    date->turn(DateType::Day, int(date->values(DateType::Day).indexOf(20)));
    picker.showPage(ZeltoDateTimePickerType::Time);
    picker.timePicker()->turn(ZeltoTPTimeType::Hour, 8);
    picker.showPage(ZeltoDateTimePickerType::Date);
    date = picker.datePicker();
    EXPECT_EQ(date->values(DateType::Day).at(date->row(DateType::Day)), 20);
    // The last report joins both choices: day 20 from the first page, hour 8 from the second, with
    // minute and second still from the start value.
    EXPECT_EQ(reports.back(), QDateTime(QDate(2024, 3, 20), QTime(8, 5, 30)));
}

TEST(DateTimePickerTest, DateLimitsLeaveTheTimePageWhole)
{
    // The limits carry dates alone, so they narrow the months to 3 to 5 and leave the time wheels
    // at their full ranges.
    ZeltoDateTimePicker picker(QDateTime(QDate(2024, 4, 1), QTime(0, 0)), {}, PDuration(2024, 3, 15),
                               PDuration(2024, 5, 10));
    EXPECT_EQ(picker.datePicker()->values(DateType::Month), span(3, 5));
    picker.showPage(ZeltoDateTimePickerType::Time);
    EXPECT_EQ(picker.timePicker()->values(ZeltoTPTimeType::Hour), span(0, 23));
    EXPECT_EQ(picker.timePicker()->values(ZeltoTPTimeType::Second), span(0, 59));
}

TEST(DateTimePickerTest, WithoutAStartBothPagesStartNow)
{
    // Read before the picker takes its own time. Comparing just the date and the hour keeps the
    // seconds between the two readings out of the result.
    const QDateTime before = QDateTime::currentDateTime();
    ZeltoDateTimePicker picker(std::nullopt, {});
    PDuration today;
    today.parse(before);
    EXPECT_EQ(picker.datePart(), today);
    EXPECT_EQ(picker.timePart().hour, before.time().hour());
}

TEST_F(PickerSheetFixture, ConfirmWithoutTurningHandsBackTheValuePassedIn)
{
    const QDateTime start(QDate(2024, 3, 9), QTime(14, 5, 30, 250));
    std::vector<QDateTime> got;
    // A QPointer turns null when the sheet is deleted, so the wait at the end can accept either a
    // hidden sheet or a destroyed one.
    QPointer<QWidget> sheet = ZeltoDateTimePickers::showDateTimePickerView(
        page, start, [&](const QDateTime& at) { got.push_back(at); });
    QPushButton* confirm = button(sheet, QStringLiteral("确定"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_EQ(got.size(), 1u);
    // Without a turn the start value itself comes back, with its 250 ms. Rebuilding it from the
    // wheels would lose them.
    EXPECT_EQ(got.front(), start);
    EXPECT_EQ(got.front().time().msec(), 250);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet || !sheet->isVisible(); }, 3000));
}

TEST_F(PickerSheetFixture, CancelReportsNothing)
{
    int calls = 0;
    QPointer<QWidget> sheet = ZeltoDateTimePickers::showDateTimePickerView(
        page, QDateTime::currentDateTime(), [&](const QDateTime&) { ++calls; });
    QPushButton* cancel = button(sheet, QStringLiteral("取消"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Waits for the sheet to close before counting, so that a report sent while closing would be
    // seen as well.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet || !sheet->isVisible(); }, 3000));
    EXPECT_EQ(calls, 0);
}

TEST(ProductionDateTest, ConfirmHandsBackTheShownDate)
{
    struct Case {
        const char* name;
        std::optional<QDate> passed;
        bool turn;
        std::optional<QDate> expected;
    };
    // The middle row keeps "no date" apart from a date: confirming an untouched picker must not
    // turn an absent value into the day its wheels stand on.
    const Case cases[] = {
        {"untouched", QDate(2024, 3, 9), false, QDate(2024, 3, 9)},
        {"none passed, none back", std::nullopt, false, std::nullopt},
        {"turned to the 12th", QDate(2024, 3, 9), true, QDate(2024, 3, 12)},
    };
    for (const Case& c : cases) {
        std::vector<std::optional<QDate>> got;
        DatePicker picker(c.passed, [&](const std::optional<QDate>& d) { got.push_back(d); });
        if (c.turn)
            picker.wheels()->turn(DateType::Day, int(picker.wheels()->values(DateType::Day).indexOf(12)));
        picker.confirm();
        // Exactly one report is expected even in the turned case, so turning the wheels sends
        // nothing by itself and the date goes out on confirm.
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got.front(), c.expected) << c.name;
    }
}
