/*
 * Draws the lines of one table from the current geometry of its rows, so they follow each new
 * layout. Inside lines go first and the outer sides last, over them. The row loop also finds the
 * lower end of the last row, where the vertical lines and the bottom side stop.
 */
#include "kit/lists/CustomColumnTable.h"

namespace kit {

void TableLines::paintEvent(QPaintEvent*)
{
    if (!border)
        return;
    QPainter p(this);
    auto line = [&p](const std::optional<BorderSide>& side, QLineF l) {
        if (!side || side->width <= 0)
            return;
        p.setPen(QPen(side->color, side->width));
        p.drawLine(l);
    };
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    double bottomY = r.top();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QRect g = rows[i]->geometry();
        // A row at y 0 and 20 high has bottom() 19, so its line lies at 19.5, the middle of its
        // last pixel row.
        bottomY = g.bottom() + 0.5;
        if (i + 1 < rows.size())
            line(border->horizontalInside, QLineF(r.left(), bottomY, r.right(), bottomY));
    }
    if (!rows.empty() && border->verticalInside) {
        const auto cols = WeightedRow::columns(widths, width());
        for (std::size_t c = 1; c < cols.size(); ++c)
            line(border->verticalInside, QLineF(cols[c].first, r.top(), cols[c].first, bottomY));
    }
    const double bottom = rows.empty() ? r.top() : bottomY;
    line(border->top, QLineF(r.left(), r.top(), r.right(), r.top()));
    line(border->left, QLineF(r.left(), r.top(), r.left(), bottom));
    line(border->right, QLineF(r.right(), r.top(), r.right(), bottom));
    line(border->bottom, QLineF(r.left(), bottom, r.right(), bottom));
}

} // namespace kit
