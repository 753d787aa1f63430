#pragma once

#include "core/Json.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/goods/PtypeSerialNoDto.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace channel {

// The goods data the back end nests under a row's "ptype". All five keys are
// required with their kinds.
class BillChannelTaskDetailPtype {
public:
    QString fullName;
    QString picUrl;
    long long snEnabled = 0; // above 0: the goods carry serial numbers
    bool batchenabled = false;
    long long costMode = 0; // 1: batch and serial numbers of the row may not be edited

    // Throws core::JsonReadError on a missing, null or mistyped key.
    static BillChannelTaskDetailPtype fromMap(const core::Json& map);
};

// One goods row of a channel order: a goods line with the warehouse task's
// ids and quantities, the goods data and a saved copy of the batch and serial
// numbers.
//
// The goods line's batchNo and serialNoList are the working pair that the
// batch and serial dialog edits; batchno and serialNo are the saved pair.
// Right after reading both hold the same values.
class BillChannelTaskDetail : public model::GoodsDetailDto {
public:
    QString warehouseTaskDetailId = QStringLiteral("0");
    QString warehouseTaskId = QStringLiteral("0");
    QString batchno; // saved batch number
    std::vector<model::PtypeSerialNoDto> serialNo; // saved serial numbers
    std::optional<QString> batchId;
    core::Json checkQty = "0"; // carried as read
    core::Json finishQty = "0"; // carried as read
    // The row's own bill date; a row read without one keeps none and sends
    // null back, never a date the till made up.
    std::optional<QString> billDate;
    std::optional<BillChannelTaskDetailPtype> ptype;

    std::unique_ptr<model::GoodsDetailDto> clone() const override
    {
        return std::make_unique<BillChannelTaskDetail>(*this);
    }
    // The row keeps its batch id in a field of its own.
    std::optional<QString> getBatchId() const override { return batchId; }
    void setBatchId(const std::optional<QString>& id) override { batchId = id; }

    // Reads the goods line, then the row's own keys, which replace the goods
    // line's batch, serial numbers, amounts, combo flag and goods data.
    // Throws core::JsonReadError on a value of the wrong kind (and whatever
    // the goods-line reader refuses).
    static BillChannelTaskDetail fromMap(const core::Json& map);
    // The goods line's object with the row's keys set: batchno (saved),
    // serialNo (the working serial numbers), batchId, the task ids and
    // quantities and billDate. A key the goods line already writes keeps its
    // place; the others follow in that order.
    core::Json toJson() const;

    // The cashier accepted the dialog: the working pair becomes the saved
    // pair, as a copy (a later edit of the working list cannot reach it).
    void confirmBatchAndSerials();
    // The cashier cancelled it: the working pair is set back from the saved pair.
    void restoreBatchAndSerials();
};

} // namespace channel
