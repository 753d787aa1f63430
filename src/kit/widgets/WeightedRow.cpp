/*
 * Places cells side by side by column widths alone. The same column calculation serves both
 * measuring and placing, so the height asked for belongs to the widths the cells then get. A
 * changed size hint inside a cell comes back as a layout request, which measures and places again.
 */
#include "kit/widgets/WeightedRow.h"

#include <QEvent>

#include <cmath>

namespace kit {

WeightedRow::WeightedRow(std::vector<QWidget*> cells, std::vector<ColumnWidth> widths, QWidget* parent)
    : QWidget(parent), cells_(std::move(cells)), widths_(std::move(widths))
{
    // One width for each cell, which the loops below index by: missing ones become an equal share,
    // surplus ones are dropped.
    widths_.resize(cells_.size(), ColumnWidth::flex(1));
    for (QWidget* c : cells_) {
        c->setParent(this);
        // setParent hides a widget, so each cell has to be shown again.
        c->show();
    }
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void WeightedRow::setPadding(QMargins padding)
{
    padding_ = padding;
    updateGeometry();
    place();
}

std::vector<std::pair<double, double>> WeightedRow::columns(const std::vector<ColumnWidth>& widths, double width)
{
    double fixed = 0, weights = 0;
    for (const auto& w : widths) {
        if (w.kind == ColumnWidth::Kind::fixed)
            fixed += w.value;
        else
            weights += std::max(0.0, w.value);
    }
    // For a width of 500 with fixed 100, flex 1 and flex 3, 400 is free and the columns are 100,
    // 100 and 300 wide. When the fixed ones need more than the width, flex columns get 0 and the
    // row runs over.
    const double free = std::max(0.0, width - fixed);
    std::vector<std::pair<double, double>> out;
    double x = 0;
    for (const auto& w : widths) {
        double cw = w.kind == ColumnWidth::Kind::fixed ? w.value : (weights > 0 ? free * std::max(0.0, w.value) / weights : 0);
        out.emplace_back(x, cw);
        x += cw;
    }
    return out;
}

int WeightedRow::heightForWidth(int width) const
{
    const auto cols = columns(widths_, width - padding_.left() - padding_.right());
    int h = 0;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        // Rounded down to the narrowest width that place may give, so wrapped text is not measured
        // too short.
        const int cw = int(std::floor(cols[i].second));
        const int ch = cells_[i]->hasHeightForWidth() ? cells_[i]->heightForWidth(cw) : cells_[i]->sizeHint().height();
        h = std::max(h, ch);
    }
    return h + padding_.top() + padding_.bottom();
}

QSize WeightedRow::sizeHint() const
{
    int w = 0;
    for (QWidget* c : cells_)
        w += c->sizeHint().width();
    w += padding_.left() + padding_.right();
    return {w, heightForWidth(std::max(w, width()))};
}

// No least width, so the row can be squeezed by its surroundings.
QSize WeightedRow::minimumSizeHint() const { return {0, heightForWidth(width())}; }

void WeightedRow::resizeEvent(QResizeEvent*) { place(); }

bool WeightedRow::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void WeightedRow::place()
{
    const QRect inner = rect().marginsRemoved(padding_);
    const auto cols = columns(widths_, inner.width());
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        // Both edges are rounded, not the width, so neighbours meet without gap or overlap: three
        // equal columns in 100 have edges 0, 33, 67 and 100.
        const int x0 = inner.left() + int(std::lround(cols[i].first));
        const int x1 = inner.left() + int(std::lround(cols[i].first + cols[i].second));
        cells_[i]->setGeometry(x0, inner.top(), x1 - x0, inner.height());
    }
}

} // namespace kit
