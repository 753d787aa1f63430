/*
 * Works out the dashes of a line as plain numbers first, then fills one rectangle for each when
 * painting, so the pattern can be checked without a screen.
 */
#include "kit/widgets/DottedLine.h"

#include <QPainter>

#include <cmath>

namespace kit {

DottedLine::DottedLine(double thickness, QColor color, std::vector<double> dashPattern, QWidget* parent)
    : QWidget(parent), thickness_(thickness), color_(color), pattern_(std::move(dashPattern))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Rounded up so that a thickness of 1.5 gets 2 pixels and is not cut; even 0 keeps one pixel.
    setFixedHeight(std::max(1, int(std::ceil(thickness_))));
}

std::vector<DottedLine::Dash> DottedLine::dashes(double width, const std::vector<double>& pattern)
{
    std::vector<Dash> out;
    double total = 0;
    for (double v : pattern)
        total += std::max(0.0, v);
    if (pattern.empty() || total <= 0) {
        // Without a usable pattern the line is solid.
        if (width > 0)
            out.push_back({0, width});
        return out;
    }
    double x = 0;
    std::size_t i = 0;
    // Ends because a positive total moves x on in every round. Width 8 with {3, 3} gives dashes at
    // 0 (length 3) and 6 (length 2).
    while (x < width) {
        const double len = std::max(0.0, pattern[i % pattern.size()]);
        if (i % 2 == 0 && len > 0)
            out.push_back({x, std::min(len, width - x)});
        x += len;
        ++i;
    }
    return out;
}

QSize DottedLine::sizeHint() const { return QSize(100, std::max(1, int(std::ceil(thickness_)))); }

void DottedLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (const Dash& d : dashes(width(), pattern_))
        p.fillRect(QRectF(d.start, 0, d.length, thickness_), color_);
}

} // namespace kit
