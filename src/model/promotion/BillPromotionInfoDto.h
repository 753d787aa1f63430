#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/promotion/PromotionPtype.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace model {

// One strategy of a promotion; the engine parses `rule` (a JSON text) itself.
class StrategyBean {
public:
    std::optional<QString> id;
    std::optional<QString> profileId;
    std::optional<QString> promotionId;
    long long strategyType = 0; // the strategy's role in its promotion: 0, 1 or 2
    QString rule = QStringLiteral("{}");
    std::optional<QString> createTime;
    std::optional<QString> updateTime;
    std::optional<long long> rowIndex;

    // Null gives type 0 and rule "{}"; a map must hold "strategyType" and "rule".
    static StrategyBean fromMap(const core::Json& map);
    core::Json toJson() const;
};

// One store of a promotion.
class OtypeListBean {
public:
    std::optional<QString> id;
    std::optional<QString> profileId;
    std::optional<QString> promotionId;
    std::optional<QString> filterId; // the store id
    std::optional<QString> createTime;
    std::optional<QString> updateTime;
    std::optional<QString> filterName; // the store name

    // Null gives a store with every field empty.
    static OtypeListBean fromMap(const core::Json& map);
    core::Json toJson() const;
};

// An entry of a promotion's range by member kind (range type 2).
class BillPromotionInfoDtoRangValue {
public:
    std::optional<core::Decimal> type; // 0 a member of a free level, 1 of a paid level
    std::optional<bool> value;         // the kind takes part

    static BillPromotionInfoDtoRangValue fromJson(const core::Json& map);
    core::Json toJson() const;
};

// A member level of a range entry.
class Value {
public:
    std::optional<QString> id; // the member level id
    std::optional<QString> vipName;
    std::optional<bool> selected;

    static Value fromJson(const core::Json& map);
    core::Json toJson() const;
};

// An entry of a promotion's range by member level (range type 3).
class BillPromotionInfoDtoRangValueLevel {
public:
    std::optional<core::Decimal> type; // the member kind, as above
    // The levels of that kind that take part; absent stays absent and is not
    // written at all.
    std::optional<std::vector<Value>> value;

    static BillPromotionInfoDtoRangValueLevel fromJson(const core::Json& map);
    core::Json toJson() const;
};

// One promotion of the store, as the back end sends it and as the till keeps
// it between runs.
class BillPromotionInfoDto {
public:
    QString id;
    long long priority = 0; // higher runs first
    bool vipRights = false;
    bool calIntegral = false;
    bool joinOrder = true;
    std::optional<long long> mode;
    std::optional<QString> fullname;
    std::optional<QString> etypeId;
    std::optional<QString> etypeName;
    // 0 special price, 1 order full reduction, 2 half price, 3 full count
    // gift, 4 points exchange, 5 full amount gift; -1 when not sent.
    long long promotionType = -1;
    std::optional<QString> promotionTypeName;
    std::optional<long long> rangType; // 2 member kinds, 3 member levels, else everybody
    std::optional<QString> rangValue;  // the range as JSON text
    QString startDate;
    QString endDate;
    std::optional<long long> state; // 2: dropped at download
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::optional<bool> deleted;
    std::optional<bool> stoped;
    std::optional<QString> createTime;
    std::optional<QString> updateTime;
    // The store ids. The back end sends them as "otypeIds"; the record is
    // written (and kept between runs) under "filterIds", which the reader
    // takes when "otypeIds" is absent, so a kept list keeps its stores.
    std::optional<QStringList> otypeIds;
    core::Json filterNames; // the stores' names, as they came
    std::optional<QString> profileId;
    std::vector<StrategyBean> strategy;
    std::optional<std::vector<OtypeListBean>> filterTypesList;
    std::optional<QString> promotionRangeDate;
    std::optional<core::Decimal> preferentialTotal; // a real number on the wire
    std::vector<PromotionPtype> ptypeList;     // the promoted goods
    std::vector<PromotionPtype> giftPtypeList; // the gift goods and gift coupons

    // Null gives the defaults. A map must hold "id", "vipRights",
    // "calIntegral", "joinOrder", "startDate" and "endDate"; a value of the
    // wrong type anywhere throws core::JsonReadError.
    static BillPromotionInfoDto fromMap(const core::Json& map);
    // The 31 keys in wire order.
    core::Json toJson() const;

    // A list as the download and the kept list hold it (a JSON array of
    // promotions); null gives an empty list.
    static std::vector<BillPromotionInfoDto> listFromJson(const core::Json& list);
    static core::Json listToJson(const std::vector<BillPromotionInfoDto>& list);
};

} // namespace model
