#pragma once

#include "core/Json.h"

#include <QString>
#include <optional>

namespace model {

// One goods row of a stock-distribution answer. Read leniently: a value of
// another scalar type converts where it can; a missing or null key reads as
// the reading default (several texts read as "无"), while a record made
// empty has empty texts and no values. "expireDate" and "produceDate" are
// written, never read.
class StockStatisticsDto {
public:
    QString batchno;
    QString brand;
    QString brandName;
    core::Json costPrice;
    core::Json estimatedCostPrice;
    core::Json estimatedCostTotal;
    QString expireDate;
    std::optional<QString> expireToDays;
    QString fullBarCode;
    std::optional<QString> fullbarcode = QString();
    std::optional<QString> ktypeId;
    QString memo;
    QString pFullname;
    QString pFullName;
    std::optional<QString> pUrl;
    std::optional<QString> picUrl;
    std::optional<QString> price;
    QString produceDate;
    QString propNames;
    QString propValues;
    std::optional<QString> ptypeArea;
    std::optional<QString> ptypeId;
    QString ptypeMemo;
    std::optional<QString> ptypeType;
    std::optional<QString> ptypeTypeId;
    core::Json saleStockQty;
    QString sellByDates;
    QString shortName;
    QString shortname;
    std::optional<QString> skuId;
    std::optional<QString> ptypeSkuId;
    std::optional<QString> sn1;
    std::optional<QString> sn2;
    QString sn_memo;
    QString snno;
    QString standard;
    std::optional<QString> status;
    std::optional<long long> stockAmount;
    core::Json stockQty;
    core::Json totalWeight;
    std::optional<QString> unit;
    std::optional<QString> unit2;
    std::optional<long long> unit2Qty;
    std::optional<QString> unit3;
    std::optional<long long> unit3Qty;
    QString unitName;
    std::optional<QString> unitRelation;
    std::optional<QString> unitRelationQty;
    std::optional<QString> userCode;
    std::optional<QString> usercode;
    core::Json weight;
    std::optional<long long> snenabled;
    bool propenabled = false;
    bool batchenabled = false;
    long long shelfLife = 0;
    std::optional<QString> qty;
    std::optional<QString> total;
    std::optional<QString> ktypeName;
    QString batchId;
    core::Json retailPrice;

    // Never read from or written to JSON: the warehouse name of a
    // distribution row, and the answer row exactly as received (with its
    // "<ktypeId>_inventoryQty" quantities).
    std::optional<QString> ktypeFullname;
    std::optional<core::Json> sourceMap;

    // Null or a missing map gives a record made empty; anything else but an
    // object fails.
    static StockStatisticsDto fromMap(const core::Json& map);
    static StockStatisticsDto fromMap(const core::Json* map) { return map ? fromMap(*map) : StockStatisticsDto(); }
    // The 60 keys in order, none as null.
    core::Json toJson() const;
};

} // namespace model
