/*
 * Shows a table as two scroll areas, a header row above a scrolling body, whose horizontal bars
 * follow each other. Construction and setOptions both compute the column widths first and then
 * build header and body from them, replacing the previous widgets. The cells arrive ready-made in
 * the options and pass to the rows that hold them. An attached controller forwards scroll requests
 * to the table, which animates the body's vertical bar.
 */
#include "sale/BaseTableWidget.h"

#include "kit/theme/ZeltoScreenUtil.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace sale {

void IndexScrollerController::scrollToIndex(int index)
{
    // With no table attached, or one that is not an IndexScrollTarget, the cast gives null and the
    // request is dropped.
    if (auto* target = dynamic_cast<IndexScrollTarget*>(attached_.data()))
        target->scrollToIndex(index);
}

// The latest table wins: attaching replaces whichever table was set before.
void IndexScrollerController::attach(QWidget* table) { attached_ = table; }

namespace {

const QColor kLine("#EEEEEE");

// One white row with an optional grey bottom line; a tap reports the row.
class TableRow : public QWidget {
public:
    TableRow(double lineWidth, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), lineWidth_(lineWidth), onTap_(std::move(onTap))
    {
        // The row paints its own background in paintEvent, so style sheet backgrounds are not
        // needed.
        setAttribute(Qt::WA_StyledBackground, false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (lineWidth_ > 0)
            p.fillRect(QRectF(0, height() - lineWidth_, width(), lineWidth_), kLine);
    }
    // Accepting the press makes Qt deliver the matching release to this row; an ignored press
    // would pass to the parent instead.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A release outside the row cancels the tap. The header passes an empty callback, which is
        // why onTap_ is tested.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    double lineWidth_;
    std::function<void()> onTap_;
};

QScrollArea* makeArea(QWidget* parent, bool vertical)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // The content keeps its own fixed size, so it can be wider than the viewport and scroll
    // instead of being squeezed.
    area->setWidgetResizable(false);
    area->setHorizontalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return area;
}

} // namespace

BaseTableWidget::BaseTableWidget(BaseTableOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = makeArea(this, false);
    body_ = makeArea(this, true);
    column->addWidget(header_);
    column->addWidget(body_, 1);
    // Header and body always show the same columns.
    QScrollBar* hb = header_->horizontalScrollBar();
    QScrollBar* bb = body_->horizontalScrollBar();
    // Each bar writes to the other only when their values differ, so the mutual updates stop once
    // both agree.
    connect(hb, &QScrollBar::valueChanged, this, [bb](int v) {
        if (bb->value() != v)
            bb->setValue(v);
    });
    connect(bb, &QScrollBar::valueChanged, this, [hb](int v) {
        if (hb->value() != v)
            hb->setValue(v);
    });
    // The animation and the connections above are bound to the scroll bars, which stay in place
    // when the content widgets are replaced, so rebuilding needs no rewiring.
    animation_ = new QPropertyAnimation(body_->verticalScrollBar(), "value", this);
    animation_->setDuration(scrollMs);
    animation_->setEasingCurve(QEasingCurve::InCubic);
    attachTo(options_.controller);
    // The widths must be ready before either build, as both read columnWidthMap_ and totalWidth_.
    columnWidthAdaptation();
    buildHeader();
    buildBody();
}

BaseTableWidget::~BaseTableWidget()
{
    // Detach only from a controller that still points here: a newer table
    // already attached to it keeps scrolling.
    if (controller_ && controller_->attachedState() == this)
        controller_->dispose();
}

void BaseTableWidget::attachTo(IndexScrollerController* controller)
{
    controller_ = controller;
    if (controller)
        controller->attach(this);
}

void BaseTableWidget::setOptions(BaseTableOptions options)
{
    QPointer<IndexScrollerController> previous = controller_;
    // The positions are saved before the rebuild, because replacing the body widget changes the
    // range of the scroll bars.
    const int vertical = body_->verticalScrollBar()->value();
    const int sideways = body_->horizontalScrollBar()->value();
    options_ = std::move(options);
    // An unchanged controller stays attached. A replaced one is disposed before the new one is
    // attached, and a null controller simply leaves the table without one.
    if (previous.data() != options_.controller) {
        if (previous)
            previous->dispose();
        attachTo(options_.controller);
    }
    columnWidthAdaptation();
    buildHeader();
    buildBody();
    // QScrollBar limits the value to its current range, so a table that became shorter ends at its
    // new bottom.
    body_->verticalScrollBar()->setValue(vertical);
    body_->horizontalScrollBar()->setValue(sideways);
}

// Widths of 100, 150 and 80 give a total of 330, the width of the header and of every row. A cell
// beyond the listed widths finds no entry and gets width 0.
void BaseTableWidget::columnWidthAdaptation()
{
    totalWidth_ = 0;
    columnWidthMap_.clear();
    for (std::size_t i = 0; i < options_.columnWidths.size(); ++i) {
        columnWidthMap_[int(i)] = options_.columnWidths[i].width;
        totalWidth_ += options_.columnWidths[i].width;
    }
}

void BaseTableWidget::buildHeader()
{
    const auto& su = kit::ZeltoScreenUtil::instance(this);
    auto* row = new TableRow(su.setWidth(1), {}, nullptr);
    row->setObjectName(QStringLiteral("tableHeader"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The tallest cell decides the height. A hint of 30 on a cell fixed at 80 is raised to 80 by
    // the minimum, and the bottom line's thickness is added afterwards.
    int height = 0;
    for (std::size_t i = 0; i < options_.titleWidgets.size(); ++i) {
        QWidget* cell = options_.titleWidgets[i];
        cell->setFixedWidth(int(columnWidthMap_[int(i)]));
        layout->addWidget(cell);
        // A cell of fixed height (the sale tables' 80) sets the row's height.
        height = std::max(height, cell->sizeHint().expandedTo(cell->minimumSize()).boundedTo(cell->maximumSize()).height());
    }
    // The row's layout has made the cells children of the row, so the options must not keep
    // pointers to widgets that die with it.
    options_.titleWidgets.clear();
    row->setFixedSize(int(totalWidth_), height + int(su.setWidth(1)));
    // takeWidget hands the old row over to the caller, which must delete it; on the first build it
    // returns null and the delete does nothing.
    delete header_->takeWidget();
    header_->setWidget(row);
    header_->setFixedHeight(row->height());
}

void BaseTableWidget::buildBody()
{
    const auto& su = kit::ZeltoScreenUtil::instance(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("tableBody"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The box takes exactly the size its rows need, which defines how far the body can scroll.
    column->setSizeConstraint(QLayout::SetFixedSize);
    rows_.clear();
    for (std::size_t r = 0; r < options_.contents.size(); ++r) {
        BaseTableContent& content = options_.contents[r];
        const int height = int(content.config.rowHeight * su.scaleHeight());
        const double line = content.config.showBottomLine ? su.scaleHeight() : 0;
        const int index = int(r);
        // The callback is looked up at the time of the tap, and the captured index is the row's
        // position in options_.contents.
        auto* row = new TableRow(line, [this, index] {
            if (options_.onItemTap)
                options_.onItemTap(index);
        }, box);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (std::size_t i = 0; i < content.cells.size(); ++i) {
            QWidget* cell = content.cells[i];
            cell->setFixedSize(int(columnWidthMap_[int(i)]), height);
            layout->addWidget(cell);
        }
        // Only the cell pointers are dropped. The content entries remain, because scrollToIndex
        // uses them to tell whether the table has rows.
        content.cells.clear();
        row->setFixedSize(int(totalWidth_), height);
        // A row without height is hidden but still stored in rows_, so indexes keep matching the
        // contents.
        row->setVisible(height > 0);
        column->addWidget(row);
        rows_.push_back(row);
    }
    delete body_->takeWidget();
    body_->setWidget(box);
    // Sizing the box right away lets the scroll bars take their new range before setOptions
    // restores the old positions.
    box->adjustSize();
}

// The pointer is borrowed: the row belongs to the body and is destroyed at the next rebuild. A
// negative index or one past the end gives null.
QWidget* BaseTableWidget::row(int index) const
{
    return index >= 0 && index < int(rows_.size()) ? rows_[std::size_t(index)] : nullptr;
}

void BaseTableWidget::scrollToIndex(int index)
{
    if (options_.contents.empty())
        return;
    const auto& su = kit::ZeltoScreenUtil::instance(this);
    // The offset counts 80 units per row before scaling, so it meets a row's top when the rows
    // above have that height. Index 5 at a scale of 0.75 gives 300.
    scrollTarget_ = int(index * 80 * su.scaleHeight());
    QScrollBar* bar = body_->verticalScrollBar();
    // A running scroll is stopped first, so the new one starts from where the bar stands now.
    animation_->stop();
    animation_->setStartValue(bar->value());
    // The end is kept within the bar's range: a target of 300 with a maximum of 250 stops at 250,
    // while scrollTarget_ keeps 300. Out-of-range indexes therefore end at the top or bottom.
    animation_->setEndValue(std::clamp(scrollTarget_, bar->minimum(), bar->maximum()));
    animation_->start();
}

} // namespace sale
