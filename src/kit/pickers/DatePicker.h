#pragma once

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace kit {

class ZeltoDatePickerCustom;

// The production-date sheet: "取消", the title "生产日期" and "确定" over
// year-month-day wheels. "确定" closes the sheet and then hands back the date
// shown: the date passed in when the wheels were not turned (none when none
// was passed). "取消" reports nothing.
class DatePicker : public QWidget {
    Q_OBJECT
public:
    using OnConfirm = std::function<void(const std::optional<QDate>&)>;
    static constexpr int wheelHeight = 200;

    DatePicker(std::optional<QDate> initDate, OnConfirm onConfirm, QWidget* parent = nullptr);
    ~DatePicker() override;

    const std::optional<QDate>& date() const { return date_; }
    ZeltoDatePickerCustom* wheels() const { return wheels_; }
    QWidget* header() const { return header_; }
    void confirm();
    void cancel();

    // Opens the sheet from the bottom over the window of `context` and
    // returns it at once; the choice arrives through `callback`.
    static DatePicker* showDatePicker(QWidget* context, std::optional<QDate> date, OnConfirm callback);

private:
    std::optional<QDate> date_;
    OnConfirm onConfirm_;
    // Placed by the sheet; owned here until then.
    QPointer<QWidget> header_;
    ZeltoDatePickerCustom* wheels_;
};

} // namespace kit
