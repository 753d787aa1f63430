#pragma once

#include <QDateTime>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace kit {

// The rules of a filter's time range, shared by the filter bar and the filter
// box: both ends are "yyyy-MM-dd HH:mm:ss" texts, the start may reach back 30
// days before the latest date, and an end before the start is refused.
struct FilterRangeRule {
    static inline const QString startAfterEnd = QStringLiteral("开始时间不可以大于结束时间，请重新选择!");
    static inline const QString endBeforeStart = QStringLiteral("结束时间不可以小于开始时间，请重新选择!");
    static constexpr qint64 reachBackSeconds = 2592000; // 30 days

    static QString text(const QDateTime& at);
    static std::optional<QDateTime> read(const QString& text);
    // The refusal of a chosen start against the end text; none when it is
    // accepted (equal moments are). Compared in whole milliseconds.
    static std::optional<QString> refuseStart(const QDateTime& start, const QString& endText);
    static std::optional<QString> refuseEnd(const QString& startText, const QDateTime& end);
};

// The row of a time range: a label, the start and end texts separated by "~"
// and the calendar icon. A tap on either end opens the date-time picker
// within the rule's limits; a confirmed choice goes through pickStart/pickEnd.
class FilterTimeRange : public QWidget {
    Q_OBJECT
public:
    // `latestDate` is read on each tap, so an owner may move it later.
    FilterTimeRange(QString label, std::function<QDateTime()> latestDate, QWidget* parent = nullptr);

    QLineEdit* startField() const { return start_; }
    QLineEdit* endField() const { return end_; }
    QString startText() const { return start_->text(); }
    QString endText() const { return end_->text(); }
    void setTexts(const QString& start, const QString& end);

    // What a confirmed pick does: refused with an error toast (the end stays
    // as it was), or written into the field at once. True when accepted.
    bool pickStart(const QDateTime& at);
    bool pickEnd(const QDateTime& at);

    // Opens the picker for one end (what a tap does).
    void openStart();
    void openEnd();

signals:
    void rangeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shrinks the ends' text until the whole date and time fit their field,
    // so a narrow box never cuts the year or the seconds off.
    void fitTexts();

    std::function<QDateTime()> latestDate_;
    QLineEdit* start_;
    QLineEdit* end_;
};

} // namespace kit
