#pragma once

#include <QList>
#include <QListWidget>
#include <QString>

namespace kit {

// One wheel of a picker: a column of whole numbers, each shown with a suffix
// ("2024年", "9时"), of which one row is chosen. Mouse and touch both turn it.
// Setting the values or the row from code reports nothing; only the cashier's
// turn emits rested().
class PickerWheel : public QListWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 40;

    explicit PickerWheel(QString suffix, QWidget* parent = nullptr);

    const QList<int>& values() const { return values_; }
    // Replaces the rows and jumps to `row` (clamped into the list).
    void setValues(const QList<int>& values, int row);
    // Jumps to `row` without reporting.
    void jumpTo(int row);
    int row() const { return currentRow(); }

signals:
    // The wheel came to rest on this row after a turn.
    void rested(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString suffix_;
    QList<int> values_;
};

} // namespace kit
