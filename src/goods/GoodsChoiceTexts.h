#pragma once

#include "model/item/PtypeListModel.h"

#include <QString>

namespace goods {

// How the goods choice lists and dialogs write a goods record.
class GoodsChoiceTexts {
public:
    // "￥" and the price as a plain number; "￥0" without a price.
    static QString price(const model::PtypeListModel& record);
    // The unit's name; "-" without a unit (or a unit without a name).
    static QString unitOrDash(const model::PtypeListModel& record);
    // The stock in the record's unit with the till's quantity places; "0"
    // for goods of category 1 and without a stock.
    static QString stock(const model::PtypeListModel& record);
    // The SKU's property value names joined with ":" (empty names keep
    // their separator).
    static QString properties(const model::PtypeListModel& record);
};

} // namespace goods
