/*
 * Converts member tags, levels, pricing rules and rights-card templates between JSON and their
 * classes, and writes the price label of a pricing rule. Each class has one field table that pairs
 * a JSON key with a member; fromJson and toJson both hand that table to core::fields, so reading
 * and writing cannot drift apart. A new field therefore needs its member in the class and one
 * entry in the table. getValidity stands apart from the tables and works on a rule already read.
 */
#include "member/VipLevel.h"

#include "core/Fields.h"

namespace member {

using core::Json;
namespace f = core::fields;

namespace {

// The table is built on the first call and kept for the life of the program, which is why a
// reference to it can be returned. The order of the entries is the order of the written keys.
const auto& vipTagFields()
{
    using T = VipTag;
    static const auto table = f::table(f::field("id", &T::id), f::field("profileId", &T::profileId),
                                       f::field("text", &T::text), f::field("colour", &T::colour),
                                       f::field("operate", &T::operate));
    return table;
}

// The key "stoped" is part of the data format and has to stay spelt this way, here and in the
// other tables.
const auto& levelRuleFields()
{
    using R = VipLevelRule;
    static const auto table = f::table(
        f::field("id", &R::id), f::field("stoped", &R::stoped), f::field("deleted", &R::deleted),
        f::field("createTime", &R::createTime), f::field("updateTime", &R::updateTime),
        f::field("vipLevelId", &R::vipLevelId), f::field("levelPrice", &R::levelPrice),
        f::field("validity", &R::validity));
    return table;
}

// levelRule is a list of VipLevelRule records, so a level brings its pricing rules with it and a
// change to the rule table also touches the JSON of levels.
const auto& vipLevelFields()
{
    using L = VipLevelDto;
    static const auto table = f::table(
        f::field("id", &L::id), f::field("vipName", &L::vipName), f::field("vipLevel", &L::vipLevel),
        f::field("deleted", &L::deleted), f::field("stoped", &L::stoped), f::field("createTime", &L::createTime),
        f::field("updateTime", &L::updateTime), f::field("cardTemplateId", &L::cardTemplateId),
        f::field("upgradeValue", &L::upgradeValue), f::field("vipPersonCount", &L::vipPersonCount),
        f::field("vipType", &L::vipType), f::field("levelRule", &L::levelRule));
    return table;
}

// The member's type decides which JSON values the strict reader accepts: batchEnabled is a flag
// but snEnabled a number, so changing one to match the other would make records fail to read.
const auto& templatePtypeFields()
{
    using P = CardTemplatePtype;
    static const auto table = f::table(
        f::field("id", &P::id), f::field("profileId", &P::profileId), f::field("createTime", &P::createTime),
        f::field("updateTime", &P::updateTime), f::field("ptypeId", &P::ptypeId), f::field("skuId", &P::skuId),
        f::field("unitId", &P::unitId), f::field("deleted", &P::deleted), f::field("pid", &P::pid),
        f::field("rowindex", &P::rowindex), f::field("cardTemplateId", &P::cardTemplateId),
        f::field("ptypeRang", &P::ptypeRang), f::field("ptypeName", &P::ptypeName),
        f::field("usercode", &P::usercode), f::field("propertyName", &P::propertyName),
        f::field("retailPrice", &P::retailPrice), f::field("unitName", &P::unitName),
        f::field("pcategory", &P::pcategory), f::field("batchEnabled", &P::batchEnabled),
        f::field("snEnabled", &P::snEnabled));
    return table;
}

// ptypeList and otypeIds are plain lists, not optionals, so after reading a missing list can no
// longer be told from an empty one. The keys miniCostType and minConstValue differ in spelling and
// both must stay as they are.
const auto& rightsTemplateFields()
{
    using C = CardTemplate;
    static const auto table = f::table(
        f::field("id", &C::id), f::field("profileId", &C::profileId), f::field("createTime", &C::createTime),
        f::field("updateTime", &C::updateTime), f::field("cardType", &C::cardType),
        f::field("fullname", &C::fullname), f::field("validType", &C::validType),
        f::field("validValue", &C::validValue), f::field("comment", &C::comment),
        f::field("superposition", &C::superposition), f::field("rangeType", &C::rangeType),
        f::field("count", &C::count), f::field("miniCostType", &C::miniCostType),
        f::field("minConstValue", &C::minConstValue), f::field("deductionTotal", &C::deductionTotal),
        f::field("deleted", &C::deleted), f::field("stoped", &C::stoped), f::field("ptypeRang", &C::ptypeRang),
        f::field("takeGoodQty", &C::takeGoodQty), f::field("ptypeList", &C::ptypeList),
        f::field("otypeIds", &C::otypeIds), f::field("ofullNames", &C::ofullNames),
        f::field("orderField", &C::orderField), f::field("createdCount", &C::createdCount),
        f::field("activeCount", &C::activeCount), f::field("validFullName", &C::validFullName));
    return table;
}

} // namespace

VipTag VipTag::fromJson(const Json& map) { return f::readNew<VipTag>(vipTagFields(), map, "member tag"); }
Json VipTag::toJson() const { return f::write(vipTagFields(), *this); }

VipLevelRule VipLevelRule::fromJson(const Json& map)
{
    return f::readNew<VipLevelRule>(levelRuleFields(), map, "level rule");
}
Json VipLevelRule::toJson() const { return f::write(levelRuleFields(), *this); }

VipLevelDto VipLevelDto::fromJson(const Json& map)
{
    return f::readNew<VipLevelDto>(vipLevelFields(), map, "member level");
}
Json VipLevelDto::toJson() const { return f::write(vipLevelFields(), *this); }

CardTemplatePtype CardTemplatePtype::fromJson(const Json& map)
{
    return f::readNew<CardTemplatePtype>(templatePtypeFields(), map, "template goods");
}
Json CardTemplatePtype::toJson() const { return f::write(templatePtypeFields(), *this); }

CardTemplate CardTemplate::fromJson(const Json& map)
{
    return f::readNew<CardTemplate>(rightsTemplateFields(), map, "rights-card template");
}
Json CardTemplate::toJson() const { return f::write(rightsTemplateFields(), *this); }

// Joins price and validity into one label: a price of 99 with 12 months gives "￥99/1年", with 6
// months "￥99/6个月". A rule without a price shows 0, whereas a missing rule gives an empty text.
QString getValidity(const std::optional<VipLevelRule>& rule)
{
    if (!rule)
        return {};
    // A missing validity becomes 0 and so ends, like zero and negative values, in the last branch.
    const long long months = rule->validity.value_or(0);
    QString validity;
    // Only 12 and 36 are written as years; 24 stays "24个月". VipLevelChoice::validityLabel uses the
    // same cases, so the two have to change together.
    if (months == 12)
        validity = QStringLiteral("1年");
    else if (months == 36)
        validity = QStringLiteral("3年");
    else if (months > 0)
        validity = QString::number(months) + QStringLiteral("个月");
    else
        validity = QStringLiteral("一直有效");
    // The price keeps the form it came in: an integral JSON number has no
    // point, a fractional one keeps its decimals (99.0 stays "99.0").
    const QString price = rule->levelPrice ? QString::fromStdString(rule->levelPrice->toPlainString()) : QStringLiteral("0");
    return QStringLiteral("￥") + price + QLatin1Char('/') + validity;
}

} // namespace member
