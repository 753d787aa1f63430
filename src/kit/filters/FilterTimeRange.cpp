/*
 * Shows a time range in two read-only fields and keeps its start from passing its end. The range
 * lives in the field texts alone, so a check or a picker opening parses them back into moments
 * through FilterRangeRule. A left-button release on an end goes through eventFilter to openStart
 * or openEnd, and the confirmed moment comes back to pickStart or pickEnd, which test it against
 * the other end, write the text and emit rangeChanged. setTexts writes both ends with no check and
 * no signal.
 */
#include "kit/filters/FilterTimeRange.h"

#include "core/DateUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/icons/IconFont.h"
#include "kit/pickers/ZeltoDateTimePicker.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

namespace kit {

QString FilterRangeRule::text(const QDateTime& at)
{
    return core::DateUtil::getDateStrByDateTime(core::DateTime(at), core::DateFormat::NORMAL).value_or(QString());
}

std::optional<QDateTime> FilterRangeRule::read(const QString& text)
{
    const auto at = core::DateUtil::getDateTime(text);
    if (!at)
        return std::nullopt;
    return QDateTime(*at);
}

// An end text that does not read sets no bound, so the start is then accepted. Against an end of
// 2024-05-02 00:00:00, the same moment passes and a start one second later is 1000 ms too large
// and is refused.
std::optional<QString> FilterRangeRule::refuseStart(const QDateTime& start, const QString& endText)
{
    const auto end = read(endText);
    if (end && start.toMSecsSinceEpoch() > end->toMSecsSinceEpoch())
        return startAfterEnd;
    return std::nullopt;
}

std::optional<QString> FilterRangeRule::refuseEnd(const QString& startText, const QDateTime& end)
{
    const auto start = read(startText);
    if (start && end.toMSecsSinceEpoch() < start->toMSecsSinceEpoch())
        return endBeforeStart;
    return std::nullopt;
}

namespace {

QLineEdit* rangeEndField()
{
    auto* field = new QLineEdit;
    field->setReadOnly(true);
    field->setFrame(false);
    field->setAlignment(Qt::AlignCenter);
    // Mouse events still arrive without focus, and the row's event filter needs nothing more; a
    // tap therefore leaves the keyboard focus where it was.
    field->setFocusPolicy(Qt::NoFocus);
    field->setCursor(Qt::PointingHandCursor);
    field->setStyleSheet(QStringLiteral("background:transparent;font-size:24px;"));
    return field;
}

// The day of a limit; an end whose text does not read (an owner that has not
// filled it yet) limits by the fallback instead.
core::PDuration limitDayOf(const std::optional<QDateTime>& at, const QDateTime& fallback)
{
    core::PDuration d;
    d.parse(at.value_or(fallback));
    return d;
}

} // namespace

FilterTimeRange::FilterTimeRange(QString label, std::function<QDateTime()> latestDate, QWidget* parent)
    : QWidget(parent), latestDate_(std::move(latestDate)), start_(rangeEndField()), end_(rangeEndField())
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    auto* caption = new QLabel(label);
    caption->setStyleSheet(QStringLiteral("font-size:24px;"));
    row->addWidget(caption);
    // Both ends get stretch 1 and so share the width left over by the caption, the tilde and the
    // icon. Adding them to the layout also makes this row their parent, which then deletes them.
    row->addWidget(start_, 1);
    auto* tilde = new QLabel(QStringLiteral("~"));
    tilde->setAlignment(Qt::AlignCenter);
    tilde->setFixedWidth(20);
    row->addWidget(tilde);
    row->addWidget(end_, 1);
    row->addWidget(new IconFont(IconNames::rili, 15));
    start_->installEventFilter(this);
    end_->installEventFilter(this);
}

void FilterTimeRange::setTexts(const QString& start, const QString& end)
{
    start_->setText(start);
    end_->setText(end);
    fitTexts();
}

void FilterTimeRange::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitTexts();
}

void FilterTimeRange::fitTexts()
{
    constexpr int largest = 24;
    constexpr int smallest = 12;
    for (QLineEdit* field : {start_, end_}) {
        const int room = field->width() - 8;
        QFont f = field->font();
        int size = largest;
        // Sizes 24 down to 13 are measured, and 12 is taken unmeasured when none of them fits. A
        // field 200 wide leaves 192: a text needing 9.5 pixels per unit of font size takes 199.5
        // at 21 and 190 at 20, so 20 is chosen.
        for (; size > smallest; --size) {
            f.setPixelSize(size);
            if (QFontMetrics(f).horizontalAdvance(field->text()) <= room)
                break;
        }
        // This replaces the field's whole style sheet, so the transparent background has to be
        // given again.
        field->setStyleSheet(QStringLiteral("background:transparent;font-size:%1px;").arg(size));
    }
}

// The method is public and takes whatever moment it is given, so it checks against the end text
// itself and does not rely on the picker's limits.
bool FilterTimeRange::pickStart(const QDateTime& at)
{
    if (const auto refusal = FilterRangeRule::refuseStart(at, end_->text())) {
        ZeltoToast::showError(this, *refusal);
        return false;
    }
    start_->setText(FilterRangeRule::text(at));
    // Emitted after the text is written, so a slot that reads startText() gets the new start.
    emit rangeChanged();
    return true;
}

bool FilterTimeRange::pickEnd(const QDateTime& at)
{
    if (const auto refusal = FilterRangeRule::refuseEnd(start_->text(), at)) {
        ZeltoToast::showError(this, *refusal);
        return false;
    }
    end_->setText(FilterRangeRule::text(at));
    emit rangeChanged();
    return true;
}

void FilterTimeRange::openStart()
{
    const QDateTime earliest = latestDate_().addSecs(-FilterRangeRule::reachBackSeconds);
    // The picker may confirm after this row has been destroyed; the QPointer is null by then and
    // the choice is dropped.
    QPointer<FilterTimeRange> self(this);
    // The last two arguments are the upper and the lower limit: the start may run from 30 days
    // before the latest date up to the current end.
    ZeltoDateTimePickers::showDateTimePickerView(
        this, FilterRangeRule::read(start_->text()),
        [self](const QDateTime& at) {
            if (self)
                self->pickStart(at);
        },
        limitDayOf(FilterRangeRule::read(end_->text()), latestDate_()), limitDayOf(earliest, earliest));
}

void FilterTimeRange::openEnd()
{
    QPointer<FilterTimeRange> self(this);
    // Here the upper limit is the latest date and the lower one the current start, or 30 days
    // before the latest date when the start text does not read.
    ZeltoDateTimePickers::showDateTimePickerView(
        this, FilterRangeRule::read(end_->text()),
        [self](const QDateTime& at) {
            if (self)
                self->pickEnd(at);
        },
        limitDayOf(latestDate_(), latestDate_()),
        limitDayOf(FilterRangeRule::read(start_->text()), latestDate_().addSecs(-FilterRangeRule::reachBackSeconds)));
}

bool FilterTimeRange::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first because the cast to QMouseEvent is valid only for mouse events.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == start_)
            openStart();
        else if (watched == end_)
            openEnd();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kit
