#include "model/card/SsCardDto.h"

#include "model/json/Wire.h"

namespace model::card {

using core::Decimal;
using core::Json;
using namespace wire;

// ---- DetailListBean ----

DetailListBean DetailListBean::fromMap(const Json& map)
{
    requireObject(map, "right detail");
    DetailListBean d;
    get(map, "id", d.id);
    get(map, "createTime", d.createTime);
    get(map, "updateTime", d.updateTime);
    get(map, "deleted", d.deleted);
    get(map, "stoped", d.stoped);
    get(map, "equityValueId", d.equityValueId);
    d.valueCondition = numOr(map, "valueCondition", Decimal(0));
    get(map, "valueDetail", d.valueDetail);
    get(map, "priority", d.priority);
    get(map, "profileId", d.profileId);
    get(map, "miniCostType", d.miniCostType);
    get(map, "ptypeRang", d.ptypeRang);
    d.ptypeList = optList<PtypeListBean>(map, "ptypeList", [](const Json& r) { return PtypeListBean::fromMap(r); })
                      .value_or(std::vector<PtypeListBean>{});
    return d;
}

Json DetailListBean::toJson() const
{
    Json j = Json::object();
    put(j, "id", id);
    put(j, "createTime", createTime);
    put(j, "updateTime", updateTime);
    put(j, "deleted", deleted);
    put(j, "stoped", stoped);
    put(j, "equityValueId", equityValueId);
    put(j, "valueCondition", valueCondition);
    put(j, "valueDetail", valueDetail);
    put(j, "priority", priority);
    put(j, "profileId", profileId);
    put(j, "miniCostType", miniCostType);
    put(j, "ptypeRang", ptypeRang);
    j["ptypeList"] = list(ptypeList);
    return j;
}

bool DetailListBean::covers(const QString& ptypeId, const QString& skuId, const QString& unitId) const
{
    const auto listed = [&] {
        for (const PtypeListBean& row : ptypeList)
            if (row.ptypeId == ptypeId && row.skuId == skuId && row.unitId == unitId)
                return true;
        return false;
    };
    switch (ptypeRang.value_or(-1)) {
    case 0: return true;
    case 1: return listed();
    case 3: return !listed();
    default: return false;
    }
}

// ---- MemberEquityValuesBean ----

MemberEquityValuesBean MemberEquityValuesBean::fromMap(const Json& map)
{
    MemberEquityValuesBean m;
    if (map.is_null())
        return m;
    requireObject(map, "card right");
    get(map, "id", m.id);
    get(map, "valueType", m.valueType);
    get(map, "fullName", m.fullName);
    get(map, "rightsDesc", m.rightsDesc);
    get(map, "codes", m.codes);
    get(map, "profileId", m.profileId);
    get(map, "deleted", m.deleted);
    get(map, "createTime", m.createTime);
    get(map, "updateTime", m.updateTime);
    get(map, "stoped", m.stoped);
    get(map, "cardTemplateId", m.cardTemplateId);
    get(map, "cardDeleted", m.cardDeleted);
    get(map, "check", m.check);
    m.detailList = optList<DetailListBean>(map, "detailList", [](const Json& d) { return DetailListBean::fromMap(d); })
                       .value_or(std::vector<DetailListBean>{});
    return m;
}

Json MemberEquityValuesBean::toJson() const
{
    Json j = Json::object();
    put(j, "id", id);
    put(j, "valueType", valueType);
    put(j, "fullName", fullName);
    put(j, "rightsDesc", rightsDesc);
    put(j, "codes", codes);
    put(j, "profileId", profileId);
    put(j, "deleted", deleted);
    put(j, "createTime", createTime);
    put(j, "updateTime", updateTime);
    put(j, "stoped", stoped);
    put(j, "cardTemplateId", cardTemplateId);
    put(j, "cardDeleted", cardDeleted);
    put(j, "check", check);
    j["detailList"] = list(detailList);
    return j;
}

Decimal MemberEquityValuesBean::discountValue() const
{
    if (valueType != QStringLiteral("discount") || detailList.empty())
        return Decimal(1);
    return detailList.front().valueDetail.value_or(Decimal(1));
}

// ---- CardDetailsBean ----

CardDetailsBean CardDetailsBean::fromMap(const Json& map)
{
    requireObject(map, "card detail");
    CardDetailsBean c;
    c.id = reqText(map, "id");
    get(map, "profileId", c.profileId);
    get(map, "vipId", c.vipId);
    get(map, "cardTemplateId", c.cardTemplateId);
    get(map, "cardId", c.cardId);
    get(map, "equityValueId", c.equityValueId);
    get(map, "memo", c.memo);
    get(map, "userCount", c.userCount);
    get(map, "count", c.count);
    return c;
}

Json CardDetailsBean::toJson() const
{
    Json j = Json::object();
    put(j, "id", id);
    put(j, "profileId", profileId);
    put(j, "vipId", vipId);
    put(j, "cardTemplateId", cardTemplateId);
    put(j, "cardId", cardId);
    put(j, "equityValueId", equityValueId);
    put(j, "memo", memo);
    put(j, "userCount", userCount);
    put(j, "count", count);
    return j;
}

// ---- SsCardDto ----

SsCardDto SsCardDto::fromMap(const Json& map)
{
    SsCardDto c;
    if (map.is_null())
        return c;
    requireObject(map, "card");
    get(map, "id", c.id);
    get(map, "cardTemplateId", c.cardTemplateId);
    get(map, "fullname", c.fullname);
    get(map, "cardType", c.cardType);
    get(map, "cardNo", c.cardNo);
    get(map, "expiryDay", c.expiryDay);
    get(map, "createTime", c.createTime);
    c.memberEquityValues = optList<MemberEquityValuesBean>(map, "memberEquityValues", [](const Json& m) {
                               return MemberEquityValuesBean::fromMap(m);
                           }).value_or(std::vector<MemberEquityValuesBean>{});
    c.cardDetails = optList<CardDetailsBean>(map, "cardDetails", [](const Json& d) { return CardDetailsBean::fromMap(d); })
                        .value_or(std::vector<CardDetailsBean>{});
    get(map, "equityStr", c.equityStr);
    get(map, "expiryStr", c.expiryStr);
    get(map, "expiryDayStr", c.expiryDayStr);
    get(map, "validType", c.validType);
    get(map, "validValue", c.validValue);
    return c;
}

Json SsCardDto::toJson() const
{
    Json j = Json::object();
    put(j, "id", id);
    put(j, "cardTemplateId", cardTemplateId);
    put(j, "fullname", fullname);
    put(j, "cardType", cardType);
    put(j, "cardNo", cardNo);
    put(j, "expiryDay", expiryDay);
    put(j, "createTime", createTime);
    j["memberEquityValues"] = list(memberEquityValues);
    j["cardDetails"] = list(cardDetails);
    put(j, "equityStr", equityStr);
    put(j, "expiryStr", expiryStr);
    put(j, "expiryDayStr", expiryDayStr);
    put(j, "validType", validType);
    put(j, "validValue", validValue);
    return j;
}

std::vector<SsCardDto> SsCardDto::listFromJson(const Json& list)
{
    std::vector<SsCardDto> out;
    if (list.is_null())
        return out;
    if (!list.is_array())
        throw core::JsonReadError("card list: expected array, got " + std::string(list.type_name()));
    for (const Json& item : list)
        out.push_back(fromMap(item));
    return out;
}

QString SsCardDto::cardLimit() const
{
    if (memberEquityValues.empty() || memberEquityValues.front().detailList.empty())
        return QString();
    const DetailListBean& d = memberEquityValues.front().detailList.front();
    const Decimal detail = d.valueDetail.value_or(Decimal(0));
    switch (cardType.value_or(-1)) {
    case 2:
        return QStringLiteral("满%1元减%2元").arg(d.valueCondition.toQString(), detail.toQString());
    case 3:
        return QStringLiteral("满%1元打%2折").arg(d.valueCondition.toQString(), (detail * Decimal(10)).toQString());
    case 4:
        return QStringLiteral("可提货%1件").arg(detail.toQString());
    default:
        return QString();
    }
}

const MemberEquityValuesBean* SsCardDto::discountRight() const
{
    for (const MemberEquityValuesBean& m : memberEquityValues)
        if (m.discountValue() < Decimal(1))
            return &m;
    return nullptr;
}

} // namespace model::card
