/*
 * Shows a table's stored column list as a panel of check boxes and writes each tap back. The state
 * class holds the list and decides each row's value and whether it takes taps; the widget draws
 * the rows and passes taps on by row index. A tap changes the list in memory, redraws the boxes,
 * stores the whole list and then calls the owner back. Row index i must mean the same record in
 * the list and in the boxes, which holds because the list is never resized or reordered after
 * construction.
 */
#include "kit/settings/ColumnConfigPages.h"

#include "core/Json.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/fields/ChoiceControls.h"
#include "kit/icons/IconFont.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "settings/SpTool.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kit {

using settings::ColumnConfig;
using settings::ColumnPagesType;
using settings::ColumnType;
using settings::SpTool;

namespace {

// Compared with a record's title in tap(), so it must match the title held in the list exactly.
const QString allColumnsTitle = QStringLiteral("全部");

std::vector<ColumnConfig> storedColumns(ColumnPagesType type)
{
    // A stored list that throws while being read must not stop the panel from opening, so the
    // error is logged and control falls through to the empty list below.
    try {
        switch (type) {
        case ColumnPagesType::ColumnPagesBillingSale:
            return SpTool::getBillingColumnConfigSale();
        case ColumnPagesType::ColumnPagesBillingSaleBack:
            return SpTool::getBillingColumnConfigSaleBack();
        case ColumnPagesType::ColumnPagesBills:
            return SpTool::getBillsColumnConfig();
        }
    } catch (const std::exception& e) {
        qWarning() << "column layout unreadable:" << e.what();
    }
    return {};
}

} // namespace

ColumnConfigState::ColumnConfigState(ColumnPagesType type) : ColumnConfigState(type, storedColumns(type)) {}

ColumnConfigState::ColumnConfigState(ColumnPagesType type, std::vector<ColumnConfig> columns)
    : type_(type), columns_(std::move(columns))
{
}

bool ColumnConfigState::getIsAllShow() const
{
    return std::all_of(columns_.begin(), columns_.end(), [](const ColumnConfig& c) { return c.isShow; });
}

std::vector<core::Json> ColumnConfigState::toJson() const
{
    std::vector<core::Json> out;
    out.reserve(columns_.size());
    for (const ColumnConfig& c : columns_)
        out.push_back(c.toJson());
    return out;
}

// The row of type `all` shows a value computed from the whole list, so unticking one column
// unticks it too, although its own isShow stays as it was.
bool ColumnConfigState::rowValue(std::size_t i) const
{
    if (i >= columns_.size())
        return false;
    return columns_[i].type == ColumnType::all ? getIsAllShow() : columns_[i].isShow;
}

bool ColumnConfigState::rowEnabled(std::size_t i) const { return i < columns_.size() && !columns_[i].isRequired; }

// The lock on changes comes first: a required row gets the same icon whether shown or hidden, and
// so does an index past the end, because rowEnabled is false for both.
IconNames ColumnConfigState::rowIcon(std::size_t i) const
{
    if (!rowEnabled(i))
        return IconNames::bunengbianji;
    return rowValue(i) ? IconNames::xuanzhong : IconNames::weixuanzhong;
}

bool ColumnConfigState::tap(std::size_t i, bool shown)
{
    if (!rowEnabled(i))
        return false;
    // This row is recognised by title here but by type in rowValue, so its record needs both to
    // match. With `shown` true, a tap sets isShow to false on it and on the other optional
    // columns, while required ones keep their value.
    if (columns_[i].title == allColumnsTitle) {
        for (ColumnConfig& c : columns_)
            if (!c.isRequired)
                c.isShow = !shown;
    } else {
        columns_[i].isShow = !shown;
    }
    return true;
}

QCoro::Task<bool> ColumnConfigState::store() const
{
    // The JSON list lives in the coroutine's frame and type_ is read before the await, so this
    // object is not needed while the save is running.
    const std::vector<core::Json> list = toJson();
    switch (type_) {
    case ColumnPagesType::ColumnPagesBillingSaleBack:
        co_return co_await SpTool::saveBillingColumnConfigSaleBack(list);
    case ColumnPagesType::ColumnPagesBills:
        co_return co_await SpTool::saveBillsColumnConfig(list);
    case ColumnPagesType::ColumnPagesBillingSale:
        // Leaves the switch for the save at the end, which gives the function a return on every
        // path.
        break;
    }
    co_return co_await SpTool::saveBillingColumnConfigSale(list);
}

ColumnConfigPages::ColumnConfigPages(ColumnPagesType type, Changed onChanged, QWidget* parent)
    : QWidget(parent), state_(type), onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("ColumnConfigPages"));
    setFixedWidth(ScreenAdapter::wi(400));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* header = new QWidget;
    header->setFixedHeight(ScreenAdapter::hi(85));
    auto* head = new QHBoxLayout(header);
    head->setContentsMargins(ScreenAdapter::wi(30), 0, ScreenAdapter::wi(30), 0);
    auto* title = new QLabel(QStringLiteral("选择列表中显示的字段"));
    QFont tf = title->font();
    // QFont takes only pixel sizes above zero, so a size that scales down to 0 is raised to 1.
    tf.setPixelSize(std::max(1, qRound(ScreenAdapter::sp(24))));
    tf.setWeight(QFont::DemiBold);
    title->setFont(tf);
    head->addWidget(title);
    head->addStretch(1);
    // If closeDialogOf returns false, the top-level window holding the panel is closed instead.
    close_ = new TapArea([this] {
        if (!ZeltoDialog::closeDialogOf(this))
            window()->close();
    });
    close_->setObjectName(QStringLiteral("columnConfigClose"));
    const int closeSize = ScreenAdapter::wi(30);
    close_->setFixedSize(closeSize, closeSize);
    auto* closeLayout = new QHBoxLayout(close_);
    closeLayout->setContentsMargins(0, 0, 0, 0);
    auto* closeIcon = new IconFont(IconNames::close, closeSize);
    // Lets presses on the icon through to the tap area beneath it, which would otherwise not
    // receive them.
    closeIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    closeLayout->addWidget(closeIcon);
    head->addWidget(close_);
    col->addWidget(header);

    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette lp = line->palette();
    lp.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
    line->setPalette(lp);
    col->addWidget(line);

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(ScreenAdapter::wi(30), 0, ScreenAdapter::wi(30), 0);
    rows->setSpacing(0);
    const double iconSize = ScreenAdapter::w(30);
    for (std::size_t i = 0; i < state_.columns().size(); ++i) {
        auto* row = new QWidget;
        row->setFixedHeight(ScreenAdapter::hi(60));
        auto* r = new QHBoxLayout(row);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(ScreenAdapter::wi(28));
        const bool enabled = state_.rowEnabled(i);
        // A required row passes one icon for both states, matching rowIcon, so its look does not
        // depend on its value.
        auto* unticked = new IconFont(enabled ? IconNames::weixuanzhong : IconNames::bunengbianji, iconSize);
        auto* ticked = new IconFont(enabled ? IconNames::xuanzhong : IconNames::bunengbianji, iconSize);
        auto* box = new ZeltoCheckBox(unticked, [this, i](bool shown) { tapped(i, shown); }, ticked, state_.rowValue(i), enabled,
                                      iconSize);
        // Pushed once per column in list order, which keeps boxes_[i] in step with the `i`
        // captured by the callback.
        boxes_.push_back(box);
        r->addWidget(box);
        auto* name = new QLabel(state_.columns()[i].title);
        QFont nf = name->font();
        nf.setPixelSize(std::max(1, qRound(ScreenAdapter::sp(22))));
        name->setFont(nf);
        r->addWidget(name);
        r->addStretch(1);
        rows->addWidget(row);
    }
    // Takes up the spare height when the list is shorter than the scroll area, so the rows stay
    // together at the top.
    rows->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    col->addWidget(scroll, 1);
}

void ColumnConfigPages::showValues()
{
    // Goes over all boxes, not just the tapped one: a tap on the 全部 row changes many columns, and
    // a tap on one column can change the 全部 row.
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setValue(state_.rowValue(i));
}

QCoro::Task<void> ColumnConfigPages::tapped(std::size_t i, bool shown)
{
    if (!state_.tap(i, shown))
        co_return;
    // Runs before the save is awaited, so the boxes follow the tap without waiting for storage.
    showValues();
    // The list and the callback are kept apart from the panel: the caller
    // hears of the stored change even when the panel closed meanwhile.
    const auto columns = state_.columns();
    const Changed onChanged = onChanged_;
    co_await state_.store();
    if (onChanged)
        onChanged(columns);
}

} // namespace kit
