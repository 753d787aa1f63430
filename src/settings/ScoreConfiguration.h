#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include <QString>
#include <optional>
#include <vector>

namespace settings {

// One goods entry of the points rules' goods list.
class SsVipScoreConfigurationPtype {
public:
    std::optional<QString> id;
    std::optional<QString> profileId;
    core::Json createTime; // as sent
    core::Json updateTime; // as sent
    std::optional<QString> ptypeClassId;
    std::optional<QString> ptypeId;
    std::optional<QString> skuId;
    std::optional<QString> unitId;
    std::optional<QString> scoreConfigurationId;
    std::optional<QString> fullName;

    static SsVipScoreConfigurationPtype fromJson(const core::Json& map);
    core::Json toJson() const;
};

// The company's points rules. Every value may be absent; values the till does
// not interpret are carried and written back. A value of another JSON type
// than its field's throws core::JsonReadError (numbers sent as texts too).
class ScoreConfiguration {
public:
    std::optional<QString> id;
    std::optional<QString> profileId;
    std::optional<QString> createTime;
    std::optional<QString> updateTime;
    std::optional<long long> validityType;
    std::optional<core::Decimal> validitySetType;
    std::optional<QString> validitySetTime;
    std::optional<long long> validityDatailTime;
    std::optional<long long> validityDatailType;
    std::optional<long long> protectionPeriodType;
    std::optional<long long> protectionPeriodTime;
    std::optional<long long> discountingThresholdType;    // 2: a minimum bill amount applies
    std::optional<core::Decimal> discountingThresholdNum;
    std::optional<long long> discountingLimitType;        // 2 fixed amount, 3 percentage
    std::optional<core::Decimal> discountingLimitRmb;
    std::optional<core::Decimal> discountingLimitPercent;
    std::optional<long long> discountingProportion;       // this many points ...
    std::optional<core::Decimal> discountingValue;        // ... are worth this much money
    std::optional<long long> presentedType;
    std::optional<core::Decimal> presentedDay;
    std::optional<core::Decimal> presentedMonth;
    std::optional<long long> presentedDirect;
    std::optional<core::Decimal> scoreAccrualType;        // 1 all, 2 listed only, 3 all but listed
    std::optional<QString> ptypeFullName;
    // Read only when the key is present and not null; written only when set.
    std::optional<std::vector<SsVipScoreConfigurationPtype>> ssVipScoreConfigurationPtype;

    void fromJson(const core::Json& map);
    static ScoreConfiguration read(const core::Json& map);
    core::Json toJson() const;
};

} // namespace settings
