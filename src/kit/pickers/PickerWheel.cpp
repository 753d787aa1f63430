/*
 * Keeps the numbers in values_ and one centred list item per number in step, so a row index means
 * the same in both. setValues() rebuilds both and leaves the positioning to jumpTo(). Each holds
 * the widget's signals while it works, so the currentRowChanged connection passes on only changes
 * from elsewhere, such as a click.
 */
#include "kit/pickers/PickerWheel.h"

#include <QFont>
#include <QScroller>

namespace kit {

PickerWheel::PickerWheel(QString suffix, QWidget* parent) : QListWidget(parent), suffix_(std::move(suffix))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The chosen row shows by its colour only: the selection band is clear.
    setStyleSheet(QStringLiteral("QListWidget{background:white;outline:0;}"
                                 "QListWidget::item{color:black;}"
                                 "QListWidget::item:selected{background:transparent;color:#2288FC;}"));
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    // Row -1 means no current row, as in an emptied list, and is not passed on.
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            emit rested(row);
    });
}

void PickerWheel::setValues(const QList<int>& values, int row)
{
    const QSignalBlocker block(this);
    values_ = values;
    clear();
    for (int v : values) {
        auto* item = new QListWidgetItem(QString::number(v) + suffix_, this);
        item->setTextAlignment(Qt::AlignCenter);
        item->setSizeHint(QSize(0, rowHeight));
    }
    jumpTo(row);
}

void PickerWheel::jumpTo(int row)
{
    const QSignalBlocker block(this);
    if (values_.isEmpty())
        return;
    // The clamp needs at least one row, hence the return above; with 12 values, row 15 becomes 11
    // and row -1 becomes 0.
    row = std::clamp(row, 0, int(values_.size()) - 1);
    setCurrentRow(row);
    scrollToItem(item(row), QAbstractItemView::PositionAtCenter);
}

void PickerWheel::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    // The chosen row sits in the middle once the wheel has its height.
    if (QListWidgetItem* chosen = currentItem())
        scrollToItem(chosen, QAbstractItemView::PositionAtCenter);
}

} // namespace kit
