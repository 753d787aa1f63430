#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The store's recharge strategies: each strategy has gears (an amount to
// reach), each gear gift details (stored value on top, points, cards, goods).
// The till offers every strategy the back end answers and carries the
// validity, cycle, level and store settings unchanged.
//
// Readers are strict (a value of another JSON type fails the whole read); a
// missing key leaves the field empty and is written as null. `chargeTotal`
// and `valueQty` are whole currency units or counts: any JSON number reads,
// and only its whole part is kept (499.9 reads 499), as the back end defines
// them; `unitRate` keeps the number as sent.
namespace member::recharge {

// Gift kinds of a detail.
enum class GiftKind : long long { StoredValue = 1, Points = 2, Card = 4, Goods = 5 };

class Rule {
public:
    std::optional<QString> id, profileId, createTime, updateTime;
    std::optional<long long> deleted;
    std::optional<QString> rechargeGearDetailId, skuId, unitId, ptypeId, cardTemplateId;
    std::optional<long long> valueQty;
    std::optional<QString> cardName, ptypeName;
    std::optional<QString> propValueId1, propValueName1, propValueId2, propValueName2, propValueId3, propValueName3,
        propValueId4, propValueName4, propValueId5, propValueName5, propValueId6, propValueName6;
    std::optional<QString> unitName;
    std::optional<core::Decimal> unitRate;

    static Rule fromJson(const core::Json& map);
    core::Json toJson() const;
};

class Detail {
public:
    std::optional<QString> id, profileId, createTime, updateTime;
    std::optional<long long> deleted;
    std::optional<QString> rechargeGearId;
    std::optional<long long> detailType;
    std::optional<long long> rowIndex;
    std::optional<Rule> rule;

    static Detail fromJson(const core::Json& map);
    core::Json toJson() const;

    bool isKind(GiftKind k) const { return detailType == static_cast<long long>(k); }
    long long qty() const { return rule && rule->valueQty ? *rule->valueQty : 0; }
    // A goods gift that can be given: a positive quantity of a known goods,
    // SKU and unit.
    bool isGivableGoods() const;
};

class Gear {
public:
    std::optional<QString> id, profileId, createTime, updateTime;
    std::optional<long long> deleted;
    std::optional<QString> rechargeId; // the strategy that holds the gear
    std::optional<long long> chargeTotal;
    std::optional<long long> rowIndex;
    std::optional<std::vector<Detail>> details;

    static Gear fromJson(const core::Json& map);
    core::Json toJson() const;

    // Gears are the same gear when their ids are equal (two absent ids too).
    friend bool operator==(const Gear& a, const Gear& b) { return a.id == b.id; }

    long long total() const { return chargeTotal.value_or(0); }
    // "满￥" and the charge total: the gear's title in lists.
    QString title() const;
    // The gear in words: "充值到【储值金额】满￥500，获赠￥50，获赠100积分".
    QString description() const;
    // The goods it gives, in detail order (only givable ones).
    std::vector<Detail> giftGoods() const;
    // The stored value it gives: the first stored-value detail's quantity.
    long long storedValueGift() const;
    // The latest points detail and card detail met while walking the details,
    // stopping once one of each is held.
    std::optional<Detail> pointsDetail() const;
    std::optional<Detail> cardDetail() const;
};

class RechargeStrategy {
public:
    std::optional<QString> id, profileId, startDate, startTime, endDate, endTime, createTime, updateTime;
    std::optional<long long> deleted, stoped, firstCharge, cycleType, cycleSpace, spaceType;
    std::optional<QString> frequency;
    QStringList vipLevelIds; // empty when missing
    QStringList otypeIds;    // empty when missing
    std::optional<long long> activityState;
    std::optional<QString> activityTime;
    std::optional<bool> canStop;
    std::optional<std::vector<Gear>> gears;

    static RechargeStrategy fromJson(const core::Json& map);
    core::Json toJson() const;
};

// The gift goods in one line: "可乐x2、薯片x1".
QString formatGoodsName(const std::vector<Detail>& details);

// The gears shown for an entered amount and where the list starts.
struct VisibleGears {
    std::vector<Gear> list;
    long long jumpIndex = 0;
};

// First the lowest gear(s) above the amount (the next to reach), then every
// gear the amount reaches, highest first; the jump index points at the
// highest reached gear, or at the current gear when the list holds it. An
// amount of 0 lists every gear highest first with jump index 0.
VisibleGears visibleGears(const std::vector<RechargeStrategy>& strategies, long long amount,
                          const std::optional<Gear>& current);

} // namespace member::recharge
