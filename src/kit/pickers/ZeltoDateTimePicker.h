#pragma once

#include "core/DateUtil.h"
#include "kit/pickers/ZeltoDatePickerCustom.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace kit {

struct ZeltoTPTimeSuffix {
    QString hourSuffix;
    QString minuteSuffix;
    QString secondSuffix;
};

// Hour, minute and second wheels, each bounded by its own limits (0..23,
// 0..59); the three are independent of one another.
class ZeltoTimePicker : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const core::ZeltoTPTimeData&)>;

    ZeltoTimePicker(core::ZeltoTPTimeData initTime, core::ZeltoTPTimeData minTime, core::ZeltoTPTimeData maxTime,
                    ZeltoTPTimeSuffix suffix, OnChanged onChanged, QWidget* parent = nullptr);

    const QList<int>& values(core::ZeltoTPTimeType type) const;
    int row(core::ZeltoTPTimeType type) const;
    void turn(core::ZeltoTPTimeType type, int row);
    const core::ZeltoTPTimeData& working() const { return working_; }
    PickerWheel* wheel(core::ZeltoTPTimeType type) const;

private:
    OnChanged onChanged_;
    core::ZeltoTPTimeData working_{0, 0, 0};
    PickerWheel* wheels_[3];
};

enum class ZeltoDateTimePickerType { Date, Time };
QString toString(ZeltoDateTimePickerType type); // "ZeltoDateTimePickerType.Date"

// Two pages under the tabs "日期" and "时间", combined into one local date and
// time with 0 milliseconds. Only the page shown exists; the other is made
// afresh from the kept date or time part when its tab is chosen.
class ZeltoDateTimePicker : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QDateTime&)>;

    ZeltoDateTimePicker(std::optional<QDateTime> initDateTime, OnChanged onChanged,
                        std::optional<core::PDuration> minYearDayDate = std::nullopt,
                        std::optional<core::PDuration> maxYearDayDate = std::nullopt, QWidget* parent = nullptr);

    void showPage(ZeltoDateTimePickerType type);
    ZeltoDateTimePickerType page() const { return page_; }
    // The picker of the page shown; null for the other page.
    ZeltoDatePickerCustom* datePicker() const { return date_; }
    ZeltoTimePicker* timePicker() const { return time_; }
    const core::PDuration& datePart() const { return datePart_; }
    const core::ZeltoTPTimeData& timePart() const { return timePart_; }

private:
    void report();
    void restyleTabs();

    OnChanged onChanged_;
    core::PDuration minDate_;
    core::PDuration maxDate_;
    core::PDuration datePart_;
    core::ZeltoTPTimeData timePart_;
    ZeltoDateTimePickerType page_ = ZeltoDateTimePickerType::Date;
    QVBoxLayout* body_;
    QLabel* tabs_[2];
    QWidget* bars_[2];
    ZeltoDatePickerCustom* date_ = nullptr;
    ZeltoTimePicker* time_ = nullptr;
};

class ZeltoDateTimePickers {
public:
    using Callback = std::function<void(const QDateTime&)>;
    // Opens the date-time picker from the bottom and returns at once. "确定"
    // hands the chosen moment to `callback` (the value passed in, milliseconds
    // and all, when no wheel was turned); "取消" or dismissing reports nothing.
    // Returns the sheet so a caller (or test) can reach it once shown.
    static QWidget* showDateTimePickerView(QWidget* context, std::optional<QDateTime> dateTime, Callback callback,
                                           std::optional<core::PDuration> maxYearDayDate = std::nullopt,
                                           std::optional<core::PDuration> minYearDayDate = std::nullopt);
};

} // namespace kit
