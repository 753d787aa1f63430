/*
 * Draws a bordered table whose header stays put while the body rows load page by page. A subclass
 * supplies header cells, column widths and page requests; ensureBuilt() asks for the first two
 * once, on first show, then starts page 1. Answers go into rows_, and showRows() tells the body
 * list, whose builder reads rows_ back by index, so rows_ must be filled first. generation_ counts
 * first-page loads, and an answer that comes back under an older number is dropped.
 */
#include "kit/lists/TableList.h"

#include "core/Alive.h"

#include <QPainter>
#include <QVBoxLayout>

#include <stdexcept>

namespace kit {

namespace {
const QColor lineColor(0, 0, 0, 66); // black at 26 %
}

TableRowFrame::TableRowFrame(TableRowCells cells, std::vector<ColumnWidth> widths, bool topLine, QWidget* parent)
    : WeightedRow(std::move(cells), std::move(widths), parent), topLine_(topLine)
{
    setPadding(QMargins(1, topLine ? 1 : 0, 1, 1));
}

void TableRowFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(lineColor, 1));
    // Half a pixel in, a one-wide line covers whole pixels: a 100 by 40 row gets its lines at x
    // 0.5 and 99.5, y 0.5 and 39.5, inside the edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    if (topLine_)
        p.drawLine(r.topLeft(), r.topRight());
}

TableList::TableList(TableListOptions options, QWidget* parent) : QWidget(parent), options_(options)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void TableList::showEvent(QShowEvent* event)
{
    ensureBuilt();
    QWidget::showEvent(event);
}

std::vector<ColumnWidth> TableList::widthsFor(std::size_t columns)
{
    const auto given = getColumnWidths();
    std::vector<ColumnWidth> out;
    // Every column gets an entry: with three columns and only key 1 given, columns 0 and 2 get
    // flex 0.4.
    for (std::size_t i = 0; i < columns; ++i) {
        auto it = given.find(int(i));
        out.push_back(it == given.end() ? ColumnWidth::flex(defaultFlex) : it->second);
    }
    return out;
}

void TableList::ensureBuilt()
{
    if (built_)
        return;
    built_ = true;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    TableRowCells top = getTopList();
    widths_ = widthsFor(top.size());
    header_ = new TableRowFrame(top, widths_, true, this);
    column->addWidget(header_);
    ZeltoListOptions lo;
    lo.itemBuilder = [this](int index) -> QWidget* {
        return new TableRowFrame(rows_[std::size_t(index)], widths_, false);
    };
    if (options_.enableRefresh)
        lo.onRefresh = [this]() -> QCoro::Task<void> {
            // The task returned below is already finished, so the pull's spinner doesn't stay for
            // the page's answer.
            refresh();
            return []() -> QCoro::Task<void> { co_return; }();
        };
    lo.onLoadMore = [this]() -> QCoro::Task<void> { return runLoadMore(); };
    lo.showFooter = options_.showLoadMore;
    lo.footerColor = lineColor;
    body_ = new ZeltoList(0, lo, this);
    column->addWidget(body_, 1);
    // Last, because a request that answers at once goes straight on to showRows(), which needs
    // body_.
    onLoadData();
}

QCoro::Task<void> TableList::runLoadMore()
{
    loading_ = true;
    const core::Alive alive(this);
    const LoadState state = co_await onLoadMore();
    Q_UNUSED(state);
    if (alive)
        loading_ = false;
}

QCoro::Task<LoadState> TableList::onLoadData()
{
    const int generation = ++generation_;
    const core::Alive alive(this);
    std::optional<std::vector<TableRowCells>> page;
    try {
        page = co_await onRequestData();
    } catch (...) {
        // A request that fails with an error changes nothing.
        co_return LoadState::LoadFinish;
    }
    // The table may be gone, or a refresh may have begun, during the wait; rows_ and pageIndex
    // then belong to the newer load.
    if (!alive || generation != generation_)
        co_return LoadState::LoadFinish;
    if (!page)
        co_return LoadState::LoadFail;
    const bool replaced = pageIndex <= 1;
    if (replaced) {
        rows_.clear();
    }
    const int received = int(page->size());
    for (auto& r : *page)
        rows_.push_back(std::move(r));
    hasMore = received > fullPageThreshold;
    showRows(replaced);
    co_return hasMore ? LoadState::LoadFinish : LoadState::AllFinish;
}

QCoro::Task<LoadState> TableList::onLoadMore()
{
    // Read here but not raised: a refresh during the wait raises it and makes this answer stale.
    const int generation = generation_;
    const core::Alive alive(this);
    pageIndex += 1;
    std::optional<std::vector<TableRowCells>> page;
    bool threw = false;
    try {
        page = co_await onRequestData();
    } catch (...) {
        // Held back until the page number is put right, then thrown on for the body list to log.
        threw = true;
    }
    if (!alive || generation != generation_)
        co_return LoadState::LoadFail;
    if (!page) {
        // The page is asked again by the next load-more instead of being skipped.
        pageIndex -= 1;
        if (threw)
            throw std::runtime_error("load more failed");
        co_return LoadState::LoadFail;
    }
    const bool replaced = pageIndex <= 1;
    if (replaced)
        rows_.clear();
    const int received = int(page->size());
    for (auto& r : *page)
        rows_.push_back(std::move(r));
    if (received <= fullPageThreshold)
        hasMore = false;
    showRows(replaced);
    co_return received > fullPageThreshold ? LoadState::LoadFinish : LoadState::AllFinish;
}

void TableList::refresh()
{
    // Set before the load, since page 1 is what makes the answer replace rows_; the old rows stay
    // in sight until then.
    pageIndex = 1;
    hasMore = true;
    if (body_)
        body_->setHasMore(true);
    onLoadData();
}

void TableList::showRows(bool replaced)
{
    if (!body_)
        return;
    body_->setHasMore(hasMore);
    body_->setItemCount(rowCount(), replaced);
}

void TableList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}

} // namespace kit
