#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include <QString>
#include <cstddef>
#include <optional>

namespace model {

// A unit of a goods with its rate, barcode and prices, as goods items and
// goods lines hold it. Two units are equal when their ids are equal (two
// units without id too); the hash follows the id.
class UnitsBean {
public:
    std::optional<QString> barcode;
    std::optional<core::Decimal> buyPrice;
    std::optional<QString> createTime;
    std::optional<QString> id;
    std::optional<core::Decimal> minSalePrice;
    std::optional<core::Decimal> preprice1, preprice10, preprice2, preprice3, preprice4, preprice5, preprice6,
        preprice7, preprice8, preprice9;
    std::optional<QString> profileId;
    std::optional<QString> ptypeId;
    std::optional<core::Decimal> retailPrice;
    std::optional<long long> unitCode; // 1 is the base unit
    std::optional<QString> unitName;
    std::optional<core::Decimal> unitRate;
    std::optional<QString> updateTime;
    std::optional<core::Decimal> ptypeWeight;

    // Null gives a unit with every field empty.
    static UnitsBean fromMap(const core::Json& map);
    core::Json toJson() const; // 23 keys, "preprice10" right after "preprice1"

    friend bool operator==(const UnitsBean& a, const UnitsBean& b) { return a.id == b.id; }
    std::size_t hashCode() const;
};

// A unit as a combo detail row holds it: its prices are texts.
class UnitBean {
public:
    std::optional<QString> barcode;
    std::optional<QString> buyPrice;
    std::optional<QString> createTime;
    std::optional<QString> id;
    std::optional<QString> minSalePrice;
    std::optional<QString> preprice1, preprice10, preprice2, preprice3, preprice4, preprice5, preprice6, preprice7,
        preprice8, preprice9;
    std::optional<QString> profileId;
    std::optional<QString> ptypeId;
    std::optional<QString> retailPrice;
    std::optional<long long> unitCode;
    std::optional<QString> unitName;
    std::optional<core::Decimal> unitRate;
    std::optional<QString> updateTime;

    // Null gives a unit with every field empty.
    static UnitBean fromMap(const core::Json& map);
    core::Json toJson() const; // 22 keys
};

// A unit of the unit list of a goods.
class PtypeUnitDto {
public:
    QString id; // required
    std::optional<QString> profileId;
    std::optional<QString> ptypeId;
    std::optional<long long> unitCode;
    QString unitName; // "" when missing
    std::optional<core::Decimal> unitRate;
    std::optional<QString> barcode;
    std::optional<QString> createTime;
    std::optional<QString> updateTime;

    static PtypeUnitDto fromJson(const core::Json& map);
    core::Json toJson() const; // 9 keys
};

// The unit of a goods created at the till (store price book request).
class Unit {
public:
    std::optional<QString> id;
    std::optional<QString> ptypeId;
    std::optional<long long> unitCode;
    std::optional<QString> unitName;
    std::optional<long long> unitRate;
    std::optional<QString> barcode;

    // The add-goods page's unit: id and goods "0", code and rate 1, no barcode.
    static Unit forNewGoods(const QString& unitName);
    // 16 keys; the company, size and time keys always null.
    core::Json toJson() const;
};

} // namespace model
