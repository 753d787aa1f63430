#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The stored-value recharges of the store's members as the records screen
// lists and shows them, and the void of one. Readers are strict; a missing
// key leaves the field empty; writers write every key, an empty one as null.
namespace member::recharge {

// The body of the list request; pages count from 1 and hold 40 rows.
class GetRechargeRecordRequestDto {
public:
    static constexpr long long kPageSize = 40;
    std::optional<QString> startTime, endTime; // "yyyy-MM-dd HH:mm:ss"
    QString phone;                             // "" for every member
    long long page = 1;
    long long pageSize = kPageSize;

    core::Json toJson() const;
};

// One row of the list.
class RechargeRecordDTO {
public:
    std::optional<QString> id, vipId, vchcode;
    std::optional<long long> invalid; // 1: voided
    std::optional<QString> createTime;
    std::optional<QString> phone, vipName;
    std::optional<core::Decimal> rechargeTotal;

    static RechargeRecordDTO fromJson(const core::Json& map);
    core::Json toJson() const;
    bool isVoided() const { return invalid == 1; }
};

// One member asset given with a recharge.
class VipAssertChange {
public:
    std::optional<QString> assertId;
    std::optional<long long> typed; // 0 points, 2 gift money, 4 a card
    std::optional<long long> cardType; // for a card: 0 or 1 a rights card, else a coupon
    std::optional<long long> sourceOperation;
    std::optional<QString> cardName;
    std::optional<core::Decimal> qty;
    std::optional<QString> createTime;

    static VipAssertChange fromJson(const core::Json& map);
    core::Json toJson() const;
};

// One gift goods line of a recharge.
class RechargeGoods {
public:
    std::optional<QString> ptypeId, skuId, unitId, unitName;
    std::optional<core::Decimal> unitQty;
    std::optional<QString> fullname;

    static RechargeGoods fromJson(const core::Json& map);
    core::Json toJson() const;
};

class RechargeRecordDetailDTO {
public:
    std::optional<QString> id, vipId, vchcode;
    std::optional<long long> invalid;
    std::optional<QString> createTime;
    std::optional<std::vector<VipAssertChange>> assertChanges;
    std::optional<std::vector<RechargeGoods>> goodsList;
    std::optional<QString> paymentName, ofullname, efullname, createEfullname, memo;

    static RechargeRecordDetailDTO fromJson(const core::Json& map);
    core::Json toJson() const;
    bool isVoided() const { return invalid == 1; }

    // The gift panel's lines: "积分 100", "赠金 ￥20", "优惠券 [满减券]x1",
    // then one "商品 [可乐]x2瓶 [薯片]x1袋" line; other asset kinds add none.
    QStringList giftLines() const;
};

// The body of the void; every key written, an unset one as null.
class InvalidateRechargeRequest {
public:
    std::optional<QString> recordId, otypeId, btypeId, createEtypeId, etypeId, cashierId;
    core::Json toJson() const;
    // The void of a record by this till: its store, user and cash register.
    static InvalidateRechargeRequest forRecord(const QString& recordId);
};

// A record time as "yyyy-MM-dd HH:mm:ss" local time; "" when empty or not a
// date-time.
QString parseRecordDate(const std::optional<QString>& text);

// The list side of the records screen, without widgets: the request kept
// from page to page, the rows, whether more can be loaded, the selection.
class RechargeRecordList {
public:
    GetRechargeRecordRequestDto request;
    std::vector<RechargeRecordDTO> rows;
    bool hasMore = true;
    std::optional<QString> selectedId;

    // A new search: the filter's texts, from page 1.
    void startSearch(const QString& phone, const QString& start, const QString& end);
    // A page arrived for the current request (no rows when the reply had none).
    void takePage(std::vector<RechargeRecordDTO> received);
    // A successful void: the first row with the id is marked voided.
    void markVoided(const QString& id);
};

} // namespace member::recharge
