#pragma once

#include "core/Decimal.h"
#include "core/JsonFwd.h"

#include <QString>

namespace stock {

// The store's ids the goods choice searches with.
struct ChoiceStore {
    QString btypeId;
    QString otypeId;
    QString ktypeId;
};

// The goods search of one page of the choice, the search text as typed.
core::Json choiceSearchRequest(const ChoiceStore& store, const QString& filterValue);

// A line of the choice from one goods record of the search answer (JSON
// form); goods without SKU or unit give empty texts for them.
core::Json choiceLine(const core::Json& goods);

// The query of a click: only the clicked goods.
core::Json choiceQuery(const core::Json& line, const QString& ktypeId);

// The stock a line shows: "0", or the count without trailing zeros.
QString choiceStockText(const core::Decimal& stock);

} // namespace stock
