/*
 * Shows the store's stocktakings as a filtered, paged table and leads from there to the page of a
 * single one. The record page builds the filter boxes and hands the table a function that reads
 * them, so a request uses the filter as it stands at that moment. Clicking a row opens it and the
 * new button starts an empty one; when that page returns, query() loads the list again. The table
 * keeps records for the pages loaded so far, and row buttons find theirs by index. Rights are
 * checked before listing, opening, creating and deleting.
 */
#include "stock/StockCheckRecord.h"

#include "core/Alive.h"
#include "core/DateUtil.h"
#include "core/Json.h"
#include "kit/dialogs/DialogUtil.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/filters/FilterBox.h"
#include "kit/filters/FilterTimeRange.h"
#include "kit/icons/IconFont.h"
#include "kit/widgets/ZeltoButton.h"
#include "settings/SpTool.h"
#include "stock/StockCheckModel.h"
#include "stock/StockCheckPage.h"
#include "stock/StockTableCells.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace stock {

namespace {

// Rights that cannot be read fall back to a default-constructed RecordRights, so the page opens
// and its actions are then judged by those defaults.
RecordRights storedRights()
{
    try {
        return RecordRights::from(settings::SpTool::getPermission());
    } catch (const std::exception&) {
        return RecordRights();
    }
}

// No store and a failed read look the same to callers: the list request is built without a ktypeId
// and the checker list holds just 全部.
std::optional<settings::StoreInfo> storedStoreInfo()
{
    try {
        return settings::SpTool::getStoreInfo();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QPushButton* recordCell(const QString& text)
{
    auto* b = new QPushButton(text);
    b->setFlat(true);
    b->setFixedHeight(50);
    return b;
}

} // namespace

StockRecordTableWidget::StockRecordTableWidget(RecordRights rights, std::function<RecordFilter()> filter, QWidget* parent)
    : kit::TableList(kit::TableListOptions{true, true}, parent), rights_(rights), filter_(std::move(filter))
{
}

// The keys are column positions and have to match the six headings of getTopList() and the order
// in which onRequestData() pushes cells: number, delete, then four texts.
std::map<int, kit::ColumnWidth> StockRecordTableWidget::getColumnWidths()
{
    return {{0, kit::ColumnWidth::flex(0.4)}, {1, kit::ColumnWidth::flex(0.4)}, {2, kit::ColumnWidth::flex(1.2)},
            {3, kit::ColumnWidth::flex(1.0)}, {4, kit::ColumnWidth::flex(1.2)}, {5, kit::ColumnWidth::flex(0.3)}};
}

kit::TableRowCells StockRecordTableWidget::getTopList()
{
    kit::TableRowCells cells;
    for (const char* t : {"序号", "操作", "盘点编号", "盘点人", "盘点时间", "完成状态"}) {
        cells.push_back(tableCellLabel(QString::fromUtf8(t)));
    }
    return cells;
}

// Fetches one page and returns its rows, or nullopt when the right is missing, the request fails
// or the table is gone. An answer with no records gives an empty list instead.
QCoro::Task<std::optional<std::vector<kit::TableRowCells>>> StockRecordTableWidget::onRequestData()
{
    const QString refusal = rights_.listRefusal();
    if (!refusal.isEmpty()) {
        kit::ZeltoToast::show(this, refusal);
        co_return std::nullopt;
    }
    const core::Alive alive(this);
    // pageIndex is shared with the base class and may change while the request runs; the copy
    // keeps the answer tied to the page it was asked for.
    const int page = pageIndex;
    std::optional<QString> ktypeId;
    if (const auto store = storedStoreInfo())
        ktypeId = store->ktypeId;
    auto got = co_await StockCheckModel::getListStockCheckRecord(this, recordPageRequest(filter_(), page, ktypeId));
    if (!alive || !got)
        co_return std::nullopt;
    // The old rows are dropped once page 1 has arrived, not when it is asked for, so a failed
    // refresh leaves records_ and cells_ as they were. Later pages append.
    if (page == 1) {
        records_.clear();
        cells_.clear();
    }
    std::vector<kit::TableRowCells> rows;
    for (auto& record : got.value()) {
        // The index runs on across pages: with 20 records loaded, the first one of page 2 gets
        // index 20 and shows number 21. The buttons below capture this index, so records_ must
        // keep its order until page 1 clears it.
        const int index = int(records_.size());
        records_.push_back(record);
        kit::TableRowCells cells;
        // The number cell holds the row at its full height.
        cells.push_back(tableCellLabel(QString::number(index + 1)));
        auto* remove = new QToolButton;
        remove->setAutoRaise(true);
        remove->setIcon(QIcon(kit::IconFont::pixmap(kit::IconNames::qingkong, 15)));
        connect(remove, &QToolButton::clicked, this, [this, index] { deleteCheck(index).then([] {}); });
        cells.push_back(remove);
        QString time = record.checkTime;
        time.replace(QLatin1Char('/'), QLatin1Char('-'));
        const QStringList texts{record.number, record.etypeName,
                                time.isEmpty() ? QString() : core::DateUtil::formatDateStr(time), record.checkStateName};
        for (const QString& t : texts) {
            auto* c = recordCell(t);
            connect(c, &QPushButton::clicked, this, [this, index] {
                // The list may have been reloaded with fewer records since this button was made,
                // so the index is checked again at the click.
                if (onClickRecord && std::size_t(index) < records_.size())
                    onClickRecord(records_[std::size_t(index)]);
            });
            cells.push_back(c);
        }
        cells_.push_back(cells);
        rows.push_back(cells);
    }
    co_return rows;
}

QWidget* StockRecordTableWidget::cell(int row, int column) const
{
    if (row < 0 || std::size_t(row) >= cells_.size() || column < 0 || std::size_t(column) >= cells_[std::size_t(row)].size())
        return nullptr;
    return cells_[std::size_t(row)][std::size_t(column)];
}

QCoro::Task<void> StockRecordTableWidget::deleteCheck(int index)
{
    const QString refusal = rights_.deleteRefusal();
    if (!refusal.isEmpty()) {
        kit::ZeltoToast::showError(this, refusal);
        co_return;
    }
    if (index < 0 || std::size_t(index) >= records_.size())
        co_return;
    const core::Alive alive(this);
    // Copied, because the list can be reloaded while the question is open and the index would then
    // mean another record.
    const StockCheckRecordEntity record = records_[std::size_t(index)];
    kit::ConfirmDialogOptions o;
    o.content = kDeleteRecordQuestion;
    const QStringList labels{QStringLiteral("取消"), QStringLiteral("确定")};
    const QVariant answer = co_await kit::DialogUtil::showConfirmDialog(this, labels, o);
    // 1 is the position of 确定 in the labels; 取消 and an invalid answer both leave the record alone.
    if (!alive || !answer.isValid() || answer.toInt() != 1)
        co_return;
    const int deleted = co_await StockCheckModel::deleteCheck(this, record);
    if (!alive)
        co_return;
    if (deleted == 1) {
        kit::ZeltoToast::showSuccess(this, QStringLiteral("删除记录成功"));
        refresh();
    } else {
        kit::ZeltoToast::showError(this, QStringLiteral("删除记录失败"));
    }
}

// The default range and the latest time come from the same now; the latter is the last second of
// that day, which leaves the whole of today selectable.
StockCheckRecord::StockCheckRecord(QDateTime now)
    : kit::BaseStatefulPage(kit::PageOptions{0, true, false})
    , rights_(storedRights())
    , defaults_(RecordFilter::defaults(now))
    , latest_(QDateTime(now.date(), QTime(23, 59, 59)))
{
    setObjectName(QStringLiteral("StockCheckRecord"));
}

// Starts from the defaults and lays the boxes that exist over them. Before buildLeftBody() has
// run, the boxes are null and the result is the plain defaults.
RecordFilter StockCheckRecord::filter() const
{
    RecordFilter f = defaults_;
    if (range_ && range_->timeRange()) {
        f.startTimeText = range_->timeRange()->startText();
        f.endTimeText = range_->timeRange()->endText();
    }
    if (number_)
        f.numberText = number_->controller()->text();
    if (finish_)
        f.finishStateText = finish_->controller()->text();
    if (checker_)
        f.etypeIdText = checker_->controller()->text();
    return f;
}

QWidget* StockCheckRecord::buildLeftBody()
{
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(30, 10, 30, 10);

    auto* rowOne = new QHBoxLayout;
    kit::FilterBoxOptions rangeOptions;
    rangeOptions.filterType = kit::FilterBoxType::date;
    rangeOptions.title = QStringLiteral("盘点时间");
    rangeOptions.boxWidth = 500;
    rangeOptions.latestTime = latest_;
    rangeOptions.startTime = defaults_.startTimeText;
    rangeOptions.endTime = defaults_.endTimeText;
    range_ = new kit::FilterBox(rangeOptions, body);
    kit::FilterBoxOptions checkerOptions;
    checkerOptions.filterType = kit::FilterBoxType::drop;
    checkerOptions.title = QStringLiteral("盘点人");
    checkerOptions.boxWidth = 400;
    checkerOptions.items.push_back({QStringLiteral("全部"), core::Json(""), false});
    if (const auto store = storedStoreInfo())
        for (const auto& e : store->etypeList)
            checkerOptions.items.push_back(
                {e.etypeName.value_or(QString()), core::Json(e.etypeId.value_or(QString()).toStdString()), false});
    checker_ = new kit::FilterBox(checkerOptions, body);
    rowOne->addWidget(range_);
    rowOne->addSpacing(100);
    rowOne->addWidget(checker_);
    rowOne->addStretch(1);
    col->addLayout(rowOne);

    auto* rowTwo = new QHBoxLayout;
    kit::FilterBoxOptions numberOptions;
    numberOptions.title = QStringLiteral("盘点编号");
    numberOptions.boxWidth = 500;
    number_ = new kit::FilterBox(numberOptions, body);
    kit::FilterBoxOptions finishOptions;
    finishOptions.filterType = kit::FilterBoxType::drop;
    finishOptions.title = QStringLiteral("完成状态");
    finishOptions.boxWidth = 400;
    finishOptions.items = {{QStringLiteral("全部"), core::Json("0"), false},
                           {QStringLiteral("未完成"), core::Json("1"), false},
                           {QStringLiteral("已完成"), core::Json("2"), false}};
    finish_ = new kit::FilterBox(finishOptions, body);
    kit::ZeltoButtonOptions queryOptions;
    queryOptions.text = QStringLiteral("查询");
    queryOptions.width = 100;
    queryOptions.height = 52;
    queryOptions.fontSize = 25;
    queryOptions.onPressed = [this] { query(); };
    auto* queryButton = new kit::ZeltoButton(kit::ZeltoButtonType::elevatedButton, queryOptions, body);
    queryButton->setObjectName(QStringLiteral("recordQuery"));
    rowTwo->addWidget(number_);
    rowTwo->addSpacing(100);
    rowTwo->addWidget(finish_);
    rowTwo->addSpacing(100);
    rowTwo->addWidget(queryButton);
    rowTwo->addStretch(1);
    col->addLayout(rowTwo);

    auto* divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    col->addWidget(divider);

    kit::ZeltoButtonOptions newOptions;
    newOptions.text = QStringLiteral("新增盘点");
    newOptions.width = 160;
    newOptions.height = 52;
    newOptions.onPressed = [this] { newCheck().then([] {}); };
    auto* newButton = new kit::ZeltoButton(kit::ZeltoButtonType::outlinedButton, newOptions, body);
    newButton->setObjectName(QStringLiteral("recordNew"));
    col->addWidget(newButton, 0, Qt::AlignLeft);

    // Made after the boxes, so that its first request already finds them when it calls filter().
    table_ = new StockRecordTableWidget(rights_, [this] { return filter(); }, body);
    table_->onClickRecord = [this](const StockCheckRecordEntity& r) { openRecord(r).then([] {}); };
    col->addWidget(table_, 1);
    return body;
}

void StockCheckRecord::query()
{
    // Clearing the focus first lets a field of this page finish its edit before the filter is
    // read; focus elsewhere is left alone.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    if (table_)
        table_->refresh();
}

// The record is taken by value: it comes from the table's records_, which a reload could clear
// while this coroutine waits.
QCoro::Task<void> StockCheckRecord::openRecord(StockCheckRecordEntity record)
{
    const QString refusal = rights_.openRefusal(record.checkState);
    if (!refusal.isEmpty()) {
        kit::ZeltoToast::showError(this, refusal);
        co_return;
    }
    const core::Alive alive(this);
    co_await kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(this), new StockCheckPage(record, rights_));
    // The list is loaded again however the page was left, since the stocktaking may have been
    // changed or finished there.
    if (alive)
        query();
}

// Passing nullopt makes the new page's session ask the back end for a fresh number instead of
// loading a head.
QCoro::Task<void> StockCheckRecord::newCheck()
{
    const QString refusal = rights_.createRefusal();
    if (!refusal.isEmpty()) {
        kit::ZeltoToast::showError(this, refusal);
        co_return;
    }
    const core::Alive alive(this);
    co_await kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(this), new StockCheckPage(std::nullopt, rights_));
    if (alive)
        query();
}

} // namespace stock
