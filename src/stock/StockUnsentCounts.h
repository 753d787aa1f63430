#pragma once

#include "stock/StocktakingRecords.h"

#include <QString>
#include <functional>
#include <vector>

namespace stock {

// Whether two goods rows of a stocktaking are the same row: the same goods,
// SKU and batch, and the same detail id once both have one (a row the back
// end has not stored yet has none).
bool sameCheckRow(const StockCheckInfoEntity& a, const StockCheckInfoEntity& b);

// The row changes of a stocktaking (counts, serial numbers, new batch rows)
// that the back end has not taken yet. A change is held from the moment it
// goes out until the back end takes it; one that failed stays held, its row
// marked, until it is sent again (Enter on the row, or before the
// stocktaking is saved or finished). A later change of the same row replaces
// it, and a reloaded page shows the held counts on their rows rather than
// the back end's older ones. A new batch row is a change of its own: it is
// replaced only by another new row of the same goods and batch, and marks no
// row of the table.
class UnsentCounts {
public:
    struct Entry {
        StockCheckInfoEntity row; // as sent, its count text included
        bool insert = false;
        bool newRow = false; // a new batch row (sent with a reload of the table)
        // Stores the detail id the back end gives an added row on the table's row.
        std::function<void(QString)> onDetailId;
        int ticket = 0;
        bool inFlight = true;
    };

    // A change that goes out now; the ticket names it in `settle`.
    int begin(const StockCheckInfoEntity& row, bool insert, bool newRow,
              std::function<void(QString)> onDetailId = {});
    // The answer to the change `ticket`: taken, or still to be sent. An
    // answer to a change that a later one replaced changes nothing.
    void settle(int ticket, bool taken);

    // The changes that failed, in the order they were made.
    std::vector<Entry> failed() const;
    // A failed change of this row waits to be sent again.
    bool isFailed(const StockCheckInfoEntity& row) const;
    bool empty() const { return entries_.empty(); }
    // A change is on its way and its answer has not come yet.
    bool anyInFlight() const;

    // A row as a page brought it: a held change puts its count and serial
    // numbers back, and learns the row's detail id (it then changes the row
    // rather than adding it again).
    void overlay(StockCheckInfoEntity& row);
    // The row with this detail id was deleted.
    void dropDetail(const QString& detailId);
    // The stocktaking was let go: what was held for it no longer applies.
    void clear() { entries_.clear(); }

private:
    Entry* find(const StockCheckInfoEntity& row, bool newRow);
    const Entry* find(const StockCheckInfoEntity& row, bool newRow) const;

    std::vector<Entry> entries_;
    int lastTicket_ = 0;
};

inline const QString kUnsentCounts = QStringLiteral("有盘点数量未提交成功，请重试");
inline const QString kCountNotSent = QStringLiteral("盘点数量未提交成功，请按回车重新提交");

} // namespace stock
