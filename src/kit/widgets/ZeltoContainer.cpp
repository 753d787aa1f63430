/*
 * Lays out child widgets in a row or column and paints the decorated box behind them. The
 * constructor turns the options into a Qt box layout, margins and size limits; addSpacers fills
 * that layout from the child list, and addChild empties and refills it the same way. paintEvent
 * reads the same options, so the layout's margins and the painted box have to agree on margin and
 * border width.
 */
#include "kit/widgets/ZeltoContainer.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace kit {

ZeltoContainer::ZeltoContainer(std::vector<QWidget*> children, ZeltoContainerOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), children_(std::move(children))
{
    if (!options_.key.isEmpty())
        setObjectName(options_.key);
    layout_ = new QBoxLayout(options_.direction == Axis::horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    layout_->setSpacing(0);
    const int bw = options_.border ? qRound(options_.border->width) : 0;
    // Content starts inside margin, border and padding together: margin 8, border 1 and padding 12
    // put it 21 pixels from the widget's edge.
    const QMargins m = options_.margin + options_.padding + QMargins(bw, bw, bw, bw);
    layout_->setContentsMargins(m);
    addSpacers();

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (options_.mainAxisSize == MainAxisSize::max) {
        if (options_.direction == Axis::horizontal)
            policy.setHorizontalPolicy(QSizePolicy::Expanding);
        else
            policy.setVerticalPolicy(QSizePolicy::Expanding);
    }
    setSizePolicy(policy);
    if (options_.constraints) {
        setMinimumSize(options_.constraints->min);
        setMaximumSize(options_.constraints->max);
    }
    // The given width is that of the painted box, so the margin comes on top: 100 with 8 on both
    // sides makes the widget 116 wide. Set after the constraints, it replaces their limits on this
    // axis.
    if (options_.width)
        setFixedWidth(*options_.width + options_.margin.left() + options_.margin.right());
    if (options_.height)
        setFixedHeight(*options_.height + options_.margin.top() + options_.margin.bottom());
    // Nothing is called for a visible box, because setVisible(true) on a widget without a parent
    // would open it as a window.
    if (!options_.visible)
        setVisible(false);
}

Qt::Alignment ZeltoContainer::crossAlignment() const
{
    const bool h = options_.direction == Axis::horizontal;
    switch (options_.crossAxisAlignment) {
    case CrossAxisAlignment::start: return h ? Qt::AlignTop : Qt::AlignLeft;
    case CrossAxisAlignment::end: return h ? Qt::AlignBottom : Qt::AlignRight;
    case CrossAxisAlignment::center: return h ? Qt::AlignVCenter : Qt::AlignHCenter;
    // Without an alignment flag a Qt layout lets the child fill the cross axis.
    case CrossAxisAlignment::stretch: return {};
    }
    return {};
}

void ZeltoContainer::addSpacers()
{
    // Free room along the main axis is shared out by stretches, as the alignment says.
    int lead = 0, between = 0, trail = 0;
    switch (options_.mainAxisAlignment) {
    case MainAxisAlignment::start: trail = 1; break;
    case MainAxisAlignment::end: lead = 1; break;
    case MainAxisAlignment::center: lead = trail = 1; break;
    case MainAxisAlignment::spaceBetween: between = 1; break;
    // A child has one share on either side, so neighbours are two apart: 60 spare pixels around
    // three children split into 10, 20, 20 and 10.
    case MainAxisAlignment::spaceAround: lead = trail = 1, between = 2; break;
    case MainAxisAlignment::spaceEvenly: lead = trail = between = 1; break;
    }
    if (lead)
        layout_->addStretch(lead);
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (i > 0 && between)
            layout_->addStretch(between);
        if (children_[i])
            layout_->addWidget(children_[i], 0, crossAlignment());
    }
    if (trail)
        layout_->addStretch(trail);
}

void ZeltoContainer::addChild(QWidget* child)
{
    // The list is what addSpacers reads, so the child goes in first. Deleting a layout item below
    // leaves its widget alive to be laid out again.
    children_.push_back(child);
    // Rebuild the row with the new child in place.
    while (QLayoutItem* item = layout_->takeAt(0))
        delete item;
    addSpacers();
}

void ZeltoContainer::paintEvent(QPaintEvent*)
{
    if (!options_.color && !options_.border && options_.borderShadow.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).marginsRemoved(options_.margin.toMarginsF());
    const double r = options_.borderRadius.value_or(0);
    for (const BoxShadow& s : options_.borderShadow) {
        // A soft shadow from a few widening translucent layers.
        const int steps = std::max(1, int(s.blurRadius / 2));
        // Blur 8 gives 4 layers reaching 4, 3, 2 and 1 pixels past the spread, each with a quarter
        // of the alpha. They overlap near the box, so the shadow is densest there and fades
        // outward.
        for (int i = steps; i >= 1; --i) {
            QColor c = s.color;
            c.setAlphaF(c.alphaF() / steps);
            const double grow = s.spreadRadius + s.blurRadius * i / steps / 2;
            QPainterPath path;
            path.addRoundedRect(box.translated(s.offset).adjusted(-grow, -grow, grow, grow), r + grow, r + grow);
            p.fillPath(path, c);
        }
    }
    QPainterPath shape;
    shape.addRoundedRect(box, r, r);
    if (options_.color)
        p.fillPath(shape, *options_.color);
    if (options_.border && options_.border->width > 0) {
        const double bw = options_.border->width;
        QPainterPath inner;
        // A pen is centred on its path, so the path lies half a width inside: border 4 on radius
        // 10 runs 2 pixels in with radius 8, and its outer edge meets the box.
        inner.addRoundedRect(box.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), std::max(0.0, r - bw / 2), std::max(0.0, r - bw / 2));
        p.setPen(QPen(options_.border->color, bw));
        p.drawPath(inner);
    }
}

} // namespace kit
