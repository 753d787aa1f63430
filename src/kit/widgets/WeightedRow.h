#pragma once

#include <QWidget>

#include <vector>

namespace kit {

// Width of one column: a fixed number of pixels, or a share of what the
// fixed columns leave.
struct ColumnWidth {
    enum class Kind { fixed, flex };
    Kind kind = Kind::flex;
    double value = 1;
    static ColumnWidth fixed(double px) { return {Kind::fixed, px}; }
    static ColumnWidth flex(double weight) { return {Kind::flex, weight}; }
};

// A row of cells whose widths follow the column widths exactly, whatever
// the cells hold, so that rows built apart line up under one another.
class WeightedRow : public QWidget {
    Q_OBJECT
public:
    WeightedRow(std::vector<QWidget*> cells, std::vector<ColumnWidth> widths, QWidget* parent = nullptr);

    const std::vector<QWidget*>& cells() const { return cells_; }
    // The x positions and widths of the columns for a row `width` wide.
    static std::vector<std::pair<double, double>> columns(const std::vector<ColumnWidth>& widths, double width);
    void setPadding(QMargins padding);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void place();
    std::vector<QWidget*> cells_;
    std::vector<ColumnWidth> widths_;
    QMargins padding_;
};

} // namespace kit
