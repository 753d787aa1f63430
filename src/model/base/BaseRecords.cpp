/*
 * Converts two back-end records from and to JSON, with one field table per record that serves both
 * reading and writing, so each key is written once.
 */
#include "model/base/Otype.h"
#include "model/base/RelationBillListBean.h"

#include "core/Fields.h"

namespace model {

namespace f = core::fields;

namespace {

const auto& otypeFields()
{
    // Built on the first call and then reused. The return type is deduced, so this function must
    // stand above the code that calls it.
    static const auto table = f::table(f::field("id", &Otype::id), f::field("profileId", &Otype::profileId),
                                       f::field("fullname", &Otype::fullname), f::field("enable", &Otype::enable),
                                       f::field("ocategory", &Otype::ocategory));
    return table;
}

const auto& relationBillFields()
{
    using R = RelationBillListBean;
    // A member of the class without an entry here is neither read nor written. toJson() promises
    // wire order, so a new entry's place matters too.
    static const auto table = f::table(
        f::field("createType", &R::createType), f::field("createTypeName", &R::createTypeName),
        f::field("date", &R::date), f::field("deleErrorMsg", &R::deleErrorMsg), f::field("fields", &R::fields),
        f::field("modErrorMsg", &R::modErrorMsg), f::field("number", &R::number),
        f::field("postState", &R::postState), f::field("processType", &R::processType),
        f::field("showDetail", &R::showDetail), f::field("sourceId", &R::sourceId), f::field("status", &R::status),
        f::field("vchcode", &R::vchcode), f::field("vchtype", &R::vchtype), f::field("vchtypeEnum", &R::vchtypeEnum),
        f::field("vchtypeName", &R::vchtypeName));
    return table;
}

} // namespace

Otype Otype::fromJson(const core::Json& map) { return f::readNew<Otype>(otypeFields(), map, "store"); }

core::Json Otype::toJson() const { return f::write(otypeFields(), *this); }

RelationBillListBean RelationBillListBean::fromMap(const core::Json& map)
{
    // Unlike the store's reader, this one passes a final true; null is accepted here and gives an
    // empty record.
    return f::readNew<RelationBillListBean>(relationBillFields(), map, "relation bill", true);
}

core::Json RelationBillListBean::toJson() const { return f::write(relationBillFields(), *this); }

} // namespace model
