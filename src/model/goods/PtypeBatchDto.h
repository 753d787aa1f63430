#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include <QString>
#include <optional>
#include <vector>

namespace model {

class GoodsDetailDto;

// A batch with its stock, the back end's answer to the batch query.
class PtypeBatchDto {
public:
    std::optional<QString> batchId;
    std::optional<QString> inventoryFlag;
    std::optional<QString> comboRowId; // the query line's row key it answers
    std::optional<QString> ktypeId;
    std::optional<QString> kfullname;
    std::optional<core::Decimal> costPrice;  // fractional on the wire
    std::optional<core::Decimal> batchPrice; // fractional
    std::optional<QString> ptypeId;
    std::optional<QString> skuId;
    std::optional<QString> batchNo;
    std::optional<QString> produceDate;
    std::optional<QString> expireDate;
    std::optional<core::Decimal> stockQty;    // fractional
    std::optional<core::Decimal> qty;         // fractional
    std::optional<core::Decimal> stockSubQty; // fractional
    std::optional<QString> subUnitName;
    std::optional<core::Decimal> unitQty;    // fractional
    std::optional<core::Decimal> stockPrice; // fractional
    std::optional<core::Decimal> stockTotal; // fractional
    std::optional<long long> protectDays;
    std::optional<QString> batchTime;
    std::optional<QString> costId;
    std::optional<core::Decimal> sendQty;      // fractional
    std::optional<core::Decimal> batchSendQty; // fractional
    std::optional<QString> groupName;
    std::optional<bool> enabled;
    std::optional<core::Decimal> inventoryQty; // fractional

    // Fails on a whole JSON number in a fractional field (5, not 5.0).
    static PtypeBatchDto fromJson(const core::Json& map);
    core::Json toJson() const; // 27 keys

    // Puts the batch on its goods line: batch number ("" when empty), batch
    // id (through the line's setter), batch price (0 when empty), cost
    // record and the two dates.
    void applyTo(GoodsDetailDto& line) const;
};

// One line of the batch stock query.
class PtypeBatchParamQtyDetailDto {
public:
    QString comboRowId;
    QString ptypeId;
    std::optional<QString> skuId;
    std::optional<core::Decimal> protectDays;
    long long costMode = 0;

    core::Json toJson() const; // 6 keys; "count" is always 1.0

    static PtypeBatchParamQtyDetailDto forLine(const GoodsDetailDto& line, const QString& rowKey);
    // A line that needs the query: not a combo row, kept by batch and
    // without a batch yet.
    static bool needsBatch(const GoodsDetailDto& line);
    // The row keys of one query over `count` lines: start+1, start+2, ...
    // as decimal texts (start is the time in milliseconds).
    static std::vector<QString> rowKeys(long long startMs, int count);
};

// A batch row of the batch list of the binding screens.
class GoodsBatchDto {
public:
    std::optional<QString> batchId;
    std::optional<QString> comboRowId;
    std::optional<QString> ktypeId;
    std::optional<QString> ptypeId;
    std::optional<QString> skuId;
    std::optional<QString> batchNo;
    std::optional<QString> produceDate;
    std::optional<QString> expireDate;
    std::optional<core::Decimal> stockQty;
    std::optional<core::Decimal> batchSendQty;
    std::optional<core::Decimal> inventoryQty;
    std::optional<core::Decimal> unitQty;
    std::optional<core::Decimal> batchPrice; // fractional
    std::optional<core::Decimal> stockPrice; // fractional
    std::optional<QString> stockTotal;       // a text on the wire
    std::optional<long long> protectDays;
    std::optional<QString> batchTime;
    std::optional<QString> costId;

    static GoodsBatchDto fromJson(const core::Json& map);
    core::Json toJson() const; // 18 keys

    // Binds the chosen batch row to its line: batch id, price, cost record,
    // number, dates, shelf life and batch inventory; a line without quantity
    // gets 1, and its serial numbers are cleared.
    void applyTo(GoodsDetailDto& line) const;
};

} // namespace model
