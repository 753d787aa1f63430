/*
 * Maps warehouses, a page of them and four small write-only classes to JSON through tables that
 * pair a key with a member. The warehouse classes go both ways and use one table for reading and
 * writing, so the two cannot drift apart. The other classes are only written, so their tables sit
 * inside toJson. The tables are static locals, built on the first call and shared by later ones.
 */
#include "model/page/SmallRequests.h"

#include "core/Fields.h"

namespace model {

using core::Json;
namespace f = core::fields;

namespace {

const auto& warehouseFields()
{
    using K = KtypeItemDto;
    // The keys are the wire names, "stoped" included: respelling one would make reading miss the
    // value. "typeid" is a C++ keyword, which is why only the member has the trailing underscore.
    static const auto table = f::table(
        f::field("address", &K::address), f::field("bondedType", &K::bondedType),
        f::field("cellphone", &K::cellphone), f::field("city", &K::city), f::field("cityId", &K::cityId),
        f::field("classed", &K::classed), f::field("createTime", &K::createTime),
        f::field("customsType", &K::customsType), f::field("deleted", &K::deleted),
        f::field("district", &K::district), f::field("districtId", &K::districtId),
        f::field("fullname", &K::fullname), f::field("id", &K::id), f::field("memo", &K::memo),
        f::field("namepy", &K::namepy), f::field("partypeid", &K::partypeid), f::field("people", &K::people),
        f::field("profileId", &K::profileId), f::field("province", &K::province),
        f::field("provinceId", &K::provinceId), f::field("rowindex", &K::rowindex),
        f::field("scategory", &K::scategory), f::field("sections", &K::sections),
        f::field("shortname", &K::shortname), f::field("stoped", &K::stoped), f::field("sysrow", &K::sysrow),
        f::field("typeid", &K::typeid_), f::field("updateTime", &K::updateTime),
        f::field("usercode", &K::usercode), f::field("zipcode", &K::zipcode));
    return table;
}

// The list is the one required key; the paging values may be missing and are then none.
const auto& warehousePageFields()
{
    using K = KtypeListDto;
    static const auto table =
        f::table(f::field("list", &K::list).required(), f::field("pageIndex", &K::pageIndex),
                 f::field("pageSize", &K::pageSize), f::field("total", &K::total));
    return table;
}

} // namespace

KtypeItemDto KtypeItemDto::fromMap(const Json& map)
{
    // A null map and {} both end as a warehouse without values, so a caller cannot tell them
    // apart.
    return f::readNew<KtypeItemDto>(warehouseFields(), map, "warehouse", true);
}

Json KtypeItemDto::toJson() const { return f::write(warehouseFields(), *this); }

KtypeListDto KtypeListDto::fromMap(const Json& map)
{
    // Null passes without the check for "list": it gives a page whose list is none, while {} fails
    // because the key is missing. Callers must test the list before they walk it.
    return f::readNew<KtypeListDto>(warehousePageFields(), map, "warehouse page", true);
}

Json KtypeListDto::toJson() const { return f::write(warehousePageFields(), *this); }

Json BillLoadRequest::toJson() const
{
    using B = BillLoadRequest;
    static const auto table = f::table(
        f::field("vchcode", &B::vchcode), f::field("vchtype", &B::vchtype), f::field("copyEnable", &B::copyEnable),
        f::field("sourceVchtype", &B::sourceVchtype), f::field("targetVchtype", &B::targetVchtype),
        f::field("postState", &B::postState), f::field("customType", &B::customType),
        f::field("businessType", &B::businessType), f::field("orderSaleMode", &B::orderSaleMode),
        f::field("sourceTag", &B::sourceTag), f::field("show", &B::show));
    // The base request's keys go in first and the table adds its own to the same object. The call
    // must stay qualified, since a plain toJson() would call this method again without end.
    Json j = BaseRequestDto::toJson();
    f::writeInto(table, *this, j);
    return j;
}

// The switches are plain bools with defaults, so a fresh request sends "searchBySn" and
// "ptypeLimit" as true and the other three as false.
Json BillPtypeRequest::toJson() const
{
    using B = BillPtypeRequest;
    static const auto table = f::table(
        f::field("btypeId", &B::btypeId), f::field("ktypeId", &B::ktypeId), f::field("otypeId", &B::otypeId),
        f::field("etypeId", &B::etypeId), f::field("searchBySn", &B::searchBySn),
        f::field("filterValue", &B::filterValue), f::field("fullBarCode", &B::fullBarCode),
        f::field("ptypeLimit", &B::ptypeLimit), f::field("stockSelect", &B::stockSelect),
        f::field("typeId", &B::typeId), f::field("skuBarCode", &B::skuBarCode),
        f::field("searchByPtype", &B::searchByPtype));
    return f::write(table, *this);
}

Json DeleteBillRequest::toJson() const
{
    using D = DeleteBillRequest;
    static const auto table =
        f::table(f::field("vchcode", &D::vchcode), f::field("vchtype", &D::vchtype),
                 f::field("billPostState", &D::billPostState), f::field("billDate", &D::billDate));
    return f::write(table, *this);
}

// The parts are kept and written as texts, so leading zeros survive: "00125" stays "00125".
Json BarcodeScaleScan::toJson() const
{
    using B = BarcodeScaleScan;
    static const auto table =
        f::table(f::field("markPosition", &B::markPosition), f::field("weightPosition", &B::weightPosition),
                 f::field("totalPosition", &B::totalPosition), f::field("pTypePosition", &B::pTypePosition));
    return f::write(table, *this);
}

} // namespace model
