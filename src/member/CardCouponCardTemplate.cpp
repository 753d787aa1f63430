/*
 * Maps card template JSON to records and back by means of field tables. Each table pairs a wire
 * key with a class member, and the fromMap and toJson of a class share one table, so reading and
 * writing cannot drift apart. The records nest: a template holds rights, a right holds value rows,
 * and a value row holds goods rows. The row of the give dialogs is read from its own smaller table
 * and is not written.
 */
#include "member/CardCouponCardTemplate.h"

#include "core/Fields.h"

namespace member {

using core::Json;
namespace f = core::fields;

namespace coupon {

namespace {

// The member's type decides which JSON type its key accepts, so changing a field's type in the
// class also changes what the reader takes. batchEnabled is a flag but snEnabled an integer: a
// `true` under snEnabled fails the read.
const auto& couponGoodsFields()
{
    using P = PtypeListBean;
    // Static because callers get a reference: the table is built on the first call and lives until
    // the program ends.
    static const auto table = f::table(
        f::field("id", &P::id), f::field("profileId", &P::profileId), f::field("createTime", &P::createTime),
        f::field("updateTime", &P::updateTime), f::field("ptypeId", &P::ptypeId), f::field("skuId", &P::skuId),
        f::field("unitId", &P::unitId), f::field("deleted", &P::deleted), f::field("pid", &P::pid),
        f::field("rowindex", &P::rowindex), f::field("equityValueDetailId", &P::equityValueDetailId),
        f::field("ptypeRang", &P::ptypeRang), f::field("ptypeName", &P::ptypeName),
        f::field("usercode", &P::usercode), f::field("propertyName", &P::propertyName),
        f::field("retailPrice", &P::retailPrice), f::field("unitName", &P::unitName),
        f::field("pcategory", &P::pcategory), f::field("batchEnabled", &P::batchEnabled),
        f::field("snEnabled", &P::snEnabled));
    return table;
}

const auto& couponValueRowFields()
{
    using D = DetailListBean;
    // The order here is the order of the written keys. As an example of a row, under a template of
    // cardType 3 a valueCondition of 100 with a valueDetail of 0.8 leaves 80 to pay on a bill of
    // 100.
    static const auto table = f::table(
        f::field("id", &D::id), f::field("createTime", &D::createTime), f::field("updateTime", &D::updateTime),
        f::field("deleted", &D::deleted), f::field("stoped", &D::stoped),
        f::field("equityValueId", &D::equityValueId), f::field("valueCondition", &D::valueCondition),
        f::field("valueDetail", &D::valueDetail), f::field("priority", &D::priority),
        f::field("profileId", &D::profileId), f::field("miniCostType", &D::miniCostType),
        f::field("ptypeRang", &D::ptypeRang), f::field("ptypeList", &D::ptypeList));
    return table;
}

// deleted and stoped have the opposite types in the template's own table. `"deleted": 0` is read
// here but fails there, so entries cannot be copied between the two.
const auto& couponRightFields()
{
    using M = MemberEquityValuesBean;
    static const auto table = f::table(
        f::field("id", &M::id), f::field("valueType", &M::valueType), f::field("fullName", &M::fullName),
        f::field("rightsDesc", &M::rightsDesc), f::field("codes", &M::codes), f::field("profileId", &M::profileId),
        f::field("deleted", &M::deleted), f::field("createTime", &M::createTime),
        f::field("updateTime", &M::updateTime), f::field("stoped", &M::stoped),
        f::field("cardTemplateId", &M::cardTemplateId), f::field("cardDeleted", &M::cardDeleted),
        f::field("check", &M::check), f::field("detailList", &M::detailList));
    return table;
}

} // namespace

// The label given to readNew is the key under which the parent record holds these rows.
PtypeListBean PtypeListBean::fromMap(const Json& map)
{
    return f::readNew<PtypeListBean>(couponGoodsFields(), map, "ptypeList");
}
Json PtypeListBean::toJson() const { return f::write(couponGoodsFields(), *this); }

DetailListBean DetailListBean::fromMap(const Json& map)
{
    return f::readNew<DetailListBean>(couponValueRowFields(), map, "detailList");
}
Json DetailListBean::toJson() const { return f::write(couponValueRowFields(), *this); }

MemberEquityValuesBean MemberEquityValuesBean::fromMap(const Json& map)
{
    return f::readNew<MemberEquityValuesBean>(couponRightFields(), map, "memberEquityValues");
}
Json MemberEquityValuesBean::toJson() const { return f::write(couponRightFields(), *this); }

} // namespace coupon

namespace {

// Members declared as core::Json, such as expiryString or checkDate, take a value of any type and
// give it back as it came; the others insist on their type. A new key needs both a member in the
// class and an entry here, or it is neither read nor written.
const auto& couponTemplateFields()
{
    using T = CardCouponCardTemplate;
    static const auto table = f::table(
        f::field("id", &T::id), f::field("profileId", &T::profileId), f::field("createTime", &T::createTime),
        f::field("updateTime", &T::updateTime), f::field("cardType", &T::cardType),
        f::field("fullname", &T::fullname), f::field("validType", &T::validType),
        f::field("validValue", &T::validValue), f::field("expiryString", &T::expiryString),
        f::field("comment", &T::comment), f::field("superposition", &T::superposition),
        f::field("deleted", &T::deleted), f::field("stoped", &T::stoped), f::field("otypeIds", &T::otypeIds),
        f::field("ofullNames", &T::ofullNames), f::field("page", &T::page), f::field("pageSize", &T::pageSize),
        f::field("orderField", &T::orderField), f::field("createdCount", &T::createdCount),
        f::field("validFullName", &T::validFullName), f::field("userCount", &T::userCount),
        f::field("checkDate", &T::checkDate), f::field("enablePaging", &T::enablePaging),
        f::field("vipId", &T::vipId), f::field("memberEquityValues", &T::memberEquityValues),
        f::field("cardTypes", &T::cardTypes), f::field("rights", &T::rights),
        f::field("cardTemplateDetails", &T::cardTemplateDetails));
    return table;
}

// Keys of the give-dialog row that are only checked for their JSON type.
template <class Check>
void checkOnly(const Json* value, const char* key, Check check)
{
    // A null pointer stands for a missing key; that and a JSON null both pass. The converted value
    // is dropped, because the check matters only for the error it raises on a wrong type.
    if (value && !value->is_null())
        (void)check(*value, key);
}

// Stricter than the template in one place: validFullName must be text here, while the template
// keeps any value.
const auto& giveRowFields()
{
    using R = RightCartItemModel;
    // The three custom entries store nothing, but a wrong type in them still fails the row: a
    // valueType of 2 passes, the text "2" does not. They have no writer, as this class has no
    // toJson. rights is a plain string rather than an optional, hence its fallback to empty text.
    static const auto table = f::table(
        f::field("id", &R::id), f::field("fullname", &R::fullname),
        f::custom<R>("cardSourceString",
                     [](const Json* v, R&) { checkOnly(v, "cardSourceString", core::strict::asString); }, nullptr),
        f::custom<R>("expiryString",
                     [](const Json* v, R&) { checkOnly(v, "expiryString", core::strict::asString); }, nullptr),
        f::custom<R>("valueType",
                     [](const Json* v, R&) { checkOnly(v, "valueType", core::strict::asInteger); }, nullptr),
        f::field("valueTypeName", &R::valueTypeName), f::field("validFullName", &R::validFullName),
        f::field("rights", &R::rights).orElse(QString()));
    return table;
}

} // namespace

CardCouponCardTemplate CardCouponCardTemplate::fromMap(const Json& map)
{
    return f::readNew<CardCouponCardTemplate>(couponTemplateFields(), map, "card template");
}
Json CardCouponCardTemplate::toJson() const { return f::write(couponTemplateFields(), *this); }

// `selected` has no entry in the table, so a row starts unselected whatever the map holds.
RightCartItemModel RightCartItemModel::fromMap(const Json& map)
{
    return f::readNew<RightCartItemModel>(giveRowFields(), map, "card template row");
}

} // namespace member
