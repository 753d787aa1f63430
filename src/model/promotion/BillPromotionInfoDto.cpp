#include "model/promotion/BillPromotionInfoDto.h"

#include "model/json/Wire.h"

namespace model {

using core::Json;
using namespace wire;

// ---- StrategyBean ----

StrategyBean StrategyBean::fromMap(const Json& map)
{
    StrategyBean s;
    if (map.is_null())
        return s;
    requireObject(map, "strategy");
    get(map, "id", s.id);
    get(map, "profileId", s.profileId);
    get(map, "promotionId", s.promotionId);
    s.strategyType = reqInt(map, "strategyType");
    s.rule = reqText(map, "rule");
    get(map, "createTime", s.createTime);
    get(map, "updateTime", s.updateTime);
    get(map, "rowIndex", s.rowIndex);
    return s;
}

Json StrategyBean::toJson() const
{
    Json j = Json::object();
    put(j, "id", id);
    put(j, "profileId", profileId);
    put(j, "promotionId", promotionId);
    j["strategyType"] = strategyType;
    put(j, "rule", rule);
    put(j, "createTime", createTime);
    put(j, "updateTime", updateTime);
    put(j, "rowIndex", rowIndex);
    return j;
}

// ---- OtypeListBean ----

OtypeListBean OtypeListBean::fromMap(const Json& map)
{
    OtypeListBean o;
    if (map.is_null())
        return o;
    requireObject(map, "promotion store");
    get(map, "id", o.id);
    get(map, "profileId", o.profileId);
    get(map, "promotionId", o.promotionId);
    get(map, "filterId", o.filterId);
    get(map, "createTime", o.createTime);
    get(map, "updateTime", o.updateTime);
    get(map, "filterName", o.filterName);
    return o;
}

Json OtypeListBean::toJson() const
{
    Json j = Json::object();
    put(j, "id", id);
    put(j, "profileId", profileId);
    put(j, "promotionId", promotionId);
    put(j, "filterId", filterId);
    put(j, "createTime", createTime);
    put(j, "updateTime", updateTime);
    put(j, "filterName", filterName);
    return j;
}

// ---- range entries ----

BillPromotionInfoDtoRangValue BillPromotionInfoDtoRangValue::fromJson(const Json& map)
{
    requireObject(map, "range entry");
    BillPromotionInfoDtoRangValue r;
    get(map, "type", r.type);
    get(map, "value", r.value);
    return r;
}

Json BillPromotionInfoDtoRangValue::toJson() const
{
    Json j = Json::object();
    put(j, "type", type);
    put(j, "value", value);
    return j;
}

Value Value::fromJson(const Json& map)
{
    requireObject(map, "member level");
    Value v;
    get(map, "id", v.id);
    get(map, "vipName", v.vipName);
    get(map, "selected", v.selected);
    return v;
}

Json Value::toJson() const
{
    Json j = Json::object();
    put(j, "id", id);
    put(j, "vipName", vipName);
    put(j, "selected", selected);
    return j;
}

BillPromotionInfoDtoRangValueLevel BillPromotionInfoDtoRangValueLevel::fromJson(const Json& map)
{
    requireObject(map, "range entry");
    BillPromotionInfoDtoRangValueLevel r;
    get(map, "type", r.type);
    r.value = optList<Value>(map, "value", [](const Json& item) { return Value::fromJson(item); });
    return r;
}

Json BillPromotionInfoDtoRangValueLevel::toJson() const
{
    Json j = Json::object();
    put(j, "type", type);
    if (value)
        j["value"] = list(*value);
    return j;
}

// ---- BillPromotionInfoDto ----

namespace {

// Store ids: each element turned into its text (a number into its digits).
std::optional<QStringList> storeIds(const Json& map, std::string_view key)
{
    const Json* a = optArray(map, key);
    if (!a)
        return std::nullopt;
    QStringList out;
    for (const Json& item : *a) {
        Json holder = Json::object();
        holder["v"] = item;
        out.push_back(anyText(holder, "v").value_or(QStringLiteral("null")));
    }
    return out;
}

} // namespace

BillPromotionInfoDto BillPromotionInfoDto::fromMap(const Json& map)
{
    BillPromotionInfoDto p;
    if (map.is_null())
        return p;
    requireObject(map, "promotion");
    p.id = reqText(map, "id");
    p.priority = intOr(map, "priority", 0);
    p.vipRights = reqBool(map, "vipRights");
    p.calIntegral = reqBool(map, "calIntegral");
    p.joinOrder = reqBool(map, "joinOrder");
    get(map, "mode", p.mode);
    get(map, "fullname", p.fullname);
    get(map, "etypeId", p.etypeId);
    get(map, "etypeName", p.etypeName);
    p.promotionType = intOr(map, "promotionType", -1);
    get(map, "promotionTypeName", p.promotionTypeName);
    get(map, "rangType", p.rangType);
    get(map, "rangValue", p.rangValue);
    p.startDate = reqText(map, "startDate");
    p.endDate = reqText(map, "endDate");
    get(map, "state", p.state);
    get(map, "startTime", p.startTime);
    get(map, "endTime", p.endTime);
    get(map, "deleted", p.deleted);
    get(map, "stoped", p.stoped);
    get(map, "createTime", p.createTime);
    get(map, "updateTime", p.updateTime);
    p.otypeIds = storeIds(map, "otypeIds");
    if (!p.otypeIds)
        p.otypeIds = storeIds(map, "filterIds");
    if (!p.otypeIds)
        p.otypeIds.emplace();
    p.filterNames = any(map, "filterNames");
    get(map, "profileId", p.profileId);
    p.strategy = optList<StrategyBean>(map, "strategy", [](const Json& s) { return StrategyBean::fromMap(s); })
                     .value_or(std::vector<StrategyBean>{});
    p.filterTypesList = optList<OtypeListBean>(map, "filterTypesList", [](const Json& o) { return OtypeListBean::fromMap(o); })
                            .value_or(std::vector<OtypeListBean>{});
    get(map, "promotionRangeDate", p.promotionRangeDate);
    get(map, "preferentialTotal", p.preferentialTotal);
    const auto readRow = [](const Json& r) { return PromotionPtype::fromMap(r); };
    p.ptypeList = optList<PromotionPtype>(map, "ptypeList", readRow).value_or(std::vector<PromotionPtype>{});
    p.giftPtypeList = optList<PromotionPtype>(map, "giftPtypeList", readRow).value_or(std::vector<PromotionPtype>{});
    return p;
}

Json BillPromotionInfoDto::toJson() const
{
    Json j = Json::object();
    put(j, "id", id);
    put(j, "rangValue", rangValue);
    j["priority"] = priority;
    put(j, "vipRights", vipRights);
    put(j, "calIntegral", calIntegral);
    put(j, "mode", mode);
    put(j, "fullname", fullname);
    put(j, "etypeId", etypeId);
    put(j, "etypeName", etypeName);
    j["promotionType"] = promotionType;
    put(j, "promotionTypeName", promotionTypeName);
    put(j, "rangType", rangType);
    put(j, "startDate", startDate);
    put(j, "endDate", endDate);
    put(j, "state", state);
    put(j, "startTime", startTime);
    put(j, "endTime", endTime);
    put(j, "deleted", deleted);
    put(j, "stoped", stoped);
    put(j, "createTime", createTime);
    put(j, "updateTime", updateTime);
    j["filterIds"] = textList(otypeIds);
    put(j, "filterNames", filterNames);
    put(j, "profileId", profileId);
    j["strategy"] = list(strategy);
    j["filterTypesList"] = list(filterTypesList);
    put(j, "promotionRangeDate", promotionRangeDate);
    j["preferentialTotal"] = frac(preferentialTotal);
    j["ptypeList"] = list(ptypeList);
    j["giftPtypeList"] = list(giftPtypeList);
    put(j, "joinOrder", joinOrder);
    return j;
}

std::vector<BillPromotionInfoDto> BillPromotionInfoDto::listFromJson(const Json& list)
{
    std::vector<BillPromotionInfoDto> out;
    if (list.is_null())
        return out;
    if (!list.is_array())
        throw core::JsonReadError("promotion list: expected array, got " + std::string(list.type_name()));
    out.reserve(list.size());
    for (const Json& item : list)
        out.push_back(fromMap(item));
    return out;
}

Json BillPromotionInfoDto::listToJson(const std::vector<BillPromotionInfoDto>& items) { return list(items); }

} // namespace model
