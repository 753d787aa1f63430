#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/bill/AbstractBillDto.h"
#include "model/goodsbill/GoodsBillDto.h"

#include <QString>
#include <optional>
#include <vector>

namespace model {

// Snake-case key to camel case: "preferential_type_id" -> "preferentialTypeId";
// a text without "_" is returned unchanged.
QString toCamelCase(const QString& text);

// One line of a member asset change bill.
class AssertsBillDetailDtoListBean {
public:
    std::optional<QString> id;
    std::optional<QString> cardAssertBillId;
    std::optional<QString> qty;   // a number kept as its text
    std::optional<QString> typed; // the kind of asset; "1" and "2" from the return screens
    std::optional<QString> memo;
    std::optional<QString> assertId;

    // Null gives an empty line.
    static AssertsBillDetailDtoListBean fromMap(const core::Json& map);
    core::Json toJson() const;
};

// A member asset change bill, sent under "VipAsserts".
class VipAssertsBillDtoBean {
public:
    std::optional<QString> id, etypeId, vchtype, vchcode, memo;
    core::Json statused, sourceOperation; // any value
    std::vector<AssertsBillDetailDtoListBean> assertsBillDetailDtoList;

    // Null gives no record; a map must hold the line list.
    static std::optional<VipAssertsBillDtoBean> fromMap(const core::Json& map);
    core::Json toJson() const;
};

// A bill-level preferential record of a sold bill.
class PreferentialBillsBean {
public:
    std::optional<QString> updateTime;
    std::optional<long long> preferentialType; // numbered as the entries' type; 6 the given stored value
    std::optional<core::Decimal> preferentialValue;
    std::optional<bool> deleted;
    std::optional<QString> createTime, preferentialTypeId, profileId, memo;
    core::Decimal preferentialTotal = core::Decimal(core::Decimal::BigInt(0), 1);
    std::optional<QString> id, vchcode;

    // Null gives preferentialTotal 0 and every other field empty.
    static PreferentialBillsBean fromMap(const core::Json& map);
    core::Json toJson() const;
};

// A goods-level preferential record of a sold bill.
class PreferentialGoodsDetailsBean {
public:
    std::optional<QString> updateTime;
    std::optional<long long> preferentialType;
    std::optional<bool> deleted;
    std::optional<QString> createTime, preferentialTypeId, profileId, memo;
    std::optional<bool> statisticsTotal; // an integer reads as "not 0"
    std::optional<core::Decimal> preferentialTotal;
    std::optional<QString> id, detailId, vchcode;

    static PreferentialGoodsDetailsBean fromMap(const core::Json& map);
    core::Json toJson() const;
};

// One earlier return of a sold bill.
class BackGoodsBillListBean {
public:
    std::vector<PreferentialBillsBean> preferentialBills;
    std::vector<PreferentialGoodsDetailsBean> preferentialGoodsDetails;
    std::optional<GoodsBillDto> goodsbill;

    // Null gives an empty record; a map needs all three keys.
    static BackGoodsBillListBean fromMap(const core::Json& map);
    core::Json toJson() const;
};

// A sold bill as the return and exchange screens load it.
class BillSaleBillDetailDto {
public:
    std::optional<VipBillInfoBean> vipBillInfo;
    std::optional<VipAssertsBillDtoBean> vipAssertsBillDto;
    std::vector<PreferentialBillsBean> preferentialBills;
    std::vector<PreferentialGoodsDetailsBean> preferentialGoodsDetails;
    std::optional<GoodsBillDto> billDetail;
    core::Json payOutNo; // any value
    std::vector<BackGoodsBillListBean> backGoodsBillList;

    // Null gives every field empty; a map needs "preferentialBills",
    // "preferentialGoodsDetails", "billDetail" and "backGoodsBillList".
    static BillSaleBillDetailDto fromMap(const core::Json& map);
    core::Json toJson() const;
};

} // namespace model
