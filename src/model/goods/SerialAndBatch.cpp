#include "model/goods/GoodsDetailDto.h"
#include "model/goods/PtypeBatchDto.h"
#include "model/goods/PtypePropDto.h"
#include "model/goods/PtypeSerialNoDto.h"
#include "model/json/Wire.h"

#include "core/StringUtil.h"

#include <QHash>

#define SERIAL_FIELDS(F)                                                                                              \
    F(batchNo) F(ktypeId) F(kfullname) F(detailId) F(inoutId) F(inoutDetailId) F(completed) F(id) F(memo)              \
    F(profileId) F(ptypeId) F(snno) F(sn1) F(sn2) F(produceDate) F(expireDate) F(billDate) F(snMemo) F(isInTheStock)

#define PTYPE_BATCH_FIELDS(F)                                                                                         \
    F(P, batchId) F(P, inventoryFlag) F(P, comboRowId) F(P, ktypeId) F(P, kfullname) F(FR, costPrice)                  \
    F(FR, batchPrice) F(P, ptypeId) F(P, skuId) F(P, batchNo) F(P, produceDate) F(P, expireDate) F(FR, stockQty)       \
    F(FR, qty) F(FR, stockSubQty) F(P, subUnitName) F(FR, unitQty) F(FR, stockPrice) F(FR, stockTotal)                 \
    F(P, protectDays) F(P, batchTime) F(P, costId) F(FR, sendQty) F(FR, batchSendQty) F(P, groupName) F(P, enabled)    \
    F(FR, inventoryQty)

#define GOODS_BATCH_FIELDS(F)                                                                                         \
    F(P, batchId) F(P, comboRowId) F(P, ktypeId) F(P, ptypeId) F(P, skuId) F(P, batchNo) F(P, produceDate)             \
    F(P, expireDate) F(P, stockQty) F(P, batchSendQty) F(P, inventoryQty) F(P, unitQty) F(FR, batchPrice)              \
    F(FR, stockPrice) F(P, stockTotal) F(P, protectDays) F(P, batchTime) F(P, costId)

namespace model {

using namespace wire;

// ---- serial numbers ----

PtypeSerialNoDto PtypeSerialNoDto::fromMap(const core::Json& map)
{
    PtypeSerialNoDto s;
    if (map.is_null())
        return s;
    requireObject(map, "serial number");
    get(map, "batchNo", s.batchNo);
    get(map, "ktypeId", s.ktypeId);
    get(map, "kfullname", s.kfullname);
    get(map, "detailId", s.detailId);
    get(map, "inoutId", s.inoutId);
    get(map, "inoutDetailId", s.inoutDetailId);
    get(map, "completed", s.completed);
    get(map, "id", s.id);
    get(map, "memo", s.memo);
    get(map, "profileId", s.profileId);
    get(map, "ptypeId", s.ptypeId);
    get(map, "snno", s.snno);
    get(map, "sn1", s.sn1);
    get(map, "sn2", s.sn2);
    s.produceDate = textOr(map, "produceDate", QString());
    s.expireDate = textOr(map, "expireDate", QString());
    s.billDate = textOr(map, "billDate", QString());
    get(map, "snMemo", s.snMemo);
    auto inStock = optBool(map, "isInTheStock");
    if (!inStock)
        inStock = optBool(map, "inTheStock");
    s.isInTheStock = inStock.value_or(false);
    return s;
}

core::Json PtypeSerialNoDto::toJson() const
{
    core::Json json_ = core::Json::object();
    SERIAL_FIELDS(MODEL_WIRE_PUT)
    return json_;
}

PtypeSerialNoDto PtypeSerialNoDto::scanned(const QString& code, const QString& lineBatchNo)
{
    PtypeSerialNoDto s;
    s.snno = code;
    s.batchNo = lineBatchNo;
    s.isInTheStock = true;
    return s;
}

// ---- property values ----

PtypePropDto PtypePropDto::fromMap(const core::Json& map)
{
    PtypePropDto p;
    if (map.is_null())
        return p;
    requireObject(map, "property value");
    p.propIndex = any(map, "propIndex");
    p.propvalueId = optText(map, "propvalueId");
    if (!p.propvalueId)
        p.propvalueId = optText(map, "propValueId");
    p.propvalueName = optText(map, "propvalueName");
    if (!p.propvalueName)
        p.propvalueName = optText(map, "propValueName");
    return p;
}

core::Json PtypePropDto::toJson() const
{
    core::Json j = core::Json::object();
    j["propIndex"] = propIndex;
    j["propValueId"] = text(propvalueId);
    j["propValueName"] = text(propvalueName);
    return j;
}

std::size_t PtypePropDto::hashCode() const { return propvalueId ? qHash(*propvalueId) : 0; }

// ---- batches ----

PtypeBatchDto PtypeBatchDto::fromJson(const core::Json& map)
{
    requireObject(map, "batch");
    PtypeBatchDto rec_;
    const core::Json& map_ = map;
    PTYPE_BATCH_FIELDS(MODEL_WIRE_GET_K)
    return rec_;
}

core::Json PtypeBatchDto::toJson() const
{
    core::Json json_ = core::Json::object();
    PTYPE_BATCH_FIELDS(MODEL_WIRE_PUT_K)
    return json_;
}

void PtypeBatchDto::applyTo(GoodsDetailDto& line) const
{
    line.batchNo = batchNo.value_or(QString());
    line.setBatchId(batchId);
    line.batchPrice = batchPrice.value_or(core::Decimal());
    line.costId = costId;
    line.produceDate = produceDate;
    line.expireDate = expireDate;
}

core::Json PtypeBatchParamQtyDetailDto::toJson() const
{
    core::Json j = core::Json::object();
    j["comboRowId"] = text(comboRowId);
    j["ptypeId"] = text(ptypeId);
    j["count"] = 1.0;
    j["skuId"] = text(skuId);
    j["protectDays"] = num(protectDays);
    j["costMode"] = integer(costMode);
    return j;
}

PtypeBatchParamQtyDetailDto PtypeBatchParamQtyDetailDto::forLine(const GoodsDetailDto& line, const QString& rowKey)
{
    PtypeBatchParamQtyDetailDto q;
    q.comboRowId = rowKey;
    q.ptypeId = line.ptypeId;
    q.skuId = line.skuId;
    q.protectDays = line.protectDays;
    q.costMode = line.costMode;
    return q;
}

bool PtypeBatchParamQtyDetailDto::needsBatch(const GoodsDetailDto& line)
{
    return !line.isComboRow() && line.batchenabled && core::StringUtil::isEmpty(line.getBatchId());
}

std::vector<QString> PtypeBatchParamQtyDetailDto::rowKeys(long long startMs, int count)
{
    std::vector<QString> keys;
    keys.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 1; i <= count; ++i)
        keys.push_back(QString::number(startMs + i));
    return keys;
}

GoodsBatchDto GoodsBatchDto::fromJson(const core::Json& map)
{
    requireObject(map, "batch row");
    GoodsBatchDto rec_;
    const core::Json& map_ = map;
    GOODS_BATCH_FIELDS(MODEL_WIRE_GET_K)
    return rec_;
}

core::Json GoodsBatchDto::toJson() const
{
    core::Json json_ = core::Json::object();
    GOODS_BATCH_FIELDS(MODEL_WIRE_PUT_K)
    return json_;
}

void GoodsBatchDto::applyTo(GoodsDetailDto& line) const
{
    line.setBatchId(batchId);
    line.batchPrice = batchPrice.value_or(core::Decimal());
    line.costId = costId;
    line.batchNo = batchNo.value_or(QString());
    line.produceDate = produceDate.value_or(QString());
    line.expireDate = expireDate;
    line.protectDays = protectDays ? std::optional<core::Decimal>(core::Decimal(*protectDays)) : std::nullopt;
    line.batchInventoryQty = inventoryQty;
    if (line.unitQty.isZero())
        line.unitQty = core::Decimal(1);
    line.serialNoList.clear();
}

} // namespace model
