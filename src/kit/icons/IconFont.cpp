/*
 * Builds an SVG document from an icon's paths and paints it, centred, with Qt's SVG renderer. An
 * icon name, given as text or as an enumerator, becomes an index into the drawing table of its
 * set, so tables and enumerations must stay in the same order. The box keeps a borrowed pointer to
 * that drawing and makes its SVG text from it on demand. A name that is not found gives a null
 * pointer, which the text, rectangle and paint methods turn into an empty result.
 */
#include "kit/icons/IconFont.h"

#include <QDebug>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace kit {

QString getColor(const QString& color, const QString& defaultColor) { return color.isEmpty() ? defaultColor : color; }

namespace {

// The SVG renderer reads "#RRGGBB" but not the eight-digit "#AARRGGBB" form
// with the alpha first: that one is written as its colour plus a fill opacity.
struct SvgFill {
    QString colour;
    std::optional<double> alpha;
};

// Splits a colour for the renderer: "#80FF0000" gives "#FF0000" with alpha 128/255, about 0.502.
// Text of any other form, such as "#FF0000" or a colour name, passes through unchanged with no
// alpha.
SvgFill svgFill(const QString& colour)
{
    static const QRegularExpression argb(QStringLiteral("^#([0-9A-Fa-f]{2})([0-9A-Fa-f]{6})$"));
    const QRegularExpressionMatch m = argb.match(colour);
    if (!m.hasMatch())
        return {colour, std::nullopt};
    const int alpha = m.captured(1).toInt(nullptr, 16);
    // A fully opaque alpha is dropped, so "#FFFF0000" produces the same path text as "#FF0000".
    return {QLatin1Char('#') + m.captured(2), alpha == 255 ? std::nullopt : std::optional<double>(alpha / 255.0)};
}

} // namespace

QString iconSvgText(const icons::IconDrawing& icon, const QString& color)
{
    QString svg = QStringLiteral("<svg viewBox=\"0 0 %1 1024\" xmlns=\"http://www.w3.org/2000/svg\">\n").arg(icon.width);
    for (const icons::IconPath& p : icon.paths) {
        const SvgFill fill = svgFill(getColor(color, p.fill));
        svg += QStringLiteral("  <path d=\"%1\" fill=\"%2\"").arg(p.d, fill.colour);
        std::optional<double> fillOpacity = fill.alpha;
        if (!p.opacity.isEmpty()) {
            // An element may carry fill-opacity once, so the path's own value is multiplied into
            // the colour's alpha: 0.502 and 0.5 give 0.251. A plain opacity is a separate
            // attribute, which the renderer applies on top.
            if (p.opacityAttribute == icons::IconPath::FillOpacity)
                fillOpacity = fillOpacity.value_or(1.0) * p.opacity.toDouble();
            else
                svg += QStringLiteral(" opacity=\"%1\"").arg(p.opacity);
        }
        if (fillOpacity) {
            // A path's own fill opacity keeps its text when no colour alpha joins it.
            const bool own = !fill.alpha && p.opacityAttribute == icons::IconPath::FillOpacity;
            svg += QStringLiteral(" fill-opacity=\"%1\"").arg(own ? p.opacity : QString::number(*fillOpacity, 'g', 4));
        }
        svg += QStringLiteral("/>\n");
    }
    svg += QStringLiteral("</svg>\n");
    return svg;
}

QRectF iconDrawRect(const icons::IconDrawing& icon, const QRectF& box)
{
    // The tighter side decides. A 512-wide icon has aspect 0.5, so in a 100 x 50 box it keeps
    // height 50, gets width 25 and starts at x = 37.5.
    const double aspect = double(icon.width) / 1024.0;
    double w = box.width(), h = box.height();
    if (w / h > aspect)
        w = h * aspect;
    else
        h = w / aspect;
    return QRectF(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
}

namespace {

// A linear search in which the first match wins. Its index is cast straight to the enumeration, so
// a table out of order would return another icon's value.
template <typename E>
std::optional<E> lookUp(const std::vector<icons::IconDrawing>& table, const QString& name)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].name == name)
            return E(int(i));
    }
    return std::nullopt;
}

template <typename E>
const icons::IconDrawing* drawingOf(const std::vector<icons::IconDrawing>& table, std::optional<E> name)
{
    return name ? &table[std::size_t(*name)] : nullptr;
}

} // namespace

IconBox::IconBox(const icons::IconDrawing* drawing, double size, const QString& color, QWidget* parent)
    : QWidget(parent), drawing_(drawing), size_(size), color_(color)
{
}

QString IconBox::svgText() const { return drawing_ ? iconSvgText(*drawing_, color_) : QString(); }

QRectF IconBox::drawRect() const
{
    if (!drawing_)
        return {};
    return iconDrawRect(*drawing_, QRectF(0, 0, size_, size_));
}

QSize IconBox::boxSize() const { return QSize(qRound(size_), qRound(size_)); }

void IconBox::paintEvent(QPaintEvent*)
{
    if (!drawing_)
        return;
    // Assembled afresh at every paint; nothing is kept.
    QSvgRenderer renderer(iconSvgText(*drawing_, color_).toUtf8());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, iconDrawRect(*drawing_, QRectF(rect())));
}

IconFont::IconFont(std::optional<IconNames> name, double size, const QString& color, QWidget* parent)
    : IconBox(drawingOf(icons::applicationIcons(), name), size, color, parent), name_(name)
{
}

IconFont::IconFont(IconNames name, double size, const QString& color, QWidget* parent)
    : IconFont(std::optional<IconNames>(name), size, color, parent)
{
    setFixedSize(sizeHint());
}

IconFont::IconFont(const QString& name, double size, const QString& color, QWidget* parent)
    : IconFont(getIconNames(name), size, color, parent)
{
    // An unknown name is logged but the widget keeps its full size, so the layout around it does
    // not shift.
    if (!name_)
        qWarning() << "IconFont: no icon named" << name;
    setFixedSize(sizeHint());
}

std::optional<IconNames> IconFont::getIconNames(const QString& name)
{
    return lookUp<IconNames>(icons::applicationIcons(), name);
}

QString IconFont::svgText(IconNames name, const QString& color)
{
    return iconSvgText(icons::applicationIcons()[std::size_t(name)], color);
}

QString IconFont::nameOf(IconNames name) { return icons::applicationIcons()[std::size_t(name)].name; }

QSize IconFont::sizeHint() const { return boxSize(); }

QPixmap IconFont::pixmap(IconNames name, double size, const QString& color, qreal devicePixelRatio)
{
    IconFont icon(name, size, color);
    // The constructor has already fixed the rounded size, so the width is the logical side: size
    // 24 at ratio 2 gives a 48 x 48 pixel map.
    const int side = icon.width();
    QPixmap pm(QSize(side, side) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    // Rendering without the window background flag keeps the area around the icon transparent.
    icon.render(&pm, QPoint(), QRegion(), QWidget::DrawChildren);
    return pm;
}

ZeltoIconFont::ZeltoIconFont(std::optional<ZeltoIconNames> name, double size, const QString& color, QWidget* parent)
    : IconBox(drawingOf(icons::packageIcons(), name), size, color, parent), name_(name)
{
    setFixedSize(sizeHint());
}

ZeltoIconFont::ZeltoIconFont(const QString& name, double size, const QString& color, QWidget* parent)
    : ZeltoIconFont(getIconNames(name), size, color, parent)
{
    if (!name_)
        qWarning() << "ZeltoIconFont: no icon named" << name;
}

std::optional<ZeltoIconNames> ZeltoIconFont::getIconNames(const QString& name)
{
    return lookUp<ZeltoIconNames>(icons::packageIcons(), name);
}

QString ZeltoIconFont::svgText(ZeltoIconNames name, const QString& color)
{
    return iconSvgText(icons::packageIcons()[std::size_t(name)], color);
}

QString ZeltoIconFont::nameOf(ZeltoIconNames name) { return icons::packageIcons()[std::size_t(name)].name; }

// Zero without a name, where the application's set keeps its box. The constructor fixes the size
// from this, so an unknown name takes no room.
QSize ZeltoIconFont::sizeHint() const { return name_ ? boxSize() : QSize(0, 0); }

} // namespace kit
