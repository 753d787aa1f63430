#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/goods/SkuBean.h"
#include "model/goods/UnitsBean.h"

#include <QString>
#include <optional>
#include <vector>

// Field lists of the combo records in wire order: X(kind, name) with kinds
// T text, A any value (kept as it came), B boolean, I integer, N number.
#define COMBO_PART_FIELDS(X)                                                                                         \
    X(A, comboId) X(T, profileId) X(N, total) X(N, needPrintName) X(N, comboType) X(B, singlePtype)                  \
    X(B, needSplitDetail) X(A, uniqueMark) X(B, logisticsPrintName) X(B, goodsPrintName) X(T, createTime)            \
    X(T, updateTime)
#define COMBO_UNIT_FIELDS(X)                                                                                         \
    X(T, id) X(A, profileId) X(T, ptypeId) X(I, unitCode) X(T, unitName) X(N, unitRate) X(T, barcode)                \
    X(A, createTime) X(A, updateTime)
#define COMBO_PIC_FIELDS(X)                                                                                          \
    X(A, id) X(A, ptypeId) X(A, profileId) X(T, picUrl) X(A, picName) X(A, rowindex) X(A, createTime) X(A, updateTime)
#define COMBO_BRAND_FIELDS(X) X(T, id) X(A, profileId) X(A, brandName) X(A, stoped) X(A, createTime) X(A, updateTime)
// "typeid" is written by hand between "profileId" and "partypeid".
#define COMBO_PTYPE_FIELDS_1(X) X(T, id) X(A, profileId)
#define COMBO_PTYPE_FIELDS_2(X)                                                                                      \
    X(A, partypeid) X(T, usercode) X(T, fullname) X(T, shortname) X(A, namepy) X(A, classed) X(B, stoped)            \
    X(A, deleted) X(A, rowindex)
// "barcode" (any value, "" when missing) is written by hand here.
#define COMBO_PTYPE_FIELDS_3(X)                                                                                      \
    X(T, standard) X(T, ptypeType) X(T, ptypeArea) X(T, memo) X(A, createType) X(A, costMode) X(N, pcategory)        \
    X(T, taxNumber) X(N, taxRate) X(N, costPrice) X(A, supplyInfo) X(T, brandId) X(A, ktypeLimit) X(I, snenabled)    \
    X(B, propenabled) X(B, batchenabled) X(N, protectDays) X(N, protectDaysUnit) X(N, protectWarndays)              \
    X(N, protectWarndaysUnit) X(A, weight) X(I, weightUnit) X(A, lithiumBattery) X(A, solid) X(A, difficultyLevel)   \
    X(A, weighted) X(A, retailDefaultUnit) X(A, saleDefaultUnit) X(A, buyDefaultUnit) X(A, stockDefaultUnit)         \
    X(B, syncStock) X(A, ptypeLength) X(A, ptypeWidth) X(A, ptypeHeight) X(N, lengthUnit) X(A, createTime)           \
    X(A, updateTime) X(I, skuPrice)
// "unitId" and "id" come first and are handled by hand, so is "typeid".
#define COMBO_SUIT_FIELDS_1(X) X(T, profileId)
#define COMBO_SUIT_FIELDS_2(X)                                                                                       \
    X(T, partypeid) X(T, usercode) X(T, fullname) X(A, shortname) X(A, namepy) X(A, classed) X(B, stoped)            \
    X(B, deleted) X(A, rowindex) X(T, barcode) X(A, standard) X(A, ptypeType) X(A, ptypeArea) X(T, memo)             \
    X(A, createType) X(A, costMode) X(A, pcategory) X(A, taxNumber) X(A, taxRate) X(A, costPrice) X(A, supplyInfo)   \
    X(A, brandId) X(A, ktypeLimit) X(A, snenabled) X(A, propenabled) X(A, batchenabled) X(A, protectDays)            \
    X(A, protectDaysUnit) X(A, protectWarndays) X(A, protectWarndaysUnit) X(N, weight) X(I, weightUnit)              \
    X(A, lithiumBattery) X(A, solid) X(A, difficultyLevel) X(A, weighted) X(A, retailDefaultUnit)                    \
    X(A, saleDefaultUnit) X(A, buyDefaultUnit) X(A, stockDefaultUnit) X(B, syncStock) X(A, ptypeLength)              \
    X(A, ptypeWidth) X(A, ptypeHeight) X(A, lengthUnit) X(T, createTime) X(T, updateTime) X(A, parFullname)
// then "ptypeCombo", "picUrl" (any), the flat combo part keys, and "unit" last.
#define COMBO_SUIT_FLAT_FIELDS(X)                                                                                    \
    X(N, ptypeComboTotal) X(N, ptypeComboNeedPrintName) X(N, ptypeComboComboType) X(B, ptypeComboSinglePtype)        \
    X(B, ptypeComboNeedSplitDetail) X(B, ptypeComboLogisticsPrintName) X(B, ptypeComboGoodsPrintName)
#define COMBO_DETAIL_FIELDS_1(X) X(T, id) X(T, comboId) X(T, profileId)
// "ptypeId", "skuId", "unitId" (required texts) by hand.
#define COMBO_DETAIL_FIELDS_2(X)                                                                                     \
    X(N, qty) X(N, price) X(N, total) X(B, joinAdjustTotal) X(B, necessarySku) X(B, stoped) X(B, gifted)             \
    X(T, createTime) X(T, updateTime)
// then "ptype", "brandtype", "ptypePic", "sku", "unit" by hand.
#define COMBO_DETAIL_FIELDS_3(X) X(A, fullbarcode) X(A, xcode) X(A, stockQty) X(N, scale)

#define MODEL_COMBO_TYPE_T std::optional<QString>
#define MODEL_COMBO_TYPE_A core::Json
#define MODEL_COMBO_TYPE_B std::optional<bool>
#define MODEL_COMBO_TYPE_I std::optional<long long>
#define MODEL_COMBO_TYPE_N std::optional<core::Decimal>
#define MODEL_COMBO_DECLARE(kind, name) MODEL_COMBO_TYPE_##kind name;

namespace model {

// The combo part of a combo record.
class PtypeComboBean {
public:
    COMBO_PART_FIELDS(MODEL_COMBO_DECLARE)
    static PtypeComboBean fromMap(const core::Json& map); // null: an empty part
    core::Json toJson() const;
};

// The unit of a combo.
class PtypeSuitUnit {
public:
    COMBO_UNIT_FIELDS(MODEL_COMBO_DECLARE)
    static PtypeSuitUnit fromMap(const core::Json& map); // null: an empty unit
    core::Json toJson() const;
};

// A goods picture.
class PtypePicBean {
public:
    COMBO_PIC_FIELDS(MODEL_COMBO_DECLARE)
    static PtypePicBean fromMap(const core::Json& map); // null: an empty picture
    core::Json toJson() const;
};

// A brand.
class BrandtypeBean {
public:
    COMBO_BRAND_FIELDS(MODEL_COMBO_DECLARE)
    static BrandtypeBean fromMap(const core::Json& map);
    core::Json toJson() const;
};

// The goods record nested in a combo detail row.
class PtypeBean {
public:
    COMBO_PTYPE_FIELDS_1(MODEL_COMBO_DECLARE)
    core::Json typeid_; // "typeid", any value
    COMBO_PTYPE_FIELDS_2(MODEL_COMBO_DECLARE)
    core::Json barcode = core::Json(""); // any value; "" when missing
    COMBO_PTYPE_FIELDS_3(MODEL_COMBO_DECLARE)

    static PtypeBean fromMap(const core::Json& map);
    core::Json toJson() const; // 51 keys
};

// One detail row of a combo: a goods, SKU and unit with its quantity and its
// part of one combo's price.
class PtypeSuitDetailModel {
public:
    COMBO_DETAIL_FIELDS_1(MODEL_COMBO_DECLARE)
    QString ptypeId; // required
    QString skuId;   // required
    QString unitId;  // required
    COMBO_DETAIL_FIELDS_2(MODEL_COMBO_DECLARE)
    std::optional<PtypeBean> ptype;          // required when read
    std::optional<BrandtypeBean> brandtype;  // required when read
    PtypePicBean ptypePic;
    std::optional<SkuBean> sku;
    UnitBean unit;
    COMBO_DETAIL_FIELDS_3(MODEL_COMBO_DECLARE)

    // Null gives a row with empty ids and nothing else.
    static PtypeSuitDetailModel fromMap(const core::Json& map);
    core::Json toJson() const; // 24 keys

    // The detail line for `count` combos: quantity and totals times count,
    // prices as they are, costTotal the row's total for one combo.
    GoodsDetailDto changeModel(long long count) const;
};

// A combo record as the back end describes it.
class PtypeSuitModel {
public:
    QString unitId; // "" when missing or null
    QString id;     // required
    COMBO_SUIT_FIELDS_1(MODEL_COMBO_DECLARE)
    std::optional<QString> typeid_; // "typeid"
    COMBO_SUIT_FIELDS_2(MODEL_COMBO_DECLARE)
    PtypeComboBean ptypeCombo;
    core::Json picUrl; // any value
    COMBO_SUIT_FLAT_FIELDS(MODEL_COMBO_DECLARE)
    PtypeSuitUnit unit;
    std::vector<PtypeSuitDetailModel> suitDetails; // read, never written
    long long count = 1; // combos to ring up; not on the wire

    // Throws core::JsonReadError without "id" or "suitDetails" or on a value
    // of the wrong type.
    static PtypeSuitModel fromMap(const core::Json& map);
    core::Json toJson() const; // 62 keys

    // The combo head line for the warehouse. It carries the whole price in
    // its totals, currencyTaxTotal included; that figure is no tax of its
    // own: the pricing recomputes the head's tax, and sums over a bill's
    // lines leave combo heads out (their detail lines carry the amounts).
    GoodsDetailDto changeModel(const std::optional<QString>& ktypeId) const;
};

} // namespace model
