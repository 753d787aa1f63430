/*
 * Converts one stock row between JSON and a StockStatisticsDto through a single field table, which
 * ties each key to a member and carries its reading rule. fromMap and toJson both go through that
 * table, so a changed entry affects reading and writing together, except where it is marked
 * writeOnly. The table is built once and then shared unchanged by later calls. The members
 * ktypeFullname and sourceMap have no entry in it, so neither direction touches them.
 */
#include "model/report/StockStatisticsDto.h"

#include "core/Fields.h"
#include "model/convert/JsonConvert.h"

namespace model {

namespace f = core::fields;
using core::Json;

namespace {

// The return type is deduced from the table, so this definition has to stay above fromMap and
// toJson, which call it.
const auto& stockStatisticsFields()
{
    using R = StockStatisticsDto;
    // Keys that differ only in case, such as pFullname and pFullName or userCode and usercode, are
    // separate entries with separate members, so one does not fill the other. An orElse value
    // applies to reading only and can differ from the member's own initial value: an object
    // without brandName and qty reads as "无" and "0", while a default-constructed record has an
    // empty brandName and no qty at all.
    static const auto table = f::table(f::field("batchno", &R::batchno).lenient().orElse(QString()),
        f::field("brand", &R::brand).lenient().orElse(QString()),
        f::field("brandName", &R::brandName).lenient().orElse(QStringLiteral("无")),
        f::field("costPrice", &R::costPrice), f::field("estimatedCostPrice", &R::estimatedCostPrice),
        f::field("estimatedCostTotal", &R::estimatedCostTotal), f::field("expireDate", &R::expireDate).writeOnly(),
        f::field("expireToDays", &R::expireToDays).lenient().orElse(QStringLiteral("")),
        f::field("fullBarCode", &R::fullBarCode).lenient().orElse(QString()),
        f::field("fullbarcode", &R::fullbarcode).lenient().orElse(QStringLiteral("")),
        f::field("ktypeId", &R::ktypeId).lenient(), f::field("memo", &R::memo).lenient().orElse(QStringLiteral("无")),
        f::field("pFullname", &R::pFullname).lenient().orElse(QString()),
        f::field("pFullName", &R::pFullName).lenient().orElse(QString()), f::field("pUrl", &R::pUrl).lenient(),
        f::field("picUrl", &R::picUrl).lenient(), f::field("price", &R::price).lenient(),
        f::field("produceDate", &R::produceDate).writeOnly(),
        f::field("propNames", &R::propNames).lenient().orElse(QString()),
        f::field("propValues", &R::propValues).lenient().orElse(QString()),
        f::field("ptypeArea", &R::ptypeArea).lenient(), f::field("ptypeId", &R::ptypeId).lenient(),
        f::field("ptypeMemo", &R::ptypeMemo).lenient().orElse(QStringLiteral("无")),
        f::field("ptypeType", &R::ptypeType).lenient(), f::field("ptypeTypeId", &R::ptypeTypeId).lenient(),
        f::field("saleStockQty", &R::saleStockQty),
        f::field("sellByDates", &R::sellByDates).lenient().orElse(QString()),
        f::field("shortName", &R::shortName).lenient().orElse(QString()),
        f::field("shortname", &R::shortname).lenient().orElse(QString()), f::field("skuId", &R::skuId).lenient(),
        f::field("ptypeSkuId", &R::ptypeSkuId).lenient(), f::field("sn1", &R::sn1).lenient(),
        f::field("sn2", &R::sn2).lenient(), f::field("sn_memo", &R::sn_memo).lenient().orElse(QStringLiteral("无")),
        f::field("snno", &R::snno).lenient().orElse(QString()),
        f::field("standard", &R::standard).lenient().orElse(QStringLiteral("无")), converted("status", &R::status),
        f::field("stockAmount", &R::stockAmount).lenient(), f::field("stockQty", &R::stockQty),
        f::field("totalWeight", &R::totalWeight), f::field("unit", &R::unit).lenient(),
        f::field("unit2", &R::unit2).lenient(), f::field("unit2Qty", &R::unit2Qty).lenient(),
        f::field("unit3", &R::unit3).lenient(), f::field("unit3Qty", &R::unit3Qty).lenient(),
        f::field("unitName", &R::unitName).lenient().orElse(QString()),
        f::field("unitRelation", &R::unitRelation).lenient(),
        f::field("unitRelationQty", &R::unitRelationQty).lenient(), f::field("userCode", &R::userCode).lenient(),
        f::field("usercode", &R::usercode).lenient(), f::field("weight", &R::weight),
        f::field("snenabled", &R::snenabled).lenient().orElse(0LL), f::field("propenabled", &R::propenabled).lenient(),
        f::field("batchenabled", &R::batchenabled).lenient(), f::field("shelfLife", &R::shelfLife).lenient(),
        f::field("qty", &R::qty).lenient().orElse(QStringLiteral("0")), f::field("total", &R::total).lenient(),
        f::field("ktypeName", &R::ktypeName).lenient(), f::field("batchId", &R::batchId).lenient().orElse(QString()),
        f::field("retailPrice", &R::retailPrice));
    return table;
}

} // namespace

StockStatisticsDto StockStatisticsDto::fromMap(const Json& map)
{
    // A null map skips the reading defaults and gives a default-constructed row, so snenabled has
    // no value there, whereas an empty object reads it as 0.
    return f::readNew<StockStatisticsDto>(stockStatisticsFields(), map, "stock row", true);
}

Json StockStatisticsDto::toJson() const { return f::write(stockStatisticsFields(), *this); }

} // namespace model
