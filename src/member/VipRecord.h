#pragma once

#include "core/Decimal.h"
#include "core/JsonFwd.h"
#include "member/VipLevel.h"

#include <QString>
#include <optional>
#include <vector>

// The member record and its parts. Every field is optional and starts empty;
// a missing or null key leaves it empty. Readers are strict: a value of
// another JSON type fails the record (core::JsonReadError naming the key).
// Decimals keep their JSON kind (5 stays 5, 5.0 stays 5.0).
namespace member {

// The member's identity. The writer writes 23 keys and no "sex": a Vip read
// with a sex and written again has lost it. `password` holds the payment
// password's digest ("" when none is set); it is never logged.
class Vip {
public:
    std::optional<QString> id;
    std::optional<QString> password;
    std::optional<QString> phone;
    std::optional<QString> name;
    std::optional<QString> vipLevelId;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::optional<long long> growthValue;
    std::optional<QString> idCode;
    std::optional<QString> birthday;
    std::optional<QString> email;
    std::optional<long long> sex; // 2 female, any other male; read, never written
    std::optional<core::Decimal> payMoneyCount;
    std::optional<long long> payTimeCount;
    std::optional<long long> type;
    std::optional<QString> tags;
    std::optional<QString> validDate; // end of a paid membership
    std::optional<QString> address, province, city, district, street, fullAddress;
    std::optional<bool> expired; // the back end's own mark

    static Vip fromJson(const core::Json& map);
    core::Json toJson() const;

    // Whether a payment password is set.
    bool hasPassword() const { return password && !password->isEmpty(); }
};

// The member's assets: points and stored value.
class VipAsserts {
public:
    std::optional<QString> id, vipId, profileId, createTime, updateTime;
    std::optional<bool> deleted;
    std::optional<long long> protectScore;
    std::optional<long long> availableScore; // points the member may spend
    std::optional<long long> score;          // points balance shown
    std::optional<core::Decimal> chargeTotal; // stored value paid in
    std::optional<core::Decimal> giftTotal;   // stored value given
    std::optional<core::Decimal> total;       // the whole balance, when sent

    static VipAsserts fromJson(const core::Json& map);
    core::Json toJson() const;

    // The stored-value balance, exact: total when sent, else chargeTotal
    // plus giftTotal (a missing one counts 0).
    core::Decimal totalDecimal() const;
    // The same as the floating-point number the screens show.
    double totalMoney() const { return totalDecimal().toDouble(); }
};

// The member's level.
class Level {
public:
    std::optional<long long> vipLevel;
    std::optional<bool> vipType; // true: a paid level
    std::optional<QString> levelName;
    std::optional<QString> levelId;

    static Level fromJson(const core::Json& map);
    core::Json toJson() const;
};

// A card the member holds (a rights card or a coupon). `fullName` reads from
// the key "fullName" and is written under "otypeName".
class CardDto {
public:
    std::optional<QString> id;
    std::optional<QString> createTime;
    std::optional<QString> cardNo;
    std::optional<bool> writeOffState;
    std::optional<QString> vipId;
    std::optional<QString> comment;
    std::optional<QString> cardTemplateId;
    std::optional<long long> rangeType;
    std::optional<QString> vipName;
    std::optional<QString> vipPhone;
    std::optional<QString> fullName;
    std::optional<QString> cardName;
    std::optional<long long> cardType;
    std::optional<QString> expiryDay;
    std::optional<long long> miniCostType;
    std::optional<core::Decimal> minConstValue;

    static CardDto fromJson(const core::Json& map);
    core::Json toJson() const;
};

// A store of the member record (not the store record of the bill model).
class Otype {
public:
    std::optional<QString> otypeId;
    std::optional<QString> otypeName;

    static Otype fromJson(const core::Json& map);
    core::Json toJson() const;
};

// The member's consumption figures.
class VipConsumeDTO {
public:
    std::optional<QString> id, vipId;
    std::optional<core::Decimal> payMoneyCount; // "累计消费"
    std::optional<long long> payTimeCount;      // "消费次数"
    std::optional<long long> payScoreCount;
    std::optional<core::Decimal> rechargeNum;
    std::optional<long long> accumulateScoreNum;
    std::optional<core::Decimal> storedPayCount;
    std::optional<QString> lastPayTime; // "最后消费"

    static VipConsumeDTO fromMap(const core::Json& map);
    core::Json toJson() const;
};

// The member record: identity, assets, level, cards, stores, tags and
// consumption. A reader only; a reply's "levelCardList" is checked and
// dropped.
class VipWithLevelAssertsRightsCardDTO {
public:
    std::optional<Vip> vip;
    std::optional<VipAsserts> ssVipAsserts;
    std::optional<Level> level;
    std::optional<std::vector<CardDto>> rightCardList;
    std::optional<std::vector<Otype>> otypeList;
    std::optional<std::vector<CardDto>> cardList;
    std::optional<std::vector<VipTag>> tagList;
    std::optional<VipConsumeDTO> consume;

    static VipWithLevelAssertsRightsCardDTO fromJson(const core::Json& map);
};

} // namespace member
