#pragma once

#include "core/Decimal.h"
#include "core/JsonFwd.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The member back end's reference data: member tags, member levels with the
// pricing rules of paid levels, and rights-card templates. Every reader is
// strict: a value of another JSON type than the one stated fails the whole
// record (core::JsonReadError naming the key); a missing or null key leaves
// the field empty, and the writer writes the same keys in the same order, an
// empty field as null.
namespace member {

// One member tag.
class VipTag {
public:
    std::optional<QString> id;
    std::optional<QString> profileId;
    std::optional<QString> text;   // the tag's name
    std::optional<QString> colour; // background colour text of the tag chip
    std::optional<QString> operate;

    static VipTag fromJson(const core::Json& map);
    core::Json toJson() const;
};

// One pricing rule of a paid level. Here stoped and deleted are integers.
class VipLevelRule {
public:
    std::optional<QString> id; // sent as levelRuleId
    std::optional<long long> stoped;
    std::optional<long long> deleted;
    std::optional<QString> createTime;
    std::optional<QString> updateTime;
    std::optional<QString> vipLevelId;
    std::optional<core::Decimal> levelPrice; // keeps its JSON kind: 99 and 99.0 stay apart
    std::optional<long long> validity;       // months; below 1: valid for ever

    static VipLevelRule fromJson(const core::Json& map);
    core::Json toJson() const;
};

// One member level. Here stoped and deleted are flags.
class VipLevelDto {
public:
    std::optional<QString> id; // sent as vipLevelId
    std::optional<QString> vipName;
    std::optional<long long> vipLevel;
    std::optional<bool> deleted;
    std::optional<bool> stoped;
    std::optional<QString> createTime;
    std::optional<QString> updateTime;
    std::optional<QString> cardTemplateId;
    std::optional<long long> upgradeValue;
    std::optional<long long> vipPersonCount;
    std::optional<long long> vipType; // 1: a paid level
    std::optional<std::vector<VipLevelRule>> levelRule;

    static VipLevelDto fromJson(const core::Json& map);
    core::Json toJson() const;

    bool isPaid() const { return vipType == 1; }
};

// One goods of a rights-card template's goods range, carried whole.
class CardTemplatePtype {
public:
    std::optional<QString> id, profileId, createTime, updateTime, ptypeId, skuId, unitId;
    std::optional<bool> deleted;
    std::optional<QString> pid;
    std::optional<long long> rowindex;
    std::optional<QString> cardTemplateId;
    std::optional<long long> ptypeRang;
    std::optional<QString> ptypeName, usercode, propertyName;
    std::optional<core::Decimal> retailPrice;
    std::optional<QString> unitName, pcategory;
    std::optional<bool> batchEnabled;
    std::optional<long long> snEnabled;

    static CardTemplatePtype fromJson(const core::Json& map);
    core::Json toJson() const;
};

// One rights-card template as the rights-card list gives it. The member form
// uses id and fullname; the rest is carried.
class CardTemplate {
public:
    std::optional<QString> id, profileId, createTime, updateTime;
    std::optional<long long> cardType;
    std::optional<QString> fullname;
    std::optional<long long> validType;
    std::optional<QString> validValue;
    std::optional<QString> comment;
    std::optional<long long> superposition, rangeType, count, miniCostType;
    std::optional<core::Decimal> minConstValue; // key spelt so
    std::optional<core::Decimal> deductionTotal;
    std::optional<bool> deleted;
    std::optional<long long> stoped;
    std::optional<long long> ptypeRang;
    std::optional<long long> takeGoodQty;
    std::vector<CardTemplatePtype> ptypeList; // absent reads as empty
    QStringList otypeIds;                     // absent reads as empty
    std::optional<QString> ofullNames, orderField;
    std::optional<long long> createdCount, activeCount;
    std::optional<QString> validFullName;

    static CardTemplate fromJson(const core::Json& map);
    core::Json toJson() const;
};

// The label of a paid level's pricing rule: "￥", the price as the back end
// wrote it (99, 99.0 and 99.5 stay so), "/", and the validity ("1年", "3年",
// "<n>个月", or "一直有效" for none or below 1). No rule gives "".
QString getValidity(const std::optional<VipLevelRule>& rule);

} // namespace member
