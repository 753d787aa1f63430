#pragma once

#include "core/DateUtil.h"

#include <QWidget>
#include <functional>

namespace kit {

class PickerWheel;

// The texts after the numbers of the year, month and day wheels.
struct Suffix {
    QString yearSuffix;
    QString monthSuffix;
    QString daySuffix;
};

// Year, month and day wheels whose lists follow the limits and the length of
// the chosen month, so only valid dates inside the limits can be chosen. The
// years of both limits are needed; a limit's month or day of 0 or none is no
// limit. The lists are made once, when the picker is made.
//
// initDate() holds only what the cashier turned; a month or day corrected to
// fit (31 March turned to April gives 30 April) reaches only the reported
// record, so a host reads the date from onChanged (or working()).
class ZeltoDatePickerCustom : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const core::PDuration&)>;

    ZeltoDatePickerCustom(core::PDuration initDate, core::PDuration maxDate, core::PDuration minDate, Suffix suffix,
                          OnChanged onChanged, QWidget* parent = nullptr);

    const QList<int>& values(core::DateType type) const;
    int row(core::DateType type) const;
    // A wheel came to rest on `row`: what a turn by the cashier does.
    void turn(core::DateType type, int row);

    const core::PDuration& working() const { return working_; }
    const core::PDuration& initDate() const { return initDate_; }
    PickerWheel* wheel(core::DateType type) const;

private:
    std::pair<int, int> monthBounds(int year) const;
    std::pair<int, int> dayBounds(int year, int month) const;
    // Fits the working month and day into new lists after a year or month turn.
    void refit(bool months);

    core::PDuration initDate_;
    core::PDuration maxDate_;
    core::PDuration minDate_;
    OnChanged onChanged_;
    core::PDuration working_{0, 0, 0};
    PickerWheel* year_;
    PickerWheel* month_;
    PickerWheel* day_;
};

} // namespace kit
