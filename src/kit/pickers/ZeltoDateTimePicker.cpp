/*
 * Joins a date page and a time page into one QDateTime and can offer the result in a bottom sheet.
 * ZeltoDateTimePicker keeps datePart_ and timePart_ itself, because showPage() destroys one page's
 * wheels before making the other's. A turn on the visible page copies its working record into the
 * matching part, and report() combines both. showDateTimePickerView() remembers the last reported
 * moment and hands it on only when the confirm button is pressed.
 */
#include "kit/pickers/ZeltoDateTimePicker.h"

#include "kit/dialogs/ZeltoBottomSheet.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/pickers/PickerWheel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <memory>

namespace kit {

using core::ZeltoTPTimeType;

namespace {

int timeStartRow(const QList<int>& list, const std::optional<int>& value)
{
    const int at = value ? int(list.indexOf(*value)) : -1;
    return at < 0 ? 0 : at;
}

// A tab caption that reports a click.
class PickerTabCaption : public QLabel {
public:
    PickerTabCaption(const QString& text, std::function<void()> onTap) : QLabel(text), onTap_(std::move(onTap)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The position is relative to the caption, so a press that is dragged off it before the
        // release does not count as a tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

} // namespace

QString toString(ZeltoDateTimePickerType type)
{
    return type == ZeltoDateTimePickerType::Date ? QStringLiteral("ZeltoDateTimePickerType.Date")
                                                 : QStringLiteral("ZeltoDateTimePickerType.Time");
}

ZeltoTimePicker::ZeltoTimePicker(core::ZeltoTPTimeData initTime, core::ZeltoTPTimeData minTime,
                                 core::ZeltoTPTimeData maxTime, ZeltoTPTimeSuffix suffix, OnChanged onChanged,
                                 QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged))
{
    setAutoFillBackground(true);
    setFixedHeight(200);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QString suffixes[3] = {suffix.hourSuffix, suffix.minuteSuffix, suffix.secondSuffix};
    const int tops[3] = {23, 59, 59};
    const std::optional<int> mins[3] = {minTime.hour, minTime.minute, minTime.second};
    const std::optional<int> maxs[3] = {maxTime.hour, maxTime.minute, maxTime.second};
    const std::optional<int> inits[3] = {initTime.hour, initTime.minute, initTime.second};
    // The loop index doubles as the ZeltoTPTimeType and as the index into wheels_, so hour, minute
    // and second must keep the values 0, 1 and 2.
    for (int i = 0; i < 3; ++i) {
        const auto type = ZeltoTPTimeType(i);
        // Limits can narrow the natural range but not widen it: for hours, a minimum of -5 gives
        // 0, a maximum of 30 gives 23, and an absent maximum gives 23 too.
        const int low = std::max(0, mins[i].value_or(0));
        const int high = std::min(tops[i], maxs[i].value_or(tops[i]));
        const QList<int> list = core::TimeUtils::calcCount(low, high);
        const int r = timeStartRow(list, inits[i]);
        // Taken from the list rather than from initTime, so a start value outside the limits is
        // replaced by the first row's value.
        working_.setTime(type, list.isEmpty() ? 0 : list.at(r));
        wheels_[i] = new PickerWheel(suffixes[i], this);
        wheels_[i]->setValues(list, r);
        row->addWidget(wheels_[i], 1);
        connect(wheels_[i], &PickerWheel::rested, this, [this, type](int at) { turn(type, at); });
    }
}

PickerWheel* ZeltoTimePicker::wheel(ZeltoTPTimeType type) const
{
    return wheels_[int(type)];
}

const QList<int>& ZeltoTimePicker::values(ZeltoTPTimeType type) const
{
    return wheel(type)->values();
}

int ZeltoTimePicker::row(ZeltoTPTimeType type) const
{
    return wheel(type)->row();
}

// Unlike the date picker's turn(), nothing has to be refitted, since no wheel's list depends on
// another. jumpTo() holds the wheel's signals, so the move does not lead back here.
void ZeltoTimePicker::turn(ZeltoTPTimeType type, int r)
{
    const QList<int>& list = values(type);
    if (r < 0 || r >= list.size())
        return;
    wheel(type)->jumpTo(r);
    working_.setTime(type, list.at(r));
    if (onChanged_)
        onChanged_(working_);
}

// The default limits carry month and day 0, which the date page treats as no limit, so the years
// 1900 to 2100 are open in full.
ZeltoDateTimePicker::ZeltoDateTimePicker(std::optional<QDateTime> initDateTime, OnChanged onChanged,
                                         std::optional<core::PDuration> minYearDayDate,
                                         std::optional<core::PDuration> maxYearDayDate, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)),
      minDate_(minYearDayDate.value_or(core::PDuration(1900, 0, 0))),
      maxDate_(maxYearDayDate.value_or(core::PDuration(2100, 0, 0)))
{
    // Both parts are read from this one moment, so date and time cannot come from either side of
    // midnight.
    const QDateTime start = initDateTime.value_or(QDateTime::currentDateTime());
    datePart_.parse(start);
    timePart_.parse(start);

    body_ = new QVBoxLayout(this);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(70, 0, 0, 20);
    tabRow->setSpacing(44);
    const QString captions[2] = {QStringLiteral("日期"), QStringLiteral("时间")};
    for (int i = 0; i < 2; ++i) {
        auto* col = new QVBoxLayout;
        col->setSpacing(17);
        tabs_[i] = new PickerTabCaption(captions[i], [this, i] { showPage(ZeltoDateTimePickerType(i)); });
        bars_[i] = new QWidget;
        bars_[i]->setFixedSize(55, 4);
        bars_[i]->setStyleSheet(QStringLiteral("background:#2288FC;border-radius:2px;"));
        col->addWidget(tabs_[i]);
        col->addWidget(bars_[i], 0, Qt::AlignHCenter);
        tabRow->addLayout(col);
    }
    tabRow->addStretch(1);
    body_->addLayout(tabRow);
    // Must come last: showPage() adds to body_ and restyles the captions and bars, which all have
    // to exist by then. Building the first page reports nothing; onChanged waits for a turn.
    showPage(ZeltoDateTimePickerType::Date);
}

void ZeltoDateTimePicker::restyleTabs()
{
    for (int i = 0; i < 2; ++i) {
        const bool shown = int(page_) == i;
        tabs_[i]->setStyleSheet(shown ? QStringLiteral("color:#333333;font-size:30px;font-weight:500;")
                                      : QStringLiteral("color:#999999;font-size:30px;font-weight:400;"));
        // Keep the room of the bar so the captions do not jump.
        bars_[i]->setStyleSheet(shown ? QStringLiteral("background:#2288FC;border-radius:2px;")
                                      : QStringLiteral("background:transparent;"));
    }
}

// Destroys the current page at once and builds the wanted one from the kept part, even if its tab
// was already showing. A host must not call this from within onChanged, because the picker whose
// turn() is still running would be deleted under it.
void ZeltoDateTimePicker::showPage(ZeltoDateTimePickerType type)
{
    page_ = type;
    delete date_;
    date_ = nullptr;
    delete time_;
    time_ = nullptr;
    if (type == ZeltoDateTimePickerType::Date) {
        // This constructor takes the upper limit before the lower one, the reverse of
        // ZeltoDateTimePicker's own parameters.
        date_ = new ZeltoDatePickerCustom(datePart_, maxDate_, minDate_,
                                          {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")},
                                          [this](const core::PDuration& d) {
                                              // The record already holds any corrected month or
                                              // day, so the corrected date is what the page starts
                                              // from when it is next made.
                                              datePart_ = d;
                                              report();
                                          });
        body_->addWidget(date_);
    } else {
        // The time page gets the full day as its limits; the date limits do not restrict it.
        time_ = new ZeltoTimePicker(timePart_, {0, 0, 0}, {23, 59, 59},
                                    {QStringLiteral("时"), QStringLiteral("分"), QStringLiteral("秒")},
                                    [this](const core::ZeltoTPTimeData& t) {
                                        timePart_ = t;
                                        report();
                                    });
        body_->addWidget(time_);
    }
    restyleTabs();
}

void ZeltoDateTimePicker::report()
{
    // QDate and QTime need every part as a number, so a part without a value stops the report
    // before it is dereferenced.
    if (!datePart_.year || !datePart_.month || !datePart_.day || !timePart_.hour || !timePart_.minute
        || !timePart_.second)
        return;
    const QDate day(*datePart_.year, *datePart_.month, *datePart_.day);
    // Limits given the wrong way round leave empty wheels: there is no date to report.
    if (!day.isValid())
        return;
    // Building the time from three numbers drops the fraction: after any turn, a start of
    // 10:15:30.250 is reported with 0 milliseconds.
    const QDateTime at(day, QTime(*timePart_.hour, *timePart_.minute, *timePart_.second), Qt::LocalTime);
    if (onChanged_)
        onChanged_(at);
}

QWidget* ZeltoDateTimePickers::showDateTimePickerView(QWidget* context, std::optional<QDateTime> dateTime,
                                                      Callback callback, std::optional<core::PDuration> maxYearDayDate,
                                                      std::optional<core::PDuration> minYearDayDate)
{
    // Shared by the picker's callback, which writes it, and the confirm button's, which reads it
    // after this function has returned. Each lambda holds a reference to it, so it lives as long
    // as either of them does.
    auto chosen = std::make_shared<std::optional<QDateTime>>(dateTime);
    // The limits change places here: this function takes the upper one first, the picker the lower
    // one.
    auto* picker = new ZeltoDateTimePicker(
        dateTime, [chosen](const QDateTime& at) { *chosen = at; }, minYearDayDate, maxYearDayDate);

    auto* header = new QWidget;
    header->setFixedHeight(49);
    // The name lets the style below match the header alone; without a selector the bottom border
    // would also reach the buttons inside it.
    header->setObjectName(QStringLiteral("pickerHeader"));
    header->setStyleSheet(QStringLiteral("#pickerHeader{background:white;border-bottom:1px solid #EEEEEE;}"));
    auto* row = new QHBoxLayout(header);
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    auto* confirm = new QPushButton(QStringLiteral("确定"));
    cancel->setFlat(true);
    confirm->setFlat(true);
    cancel->setStyleSheet(QStringLiteral("color:grey;font-size:16px;border:none;"));
    confirm->setStyleSheet(QStringLiteral("color:#2288FC;font-size:16px;border:none;"));
    row->addWidget(cancel);
    row->addStretch(1);
    row->addWidget(confirm);

    auto* sheet = new ZeltoBottomSheet(context, header, picker, false);
    // With the sheet as context object, both connections end when the sheet is destroyed.
    QObject::connect(cancel, &QPushButton::clicked, sheet, [cancel] { ZeltoDialog::closeDialogOf(cancel); });
    // The callback runs before the sheet is closed. When no date was passed in and no wheel was
    // turned, `chosen` is still empty and the button only closes the sheet.
    QObject::connect(confirm, &QPushButton::clicked, sheet, [confirm, chosen, callback] {
        if (callback && *chosen)
            callback(**chosen);
        ZeltoDialog::closeDialogOf(confirm);
    });
    // The empty continuation ignores the sheet's result: the choice travels through `callback`,
    // and nothing here waits for the closing.
    ZeltoBottomSheet::show(context, sheet).then([](const QVariant&) {});
    return sheet;
}

} // namespace kit
