#pragma once

#include <QLabel>

namespace stock {

// Every cell of the stocktaking tables is at least 50 high.
inline constexpr int kTableCellHeight = 50;

// A text cell of those tables. A row of the kit's table is as high as its
// tallest cell asks to be, and a label asks for at least its minimum height
// (a fixed height it would not ask for): the row keeps the table's full
// height, and grows for a text that needs more.
inline QLabel* tableCellLabel(const QString& text)
{
    auto* l = new QLabel(text);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumHeight(kTableCellHeight);
    return l;
}

} // namespace stock
