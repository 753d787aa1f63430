#pragma once

#include <QColor>
#include <QMargins>
#include <QPointF>
#include <QSize>
#include <QWidget>

#include <optional>
#include <vector>

class QBoxLayout;

namespace kit {

enum class Axis { horizontal, vertical };
enum class MainAxisAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
enum class MainAxisSize { min, max };
enum class CrossAxisAlignment { start, end, center, stretch };

struct BoxBorder {
    QColor color;
    double width = 1;
};

struct BoxShadow {
    QColor color = QColor(0, 0, 0, 40);
    QPointF offset;
    double blurRadius = 0;
    double spreadRadius = 0;
};

struct BoxConstraints {
    QSize min{0, 0};
    QSize max{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

struct ZeltoContainerOptions {
    Axis direction = Axis::horizontal;
    MainAxisAlignment mainAxisAlignment = MainAxisAlignment::start;
    MainAxisSize mainAxisSize = MainAxisSize::min;
    CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
    std::optional<QColor> color;
    std::optional<BoxBorder> border;
    std::optional<double> borderRadius;
    std::vector<BoxShadow> borderShadow;
    QMargins padding;
    QMargins margin;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<BoxConstraints> constraints;
    bool visible = true;
    QString key; // object name, for finding the box again
};

// A row or column of children in a decorated box (colour, border, rounded
// corners, shadows) with padding outside the children and margin outside the
// decoration.
class ZeltoContainer : public QWidget {
    Q_OBJECT
public:
    explicit ZeltoContainer(std::vector<QWidget*> children = {}, ZeltoContainerOptions options = {}, QWidget* parent = nullptr);

    const ZeltoContainerOptions& options() const { return options_; }
    QBoxLayout* boxLayout() const { return layout_; }
    // Adds a child at the end, with the container's cross-axis alignment.
    void addChild(QWidget* child);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addSpacers();
    Qt::Alignment crossAlignment() const;

    ZeltoContainerOptions options_;
    QBoxLayout* layout_;
    std::vector<QWidget*> children_;
};

} // namespace kit
