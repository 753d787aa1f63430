#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include <QString>
#include <optional>

namespace model {

class GoodsDetailDto;

// The fields of a card goods row after the three required ids, in wire order:
// X(kind, name) with kind T text, I integer, N number, B boolean, A any value
// (held as it came).
#define PTYPE_LIST_BEAN_HEAD(X)                                                                                    \
    X(T, id) X(I, costMode) X(T, profileId) X(A, fullbarcode) X(T, fullname) X(T, valueTypeName) X(A, protectDays)  \
    X(A, stockQty) X(A, weight) X(I, weightUnit) X(A, pcategory)
#define PTYPE_LIST_BEAN_MID(X) X(T, pid) X(T, ptypeName) X(A, usercode) X(A, shortname) X(A, standard) X(A, ptypeType)
#define PTYPE_LIST_BEAN_TAIL(X)                                                                                    \
    X(N, unitRate) X(A, createTime) X(T, updateTime) X(B, combo) X(B, batchEnabled) X(I, snEnabled)                \
    X(N, retailPrice) X(I, qty) X(A, picUrl) X(A, propId1) X(A, propId2) X(A, propId3) X(A, propId4) X(A, propId5)  \
    X(A, propId6) X(A, propName1) X(A, propName2) X(A, propName3) X(A, propName4) X(A, propName5) X(A, propName6)  \
    X(A, propvalueName1) X(A, propvalueName2) X(A, propvalueName3) X(A, propvalueName4) X(A, propvalueName5)       \
    X(A, propvalueName6) X(A, propvalueId1) X(A, propvalueId2) X(A, propvalueId3) X(A, propvalueId4)               \
    X(A, propvalueId5) X(A, propvalueId6) X(I, skuPrice) X(T, validFullName) X(I, validType) X(T, validValue)

#define MODEL_CARD_FIELD_T std::optional<QString>
#define MODEL_CARD_FIELD_I std::optional<long long>
#define MODEL_CARD_FIELD_N std::optional<core::Decimal>
#define MODEL_CARD_FIELD_B std::optional<bool>
#define MODEL_CARD_FIELD_A core::Json
#define MODEL_CARD_DECLARE(kind, name) MODEL_CARD_FIELD_##kind name;

// One goods row of a member card's right: the goods the right applies to or
// gives away. Fields of any type are kept as they came (null when absent).
class PtypeListBean {
public:
    PTYPE_LIST_BEAN_HEAD(MODEL_CARD_DECLARE)
    QString ptypeId; // required
    PTYPE_LIST_BEAN_MID(MODEL_CARD_DECLARE)
    QString skuId; // required
    core::Json unitName;
    QString unitId; // required
    PTYPE_LIST_BEAN_TAIL(MODEL_CARD_DECLARE)

    // A map (never null) holding "ptypeId", "skuId" and "unitId" as texts.
    static PtypeListBean fromMap(const core::Json& map);
    // The 58 keys in wire order.
    core::Json toJson() const;

    const core::Json& getUnitName() const { return unitName; }

    // A gift goods line (quantity 0, price the retail price), without
    // promotion marks and never a combo. A field of any type copied into a
    // typed line field must hold that type (core::JsonReadError otherwise);
    // a picture key needs the picture store's configuration
    // (settings::PreferenceError otherwise).
    GoodsDetailDto changeToGoodsDetailDto() const;
};

} // namespace model
