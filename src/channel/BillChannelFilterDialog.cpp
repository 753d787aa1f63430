/*
 * Builds the body of the filter dialog and runs it as an edit of a filter that the caller owns.
 * Each box starts from the filter's values and writes its changes straight back through a signal
 * connection, so the filter already changes while the dialog is open. confirm() and cancel()
 * therefore read no box; they only report and close. Undoing is left to editFilter(), which copies
 * the filter before the dialog exists and puts the copy back unless the result is true.
 */
#include "channel/BillChannelFilterDialog.h"

#include "core/Alive.h"
#include "kit/filters/FilterTimeRange.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/ZeltoButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace channel {

using kit::FilterBox;
using kit::FilterBoxItem;
using kit::FilterBoxOptions;
using kit::FilterBoxType;
using kit::ScreenAdapter;

namespace {

// Handed to the box options as a plain number, while the button sizes below are scaled through
// ScreenAdapter first.
constexpr double kFilterBoxWidth = 450;

// The filter keeps its entries in vectors and the boxes take lists, so entries are copied in order
// in both directions.
QList<FilterBoxItem> filterItemList(const std::vector<FilterBoxItem>& items) { return {items.begin(), items.end()}; }
std::vector<FilterBoxItem> filterItemVector(const QList<FilterBoxItem>& items) { return {items.begin(), items.end()}; }

// Sets what the five boxes share; buildContent() then adds the values that the box's type needs.
FilterBoxOptions filterBoxOf(FilterBoxType type, const QString& title)
{
    FilterBoxOptions o;
    o.filterType = type;
    o.title = title;
    o.boxWidth = kFilterBoxWidth;
    o.enabled = true;
    return o;
}

// The parent serves twice: it is the widget the sizes are scaled for, and as Qt parent it owns the
// returned button.
kit::ZeltoButton* filterDialogButton(const QString& text, const QColor& textColor, const QColor& background,
                                     std::function<void()> onPressed, QWidget* parent)
{
    kit::ZeltoButtonOptions o;
    o.text = text;
    o.textColor = textColor;
    o.backgroundColor = background;
    o.borderColor = QColor(QStringLiteral("#999999"));
    o.width = ScreenAdapter::w(196, parent);
    o.height = ScreenAdapter::h(50, parent);
    o.onPressed = std::move(onPressed);
    return new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, o, parent);
}

} // namespace

BillChannelFilterDialog::BillChannelFilterDialog(FilterData& filter, QWidget* parent)
    : kit::BaseCommonDialog(parent)
    , filter_(filter)
{
    setFocusPolicy(Qt::StrongFocus); // the focus "确定" moves to
    // Called from this constructor because a virtual call made in the base's constructor would not
    // reach this class's buildContent(). filter_ is bound by now, which the boxes need for their
    // first values.
    ensureBuilt();
}

double BillChannelFilterDialog::dialogWidth() const { return ScreenAdapter::w(800, this); }
double BillChannelFilterDialog::dialogHeight() const { return ScreenAdapter::h(620, this); }

QWidget* BillChannelFilterDialog::buildContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ScreenAdapter::wi(22, this), ScreenAdapter::hi(10, this), ScreenAdapter::wi(22, this),
                               ScreenAdapter::hi(25, this));
    column->setSpacing(ScreenAdapter::hi(14, this));

    // For each box the options are filled before it is created and its signal is connected last,
    // so the initial fill cannot write back into the filter.
    FilterBoxOptions time = filterBoxOf(FilterBoxType::date, QStringLiteral("时间"));
    time.latestTime = filter_.afterTime;
    time.startTime = filter_.textStartTimeController;
    time.endTime = filter_.textEndTimeController;
    timeBox_ = new FilterBox(time, content);
    // One signal covers both ends of the range, so both texts are stored again whichever end
    // moved.
    connect(timeBox_->timeRange(), &kit::FilterTimeRange::rangeChanged, this, [this] {
        filter_.textStartTimeController = timeBox_->timeRange()->startText();
        filter_.textEndTimeController = timeBox_->timeRange()->endText();
    });

    FilterBoxOptions number = filterBoxOf(FilterBoxType::text, QStringLiteral("单据编号"));
    number.text = filter_.textBillNumberController;
    billNumberBox_ = new FilterBox(number, content);
    connect(billNumberBox_->controller(), &QLineEdit::textChanged, this,
            [this](const QString& t) { filter_.textBillNumberController = t; });

    FilterBoxOptions platforms = filterBoxOf(FilterBoxType::multi, QStringLiteral("平台类型"));
    platforms.items = filterItemList(filter_.platformBoxItems);
    platforms.selectedItems = filterItemList(filter_.selectPlatformBoxItems);
    platforms.text = filter_.textPlatformTypeController;
    platformBox_ = new FilterBox(platforms, content);
    // The chosen entries and their joint text are stored together, so that the filter never holds
    // a selection with the text of an earlier one.
    connect(platformBox_, &FilterBox::selectedItemsChanged, this, [this] {
        filter_.selectPlatformBoxItems = filterItemVector(platformBox_->selectedItems());
        filter_.textPlatformTypeController = platformBox_->controller()->text();
    });

    FilterBoxOptions shops = filterBoxOf(FilterBoxType::multi, QStringLiteral("网店名称"));
    shops.items = filterItemList(filter_.eshopBoxItems);
    shops.selectedItems = filterItemList(filter_.selectEshopBoxItems);
    shops.text = filter_.textEshopTypeController;
    eshopBox_ = new FilterBox(shops, content);
    connect(eshopBox_, &FilterBox::selectedItemsChanged, this, [this] {
        filter_.selectEshopBoxItems = filterItemVector(eshopBox_->selectedItems());
        filter_.textEshopTypeController = eshopBox_->controller()->text();
    });

    FilterBoxOptions delivery = filterBoxOf(FilterBoxType::drop, QStringLiteral("交货方式"));
    delivery.items = filterItemList(filter_.deliveryBoxItems);
    delivery.text = filter_.textDeliveryTypeController;
    // The filter keeps the delivery mode as text alone, so that text also serves as the
    // preselected value. An empty text sets no value instead of selecting an empty one.
    if (!filter_.textDeliveryTypeController.isEmpty())
        delivery.selectedValue = core::jsonOf(filter_.textDeliveryTypeController);
    deliveryBox_ = new FilterBox(delivery, content);
    connect(deliveryBox_->controller(), &QLineEdit::textChanged, this,
            [this](const QString& t) { filter_.textDeliveryTypeController = t; });

    // The order of this list is the order of the boxes from top to bottom.
    for (FilterBox* box : {timeBox_, billNumberBox_, platformBox_, eshopBox_, deliveryBox_})
        column->addWidget(box, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(ScreenAdapter::wi(30, this));
    buttons->addStretch(1);
    buttons->addWidget(filterDialogButton(QStringLiteral("确定"), Qt::white, QColor(QStringLiteral("#4679FC")),
                                          [this] { confirm(); }, content));
    buttons->addWidget(filterDialogButton(QStringLiteral("取消"), QColor(QStringLiteral("#333333")), Qt::white,
                                          [this] { cancel(); }, content));
    buttons->addStretch(1);
    column->addLayout(buttons);
    return content;
}

void BillChannelFilterDialog::confirm()
{
    // Must come first: a box that finishes its edit on losing focus then writes to filter_ before
    // the close is reported.
    setFocus(Qt::OtherFocusReason);
    emit finished(true);
    closeDialog(true);
}

void BillChannelFilterDialog::cancel()
{
    // Puts nothing back itself, so the edits stay in the filter until editFilter() sees a result
    // that is not true.
    emit finished(false);
    closeDialog();
}

QCoro::Task<bool> BillChannelFilterDialog::editFilter(const QWidget* context, FilterData& live)
{
    const core::Alive alive(context);
    // Taken before the dialog is made, as the dialog edits live directly. With bill number "A1"
    // changed to "A12" and then "取消", this copy brings "A1" back.
    const FilterData saved = live;
    auto* dialog = new BillChannelFilterDialog(live);
    const QVariant result = co_await dialog->show(context);
    const bool confirmed = result.isValid() && result.toBool();
    // The filter may have gone together with its page while the dialog was open, so live is
    // neither read nor restored here.
    if (!alive)
        co_return false;
    if (!confirmed)
        live = saved;
    co_return confirmed;
}

} // namespace channel
