#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include <QString>
#include <optional>

namespace model {

class GoodsDetailDto;

// One goods row of a member card's right: the goods the right applies to or
// gives away. Fields of any type are kept as they came (null when absent).
class PtypeListBean {
public:
    std::optional<QString> id;
    std::optional<long long> costMode;
    std::optional<QString> profileId;
    core::Json fullbarcode;
    std::optional<QString> fullname, valueTypeName;
    core::Json protectDays, stockQty, weight;
    std::optional<long long> weightUnit;
    core::Json pcategory;
    QString ptypeId; // required
    std::optional<QString> pid, ptypeName;
    core::Json usercode, shortname, standard, ptypeType;
    QString skuId; // required
    core::Json unitName;
    QString unitId; // required
    std::optional<core::Decimal> unitRate;
    core::Json createTime;
    std::optional<QString> updateTime;
    std::optional<bool> combo, batchEnabled;
    std::optional<long long> snEnabled;
    std::optional<core::Decimal> retailPrice;
    std::optional<long long> qty;
    core::Json picUrl, propId1, propId2, propId3, propId4, propId5, propId6, propName1, propName2, propName3,
        propName4, propName5, propName6, propvalueName1, propvalueName2, propvalueName3, propvalueName4,
        propvalueName5, propvalueName6, propvalueId1, propvalueId2, propvalueId3, propvalueId4, propvalueId5,
        propvalueId6;
    std::optional<long long> skuPrice;
    std::optional<QString> validFullName;
    std::optional<long long> validType;
    std::optional<QString> validValue;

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
