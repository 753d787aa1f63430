#pragma once

#include "kit/icons/IconData.h"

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

// An icon of the application's set: a square box of `size` pixels.
class IconFont : public QWidget {
    Q_OBJECT
public:
    IconFont(IconNames name, double size, const QString& color = {}, QWidget* parent = nullptr);
    // A name given as text passes through getIconNames; an unknown name draws nothing.
    IconFont(const QString& name, double size, const QString& color = {}, QWidget* parent = nullptr);

    static std::optional<IconNames> getIconNames(const QString& name);
    static IconNames getIconNames(IconNames name) { return name; }
    static QString svgText(IconNames name, const QString& color = {});
    static QString nameOf(IconNames name);

    std::optional<IconNames> name() const { return name_; }
    QString svgText() const;
    QRectF drawRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<IconNames> name_;
    double size_;
    QString color_;
};

// An icon of the widget package's set. Without a name it is an empty 0 x 0 box.
class ZeltoIconFont : public QWidget {
    Q_OBJECT
public:
    ZeltoIconFont(std::optional<ZeltoIconNames> name, double size, const QString& color = {}, QWidget* parent = nullptr);
    ZeltoIconFont(const QString& name, double size, const QString& color = {}, QWidget* parent = nullptr);

    static std::optional<ZeltoIconNames> getIconNames(const QString& name);
    static QString svgText(ZeltoIconNames name, const QString& color = {});
    static QString nameOf(ZeltoIconNames name);

    std::optional<ZeltoIconNames> name() const { return name_; }
    QString svgText() const;
    QRectF drawRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<ZeltoIconNames> name_;
    double size_;
    QString color_;
};

} // namespace kit
