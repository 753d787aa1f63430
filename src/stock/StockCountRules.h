#pragma once

#include "core/Decimal.h"
#include "core/JsonFwd.h"
#include "stock/StocktakingRecords.h"

#include <QString>
#include <optional>

namespace stock {

// A count as the goods table shows it: the shortest form, a whole number
// keeping one decimal place (12 → "12.0", 2.50 → "2.5").
QString qtyText(const core::Decimal& value);

// A count may be typed as digits with at most one point and at least one
// digit. A minus sign is refused: a shelf never holds less than nothing.
bool cnIsNumber(const QString& text);

// What the count field does with a text a row was given.
struct CountOutcome {
    enum class Kind {
        refused, // an error toast, nothing changes, nothing is sent
        reset,   // strict serial numbers: the count falls back to their number, nothing is sent
        cleared, // the count is taken away from the row and sent
        counted, // the count is set and sent (a loose-serial note may come with it)
    };
    Kind kind = Kind::refused;
    QString message;  // the toast, empty for none
    bool error = false; // an error toast rather than a plain one
    std::optional<core::Decimal> count; // counted: the count; reset: the number of serial numbers
};

// What a count of a goods may hold: the goods' own decimal places (none for
// goods counted by the piece, the company's quantity places for goods sold
// by weight) and the largest count (the company's largest quantity, or ten
// digits when it sets none). A count beyond either is refused, never cut.
struct CountBounds {
    int places = 0;
    core::Decimal max{9999999999LL};
};
CountBounds countBounds(const core::Json& weighted, int qtyPlaces, double globalMax);
// The message refusing a count text (digits with at most one point) beyond
// the bounds; empty when it is within them.
QString boundsRefusal(const QString& count, const CountBounds& bounds);
// The bounds of a row under the stored system configuration.
CountBounds countBoundsOf(const StockCheckInfoEntity& row);

// snEnabled 0: no serial numbers; 2: strict (count and serial numbers must
// agree); other values above 0: loose (a difference is only noted). Full-width
// digits are read as digits.
CountOutcome checkCount(const QString& text, int snEnabled, int serialCount, const CountBounds& bounds = {});

// The row's counted state after its field holds `text` (and `checkQty` the
// count read from it): a row without a text is not counted.
struct CountedState {
    bool checked = false;
    std::optional<core::Decimal> checkQty;
    std::optional<core::Decimal> adjustQty; // none while the row has no stock to compare with
};
CountedState buildQty(const QString& text, const std::optional<core::Decimal>& checkQty,
                      const std::optional<core::Decimal>& stockQty);

// The body of one page request of the goods table.
StockCheckInfosRequestEntity tablePageRequest(int pageIndex, const QString& checkId, CheckTableType mode, bool scanFlag,
                            const std::optional<QString>& ktypeId);

// What a tap on a row's clear icon does.
struct DeleteDecision {
    enum class Kind {
        refused,    // the whole-warehouse mode keeps every goods
        row,        // the one row by its detail id
        whole,      // every row of the stocktaking by its id
        nothing,    // a row the back end has not stored yet
    };
    Kind kind = Kind::nothing;
    QString message; // refused: the error toast
};
// The whole stocktaking goes only when the table holds all of it: one row at
// most, no page left to load and no scan filter narrowing the list.
DeleteDecision deleteDecision(CheckTableType mode, int loadedRows, bool hasMore, bool scanFlag,
                              const QString& detailId);

inline const QString kDeleteRowQuestion = QStringLiteral("确定删除该商品吗？");
inline const QString kDeleteWholeQuestion = QStringLiteral("删除后将清空本次盘点的全部商品，确定删除吗？");

} // namespace stock
