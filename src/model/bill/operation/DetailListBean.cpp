/*
 * Converts the goods line of a refused operation between JSON and a record. A single table pairs
 * each wire key with its member; reading builds a new record from it and writing uses the same
 * table, so both directions cover the same 33 keys. ErrorDetailBean holds a list of these records.
 */
#include "model/bill/operation/DetailListBean.h"

#include "core/Fields.h"

namespace model::operation {

namespace f = core::fields;

namespace {

const auto& operationDetailFields()
{
    using D = DetailListBean;
    // The member's type sets the kind of value kept for a key, and it does not follow from the
    // name: qty and stockQty are texts while detailQty and ptypeQty are whole numbers, and
    // snenabled is a number where batchenabled and propenabled are booleans. Look at the header
    // before adding or retyping an entry.
    static const auto table = f::table(
        f::field("availableSendStockQty", &D::availableSendStockQty), f::field("backQty", &D::backQty),
        f::field("batchNo", &D::batchNo), f::field("batchenabled", &D::batchenabled),
        f::field("costPrice", &D::costPrice), f::field("currencyPrice", &D::currencyPrice),
        f::field("detailQty", &D::detailQty), f::field("expireDate", &D::expireDate),
        f::field("fullbarcode", &D::fullbarcode), f::field("kfullname", &D::kfullname),
        f::field("ktypeId", &D::ktypeId),
        f::field("line", &D::line), f::field("message", &D::message), f::field("minPrice", &D::minPrice),
        f::field("pfullname", &D::pfullname), f::field("priceShowFieldEnum", &D::priceShowFieldEnum),
        f::field("produceDate", &D::produceDate), f::field("prop1Name", &D::prop1Name),
        f::field("prop2Name", &D::prop2Name), f::field("propValues", &D::propValues),
        f::field("propenabled", &D::propenabled), f::field("protectDays", &D::protectDays),
        f::field("ptypeId", &D::ptypeId), f::field("ptypeQty", &D::ptypeQty),
        f::field("ptypeUserCode", &D::ptypeUserCode), f::field("ptypetype", &D::ptypetype), f::field("qty", &D::qty),
        f::field("recPrice", &D::recPrice), f::field("serialQty", &D::serialQty), f::field("snenabled", &D::snenabled),
        f::field("standard", &D::standard), f::field("stockQty", &D::stockQty),
        f::field("unCompletedQty", &D::unCompletedQty));
    return table;
}

} // namespace

DetailListBean DetailListBean::fromMap(const core::Json& map)
{
    return f::readNew<DetailListBean>(operationDetailFields(), map, "detailList item", true);
}

core::Json DetailListBean::toJson() const { return f::write(operationDetailFields(), *this); }

} // namespace model::operation
