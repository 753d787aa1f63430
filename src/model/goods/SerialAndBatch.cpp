/*
 * Turns serial numbers, SKU property values and batches into records and back to JSON, and puts a
 * chosen batch on a goods line. Reading and writing a record go through one field table, so a key
 * added there serves both directions; the batch query line is only written. A line can be tested
 * with needsBatch, turned into a query line by forLine under a key such as rowKeys makes, and
 * given the answer or a row of the batch list by applyTo. The tables are built on first use and
 * then only read.
 */
#include "model/goods/GoodsDetailDto.h"
#include "model/goods/PtypeBatchDto.h"
#include "model/goods/PtypePropDto.h"
#include "model/goods/PtypeSerialNoDto.h"
#include "model/goods/GoodsFields.h"

#include "core/StringUtil.h"

#include <QHash>

namespace model {

namespace f = core::fields;
namespace gf = goodsfields;

// ---- serial numbers ----

namespace {

using S = PtypeSerialNoDto;

const auto& serialFields()
{
    // Default for the three dates. It must stand before the table, whose initialiser uses it.
    // Through it an object without dates gives set but empty texts, not unset ones.
    static const QString none;
    // The stock mark falls back to false although the member itself starts as true: {"inTheStock":
    // true} gives true and {} gives false.
    static const auto table = f::table(
        // The warehouse also comes misspelt "ktupeId" from some writers: both
        // are read, so a copy of such a record keeps its warehouse.
        f::field("batchNo", &S::batchNo), gf::orFrom(f::field("ktypeId", &S::ktypeId), "ktupeId"),
        f::field("kfullname", &S::kfullname),
        f::field("detailId", &S::detailId), f::field("inoutId", &S::inoutId),
        f::field("inoutDetailId", &S::inoutDetailId), f::field("completed", &S::completed), f::field("id", &S::id),
        f::field("memo", &S::memo), f::field("profileId", &S::profileId), f::field("ptypeId", &S::ptypeId),
        f::field("snno", &S::snno), f::field("sn1", &S::sn1), f::field("sn2", &S::sn2),
        f::field("produceDate", &S::produceDate).orElse(none), f::field("expireDate", &S::expireDate).orElse(none),
        f::field("billDate", &S::billDate).orElse(none), f::field("snMemo", &S::snMemo),
        // Older answers name the stock mark "inTheStock".
        gf::orFrom(f::field("isInTheStock", &S::isInTheStock).orElse(false), "inTheStock"));
    return table;
}

} // namespace

PtypeSerialNoDto PtypeSerialNoDto::fromMap(const core::Json& map)
{
    // The last argument accepts null, which gives an untouched record, so its stock mark stays
    // true, unlike that of an empty object.
    return f::readNew<PtypeSerialNoDto>(serialFields(), map, "serial number", true);
}

core::Json PtypeSerialNoDto::toJson() const { return core::fields::write(serialFields(), *this); }

// Sets the code, the batch number and the stock mark only. The dates stay unset here, where
// fromMap makes them empty texts, and batchNo counts as set even when the line's number is empty.
PtypeSerialNoDto PtypeSerialNoDto::scanned(const QString& code, const QString& lineBatchNo)
{
    PtypeSerialNoDto s;
    s.snno = code;
    s.batchNo = lineBatchNo;
    s.isInTheStock = true;
    return s;
}

// ---- property values ----

namespace {

using P = PtypePropDto;

// Read from the lower-case spelling first, written in the other.
const auto& propFields()
{
    // With both spellings present the lower-case one wins: "propvalueId" 7 beside "propValueId" 8
    // gives 7, written back as "propValueId". As reading falls back to that spelling, the output
    // of toJson can be read again.
    static const auto table = f::table(f::field("propIndex", &P::propIndex),
                                       gf::preferring("propvalueId", f::field("propValueId", &P::propvalueId)),
                                       gf::preferring("propvalueName", f::field("propValueName", &P::propvalueName)));
    return table;
}

} // namespace

PtypePropDto PtypePropDto::fromMap(const core::Json& map)
{
    return f::readNew<PtypePropDto>(propFields(), map, "property value", true);
}

core::Json PtypePropDto::toJson() const { return core::fields::write(propFields(), *this); }

// Must agree with operator==, which compares the id alone. Two values without an id are equal, so
// they need one common hash, here 0; mixing in the name or index would give equal values different
// hashes.
std::size_t PtypePropDto::hashCode() const { return propvalueId ? qHash(*propvalueId) : 0; }

// ---- batches ----

namespace {

using B = PtypeBatchDto;

const auto& batchFields()
{
    // A cost price of 5.0 is read, 5 is refused. The batch list rows share many of these keys
    // under other rules: their quantities have no fractional mark and their stockTotal is a text,
    // so the two tables can't replace each other.
    static const auto table = f::table(
        f::field("batchId", &B::batchId), f::field("inventoryFlag", &B::inventoryFlag),
        f::field("comboRowId", &B::comboRowId), f::field("ktypeId", &B::ktypeId), f::field("kfullname", &B::kfullname),
        f::field("costPrice", &B::costPrice).fractional(), f::field("batchPrice", &B::batchPrice).fractional(),
        f::field("ptypeId", &B::ptypeId), f::field("skuId", &B::skuId), f::field("batchNo", &B::batchNo),
        f::field("produceDate", &B::produceDate), f::field("expireDate", &B::expireDate),
        f::field("stockQty", &B::stockQty).fractional(), f::field("qty", &B::qty).fractional(),
        f::field("stockSubQty", &B::stockSubQty).fractional(), f::field("subUnitName", &B::subUnitName),
        f::field("unitQty", &B::unitQty).fractional(), f::field("stockPrice", &B::stockPrice).fractional(),
        f::field("stockTotal", &B::stockTotal).fractional(), f::field("protectDays", &B::protectDays),
        f::field("batchTime", &B::batchTime), f::field("costId", &B::costId),
        f::field("sendQty", &B::sendQty).fractional(), f::field("batchSendQty", &B::batchSendQty).fractional(),
        f::field("groupName", &B::groupName), f::field("enabled", &B::enabled),
        f::field("inventoryQty", &B::inventoryQty).fractional());
    return table;
}

} // namespace

PtypeBatchDto PtypeBatchDto::fromJson(const core::Json& map)
{
    return f::readNew<PtypeBatchDto>(batchFields(), map, "batch");
}

core::Json PtypeBatchDto::toJson() const { return f::write(batchFields(), *this); }

// Overwrites all six values even when the batch lacks them, so nothing of an earlier batch stays:
// a missing price becomes 0 and missing dates become unset. Quantity and serial numbers are left
// alone, unlike in GoodsBatchDto::applyTo.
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
    using Q = PtypeBatchParamQtyDetailDto;
    // "count" has no member behind it: the writer returns the constant, and the reader is null
    // because this record is never read from JSON here.
    static const auto table = f::table(
        f::field("comboRowId", &Q::comboRowId), f::field("ptypeId", &Q::ptypeId),
        f::custom<Q>("count", nullptr, [](const Q&) { return core::Json(1.0); }), f::field("skuId", &Q::skuId),
        f::field("protectDays", &Q::protectDays), f::field("costMode", &Q::costMode));
    return f::write(table, *this);
}

// The row key comes from the caller and should differ for each line of a query, since the answer
// names its line only by this key in comboRowId.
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

// Keys follow the order of the lines: start 1000 and count 3 give "1001", "1002", "1003". A count
// of zero or less gives an empty list.
std::vector<QString> PtypeBatchParamQtyDetailDto::rowKeys(long long startMs, int count)
{
    std::vector<QString> keys;
    // A negative count cast to size_t would become a huge size and make reserve throw, so it is
    // cut to 0 first.
    keys.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 1; i <= count; ++i)
        keys.push_back(QString::number(startMs + i));
    return keys;
}

namespace {

using G = GoodsBatchDto;

const auto& batchRowFields()
{
    static const auto table = f::table(
        f::field("batchId", &G::batchId), f::field("comboRowId", &G::comboRowId), f::field("ktypeId", &G::ktypeId),
        f::field("ptypeId", &G::ptypeId), f::field("skuId", &G::skuId), f::field("batchNo", &G::batchNo),
        f::field("produceDate", &G::produceDate), f::field("expireDate", &G::expireDate),
        f::field("stockQty", &G::stockQty), f::field("batchSendQty", &G::batchSendQty),
        f::field("inventoryQty", &G::inventoryQty), f::field("unitQty", &G::unitQty),
        f::field("batchPrice", &G::batchPrice).fractional(), f::field("stockPrice", &G::stockPrice).fractional(),
        f::field("stockTotal", &G::stockTotal), f::field("protectDays", &G::protectDays),
        f::field("batchTime", &G::batchTime), f::field("costId", &G::costId));
    return table;
}

} // namespace

GoodsBatchDto GoodsBatchDto::fromJson(const core::Json& map)
{
    return f::readNew<GoodsBatchDto>(batchRowFields(), map, "batch row");
}

core::Json GoodsBatchDto::toJson() const { return f::write(batchRowFields(), *this); }

void GoodsBatchDto::applyTo(GoodsDetailDto& line) const
{
    line.setBatchId(batchId);
    line.batchPrice = batchPrice.value_or(core::Decimal());
    line.costId = costId;
    line.batchNo = batchNo.value_or(QString());
    // A missing produce date becomes the empty text here, while a missing expiry date stays unset;
    // PtypeBatchDto::applyTo leaves both unset.
    line.produceDate = produceDate.value_or(QString());
    line.expireDate = expireDate;
    // The row holds whole days and the line a Decimal. A row without shelf life clears the line's
    // value instead of keeping that of the earlier batch.
    line.protectDays = protectDays ? std::optional<core::Decimal>(core::Decimal(*protectDays)) : std::nullopt;
    line.batchInventoryQty = inventoryQty;
    // Only an exact zero is replaced: 0 becomes 1, while 2.5 stays.
    if (line.unitQty.isZero())
        line.unitQty = core::Decimal(1);
    // Serial records carry a batch number of their own, so those gathered before could name
    // another batch. They are dropped even when the same batch is chosen again.
    line.serialNoList.clear();
}

} // namespace model
