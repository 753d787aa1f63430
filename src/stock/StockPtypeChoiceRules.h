#pragma once

#include "core/Decimal.h"
#include "model/page/SmallRequests.h"
#include "stock/StocktakingRecords.h"

#include <QString>

namespace model {
class PtypeListModel;
}
namespace settings {
struct StoreInfo;
}

namespace stock {

// The goods search of one page of the choice over the store's warehouse, the
// search text as typed.
model::BillPtypeRequest choiceSearchRequest(const settings::StoreInfo& store, const QString& filterValue);

// A line of the choice from one goods record of the search; goods without
// SKU or unit give empty texts for them, goods without a quantity no stock.
StockCheckInfoEntity choiceLine(const model::PtypeListModel& goods);

// The stock a line shows: "0", or the count without trailing zeros.
QString choiceStockText(const std::optional<core::Decimal>& stock);

} // namespace stock
