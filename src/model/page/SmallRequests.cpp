#include "model/page/SmallRequests.h"

#include "model/json/Wire.h"

namespace model {

using core::Json;
using namespace wire;

KtypeItemDto KtypeItemDto::fromMap(const Json& map)
{
    KtypeItemDto k;
    if (map.is_null())
        return k;
    requireObject(map, "warehouse");
    get(map, "address", k.address);
    get(map, "bondedType", k.bondedType);
    get(map, "cellphone", k.cellphone);
    get(map, "city", k.city);
    get(map, "cityId", k.cityId);
    get(map, "classed", k.classed);
    get(map, "createTime", k.createTime);
    get(map, "customsType", k.customsType);
    get(map, "deleted", k.deleted);
    get(map, "district", k.district);
    get(map, "districtId", k.districtId);
    get(map, "fullname", k.fullname);
    get(map, "id", k.id);
    get(map, "memo", k.memo);
    get(map, "namepy", k.namepy);
    get(map, "partypeid", k.partypeid);
    get(map, "people", k.people);
    get(map, "profileId", k.profileId);
    get(map, "province", k.province);
    get(map, "provinceId", k.provinceId);
    get(map, "rowindex", k.rowindex);
    get(map, "scategory", k.scategory);
    get(map, "sections", k.sections);
    get(map, "shortname", k.shortname);
    get(map, "stoped", k.stoped);
    get(map, "sysrow", k.sysrow);
    get(map, "typeid", k.typeid_);
    get(map, "updateTime", k.updateTime);
    get(map, "usercode", k.usercode);
    get(map, "zipcode", k.zipcode);
    return k;
}

Json KtypeItemDto::toJson() const
{
    Json j = Json::object();
    put(j, "address", address);
    put(j, "bondedType", bondedType);
    put(j, "cellphone", cellphone);
    put(j, "city", city);
    put(j, "cityId", cityId);
    put(j, "classed", classed);
    put(j, "createTime", createTime);
    put(j, "customsType", customsType);
    put(j, "deleted", deleted);
    put(j, "district", district);
    put(j, "districtId", districtId);
    put(j, "fullname", fullname);
    put(j, "id", id);
    put(j, "memo", memo);
    put(j, "namepy", namepy);
    put(j, "partypeid", partypeid);
    put(j, "people", people);
    put(j, "profileId", profileId);
    put(j, "province", province);
    put(j, "provinceId", provinceId);
    put(j, "rowindex", rowindex);
    put(j, "scategory", scategory);
    put(j, "sections", sections);
    put(j, "shortname", shortname);
    put(j, "stoped", stoped);
    put(j, "sysrow", sysrow);
    put(j, "typeid", typeid_);
    put(j, "updateTime", updateTime);
    put(j, "usercode", usercode);
    put(j, "zipcode", zipcode);
    return j;
}

KtypeListDto KtypeListDto::fromMap(const Json& map)
{
    KtypeListDto page;
    if (map.is_null())
        return page;
    requireObject(map, "warehouse page");
    const Json* rows = optArray(map, "list");
    if (!rows)
        throw core::JsonReadError("list: a warehouse page needs its list");
    std::vector<KtypeItemDto> items;
    items.reserve(rows->size());
    for (const Json& row : *rows)
        items.push_back(KtypeItemDto::fromMap(row));
    page.list = std::move(items);
    get(map, "pageIndex", page.pageIndex);
    get(map, "pageSize", page.pageSize);
    get(map, "total", page.total);
    return page;
}

Json KtypeListDto::toJson() const
{
    Json j = Json::object();
    j["list"] = wire::list(list);
    put(j, "pageIndex", pageIndex);
    put(j, "pageSize", pageSize);
    put(j, "total", total);
    return j;
}

Json BillLoadRequest::toJson() const
{
    Json j = BaseRequestDto::toJson();
    put(j, "vchcode", vchcode);
    put(j, "vchtype", vchtype);
    put(j, "copyEnable", copyEnable);
    put(j, "sourceVchtype", sourceVchtype);
    put(j, "targetVchtype", targetVchtype);
    put(j, "postState", postState);
    put(j, "customType", customType);
    put(j, "businessType", businessType);
    j["orderSaleMode"] = orderSaleMode;
    put(j, "sourceTag", sourceTag);
    put(j, "show", show);
    return j;
}

Json BillPtypeRequest::toJson() const
{
    Json j = Json::object();
    put(j, "btypeId", btypeId);
    put(j, "ktypeId", ktypeId);
    put(j, "otypeId", otypeId);
    put(j, "etypeId", etypeId);
    put(j, "searchBySn", searchBySn);
    put(j, "filterValue", filterValue);
    put(j, "fullBarCode", fullBarCode);
    put(j, "ptypeLimit", ptypeLimit);
    put(j, "stockSelect", stockSelect);
    put(j, "typeId", typeId);
    put(j, "skuBarCode", skuBarCode);
    put(j, "searchByPtype", searchByPtype);
    return j;
}

Json DeleteBillRequest::toJson() const
{
    Json j = Json::object();
    put(j, "vchcode", vchcode);
    put(j, "vchtype", vchtype);
    put(j, "billPostState", billPostState);
    put(j, "billDate", billDate);
    return j;
}

Json BarcodeScaleScan::toJson() const
{
    Json j = Json::object();
    put(j, "markPosition", markPosition);
    put(j, "weightPosition", weightPosition);
    put(j, "totalPosition", totalPosition);
    put(j, "pTypePosition", pTypePosition);
    return j;
}

} // namespace model
