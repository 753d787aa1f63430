/*
 * Shows a scrolling column of widgets made by a caller's builder, with a refresh bar above and a
 * footer below. An event filter on the viewport, the content and the rows turns left-button drags
 * into scrolling. Reaching the end by bar, wheel or drag goes through maybeLoadMore(), and
 * loading_ keeps a second load from starting while one runs; a long enough pull at the top calls
 * refresh(), guarded likewise by refreshing_. The callbacks bring the data, and their owner
 * reports it through setItemCount() and setHasMore().
 */
#include "kit/lists/ZeltoList.h"

#include "core/Alive.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <exception>

namespace kit {

ActivityIndicator::ActivityIndicator(int radius, QWidget* parent) : QWidget(parent), radius_(radius)
{
    setFixedSize(sizeHint());
}

void ActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 110), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree; 270 leaves a quarter open. The inset of 1 holds
    // half the pen: radius 10 draws 20 wide in a 22 wide widget.
    p.drawArc(QRectF(1, 1, radius_ * 2, radius_ * 2), angle_ * 16, 270 * 16);
}

void ActivityIndicator::timerEvent(QTimerEvent*)
{
    // Twelve steps of 80 ms, so about one turn a second.
    angle_ = (angle_ + 30) % 360;
    update();
}

void ActivityIndicator::showEvent(QShowEvent*)
{
    if (!timer_)
        timer_ = startTimer(80);
}

void ActivityIndicator::hideEvent(QHideEvent*)
{
    if (timer_)
        killTimer(timer_);
    timer_ = 0;
}

LoadMoreFooter::LoadMoreFooter(QColor textColor, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    spinner_ = new ActivityIndicator(10, this);
    row->addWidget(spinner_);
    label_ = new QLabel(this);
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, textColor);
    label_->setPalette(pal);
    row->addWidget(label_);
    row->addStretch(1);
    setState(true, false);
}

void LoadMoreFooter::setState(bool hasMore, bool loading)
{
    if (!hasMore)
        label_->setText(QStringLiteral("没有更多数据"));
    else if (loading)
        label_->setText(QStringLiteral("正在加载数据"));
    else
        label_->setText(QStringLiteral("上拉加载更多"));
    spinner_->setVisible(hasMore && loading);
}

QString LoadMoreFooter::text() const { return label_->text(); }
// isHidden() looks at the spinner's own flag, so the answer holds even while the footer is off
// screen.
bool LoadMoreFooter::spinning() const { return !spinner_->isHidden(); }

ZeltoList::ZeltoList(int itemCount, ZeltoListOptions options, QWidget* parent)
    : QScrollArea(parent), options_(std::move(options))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    refreshBar_ = new QWidget(content_);
    auto* rb = new QHBoxLayout(refreshBar_);
    rb->addStretch(1);
    rb->addWidget(new ActivityIndicator(10, refreshBar_));
    rb->addStretch(1);
    refreshBar_->hide();
    column->addWidget(refreshBar_);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(0);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(rowsLayout_);
    footer_ = new LoadMoreFooter(options_.footerColor, content_);
    footer_->setVisible(options_.showFooter);
    column->addWidget(footer_);
    column->addStretch(1);
    setWidget(content_);
    viewport()->setAutoFillBackground(false);
    watch(viewport());
    watch(content_);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) { maybeLoadMore(); });
    // Calls the builder from inside the constructor when itemCount is above 0, so its data must be
    // ready by then.
    setItemCount(itemCount, true);
    updateFooter();
}

// A press goes to the child under the pointer, so each descendant needs the filter, or a drag
// begun on a cell would not scroll.
void ZeltoList::watch(QWidget* w)
{
    w->installEventFilter(this);
    for (QWidget* child : w->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void ZeltoList::setItemCount(int count, bool rebuildAll)
{
    count = std::max(0, count);
    // Shrinking rebuilds everything: from 40 rows to 25, all 40 go and 25 are built from index 0.
    if (rebuildAll || count < itemCount()) {
        // A replaced list starts at its top; a shorter list must not look like
        // a scroll to its end and ask for the next page by itself.
        const QSignalBlocker quiet(verticalScrollBar());
        verticalScrollBar()->setValue(0);
        // Deleted only once the event loop runs again, so a row whose own handler led here is not
        // destroyed under it.
        for (QWidget* r : rows_)
            r->deleteLater();
        rows_.clear();
    }
    while (itemCount() < count) {
        QWidget* r = options_.itemBuilder ? options_.itemBuilder(itemCount()) : new QWidget;
        // A null row still takes its place, or itemCount() would not grow and the loop would not
        // end.
        if (!r)
            r = new QWidget;
        rows_.push_back(r);
        rowsLayout_->addWidget(r);
        watch(r);
    }
}

void ZeltoList::setHasMore(bool hasMore)
{
    options_.hasMore = hasMore;
    updateFooter();
}

void ZeltoList::updateFooter() { footer_->setState(options_.hasMore, loading_); }

void ZeltoList::maybeLoadMore()
{
    if (!options_.controller || !options_.onLoadMore)
        return;
    QScrollBar* bar = verticalScrollBar();
    // A list shorter than the view has value 0 and maximum 0, so it counts as at its end.
    if (loading_ || !options_.hasMore || bar->value() != bar->maximum())
        return;
    runLoadMore();
}

QCoro::Task<void> ZeltoList::runLoadMore()
{
    qDebug() << "滑动到了最底部";
    // Set before the first wait, so a scroll event in the meantime is turned away by
    // maybeLoadMore().
    loading_ = true;
    updateFooter();
    emit loadMoreStarted();
    const core::Alive alive(this);
    auto load = options_.onLoadMore; // the list may go while the page loads
    try {
        co_await load();
    } catch (const std::exception& e) {
        // A failed page only ends the loading footer.
        qWarning() << "load more failed:" << e.what();
    } catch (...) {
        qWarning() << "load more failed";
    }
    if (!alive)
        co_return;
    loading_ = false;
    updateFooter();
}

QCoro::Task<void> ZeltoList::refresh()
{
    if (!options_.onRefresh || refreshing_)
        co_return;
    refreshing_ = true;
    refreshBar_->show();
    const core::Alive alive(this);
    auto run = options_.onRefresh;
    try {
        co_await run();
    } catch (const std::exception& e) {
        qWarning() << "refresh failed:" << e.what();
    } catch (...) {
    }
    if (!alive)
        co_return;
    refreshing_ = false;
    refreshBar_->hide();
}

void ZeltoList::scrollToEnd()
{
    content_->adjustSize();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // A list shorter than its view is already at its end.
    maybeLoadMore();
}

void ZeltoList::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    const bool down = event->angleDelta().y() < 0;
    // Read before the base class scrolls: a turn that only arrives at the end loads through
    // valueChanged instead.
    const bool atEnd = bar->value() == bar->maximum();
    QScrollArea::wheelEvent(event);
    // Turning the wheel on at the end asks for more even when nothing moved.
    if (down && atEnd)
        maybeLoadMore();
}

bool ZeltoList::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            pressed_ = true;
            dragging_ = false;
            // Global, because the rows move under the pointer as the list scrolls and local
            // positions would shift with them.
            pressAt_ = e->globalPosition().toPoint();
            pressValue_ = verticalScrollBar()->value();
            pull_ = 0;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!pressed_)
            break;
        const int dy = e->globalPosition().toPoint().y() - pressAt_.y();
        // A shake shorter than this stays a tap and reaches the row.
        if (!dragging_ && std::abs(dy) >= QApplication::startDragDistance())
            dragging_ = true;
        if (dragging_) {
            QScrollBar* bar = verticalScrollBar();
            bar->setValue(pressValue_ - dy);
            // The part of the drag beyond the top: pressed at value 20 and dragged down 90, the
            // bar stops at 0 and pull_ is 70, enough for pullThreshold.
            pull_ = pressValue_ - dy < 0 ? -(pressValue_ - dy) : 0;
            if (pressValue_ - dy > bar->maximum())
                maybeLoadMore();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!pressed_)
            break;
        pressed_ = false;
        if (dragging_) {
            dragging_ = false;
            if (pull_ >= pullThreshold)
                refresh();
            pull_ = 0;
            return true; // a drag is no tap on the row under it
        }
        break;
    }
    case QEvent::ChildAdded:
        if (auto* ce = static_cast<QChildEvent*>(event); ce->child()->isWidgetType())
            static_cast<QWidget*>(ce->child())->installEventFilter(this);
        break;
    default: break;
    }
    // The base class watches the content too, to follow its size.
    return QScrollArea::eventFilter(watched, event);
}

} // namespace kit
