/*
 * Shows a long list while keeping widgets only for the rows in view and a margin around them. Row
 * 0 is built first and its height stands for all rows, so a row's position is its index times that
 * height. Scrolling, resizing and showRow() all end in place(), which drops rows that left the
 * range and builds those that entered it.
 */
#include "kit/lists/LazyRowList.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace kit {

LazyRowList::LazyRowList(int count, std::function<QWidget*(int)> builder, QWidget* parent)
    : QScrollArea(parent)
    , count_(std::max(0, count))
    , builder_(std::move(builder))
    , canvas_(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The canvas is as tall as all the rows; this area sizes it itself.
    setWidgetResizable(false);
    setWidget(canvas_);
    measure();
    place();
}

void LazyRowList::measure()
{
    if (count_ == 0 || !builder_)
        return;
    QWidget* first = builder_(0);
    first->setParent(canvas_);
    // Kept in the map, so the first place() finds it there and doesn't ask the builder for row 0
    // again.
    rows_[0] = first;
    // At least 1, because the row height is a divisor here and in place().
    rowHeight_ = std::max(1, first->sizeHint().height());
    // QWidget caps its height: a list taller than that is cut at the cap.
    count_ = std::min(count_, QWIDGETSIZE_MAX / rowHeight_);
}

QWidget* LazyRowList::row(int index) const
{
    const auto it = rows_.find(index);
    return it == rows_.end() ? nullptr : it->second;
}

std::vector<QWidget*> LazyRowList::builtRows() const
{
    std::vector<QWidget*> out;
    out.reserve(rows_.size());
    for (const auto& [index, w] : rows_)
        out.push_back(w);
    return out;
}

void LazyRowList::showRow(int index)
{
    if (index < 0 || index >= count_)
        return;
    const int top = index * rowHeight_;
    QScrollBar* bar = verticalScrollBar();
    // Moves by the least amount: with rows 40 high and a viewport of 200, going to row 9 from 0
    // scrolls to 400 - 200 = 200.
    if (top < bar->value())
        bar->setValue(top);
    else if (top + rowHeight_ > bar->value() + viewport()->height())
        bar->setValue(top + rowHeight_ - viewport()->height());
    place();
}

void LazyRowList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    place();
}

void LazyRowList::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    place();
}

void LazyRowList::place()
{
    const int width = viewport()->width();
    const int height = count_ * rowHeight_;
    // Resized before the scroll bar is read, since a new canvas height changes the bar's range and
    // may pull its value back.
    if (canvas_->size() != QSize(width, height))
        canvas_->resize(width, height);
    if (count_ == 0)
        return;
    const int top = verticalScrollBar()->value();
    const int first = std::max(0, top / rowHeight_ - kOverscan);
    const int last = std::min(count_ - 1, (top + viewport()->height()) / rowHeight_ + kOverscan);

    // Rows out of range go later: the event that scrolled may still be on
    // its way through one of them.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (it->first < first || it->first > last) {
            it->second->hide();
            it->second->deleteLater();
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        // A missing index gets a null entry here, which marks the row as still to be built.
        QWidget*& w = rows_[i];
        if (!w) {
            w = builder_(i);
            w->setParent(canvas_);
        }
        w->setGeometry(0, i * rowHeight_, width, rowHeight_);
        w->show();
    }
}

} // namespace kit
