#pragma once

#include "core/Json.h"

#include <QString>
#include <optional>

namespace model {

// A SKU: one combination of property values of a goods, in six slots.
class SkuBean {
public:
    bool check = false;
    core::Json costPrice; // as it came, null when absent
    std::optional<QString> createTime;
    std::optional<bool> deleted;
    std::optional<QString> id;
    std::optional<QString> memo;
    std::optional<QString> picUrl;
    std::optional<QString> profileId;
    std::optional<QString> propId1, propId2, propId3, propId4, propId5, propId6;
    std::optional<QString> propName1, propName2, propName3, propName4, propName5, propName6;
    std::optional<QString> propNames;
    std::optional<QString> propvalueId1, propvalueId2, propvalueId3, propvalueId4, propvalueId5, propvalueId6;
    std::optional<QString> propvalueName1, propvalueName2, propvalueName3, propvalueName4, propvalueName5,
        propvalueName6;
    std::optional<QString> propvalueNames;
    std::optional<QString> fullbarcode;
    std::optional<QString> ptypeId;
    std::optional<bool> stoped;
    std::optional<QString> updateTime;

    // Null gives no SKU at all.
    static std::optional<SkuBean> fromMap(const core::Json& map);
    core::Json toJson() const; // 38 keys

    // The slot's fields, slot 1 to 6.
    const std::optional<QString>& propId(int slot) const;
    const std::optional<QString>& propName(int slot) const;
    const std::optional<QString>& propvalueId(int slot) const;
    const std::optional<QString>& propvalueName(int slot) const;
};

} // namespace model
