#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/item/PtypeListModel.h"

#include <QString>
#include <optional>
#include <vector>

namespace model {

class BillPromotionInfoDto;
class CouponGift;
class GoodsDetailDto;

// One goods row of a promotion: a promoted goods (its `ptypeList`) or a gift
// (its `giftPtypeList`): gift goods for `ptypeGroup` 1, a gift coupon for 6.
// Every field may be empty; rows have no value equality.
class PromotionPtype {
public:
    std::optional<QString> id;
    std::optional<long long> costMode;
    std::optional<QString> profileId, fullbarcode, skuBarcode, fullname, valueTypeName;
    std::optional<long long> protectDays;
    std::optional<core::Decimal> stockQty, weight;
    std::optional<long long> weightUnit, pcategory;
    std::optional<QString> promotionId;
    std::optional<long long> ptypeGroup;
    std::optional<QString> ptypeId, pid, ptypeName, usercode, shortname, standard, ptypeType;
    std::optional<long long> promotionPtypeType;
    std::optional<QString> skuId, propertyName;
    std::optional<core::Decimal> retailPrice;
    std::optional<QString> unitName, unitId;
    std::optional<core::Decimal> unitRate;
    std::optional<QString> preferential, strategyId, createTime, updateTime;
    std::optional<bool> combo, batchEnabled;
    std::optional<QString> batchNo;
    std::optional<long long> snEnabled, rowindex;
    std::optional<core::Decimal> currentPrice, qty;
    std::optional<QString> picUrl;
    std::optional<long long> changeCount;
    std::optional<QString> propId1, propId2, propName1, propName2, propvalueName1, propvalueName2, propvalueId1,
        propvalueId2;
    std::optional<long long> skuPrice;
    std::optional<core::Decimal> price;
    std::optional<QString> ofullNames, validFullName;
    std::optional<long long> validType;
    std::optional<QString> validValue;
    // The parts of a combo, as goods items.
    std::optional<std::vector<PtypeListModel>> comboDetail;

    // A map (a null element of a promotion's list cannot be read): every key
    // by its type; a missing "comboDetail" gives an empty list.
    static PromotionPtype fromMap(const core::Json& map);
    // The 56 keys in wire order.
    core::Json toJson() const;

    std::optional<QString> getUnitName() const { return unitName; }

    // A gift goods line of the promotion (quantity 0 until the caller sets
    // it), marked with the promotion's id, type and flags; a combo row gets
    // its combo id and a row key from the clock. A picture key becomes its
    // thumbnail address: settings::PreferenceError when the picture store's
    // configuration is missing.
    GoodsDetailDto changeToGoodsDetailDto(const BillPromotionInfoDto& promotion) const;
    // A gift coupon of the promotion, quantity 0.
    CouponGift changeToCouponGift(const BillPromotionInfoDto& promotion) const;
};

} // namespace model
