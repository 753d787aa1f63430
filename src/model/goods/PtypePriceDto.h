#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include <QString>
#include <optional>

namespace model {

// The prices of one goods unit in the store.
class PtypePriceDto {
public:
    std::optional<QString> ptypeId;
    std::optional<QString> skuId; // "0" when the goods keep one price for all SKUs
    std::optional<QString> unitId;
    std::optional<long long> skuPrice;
    std::optional<core::Decimal> retailPrice;
    std::optional<core::Decimal> otypePrice; // the store's sale price
    std::optional<core::Decimal> vipPrice;   // the store's member price

    static PtypePriceDto fromMap(const core::Json& map);
    core::Json toJson() const; // 7 keys
};

// One full barcode of a goods, SKU and unit. Its ids are JSON integers.
class PtypeFullbarcodeDto {
public:
    std::optional<QString> createTime;
    std::optional<bool> defaulted;
    std::optional<QString> fullbarcode;
    std::optional<long long> id;
    std::optional<long long> profileId;
    std::optional<long long> ptypeId;
    std::optional<long long> skuId;
    std::optional<long long> unitId;
    std::optional<QString> updateTime;

    // Null gives an empty record.
    static PtypeFullbarcodeDto fromMap(const core::Json& map);
    core::Json toJson() const; // 9 keys
};

// A root goods class; only read.
class GoodsType {
public:
    QString fullname; // required
    std::optional<QString> typeId; // key "typeid" (a C++ keyword)

    static GoodsType fromMap(const core::Json& map);
};

} // namespace model
