/*
 * Reads and writes one goods row of a promotion, promoted goods and gifts alike, through a single
 * field table. fromMap fills the record and toJson writes it from the same rows, so a new member
 * needs a row here or it is silently left out both ways. The conversions of a row into a gift line
 * or coupon work on the members filled here.
 */
#include "model/promotion/PromotionPtype.h"

#include "core/Fields.h"

namespace model {

using core::Json;
namespace f = core::fields;

namespace {

// Numbers keep their JSON kind; the parts of a combo must be objects.
const auto& promotionRowFields()
{
    using P = PromotionPtype;
    // The order of the rows is the order of the written keys, so a new row changes the wire order
    // unless it goes last. No row is required, hence an empty object is a valid goods row.
    // "comboDetail" gets its own reader, objectRecords, and when missing becomes an empty list
    // rather than staying absent.
    static const auto table = f::table(
        f::field("id", &P::id), f::field("costMode", &P::costMode), f::field("profileId", &P::profileId),
        f::field("fullbarcode", &P::fullbarcode), f::field("skuBarcode", &P::skuBarcode),
        f::field("fullname", &P::fullname), f::field("valueTypeName", &P::valueTypeName),
        f::field("protectDays", &P::protectDays), f::field("stockQty", &P::stockQty), f::field("weight", &P::weight),
        f::field("weightUnit", &P::weightUnit), f::field("pcategory", &P::pcategory),
        f::field("promotionId", &P::promotionId), f::field("ptypeGroup", &P::ptypeGroup),
        f::field("ptypeId", &P::ptypeId), f::field("pid", &P::pid), f::field("ptypeName", &P::ptypeName),
        f::field("usercode", &P::usercode), f::field("shortname", &P::shortname), f::field("standard", &P::standard),
        f::field("ptypeType", &P::ptypeType), f::field("promotionPtypeType", &P::promotionPtypeType),
        f::field("skuId", &P::skuId), f::field("propertyName", &P::propertyName),
        f::field("retailPrice", &P::retailPrice), f::field("unitName", &P::unitName), f::field("unitId", &P::unitId),
        f::field("unitRate", &P::unitRate), f::field("preferential", &P::preferential),
        f::field("strategyId", &P::strategyId), f::field("createTime", &P::createTime),
        f::field("updateTime", &P::updateTime), f::field("combo", &P::combo),
        f::field("batchEnabled", &P::batchEnabled), f::field("batchNo", &P::batchNo),
        f::field("snEnabled", &P::snEnabled), f::field("rowindex", &P::rowindex),
        f::field("currentPrice", &P::currentPrice), f::field("qty", &P::qty), f::field("picUrl", &P::picUrl),
        f::field("changeCount", &P::changeCount), f::field("propId1", &P::propId1), f::field("propId2", &P::propId2),
        f::field("propName1", &P::propName1), f::field("propName2", &P::propName2),
        f::field("propvalueName1", &P::propvalueName1), f::field("propvalueName2", &P::propvalueName2),
        f::field("propvalueId1", &P::propvalueId1), f::field("propvalueId2", &P::propvalueId2),
        f::field("skuPrice", &P::skuPrice), f::field("price", &P::price), f::field("ofullNames", &P::ofullNames),
        f::field("validFullName", &P::validFullName), f::field("validType", &P::validType),
        f::field("validValue", &P::validValue),
        f::field("comboDetail", &P::comboDetail)
            .orElse(std::vector<PtypeListModel>{})
            .with(f::objectRecords<PtypeListModel>, nullptr));
    return table;
}

} // namespace

PromotionPtype PromotionPtype::fromMap(const Json& map)
{
    // Called without the closing true that the promotion's reader passes, so a null row is
    // refused, and the promotion holding it cannot be read either.
    return f::readNew<PromotionPtype>(promotionRowFields(), map, "promotion goods row");
}

// A row read without "comboDetail" is written with an empty array, so the output can hold more
// than the input did.
Json PromotionPtype::toJson() const { return f::write(promotionRowFields(), *this); }

} // namespace model
