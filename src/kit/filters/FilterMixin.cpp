/*
 * Builds a filter bar from a time range, an optional extra filter, a value field and a search
 * button, and keeps the filter's texts for the search. Changes of the range are copied into
 * startTimeText and endTimeText as they happen, while valueText is read from the field only when
 * onSearchPressed runs, just before onSearch. The button and the field's Enter key both end there.
 * The widgets' callbacks hold a plain pointer to the mixin, so it has to outlive the bar.
 */
#include "kit/filters/FilterMixin.h"

#include "kit/dialogs/ZeltoPopWindow.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/filters/FilterTimeRange.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/widgets/ZeltoButton.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>

namespace kit {

FilterTimeRange* FilterMixin::timeRange() const { return range_; }

namespace {

// A label that reports a tap.
class PopupValueLabel : public QLabel {
public:
    // The callback gets the label itself as the anchor for a popup. It is called without a check,
    // so it must not be empty.
    PopupValueLabel(const QString& text, std::function<void(QLabel*)> onTap) : QLabel(text), onTap_(std::move(onTap)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            onTap_(this);
    }

private:
    std::function<void(QLabel*)> onTap_;
};

QFrame* filterWhiteBox(int height)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("filterWhiteBox"));
    box->setStyleSheet(QStringLiteral("#filterWhiteBox{background:white;}"));
    box->setFixedHeight(height);
    return box;
}

} // namespace

// The latest time is the midnight that ends the day of creation: made on the 10th at 15:30, it is
// the 11th at 00:00, so the whole of the 10th can be searched.
FilterMixin::FilterMixin(const QDateTime& createdAt)
    : latestDate(createdAt.date().addDays(1).startOfDay())
{
}

void FilterMixin::initFilterRange()
{
    // 259200 seconds are three days: with an end on the 11th at 00:00 the range starts on the 8th
    // at 00:00. Calling this again discards the range the user picked.
    startTimeText = FilterRangeRule::text(latestDate.addSecs(-259200));
    endTimeText = FilterRangeRule::text(latestDate);
    // Before the bar is built the texts alone are enough, because buildSaleBillTimeQuery reads
    // them; afterwards the range on screen has to be updated too.
    if (range_)
        range_->setTexts(startTimeText, endTimeText);
}

QWidget* FilterMixin::buildFilterBar(QWidget* context)
{
    auto* bar = new QFrame(context);
    bar->setObjectName(QStringLiteral("filterBar"));
    bar->setStyleSheet(QStringLiteral("#filterBar{background:#F5F5F5;}"));
    bar->setFixedHeight(84);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(10);
    row->addWidget(buildSaleBillTimeQuery(context));
    row->addWidget(buildOtherFilter(context));
    // The value field alone has a stretch, so it is first to take the width the others leave.
    row->addWidget(buildFilterValueQuery(context), 1);
    ZeltoButtonOptions options;
    options.text = QStringLiteral("查询");
    options.fontSize = 25;
    options.backgroundColor = QColor(0xFF2769FF);
    options.height = 54;
    options.onPressed = [this] { onSearchPressed(); };
    row->addWidget(new ZeltoButton(ZeltoButtonType::elevatedButton, options));
    return bar;
}

QWidget* FilterMixin::buildSaleBillTimeQuery(QWidget*)
{
    // The limit is passed as a function, so the range sees the latestDate of the moment it asks.
    auto* range = new FilterTimeRange(QStringLiteral("时间范围: "), [this] { return latestDate; });
    range->setObjectName(QStringLiteral("filterRange"));
    // A custom QWidget subclass does not paint a style sheet background without this attribute.
    range->setAttribute(Qt::WA_StyledBackground);
    range->setStyleSheet(QStringLiteral("#filterRange{background:white;}"));
    range->setFixedSize(718, 56);
    range->setTexts(startTimeText, endTimeText);
    QObject::connect(range, &FilterTimeRange::rangeChanged, range, [this, range] {
        startTimeText = range->startText();
        endTimeText = range->endText();
    });
    range_ = range;
    return range;
}

QWidget* FilterMixin::buildFilterValueQuery(QWidget*)
{
    QFrame* box = filterWhiteBox(56);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 0, 8, 0);
    auto* label = new QLabel(valueLabel);
    label->setStyleSheet(QStringLiteral("font-size:24px;"));
    row->addWidget(label);
    ZeltoTextFieldOptions options;
    // The field gives up its focus before it calls this, and the typed text is read in
    // onSearchPressed, so the argument is not needed.
    options.onSubmitted = [this](const QString&) { onSearchPressed(); };
    auto* field = new ZeltoTextField(0, 24, options);
    // A search value: a bill's number may be scanned.
    declareCodes(field, ScannedCode::typed);
    row->addWidget(field, 1);
    value_ = field;
    return box;
}

QWidget* FilterMixin::buildOtherFilter(QWidget*)
{
    // An empty widget instead of null, because buildFilterBar adds the result to its row
    // unchecked.
    return new QWidget;
}

void FilterMixin::onSearchPressed()
{
    // Focus goes first, so that whatever a field does on losing it is done before the texts are
    // read for the search.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    valueText = value_ ? value_->text() : QString();
    onSearch();
}

QWidget* FilterMixin::buildPopupFilterWidget(QWidget*, const QString& label, const QString& value,
                                             const QStringList& choices,
                                             std::function<void(const QString&)> onSelected)
{
    QFrame* box = filterWhiteBox(60);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 0, 0, 0);
    auto* caption = new QLabel(label);
    caption->setStyleSheet(QStringLiteral("font-size:24px;"));
    row->addWidget(caption);
    // The list is built anew on each tap, long after this method has returned, so the choices and
    // the callback are captured as copies. The label keeps the value it was made with; showing the
    // new choice is up to onSelected.
    auto* current = new PopupValueLabel(value, [choices, onSelected](QLabel* anchor) {
        ZeltoPopWindow::show(anchor, buildPopupList(choices, onSelected, 100));
    });
    current->setObjectName(QStringLiteral("popupFilterValue"));
    current->setAlignment(Qt::AlignCenter);
    current->setFixedSize(100, 60);
    current->setStyleSheet(QStringLiteral("font-size:24px;"));
    row->addWidget(current);
    return box;
}

QWidget* FilterMixin::buildPopupList(const QStringList& choices, std::function<void(const QString&)> onSelected,
                                     int width)
{
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("popupList"));
    list->setStyleSheet(QStringLiteral("#popupList{background:white;border-radius:6px;font-size:24px;}"
                                       "#popupList::item{border-bottom:1px solid #EEEEEE;}"));
    list->setFixedWidth(width);
    list->setTextElideMode(Qt::ElideRight);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const QString& choice : choices) {
        // Passing the list as parent already adds the item to it.
        auto* item = new QListWidgetItem(choice, list);
        item->setTextAlignment(Qt::AlignCenter);
        item->setSizeHint(QSize(width, 60));
    }
    // Only as long as its content.
    list->setFixedHeight(int(choices.size()) * 60 + 2);
    // The callback runs while the popup is still open; the popup is closed afterwards, also when
    // there is no callback.
    QObject::connect(list, &QListWidget::itemClicked, list, [onSelected](QListWidgetItem* item) {
        const QString choice = item->text();
        if (onSelected)
            onSelected(choice);
        ZeltoPopWindow::disMiss();
    });
    return list;
}

} // namespace kit
