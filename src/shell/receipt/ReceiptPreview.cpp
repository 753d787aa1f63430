/*
 * Paints laid-out receipt lines on a white strip whose height follows from its width. setItems
 * stores the lines; heightForWidth adds up their heights and paintEvent walks the same lines
 * downwards. Both take their measures from cellWidth, lineHeight, pictureSide and wrappedOnPaper,
 * and a change made in only one of them would cut off the paper or leave a gap at its end.
 */
#include "shell/receipt/ReceiptPreview.h"

#include "devices/EscPosGenerator.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace shell {

namespace {

constexpr double kMargin = 12; // blank paper left and right of the print, in pixels
constexpr double kLineFactor = 2.5; // line height in character widths

// The pixel size is rounded down but kept at 1 or more, as Qt rejects a size of 0. A cell of 8 at
// scale 1 gives 14.4, so 14 pixels.
QFont gridFont(double cell, int scale, bool bold)
{
    QFont f;
    f.setPixelSize(std::max(1, int(std::floor(cell * 1.8 * scale))));
    f.setBold(bold);
    return f;
}

// Draws a text one character per grid cell (two for a wide character) from
// `column`, so that columns line up the way they do on paper.
void drawOnGrid(QPainter& p, double x0, double top, double cell, double height, int column, const QString& text, int scale,
                bool bold)
{
    p.setFont(gridFont(cell, scale, bold));
    double x = x0 + column * cell;
    for (const QChar c : text) {
        // Characters beyond ASCII take two cells, the same rule wrappedOnPaper applies. With a
        // cell of 8 and scale 2 a letter is 16 pixels wide and a Chinese character 32.
        const double w = (c.unicode() < 0x80 ? 1 : 2) * cell * scale;
        p.drawText(QRectF(x, top, w, height), Qt::AlignCenter, QString(c));
        x += w;
    }
}

} // namespace

ReceiptPreview::ReceiptPreview(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("receiptPreview"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes a layout ask heightForWidth for the height instead of using the size hint alone.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ReceiptPreview::setItems(const std::vector<devices::PrintDataDto>& items, bool paper80mm)
{
    paper80mm_ = paper80mm;
    lines_ = layoutReceiptPaper(items, paper80mm);
    // New items usually need another height, so the layout has to measure again, besides the
    // repaint.
    updateGeometry();
    update();
}

double ReceiptPreview::cellWidth(int width) const
{
    // At a width of 420 on 58 mm paper this is (420 - 24) / 32 = 12.375 pixels. The lower limit
    // keeps the cell positive in a very narrow widget.
    return std::max(1.0, (width - 2 * kMargin) / paperChars(paper80mm_));
}

double ReceiptPreview::pictureSide(const PreviewLine& line, int width) const
{
    // Pictures are printed on a 240-dot square; the item's width sets their
    // size on screen, never wider than the print.
    const double inner = width - 2 * kMargin;
    // At a width of 420 the print is 396 pixels wide: an item width of 120 gives 198 pixels, and
    // an item without a width gets 60 percent, 237.6 pixels.
    const double wanted = line.pictureWidth > 0 ? inner * line.pictureWidth / 240.0 : inner * 0.6;
    return std::clamp(wanted, 1.0, inner);
}

// The largest run sets the height of the whole line: runs of scale 1 and 2 with a cell of 12 give
// 12 * 2.5 * 2 = 60 pixels. A blank feed has no runs and counts as scale 1.
double ReceiptPreview::lineHeight(const PreviewLine& line, double cell) const
{
    const int scale = line.runs.empty() ? 1 : std::max_element(line.runs.begin(), line.runs.end(), [](const auto& a, const auto& b) {
                                                  return a.scale < b.scale;
                                              })->scale;
    return cell * kLineFactor * scale;
}

int ReceiptPreview::heightForWidth(int width) const
{
    const double cell = cellWidth(width);
    const int chars = paperChars(paper80mm_);
    double h = 2 * kMargin;
    for (const PreviewLine& line : lines_) {
        if (line.kind == PreviewLine::Kind::picture)
            h += pictureSide(line, width);
        else
            h += lineHeight(line, cell) * wrappedOnPaper(line, chars).size();
    }
    return int(std::ceil(h));
}

QSize ReceiptPreview::sizeHint() const
{
    const int width = paper80mm_ ? 440 : 420;
    return QSize(width, heightForWidth(width));
}

void ReceiptPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0xFF, 0xFF, 0xFF));
    p.setPen(QColor(0xE9, 0xE9, 0xE9));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(QColor(0x33, 0x33, 0x33));

    const double cell = cellWidth(width());
    const int chars = paperChars(paper80mm_);
    double top = kMargin;
    for (const PreviewLine& line : lines_) {
        if (line.kind == PreviewLine::Kind::picture) {
            const double side = pictureSide(line, width());
            p.drawImage(QRectF((width() - side) / 2, top, side, side), line.picture);
            top += side;
            continue;
        }
        const double h = lineHeight(line, cell);
        // The runs of a row already carry their columns from the layout, so neither wrapping nor
        // alignment applies.
        if (line.row) {
            for (const PreviewRun& run : line.runs)
                drawOnGrid(p, kMargin, top, cell, h, run.column, run.text, run.scale, run.bold);
            top += h;
            continue;
        }
        for (const QString& piece : wrappedOnPaper(line, chars)) {
            if (!line.runs.empty()) {
                const PreviewRun& run = line.runs.front();
                // Alignment works in columns of size 1, so the piece's width is multiplied by its
                // scale. A piece of width 8 at scale 2 takes 16 of 32 columns; centred, it starts
                // at column 8.
                const int used = devices::EscPosGenerator::printedWidth(piece) * run.scale;
                const int spare = std::max(0, chars - used);
                const int column = line.align == devices::PrintAlignEnum::CENTER  ? spare / 2
                                   : line.align == devices::PrintAlignEnum::RIGHT ? spare
                                                                                  : 0;
                drawOnGrid(p, kMargin, top, cell, h, column, piece, run.scale, run.bold);
            }
            top += h;
        }
    }
}

} // namespace shell
