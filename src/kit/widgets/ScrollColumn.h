#pragma once

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace kit {

// A frameless area that scrolls a column of rows up and down, rows flush
// against each other: add rows to `column`; the area owns them.
struct ScrollColumn {
    QScrollArea* scroll;
    QVBoxLayout* column;

    ScrollColumn()
        : scroll(new QScrollArea)
    {
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* rows = new QWidget;
        column = new QVBoxLayout(rows);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        scroll->setWidget(rows);
    }
};

} // namespace kit
