#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include <QList>
#include <array>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace localdb {

// The rows of the downloaded goods tables as the back end sends them (JSON
// with camelCase keys). Reading checks each value's JSON type: a value of
// another type throws core::JsonReadError and fails the page that held it. A
// missing value takes the default given here. toJson writes every key in the
// table's column order; toRow gives the row to insert (snake_case columns,
// booleans as 1 and 0, absent values NULL).

// A goods item or a goods class.
class PtypeDO {
public:
    QString id = QStringLiteral("0");
    QString profileId = QStringLiteral("0");
    QString typeid_;    // "typeid": the class of a goods item
    QString partypeid;  // "00000" for a top class
    QString usercode;
    QString fullname;
    QString shortname;
    QString namepy;
    bool classed = false;
    QString standard;
    QString ptypeType;
    long long costMode = 0;
    long long pcategory = 0; // 2 a combo
    core::Decimal taxRate;
    core::Decimal costPrice;
    bool ktypeLimit = false;
    long long snenabled = 0;
    bool propenabled = false;
    bool batchenabled = false;
    long long protectDays = 0;
    long long protectDaysUnit = 0;
    core::Decimal weight;
    long long weightUnit = 0;
    long long skuPrice = 0; // 1 prices per SKU
    QString barcode;
    std::optional<QString> picUrl;

    static PtypeDO fromMap(const core::Json& map);
    core::Json toJson() const;
};

// A retail price (ptype_price) or a store price-book row (ptype_otype_price).
class PriceDO {
public:
    QString id = QStringLiteral("0");
    QString profileId = QStringLiteral("0");
    QString skuId = QStringLiteral("0");
    QString ptypeId = QStringLiteral("0");
    QString unitId = QStringLiteral("0");
    std::optional<core::Decimal> retailPrice;
    std::optional<core::Decimal> salePrice;
    std::optional<core::Decimal> saleOtypeVipPrice;
    std::optional<QString> xtypeId; // the store

    static PriceDO fromMap(const core::Json& map);
    core::Json toJson() const;
    core::Json toPtypePriceJson() const; // without the store's fields
    core::Json toOtypePriceJson() const; // without retailPrice
};

// A goods item an employee may sell.
class PtypeLimitDO {
public:
    QString id = QStringLiteral("0");
    QString profileId = QStringLiteral("0");
    QString ptypeId = QStringLiteral("0");
    QString etypeId = QStringLiteral("0");

    static PtypeLimitDO fromMap(const core::Json& map);
    core::Json toJson() const;
};

// The quantity of a SKU in a warehouse.
class StockDO {
public:
    QString id = QStringLiteral("0");
    QString profileId = QStringLiteral("0");
    QString ktypeId = QStringLiteral("0");
    QString skuId = QStringLiteral("0");
    QString ptypeId = QStringLiteral("0");
    core::Decimal qty;

    static StockDO fromMap(const core::Json& map);
    core::Json toJson() const;
};

// A SKU: up to six property/value pairs.
class SkuDO {
public:
    struct Slot {
        QString propId = QStringLiteral("0");
        QString propName;
        QString propvalueId = QStringLiteral("0");
        QString propvalueName;
    };
    QString id = QStringLiteral("0");
    QString profileId = QStringLiteral("0");
    QString ptypeId = QStringLiteral("0");
    std::array<Slot, 6> props; // slots 1 to 6
    QString picUrl;
    QString propNames;
    QString propvalueNames;

    static SkuDO fromMap(const core::Json& map);
    core::Json toJson() const;
};

// A unit of a goods item; unit code 1 is the base unit.
class UnitDO {
public:
    QString id = QStringLiteral("0");
    QString profileId = QStringLiteral("0");
    QString ptypeId = QStringLiteral("0");
    long long unitCode = 1;
    QString unitName;
    core::Decimal unitRate;
    core::Decimal ptypeWeight;

    static UnitDO fromMap(const core::Json& map);
    core::Json toJson() const;
};

// One content line of a combo (comboId is the combo's goods id).
class ComboDetailDO {
public:
    QString id = QStringLiteral("0");
    QString profileId = QStringLiteral("0");
    QString comboId = QStringLiteral("0");
    QString skuId = QStringLiteral("0");
    QString ptypeId = QStringLiteral("0");
    QString unitId = QStringLiteral("0");
    core::Decimal qty;
    core::Decimal price;
    core::Decimal total;
    bool gifted = false;
    core::Decimal scale;

    static ComboDetailDO fromMap(const core::Json& map);
    core::Json toJson() const;
};

// A barcode of a goods item, SKU and unit.
class FullBarcodeDO {
public:
    QString id = QStringLiteral("0");
    QString profileId = QStringLiteral("0");
    QString ptypeId = QStringLiteral("0");
    QString skuId = QStringLiteral("0");
    QString unitId = QStringLiteral("0");
    QString fullbarcode;
    long long defaulted = 0;

    static FullBarcodeDO fromMap(const core::Json& map);
    core::Json toJson() const;
};

// A SKU code of a goods item, SKU and unit.
class XcodeDO {
public:
    QString id = QStringLiteral("0");
    QString profileId = QStringLiteral("0");
    QString ptypeId = QStringLiteral("0");
    QString skuId = QStringLiteral("0");
    QString unitId = QStringLiteral("0");
    QString xcode;
    long long defaulted = 0;
    long long infoType = 0;

    static XcodeDO fromMap(const core::Json& map);
    core::Json toJson() const;
};

// Rows of every kind for a set of goods (the reply of the goods-by-ids
// request). Each list may be absent; toJson writes an absent list as null.
class PtypeAllInfo {
public:
    std::optional<std::vector<PtypeDO>> ptypeList;
    std::optional<std::vector<SkuDO>> skuList;
    std::optional<std::vector<UnitDO>> unitList;
    std::optional<std::vector<PriceDO>> priceList;      // retail
    std::optional<std::vector<PriceDO>> otypePriceList; // store price book
    std::optional<std::vector<StockDO>> stockList;
    std::optional<std::vector<PtypeLimitDO>> ptypeLimitList;
    std::optional<std::vector<ComboDetailDO>> comboDetailList;
    std::optional<std::vector<FullBarcodeDO>> fullBarcodeList;
    std::optional<std::vector<XcodeDO>> ptypeXcodeList;

    static PtypeAllInfo fromMap(const core::Json& map);
    core::Json toJson() const;
};

// A JSON object (camelCase keys) as a table row: snake_case columns, JSON
// values as SQL values (true/false as 1/0, null as NULL). Nested arrays and
// objects are stored as their JSON text.
QVariantMap toRow(const core::Json& object);
// The rows of records through a writer (toJson, toPtypePriceJson, ...).
template <class R, class W>
QList<QVariantMap> toRows(const std::vector<R>& records, W writer)
{
    QList<QVariantMap> rows;
    rows.reserve(static_cast<qsizetype>(records.size()));
    for (const R& r : records)
        rows.push_back(toRow((r.*writer)()));
    return rows;
}

// A query row (column name to SQL value) as a JSON object with camelCase
// keys, the form the goods records read.
core::Json jsonOfRow(const QVariantMap& row);

} // namespace localdb
