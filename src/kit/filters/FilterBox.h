#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;

class QLabel;

namespace kit {

class FilterTimeRange;

enum class FilterBoxType { date, text, drop, scan, multi };
QString toString(FilterBoxType type); // "FilterBoxType.date"

// One choice of a filter box's drop-down.
struct FilterBoxItem {
    QString text;
    core::Json value;
    bool isSelect = false;

    // {"text": …, "value": …, "isSelect": …}
    core::Json toJson() const;
};

// What the owner sets up a box with. The box keeps no filter of its own
// beyond the fields it shows: the owner reads controller() (or the two
// ends of timeRange()) and selectedItems() whenever it needs the filter, and
// listens to their signals to react to a change.
struct FilterBoxOptions {
    FilterBoxType filterType = FilterBoxType::text;
    QString title;
    double boxWidth = 300;
    bool enabled = true;
    // date kind: the latest end, and the two ends ("yyyy-MM-dd HH:mm:ss")
    QDateTime latestTime;
    QString startTime;
    QString endTime;
    // text, scan, drop, multi: the starting text of the controller
    QString text;
    QList<FilterBoxItem> items;
    // multi kind: the items chosen so far
    QList<FilterBoxItem> selectedItems;
    // drop kind: the value shown as chosen; none shows no choice
    std::optional<core::Json> selectedValue;
    // scan kind: each submitted scan, also an empty one
    std::function<void(const QString&)> onSubmitted;
};

// A labelled filter field of one kind, 56 high with a thin border: a time
// range, a free text, a drop-down, a multiple choice or a scan field. Text,
// drop, scan and multi boxes are light grey when disabled. A disabled text
// box only shows its value (a bill's number, its time): it grows wider than
// its width as far as its label and value need, so the value is never cut.
class FilterBox : public QFrame {
    Q_OBJECT
public:
    static inline const QString scanHint = QStringLiteral("支持扫码序列号/条码");

    explicit FilterBox(FilterBoxOptions options, QWidget* parent = nullptr);

    const FilterBoxOptions& options() const { return options_; }
    // The text of a text, scan, drop or multi box.
    QLineEdit* controller() const { return controller_; }
    FilterTimeRange* timeRange() const { return range_; }
    QComboBox* dropDown() const { return drop_; }
    const QList<FilterBoxItem>& selectedItems() const { return options_.selectedItems; }

    // A choice of the drop-down (what picking entry `index` does); refused
    // while the box is disabled.
    bool choose(int index);
    // Ticks or unticks items[index] of a multi box; the controller then shows
    // the chosen texts joined by ",".
    void toggle(int index, bool on);
    bool isTicked(int index) const;
    // Opens the multi box's menu of check boxes below the box.
    void openMulti();
    // What the Enter key of the scan field does.
    void submitScan();

signals:
    void selectedItemsChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A disabled text box: as wide as the label and value need, at least its
    // width.
    void fitShownText();

    FilterBoxOptions options_;
    QLabel* label_ = nullptr;
    QLineEdit* controller_ = nullptr;
    FilterTimeRange* range_ = nullptr;
    QComboBox* drop_ = nullptr;
};

} // namespace kit
