#pragma once

#include "core/Decimal.h"
#include "stock/StockCountRules.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace stock {

// The shelf-life line of the batch dialog: the shelf life in its unit
// (0 days, 1 weeks, 2 months, 3 years) as a whole number, and the unit word.
struct ShelfLife {
    long long amount = 0;
    QString unit;
};
ShelfLife shelfLife(int protectDays, int protectDaysUnit);

// The batch dialog's input, with the two dates as "yyyy-MM-dd" texts.
class BatchForm {
public:
    BatchForm(int protectDays, const QDate& opened);

    bool hasDates() const { return protectDays_ > 0; }
    QString produceDate;
    QString expireDate;
    QString batchno;
    QString quantity;
    CountBounds bounds; // of the goods' counts

    // A picked date moves the other one by the shelf life.
    void pickProduceDate(const QDate& date);
    void pickExpireDate(const QDate& date);

    // The first rule the input breaks, as its error toast; empty when the
    // input may be taken.
    QString verifyInfo() const;

    // The new batch row's values, for input verifyInfo accepted: the dates
    // are empty for goods without shelf life.
    struct Batch {
        QString produceDate;
        QString expireDate;
        QString batchno;
        core::Decimal checkQty;
        QString qtyText; // the count field's text, as typed
    };
    Batch batch() const;

private:
    int protectDays_;
};

// The serial numbers of the serial-number dialog: the row's numbers followed
// by one empty line to type the next.
class SerialList {
public:
    explicit SerialList(const QStringList& serials);

    const QStringList& lines() const { return lines_; }
    void setLine(int index, const QString& text);
    // The add icon stands on the last line; the clear icon while more than
    // one line is left.
    bool canAdd(int index) const { return index == int(lines_.size()) - 1; }
    bool canRemove() const { return lines_.size() > 1; }
    void add();
    void remove(int index);

    // The serial numbers to keep: lines with text, in order, each number
    // once (a number typed twice is one piece on the shelf).
    QStringList confirmed() const;

private:
    QStringList lines_;
};

} // namespace stock
