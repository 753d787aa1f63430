/*
 * Builds a table of widgets once, in the constructor, from a set of options. The weights decide
 * which keys become columns, and the same list of widths goes to the title row, to every record's
 * row and to both line painters, which keeps cells and vertical lines aligned. Title and body
 * paint their own lines, so the edge they share is given to the title alone. The painters hold
 * plain pointers to rows that Qt's parent tree owns.
 */
#pragma once

#include "kit/widgets/WeightedRow.h"

#include <QColor>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kit {

// A width of 0 or less paints nothing, just as an absent side does.
struct BorderSide {
    QColor color = Qt::black;
    double width = 1;
};

// Lines of a table: the four outer sides and the lines between rows and
// between columns; a side left open draws nothing.
struct TableBorder {
    std::optional<BorderSide> top, right, bottom, left, horizontalInside, verticalInside;
    static TableBorder all(BorderSide side) { return {side, side, side, side, side, side}; }
};

// Paints table lines over a column of weighted rows.
class TableLines : public QWidget {
public:
    explicit TableLines(QWidget* parent = nullptr) : QWidget(parent) {}
    std::optional<TableBorder> border;
    // Has to match the widths given to the rows, since the vertical lines are computed from it and
    // not from the cells.
    std::vector<ColumnWidth> widths;
    // Top to bottom, not owned; the last entry sets where the side lines end.
    std::vector<QWidget*> rows;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A table whose columns are picked and weighted by an ordered map: a column
// of weight 0 or less is left out (its builders are never asked). A title
// row sits above one row per record.
template<typename T>
class CustomColumnTable : public QWidget {
public:
    using ColumnWidths = std::vector<std::pair<int, double>>; // in column order

    struct Options {
        ColumnWidths columnWidths;
        std::map<int, QString> columnTitles;
        std::function<QWidget*(const QString& title, int key)> titleBuilder;
        // An empty builder leaves a blank widget in the cell, so the column keeps its place.
        std::function<QWidget*(const T& record, int key)> cellBuilder;
        bool scrollable = false;
        std::vector<T> data;
        std::optional<TableBorder> border;
    };

    explicit CustomColumnTable(Options options, QWidget* parent = nullptr) : QWidget(parent), options_(std::move(options))
    {
        std::vector<ColumnWidth> widths;
        for (const auto& [key, weight] : options_.columnWidths) {
            // Weights of 2, 0 and 1 for keys 1, 2 and 3 give keys_ 1, 3 and widths 2, 1; both
            // lists stay in step, one entry per column.
            if (weight <= 0)
                continue;
            keys_.push_back(key);
            widths.push_back(ColumnWidth::flex(weight));
        }
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        title_ = new TableLines(this);
        title_->widths = widths;
        if (options_.border) {
            TableBorder b = *options_.border;
            b.bottom = b.horizontalInside; // the inside line closes the title row
            b.horizontalInside.reset();
            title_->border = b;
        }
        auto* tl = new QVBoxLayout(title_);
        tl->setContentsMargins(0, 0, 0, 0);
        std::vector<QWidget*> titleCells;
        for (int key : keys_) {
            auto it = options_.columnTitles.find(key);
            const QString text = it == options_.columnTitles.end() ? QString() : it->second;
            titleCells.push_back(options_.titleBuilder ? options_.titleBuilder(text, key) : new QWidget);
        }
        auto* titleRow = new WeightedRow(titleCells, widths, title_);
        tl->addWidget(titleRow);
        title_->rows = {titleRow};
        column->addWidget(title_);

        // Starts without a parent: the scroll area or this table adopts it at the end, once its
        // rows exist.
        body_ = new TableLines;
        body_->widths = widths;
        if (options_.border) {
            TableBorder b = *options_.border;
            // The edge under the title belongs to the title's border; a top side here would paint
            // a second line beside it.
            b.top.reset();
            body_->border = b;
        }
        auto* bl = new QVBoxLayout(body_);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->setSpacing(0);
        for (const T& record : options_.data) {
            std::vector<QWidget*> cells;
            for (int key : keys_)
                cells.push_back(options_.cellBuilder ? options_.cellBuilder(record, key) : new QWidget);
            auto* row = new WeightedRow(cells, widths, body_);
            bl->addWidget(row);
            body_->rows.push_back(row);
        }
        if (options_.scrollable) {
            // Takes up the spare height when the viewport is taller than the rows, which would
            // otherwise be stretched to fill it.
            bl->addStretch(1);
            auto* scroll = new QScrollArea(this);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setWidget(body_);
            column->addWidget(scroll, 1);
        } else {
            body_->setParent(this);
            column->addWidget(body_);
        }
    }

    const std::vector<int>& visibleKeys() const { return keys_; }
    QWidget* titleTable() const { return title_; }
    QWidget* bodyTable() const { return body_; }
    int rowCount() const { return int(body_->rows.size()); }
    // The caller keeps i within 0 and rowCount() - 1; the cast holds because the constructor puts
    // only WeightedRow objects in the list.
    WeightedRow* bodyRow(int i) const { return static_cast<WeightedRow*>(body_->rows[std::size_t(i)]); }
    WeightedRow* titleRow() const { return static_cast<WeightedRow*>(title_->rows.front()); }

private:
    Options options_;
    std::vector<int> keys_;
    TableLines* title_ = nullptr;
    TableLines* body_ = nullptr;
};

} // namespace kit
