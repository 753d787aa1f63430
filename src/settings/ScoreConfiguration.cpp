#include "settings/ScoreConfiguration.h"

namespace settings {

using core::Json;
using core::jsonOf;
namespace strict = core::strict;

namespace {

// A JSON number (integer or fractional); a text is refused.
std::optional<core::Decimal> number(const Json& m, const char* key)
{
    const Json* v = core::find(m, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number())
        throw core::JsonReadError(std::string("\"") + key + "\": expected number, got " + v->type_name());
    return strict::decimal(m, key);
}

Json anyValue(const Json& m, const char* key)
{
    const Json* v = core::find(m, key);
    return v ? *v : Json(nullptr);
}

Json numberJson(const std::optional<core::Decimal>& v) { return v ? core::jsonNumber(*v) : Json(nullptr); }

} // namespace

SsVipScoreConfigurationPtype SsVipScoreConfigurationPtype::fromJson(const Json& m)
{
    if (!m.is_object())
        throw core::JsonReadError("\"ssVipScoreConfigurationPtype\": an element is not an object");
    SsVipScoreConfigurationPtype r;
    r.id = strict::string(m, "id");
    r.profileId = strict::string(m, "profileId");
    r.createTime = anyValue(m, "createTime");
    r.updateTime = anyValue(m, "updateTime");
    r.ptypeClassId = strict::string(m, "ptypeClassId");
    r.ptypeId = strict::string(m, "ptypeId");
    r.skuId = strict::string(m, "skuId");
    r.unitId = strict::string(m, "unitId");
    r.scoreConfigurationId = strict::string(m, "scoreConfigurationId");
    r.fullName = strict::string(m, "fullName");
    return r;
}

Json SsVipScoreConfigurationPtype::toJson() const
{
    Json j = Json::object();
    j["id"] = jsonOf(id);
    j["profileId"] = jsonOf(profileId);
    j["createTime"] = createTime;
    j["updateTime"] = updateTime;
    j["ptypeClassId"] = jsonOf(ptypeClassId);
    j["ptypeId"] = jsonOf(ptypeId);
    j["skuId"] = jsonOf(skuId);
    j["unitId"] = jsonOf(unitId);
    j["scoreConfigurationId"] = jsonOf(scoreConfigurationId);
    j["fullName"] = jsonOf(fullName);
    return j;
}

void ScoreConfiguration::fromJson(const Json& m)
{
    if (!m.is_object())
        throw core::JsonReadError("points rules: expected object");
    ScoreConfiguration r;
    r.id = strict::string(m, "id");
    r.profileId = strict::string(m, "profileId");
    r.createTime = strict::string(m, "createTime");
    r.updateTime = strict::string(m, "updateTime");
    r.validityType = strict::integer(m, "validityType");
    r.validitySetType = number(m, "validitySetType");
    r.validitySetTime = strict::string(m, "validitySetTime");
    r.validityDatailTime = strict::integer(m, "validityDatailTime");
    r.validityDatailType = strict::integer(m, "validityDatailType");
    r.protectionPeriodType = strict::integer(m, "protectionPeriodType");
    r.protectionPeriodTime = strict::integer(m, "protectionPeriodTime");
    r.discountingThresholdType = strict::integer(m, "discountingThresholdType");
    r.discountingThresholdNum = number(m, "discountingThresholdNum");
    r.discountingLimitType = strict::integer(m, "discountingLimitType");
    r.discountingLimitRmb = number(m, "discountingLimitRmb");
    r.discountingLimitPercent = number(m, "discountingLimitPercent");
    r.discountingProportion = strict::integer(m, "discountingProportion");
    r.discountingValue = number(m, "discountingValue");
    r.presentedType = strict::integer(m, "presentedType");
    r.presentedDay = number(m, "presentedDay");
    r.presentedMonth = number(m, "presentedMonth");
    r.presentedDirect = strict::integer(m, "presentedDirect");
    r.scoreAccrualType = number(m, "scoreAccrualType");
    r.ptypeFullName = strict::string(m, "ptypeFullName");
    if (const Json* list = strict::array(m, "ssVipScoreConfigurationPtype")) {
        std::vector<SsVipScoreConfigurationPtype> goods;
        for (const auto& e : *list)
            goods.push_back(SsVipScoreConfigurationPtype::fromJson(e));
        r.ssVipScoreConfigurationPtype = std::move(goods);
    }
    *this = std::move(r);
}

ScoreConfiguration ScoreConfiguration::read(const Json& map)
{
    ScoreConfiguration r;
    r.fromJson(map);
    return r;
}

Json ScoreConfiguration::toJson() const
{
    Json j = Json::object();
    j["id"] = jsonOf(id);
    j["profileId"] = jsonOf(profileId);
    j["createTime"] = jsonOf(createTime);
    j["updateTime"] = jsonOf(updateTime);
    j["validityType"] = jsonOf(validityType);
    j["validitySetType"] = numberJson(validitySetType);
    j["validitySetTime"] = jsonOf(validitySetTime);
    j["validityDatailTime"] = jsonOf(validityDatailTime);
    j["validityDatailType"] = jsonOf(validityDatailType);
    j["protectionPeriodType"] = jsonOf(protectionPeriodType);
    j["protectionPeriodTime"] = jsonOf(protectionPeriodTime);
    j["discountingThresholdType"] = jsonOf(discountingThresholdType);
    j["discountingThresholdNum"] = numberJson(discountingThresholdNum);
    j["discountingLimitType"] = jsonOf(discountingLimitType);
    j["discountingLimitRmb"] = numberJson(discountingLimitRmb);
    j["discountingLimitPercent"] = numberJson(discountingLimitPercent);
    j["discountingProportion"] = jsonOf(discountingProportion);
    j["discountingValue"] = numberJson(discountingValue);
    j["presentedType"] = jsonOf(presentedType);
    j["presentedDay"] = numberJson(presentedDay);
    j["presentedMonth"] = numberJson(presentedMonth);
    j["presentedDirect"] = jsonOf(presentedDirect);
    j["scoreAccrualType"] = numberJson(scoreAccrualType);
    j["ptypeFullName"] = jsonOf(ptypeFullName);
    if (ssVipScoreConfigurationPtype) {
        Json list = Json::array();
        for (const auto& g : *ssVipScoreConfigurationPtype)
            list.push_back(g.toJson());
        j["ssVipScoreConfigurationPtype"] = std::move(list);
    }
    return j;
}

} // namespace settings
