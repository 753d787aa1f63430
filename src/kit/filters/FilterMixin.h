#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class QLineEdit;

namespace kit {

class FilterTimeRange;

// A filter bar for the top of a full-screen page: a time range, the host's
// own filters, a labelled value field and "查询". A host page derives from
// its page base and from this, calls initFilterRange() from its start-up and
// returns buildFilterBar(this) from buildTopBody(); onSearch() then runs its
// query from startTimeText, endTimeText and valueText.
//
//   class RechargeRecords : public BaseStatefulPage, public FilterMixin {
//       QWidget* buildTopBody() override { return buildFilterBar(this); }
//       void onSearch() override { reload(startTimeText, endTimeText, valueText); }
//   };
class FilterMixin {
public:
    // The range may end at the latest at 00:00 of the day after `createdAt`.
    explicit FilterMixin(const QDateTime& createdAt = QDateTime::currentDateTime());
    virtual ~FilterMixin() = default;

    QString valueLabel = QStringLiteral("单据编号:");
    QDateTime latestDate;
    QString startTimeText;
    QString endTimeText;
    // The value field's text at the last search.
    QString valueText;

    // The last three calendar days: from latestDate less 3 days to latestDate.
    void initFilterRange();

    QWidget* buildFilterBar(QWidget* context);
    QWidget* buildSaleBillTimeQuery(QWidget* context);
    // The labelled value field; a host may wrap it (a narrower box, say).
    virtual QWidget* buildFilterValueQuery(QWidget* context);
    // Further filters between the range and the value field; none by default.
    virtual QWidget* buildOtherFilter(QWidget* context);
    virtual void onSearch() {}

    // Closes the on-screen keyboard, takes the value field's text into
    // valueText, then runs onSearch().
    void onSearchPressed();

    // A labelled drop-down filter: a tap on the value opens the choices in
    // the pop window below it.
    QWidget* buildPopupFilterWidget(QWidget* context, const QString& label, const QString& value,
                                    const QStringList& choices, std::function<void(const QString&)> onSelected);
    // The choices: a tap on one reports it, then closes the pop window.
    static QWidget* buildPopupList(const QStringList& choices, std::function<void(const QString&)> onSelected,
                                   int width);

    FilterTimeRange* timeRange() const;
    QLineEdit* valueController() const { return value_; }

private:
    QPointer<FilterTimeRange> range_;
    QPointer<QLineEdit> value_;
};

} // namespace kit
