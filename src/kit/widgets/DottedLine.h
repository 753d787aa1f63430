#pragma once

#include <QColor>
#include <QWidget>

#include <vector>

namespace kit {

// A dashed horizontal line across the full width of its box.
class DottedLine : public QWidget {
    Q_OBJECT
public:
    struct Dash {
        double start;
        double length;
    };

    DottedLine(double thickness = 1, QColor color = QColor::fromRgba(0xFFE0E0E0u), std::vector<double> dashPattern = {3, 3},
               QWidget* parent = nullptr);

    // The dashes over a line `width` long: the pattern's lengths taken in turn
    // from its first, drawn and left empty alternately from the left end; the
    // last dash is cut at the right end.
    static std::vector<Dash> dashes(double width, const std::vector<double>& pattern);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double thickness_;
    QColor color_;
    std::vector<double> pattern_;
};

} // namespace kit
