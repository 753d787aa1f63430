/*
 * Turns the code into a picture of randomly styled characters and dots. paintEvent() gets a new
 * layout from makeLayout(), keeps it in last_ and draws from it. makeLayout() takes its random
 * source as a parameter, so a fixed source gives a repeatable layout.
 */
#include "login/ZeltoCheckCode.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>

namespace login {

ZeltoCheckCode::ZeltoCheckCode(QString code, int dotCount, int width, int height, QWidget* parent)
    : QWidget(parent), code_(std::move(code)), dotCount_(dotCount), width_(width), height_(height)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(boxSize());
}

void ZeltoCheckCode::setCode(const QString& code)
{
    code_ = code;
    setFixedSize(boxSize());
    update();
}

ZeltoCheckCode::Layout ZeltoCheckCode::makeLayout(const Random& random) const
{
    Layout layout;
    int advance = 0;
    const auto colour = [&] { return QColor(random(255), random(255), random(255), 255); };
    for (const QChar ch : code_) {
        Glyph g;
        g.text = QString(ch);
        g.color = colour();
        g.font = font();
        // The draw runs from 0 to 8, giving weights 100 to 900; the next one gives sizes from 38
        // down to 29 pixels.
        g.font.setWeight(static_cast<QFont::Weight>((random(9) + 1) * 100));
        g.font.setPixelSize(38 - random(10));
        const QFontMetricsF metrics(g.font);
        g.width = int(std::ceil(metrics.horizontalAdvance(g.text)));
        g.height = int(std::ceil(metrics.height()));
        // For a glyph 30 high, a draw of 35 puts it at 5, and draws up to 30 put it at the top
        // edge.
        g.y = std::max(0, random(height_) - g.height);
        g.x = advance;
        advance += g.width + 3;
        layout.painterData.push_back(g);
    }
    // Centres the row within the nominal width; an advance of 100 in 120 starts at 10. A longer
    // row gets a negative offset and starts left of the box.
    layout.offsetX = (width_ - advance) / 2.0;
    for (int i = 0; i < dotCount_; ++i) {
        Dot d;
        d.color = colour();
        d.x = random(width_ - 5);
        d.y = random(height_ - 5);
        d.dotWidth = random(6);
        layout.dotData.push_back(d);
    }
    return layout;
}

QSize ZeltoCheckCode::boxSize() const
{
    QFont f = font();
    f.setPixelSize(25);
    f.setWeight(QFont::Black);
    const double measure = QFontMetricsF(f).horizontalAdvance(QString(code_.size(), QLatin1Char('8')));
    return QSize(std::max(width_, int(std::ceil(measure))), height_);
}

void ZeltoCheckCode::paintEvent(QPaintEvent*)
{
    auto* rng = QRandomGenerator::global();
    // The guard returns 0 for an empty range, which a width or height of 5 or less produces for
    // the dots.
    last_ = makeLayout([rng](int n) { return n > 0 ? int(rng->bounded(n)) : 0; });
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(last_.offsetX, 0);
    for (const auto& g : last_.painterData) {
        p.setFont(g.font);
        p.setPen(g.color);
        p.drawText(QRectF(g.x, g.y, g.width, g.height), Qt::AlignLeft | Qt::AlignTop, g.text);
    }
    // Dots are placed in box coordinates, so the text's shift is undone first.
    p.translate(-last_.offsetX, 0);
    p.setPen(Qt::NoPen);
    for (const auto& d : last_.dotData) {
        if (d.dotWidth <= 0)
            continue;
        p.setBrush(d.color);
        p.drawEllipse(QRectF(d.x, d.y, d.dotWidth, d.dotWidth));
    }
}

void ZeltoCheckCode::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()))
        emit tapped();
}

} // namespace login
