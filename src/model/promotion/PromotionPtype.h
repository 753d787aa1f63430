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

// The fields of a promotion goods row, in wire order: X(kind, name), where the
// kind says how the field is declared (T text, I integer, N number, B boolean).
#define PROMOTION_PTYPE_FIELDS(X)                                                                                   \
    X(T, id) X(I, costMode) X(T, profileId) X(T, fullbarcode) X(T, skuBarcode) X(T, fullname) X(T, valueTypeName)  \
    X(I, protectDays) X(N, stockQty) X(N, weight) X(I, weightUnit) X(I, pcategory) X(T, promotionId)               \
    X(I, ptypeGroup) X(T, ptypeId) X(T, pid) X(T, ptypeName) X(T, usercode) X(T, shortname) X(T, standard)          \
    X(T, ptypeType) X(I, promotionPtypeType) X(T, skuId) X(T, propertyName) X(N, retailPrice) X(T, unitName)       \
    X(T, unitId) X(N, unitRate) X(T, preferential) X(T, strategyId) X(T, createTime) X(T, updateTime) X(B, combo)  \
    X(B, batchEnabled) X(T, batchNo) X(I, snEnabled) X(I, rowindex) X(N, currentPrice) X(N, qty) X(T, picUrl)      \
    X(I, changeCount) X(T, propId1) X(T, propId2) X(T, propName1) X(T, propName2) X(T, propvalueName1)              \
    X(T, propvalueName2) X(T, propvalueId1) X(T, propvalueId2) X(I, skuPrice) X(N, price) X(T, ofullNames)          \
    X(T, validFullName) X(I, validType) X(T, validValue)

#define MODEL_PROMOTION_FIELD_T std::optional<QString>
#define MODEL_PROMOTION_FIELD_I std::optional<long long>
#define MODEL_PROMOTION_FIELD_N std::optional<core::Decimal>
#define MODEL_PROMOTION_FIELD_B std::optional<bool>
#define MODEL_PROMOTION_DECLARE(kind, name) MODEL_PROMOTION_FIELD_##kind name;

// One goods row of a promotion: a promoted goods (its `ptypeList`) or a gift
// (its `giftPtypeList`): gift goods for `ptypeGroup` 1, a gift coupon for 6.
// Every field may be empty; rows have no value equality.
class PromotionPtype {
public:
    PROMOTION_PTYPE_FIELDS(MODEL_PROMOTION_DECLARE)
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
