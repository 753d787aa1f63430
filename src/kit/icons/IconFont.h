#pragma once

#include "kit/icons/IconData.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

namespace kit {

// The given colour when present and not empty, else the default.
QString getColor(const QString& color, const QString& defaultColor);

// The SVG text of one icon with every path's fill set by getColor: a given
// colour replaces them all (opacities stay), none keeps each default.
QString iconSvgText(const icons::IconDrawing& icon, const QString& color);

// Draws an SVG text in `box`, fitted inside it keeping its aspect ratio and
// centred; returns the rectangle drawn into.
QRectF iconDrawRect(const icons::IconDrawing& icon, const QRectF& box);

// What both icon sets share: one drawing of its set (or none) painted in a
// square box of `size` pixels, in `color` or the drawing's own colours.
class IconBox : public QWidget {
public:
    QString svgText() const;  // empty without a drawing
    QRectF drawRect() const;  // empty without a drawing

protected:
    IconBox(const icons::IconDrawing* drawing, double size, const QString& color, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    QSize boxSize() const;

private:
    const icons::IconDrawing* drawing_;
    double size_;
    QString color_;
};

// An icon of the application's set: a square box of `size` pixels.
class IconFont : public IconBox {
    Q_OBJECT
public:
    IconFont(IconNames name, double size, const QString& color = {}, QWidget* parent = nullptr);
    // A name given as text passes through getIconNames; an unknown name draws nothing.
    IconFont(const QString& name, double size, const QString& color = {}, QWidget* parent = nullptr);

    static std::optional<IconNames> getIconNames(const QString& name);
    static IconNames getIconNames(IconNames name) { return name; }
    static QString svgText(IconNames name, const QString& color = {});
    static QString nameOf(IconNames name);
    // The icon drawn on a transparent pixmap `size` logical pixels square, for
    // the places that take a QIcon (a field's end, a menu).
    static QPixmap pixmap(IconNames name, double size, const QString& color = {}, qreal devicePixelRatio = 2);
    using IconBox::svgText;

    std::optional<IconNames> name() const { return name_; }
    QSize sizeHint() const override;

private:
    IconFont(std::optional<IconNames> name, double size, const QString& color, QWidget* parent);
    std::optional<IconNames> name_;
};

// An icon of the widget package's set. Without a name it is an empty 0 x 0 box.
class ZeltoIconFont : public IconBox {
    Q_OBJECT
public:
    ZeltoIconFont(std::optional<ZeltoIconNames> name, double size, const QString& color = {}, QWidget* parent = nullptr);
    ZeltoIconFont(const QString& name, double size, const QString& color = {}, QWidget* parent = nullptr);

    static std::optional<ZeltoIconNames> getIconNames(const QString& name);
    static QString svgText(ZeltoIconNames name, const QString& color = {});
    static QString nameOf(ZeltoIconNames name);
    using IconBox::svgText;

    std::optional<ZeltoIconNames> name() const { return name_; }
    QSize sizeHint() const override;

private:
    std::optional<ZeltoIconNames> name_;
};

} // namespace kit
