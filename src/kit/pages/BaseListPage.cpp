/*
 * Drives a paged list: it gets pages through fetchPage, has the rows updated through clearRows and
 * takePending, and shows either the list or an empty notice. Start-up, refresh and filtering all
 * go through onLoadData, which starts a new generation; onLoadMore only remembers the current one,
 * so a page that arrives after a reload is dropped. pageIndex must be set before a fetch, and
 * showRows must follow a change of the rows so that the list's count and hasMore match. After a
 * wait, the loads check that the page still exists before touching it.
 */
#include "kit/pages/BaseListPage.h"

#include "core/Alive.h"
#include "core/DateUtil.h"
#include "kit/fields/ZeltoTextField.h"
#include "kit/hotkeys/ScannedCode.h"
#include "kit/icons/IconFont.h"
#include "kit/images/ZeltoImage.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "kit/widgets/TapArea.h"
#include "kit/widgets/ZeltoEmptyContainer.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <stdexcept>

namespace kit {

namespace {

// A row that reports a tap anywhere on it (a drag of the list is no tap).
class TapRow : public TapArea {
public:
    TapRow(QWidget* content, std::function<void()> onTap) : TapArea(std::move(onTap))
    {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(content);
    }
};

// Taps and drags on the list close the on-screen keyboard: a focused field
// inside the page lets go.
class KeyboardCloser : public QObject {
public:
    KeyboardCloser(QWidget* page) : QObject(page), page_(page) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            // Only a field inside this page loses the focus; returning false below lets the press
            // go on to the list and its rows.
            if (QWidget* f = QApplication::focusWidget(); f && page_->isAncestorOf(f))
                f->clearFocus();
        }
        return false;
    }

private:
    QWidget* page_;
};

} // namespace

BaseListPageBase::BaseListPageBase(ListPageOptions options, QWidget* parent)
    : BaseStatefulPage(PageOptions{options.rightFlexRatio, options.showAppBar, false}, parent), listOptions_(options)
{
    const QDateTime now = QDateTime::currentDateTime();
    // 259200 seconds are 3 times 86400, so the default period runs from three days ago up to now.
    queryParams.insert(QStringLiteral("starTime"),
                       core::DateUtil::getDateStrByDateTime(now.addSecs(-259200), core::DateFormat::DEFAULT).value_or(QString()));
    queryParams.insert(QStringLiteral("endTime"),
                       core::DateUtil::getDateStrByDateTime(now, core::DateFormat::DEFAULT).value_or(QString()));
}

std::optional<QCoro::Task<void>> BaseListPageBase::onInitState() { return startUp(); }

QCoro::Task<void> BaseListPageBase::startUp()
{
    const core::Alive alive(this);
    co_await onLoadData();
    // A first page that could not be loaded is a failure of the page, not an
    // empty list: the error body offers "刷新".
    if (alive && lastFailed_ && rowCount() == 0)
        throw std::runtime_error(lastFailure_.toStdString());
}

QCoro::Task<LoadState> BaseListPageBase::onLoadData()
{
    const int generation = ++generation_;
    const core::Alive alive(this);
    QString failure;
    std::optional<int> received = co_await fetchPage(&failure);
    // With two quick searches the first load holds generation 1 and the second sets 2; when the
    // first reply arrives late, 1 is not 2 and it changes nothing.
    if (!alive || generation != generation_)
        co_return LoadState::LoadFinish;
    // A failed load also returns LoadFinish, so the failure is kept in members for startUp to read
    // after its wait.
    lastFailed_ = !received;
    lastFailure_ = failure;
    if (!received) {
        // Nothing changes; a first page that failed on an empty list shows the
        // page's failure (outside the start-up step, which reports it itself).
        if (pageIndex <= 1 && rowCount() == 0 && !isLoading())
            showFailure(failure);
        co_return LoadState::LoadFinish;
    }
    // Old rows go only once the new ones have arrived, so they stay in place during a reload and
    // after a failed one.
    const bool replaced = pageIndex <= 1;
    if (replaced)
        clearRows();
    takePending();
    // With a threshold of 19, say, 20 received rows promise another page and 19 end the list.
    hasMore = *received > fullPageThreshold;
    showRows(replaced);
    co_return hasMore ? LoadState::LoadFinish : LoadState::AllFinish;
}

QCoro::Task<LoadState> BaseListPageBase::onLoadMore()
{
    const int generation = generation_;
    const core::Alive alive(this);
    pageIndex += 1;
    QString failure;
    std::optional<int> received = co_await fetchPage(&failure);
    if (!alive)
        co_return LoadState::LoadFinish;
    // pageIndex is not taken back here: onRefresh and filterValue have already set it to 1, and
    // subtracting would make it 0.
    if (generation != generation_) // the list was reloaded meanwhile; this page is stale
        co_return LoadState::LoadFinish;
    if (!received) {
        // Ask for the same page again next time instead of skipping its rows.
        pageIndex -= 1;
        // The error travels through the onLoadMore lambda in buildLeftBody to the list, whose task
        // carries no LoadState that could report it.
        throw std::runtime_error(failure.isEmpty() ? "load more failed" : failure.toStdString());
    }
    const bool replaced = pageIndex <= 1;
    if (replaced)
        clearRows();
    takePending();
    if (*received <= fullPageThreshold)
        hasMore = false;
    showRows(replaced);
    co_return *received > fullPageThreshold ? LoadState::LoadFinish : LoadState::AllFinish;
}

QCoro::Task<void> BaseListPageBase::onRefresh()
{
    pageIndex = 1;
    hasMore = true;
    co_await onLoadData();
}

void BaseListPageBase::filterValue()
{
    queryParams.insert(QStringLiteral("billNumber"), filter_ ? filter_->text() : QString());
    pageIndex = 1;
    // Nobody awaits this task: a QCoro task starts at once and runs on by itself, and onLoadData
    // copes with a destroyed page or a newer load.
    onLoadData();
}

QWidget* BaseListPageBase::buildLeftBody()
{
    auto* area = new QWidget;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (QWidget* top = buildTopWidget())
        column->addWidget(top);
    if (listOptions_.showFilter) {
        filterBar_ = new QWidget(area);
        filterBar_->setAutoFillBackground(true);
        QPalette pal = filterBar_->palette();
        pal.setColor(QPalette::Window, Qt::white);
        filterBar_->setPalette(pal);
        filterBar_->setFixedHeight(ScreenAdapter::hi(78, this));
        auto* row = new QHBoxLayout(filterBar_);
        row->addWidget(new IconFont(IconNames::qxr_search, ScreenAdapter::w(32, this)));
        ZeltoTextFieldOptions o;
        o.hintText = QStringLiteral("输入单据编号");
        o.textInputAction = TextInputAction::done;
        o.onSubmitted = [this](const QString&) { filterValue(); };
        filter_ = new ZeltoTextField(0, ScreenAdapter::sp(26, this), o, filterBar_);
        declareCodes(filter_, ScannedCode::typed);
        row->addWidget(filter_, 1);
        column->addWidget(filterBar_);
    }
    content_ = new QWidget(area);
    auto* stack = new QStackedLayout(content_);
    const TextStyle grey{QColor("#999999"), ScreenAdapter::sp(25, this)};
    empty_ = new ZeltoEmptyContainer(new ZeltoImage(QStringLiteral("assets/images/nodata.png")), QStringLiteral("暂无数据"),
                                     grey);
    stack->addWidget(empty_);
    ZeltoListOptions lo;
    lo.itemBuilder = [this](int index) -> QWidget* {
        return new TapRow(buildRow(index), [this, index] { onRowTapped(index); });
    };
    lo.onRefresh = [this]() -> QCoro::Task<void> { return onRefresh(); };
    lo.onLoadMore = [this]() -> QCoro::Task<void> {
        // The page is passed as a parameter, not captured: parameters are copied into the
        // coroutine frame, while captures live in the lambda object, a temporary that is gone once
        // the first wait hands back control.
        return [](BaseListPageBase* page) -> QCoro::Task<void> {
            const core::Alive alive(page);
            const LoadState state = co_await page->onLoadMore();
            if (alive && state == LoadState::AllFinish) {
                page->hasMore = false;
                page->list_->setHasMore(false);
            }
        }(this);
    };
    lo.hasMore = hasMore;
    list_ = new ZeltoList(0, lo);
    list_->viewport()->installEventFilter(new KeyboardCloser(this));
    stack->addWidget(list_);
    column->addWidget(content_, 1);
    // A load may finish before this body exists, and showRows then returns early; this call brings
    // in the rows already held.
    showRows(true);
    return area;
}

void BaseListPageBase::showRows(bool replaced)
{
    if (!list_)
        return;
    list_->setHasMore(hasMore);
    // replaced is true when the old rows were cleared first and false when a page was added after
    // them.
    list_->setItemCount(rowCount(), replaced);
    auto* stack = static_cast<QStackedLayout*>(content_->layout());
    stack->setCurrentWidget(rowCount() == 0 ? empty_ : static_cast<QWidget*>(list_));
}

} // namespace kit
