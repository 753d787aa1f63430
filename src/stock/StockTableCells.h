#pragma once

#include <QLabel>

#include <algorithm>

namespace stock {

// Every cell of the stocktaking tables is 50 high.
inline constexpr int kTableCellHeight = 50;

// A text cell of those tables: at least a cell high whatever its text needs,
// so that a row, as high as its tallest cell, keeps the table's full height.
class TableCellLabel : public QLabel {
public:
    explicit TableCellLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent)
    {
        setAlignment(Qt::AlignCenter);
        setMinimumHeight(kTableCellHeight);
    }
    int heightForWidth(int width) const override { return std::max(kTableCellHeight, QLabel::heightForWidth(width)); }
    QSize sizeHint() const override
    {
        const QSize s = QLabel::sizeHint();
        return {s.width(), std::max(kTableCellHeight, s.height())};
    }
};

} // namespace stock
