/*
 * Turns the JSON of a card's goods row into a record and back. A single table pairs each wire key
 * with its member, and both the reader and the writer walk that table, so the two directions
 * cannot drift apart. Nothing is computed here. Reading fails when a required id is absent, and
 * the caller then gets no half-filled row.
 */
#include "model/card/PtypeListBean.h"

#include "core/Fields.h"

namespace model {

using core::Json;
namespace f = core::fields;

namespace {

// Fields of any type are kept as they came; the three ids are required texts.
const auto& ptypeRowFields()
{
    using P = PtypeListBean;
    // Built on the first call and shared by every later read and write. The order of the entries
    // is the order of the keys written, so a new field goes where the wire format expects it. The
    // three required ids are the ones DetailListBean::covers compares, so a row lacking one could
    // never be matched properly.
    static const auto table = f::table(
        f::field("id", &P::id), f::field("costMode", &P::costMode), f::field("profileId", &P::profileId),
        f::field("fullbarcode", &P::fullbarcode), f::field("fullname", &P::fullname),
        f::field("valueTypeName", &P::valueTypeName), f::field("protectDays", &P::protectDays),
        f::field("stockQty", &P::stockQty), f::field("weight", &P::weight), f::field("weightUnit", &P::weightUnit),
        f::field("pcategory", &P::pcategory), f::field("ptypeId", &P::ptypeId).required(), f::field("pid", &P::pid),
        f::field("ptypeName", &P::ptypeName), f::field("usercode", &P::usercode),
        f::field("shortname", &P::shortname), f::field("standard", &P::standard),
        f::field("ptypeType", &P::ptypeType), f::field("skuId", &P::skuId).required(),
        f::field("unitName", &P::unitName), f::field("unitId", &P::unitId).required(),
        f::field("unitRate", &P::unitRate), f::field("createTime", &P::createTime),
        f::field("updateTime", &P::updateTime), f::field("combo", &P::combo),
        f::field("batchEnabled", &P::batchEnabled), f::field("snEnabled", &P::snEnabled),
        f::field("retailPrice", &P::retailPrice), f::field("qty", &P::qty), f::field("picUrl", &P::picUrl),
        f::field("propId1", &P::propId1), f::field("propId2", &P::propId2), f::field("propId3", &P::propId3),
        f::field("propId4", &P::propId4), f::field("propId5", &P::propId5), f::field("propId6", &P::propId6),
        f::field("propName1", &P::propName1), f::field("propName2", &P::propName2),
        f::field("propName3", &P::propName3), f::field("propName4", &P::propName4),
        f::field("propName5", &P::propName5), f::field("propName6", &P::propName6),
        f::field("propvalueName1", &P::propvalueName1), f::field("propvalueName2", &P::propvalueName2),
        f::field("propvalueName3", &P::propvalueName3), f::field("propvalueName4", &P::propvalueName4),
        f::field("propvalueName5", &P::propvalueName5), f::field("propvalueName6", &P::propvalueName6),
        f::field("propvalueId1", &P::propvalueId1), f::field("propvalueId2", &P::propvalueId2),
        f::field("propvalueId3", &P::propvalueId3), f::field("propvalueId4", &P::propvalueId4),
        f::field("propvalueId5", &P::propvalueId5), f::field("propvalueId6", &P::propvalueId6),
        f::field("skuPrice", &P::skuPrice), f::field("validFullName", &P::validFullName),
        f::field("validType", &P::validType), f::field("validValue", &P::validValue));
    return table;
}

} // namespace

// Null is not accepted here, unlike SsCardDto::fromMap, because an empty row would have no ids to
// match by.
PtypeListBean PtypeListBean::fromMap(const Json& map)
{
    return f::readNew<PtypeListBean>(ptypeRowFields(), map, "card goods row");
}

// Uses the same table as fromMap, so a field added there is written without a change here.
Json PtypeListBean::toJson() const { return f::write(ptypeRowFields(), *this); }

} // namespace model
