/*
 * Reads a channel order row from JSON and writes it back. The goods line comes first, then a field
 * table lays the row's own keys over it, and last the working batch and serials, the amounts and
 * the goods data are derived. Writing also starts with the goods line and sets the row's keys on
 * top.
 */
#include "channel/BillChannelTaskDetail.h"

#include "core/Fields.h"

namespace channel {

using core::Decimal;
using core::Json;
namespace f = core::fields;

namespace {

// Built on the first call and shared afterwards. No field has a fallback, so one absent key inside
// "ptype" fails the whole row.
const auto& taskPtypeFields()
{
    using P = BillChannelTaskDetailPtype;
    static const auto table = f::table(f::field("fullName", &P::fullName).required(),
                                       f::field("picUrl", &P::picUrl).required(),
                                       f::field("snEnabled", &P::snEnabled).required(),
                                       f::field("batchenabled", &P::batchenabled).required(),
                                       f::field("costMode", &P::costMode).required());
    return table;
}

// A serial list: null elements read as new serial numbers, objects through
// their reader; anything else fails the row.
std::vector<model::PtypeSerialNoDto> taskSerialsOf(const Json* v)
{
    // An absent key or a null list means no serials, unlike a null element inside a list.
    if (!v || v->is_null())
        return {};
    return f::objectRecords<model::PtypeSerialNoDto, true>(*v, "serialNo");
}

// The row's own keys, in the order the writer sets them. serialNo is read
// into the saved list and written from the working one.
const auto& taskRowFields()
{
    using R = BillChannelTaskDetail;
    static const auto table = f::table(
        f::field("batchno", &R::batchno).orElse(QString()),
        f::custom<R>(
            "serialNo", [](const Json* v, R& r) { r.serialNo = taskSerialsOf(v); },
            [](const R& r) { return f::Codec<std::vector<model::PtypeSerialNoDto>>::write(r.serialNoList, {}); }),
        f::field("batchId", &R::batchId),
        f::field("warehouseTaskDetailId", &R::warehouseTaskDetailId).orElse(QStringLiteral("0")),
        f::field("warehouseTaskId", &R::warehouseTaskId).orElse(QStringLiteral("0")),
        f::field("checkQty", &R::checkQty).orElse(Json("0")),
        f::field("finishQty", &R::finishQty).orElse(Json("0")),
        f::field("billDate", &R::billDate));
    return table;
}

Decimal taskNumberOr(const Json& map, const char* key, const Decimal& fallback)
{
    const auto it = map.find(key);
    // Only an absent or null number takes the fallback; a value of the wrong kind still fails in
    // the codec.
    if (it == map.end() || it->is_null())
        return fallback;
    return *f::Codec<Decimal>::read(*it, key, f::Options{});
}

} // namespace

BillChannelTaskDetailPtype BillChannelTaskDetailPtype::fromMap(const Json& map)
{
    return f::readNew<BillChannelTaskDetailPtype>(taskPtypeFields(), map, "ptype");
}

BillChannelTaskDetail BillChannelTaskDetail::fromMap(const Json& map)
{
    if (!map.is_object())
        core::strict::typeError("deliverDetail", "object", map);
    BillChannelTaskDetail row;
    row.buildFromMap(map);
    f::read(taskRowFields(), map, row);

    // Must follow the table read, which fills the saved pair copied here.
    row.batchNo = row.batchno;
    row.serialNoList = row.serialNo; // objects of its own
    const Decimal zeroFractional = Decimal::parseOr0("0.0");
    row.currencyDisedTaxedTotal = taskNumberOr(map, "disedTaxedTotal", zeroFractional);
    row.currencyPrice = taskNumberOr(map, "disedTaxedPrice", zeroFractional);
    row.subQty = taskNumberOr(map, "subQty", Decimal(0));
    const auto combo = map.find("combo");
    row.comboRow = combo != map.end() && !combo->is_null() && core::strict::asBoolean(*combo, "combo");

    const auto ptype = map.find("ptype");
    if (ptype != map.end() && !ptype->is_null())
        row.ptype = BillChannelTaskDetailPtype::fromMap(*ptype);
    // Without goods data these five become empty, false or 0, whatever the goods line reader left
    // in them.
    row.pFullName = row.ptype ? row.ptype->fullName : QString();
    row.picUrl = row.ptype ? row.ptype->picUrl : QString();
    row.batchenabled = row.ptype && row.ptype->batchenabled;
    row.snenabled = row.ptype ? row.ptype->snEnabled : 0;
    row.costMode = row.ptype ? row.ptype->costMode : 0;
    return row;
}

Json BillChannelTaskDetail::toJson() const
{
    Json out = GoodsDetailDto::toJson();
    const Json own = f::write(taskRowFields(), *this);
    for (const auto& [key, value] : own.items())
        out[key] = value; // an existing key keeps its place
    return out;
}

void BillChannelTaskDetail::confirmBatchAndSerials()
{
    // Needed before toJson for an accepted edit: the key batchno is written from the saved field,
    // not from batchNo.
    batchno = batchNo;
    serialNo = serialNoList;
}

void BillChannelTaskDetail::restoreBatchAndSerials()
{
    // The serials matter here too: toJson writes serialNoList, so without this copy cancelled
    // serials would still be sent.
    batchNo = batchno;
    serialNoList = serialNo;
}

} // namespace channel
