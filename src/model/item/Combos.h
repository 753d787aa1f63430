#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/goods/SkuBean.h"
#include "model/goods/UnitsBean.h"

#include <QString>
#include <optional>
#include <vector>

namespace model {

// In the combo records a core::Json member keeps any value as it came (null
// when absent).

// The combo part of a combo record.
class PtypeComboBean {
public:
    core::Json comboId;
    std::optional<QString> profileId;
    std::optional<core::Decimal> total;
    std::optional<core::Decimal> needPrintName;
    std::optional<core::Decimal> comboType;
    std::optional<bool> singlePtype;
    std::optional<bool> needSplitDetail;
    core::Json uniqueMark;
    std::optional<bool> logisticsPrintName;
    std::optional<bool> goodsPrintName;
    std::optional<QString> createTime;
    std::optional<QString> updateTime;

    static PtypeComboBean fromMap(const core::Json& map); // null: an empty part
    core::Json toJson() const;
};

// The unit of a combo.
class PtypeSuitUnit {
public:
    std::optional<QString> id;
    core::Json profileId;
    std::optional<QString> ptypeId;
    std::optional<long long> unitCode;
    std::optional<QString> unitName;
    std::optional<core::Decimal> unitRate;
    std::optional<QString> barcode;
    core::Json createTime;
    core::Json updateTime;

    static PtypeSuitUnit fromMap(const core::Json& map); // null: an empty unit
    core::Json toJson() const;
};

// A goods picture.
class PtypePicBean {
public:
    core::Json id;
    core::Json ptypeId;
    core::Json profileId;
    std::optional<QString> picUrl;
    core::Json picName;
    core::Json rowindex;
    core::Json createTime;
    core::Json updateTime;

    static PtypePicBean fromMap(const core::Json& map); // null: an empty picture
    core::Json toJson() const;
};

// A brand.
class BrandtypeBean {
public:
    std::optional<QString> id;
    core::Json profileId;
    core::Json brandName;
    core::Json stoped;
    core::Json createTime;
    core::Json updateTime;

    static BrandtypeBean fromMap(const core::Json& map);
    core::Json toJson() const;
};

// The goods record nested in a combo detail row.
class PtypeBean {
public:
    std::optional<QString> id;
    core::Json profileId;
    core::Json typeid_; // "typeid", any value
    core::Json partypeid;
    std::optional<QString> usercode;
    std::optional<QString> fullname;
    std::optional<QString> shortname;
    core::Json namepy;
    core::Json classed;
    std::optional<bool> stoped;
    core::Json deleted;
    core::Json rowindex;
    core::Json barcode = core::Json(""); // any value; "" when missing
    std::optional<QString> standard;
    std::optional<QString> ptypeType;
    std::optional<QString> ptypeArea;
    std::optional<QString> memo;
    core::Json createType;
    core::Json costMode;
    std::optional<core::Decimal> pcategory;
    std::optional<QString> taxNumber;
    std::optional<core::Decimal> taxRate;
    std::optional<core::Decimal> costPrice;
    core::Json supplyInfo;
    std::optional<QString> brandId;
    core::Json ktypeLimit;
    std::optional<long long> snenabled;
    std::optional<bool> propenabled;
    std::optional<bool> batchenabled;
    std::optional<core::Decimal> protectDays;
    std::optional<core::Decimal> protectDaysUnit;
    std::optional<core::Decimal> protectWarndays;
    std::optional<core::Decimal> protectWarndaysUnit;
    core::Json weight;
    std::optional<long long> weightUnit;
    core::Json lithiumBattery;
    core::Json solid;
    core::Json difficultyLevel;
    core::Json weighted;
    core::Json retailDefaultUnit;
    core::Json saleDefaultUnit;
    core::Json buyDefaultUnit;
    core::Json stockDefaultUnit;
    std::optional<bool> syncStock;
    core::Json ptypeLength;
    core::Json ptypeWidth;
    core::Json ptypeHeight;
    std::optional<core::Decimal> lengthUnit;
    core::Json createTime;
    core::Json updateTime;
    std::optional<long long> skuPrice;

    static PtypeBean fromMap(const core::Json& map);
    core::Json toJson() const; // 51 keys
};

// One detail row of a combo: a goods, SKU and unit with its quantity and its
// part of one combo's price.
class PtypeSuitDetailModel {
public:
    std::optional<QString> id;
    std::optional<QString> comboId;
    std::optional<QString> profileId;
    QString ptypeId; // required
    QString skuId;   // required
    QString unitId;  // required
    std::optional<core::Decimal> qty;
    std::optional<core::Decimal> price;
    std::optional<core::Decimal> total;
    std::optional<bool> joinAdjustTotal;
    std::optional<bool> necessarySku;
    std::optional<bool> stoped;
    std::optional<bool> gifted;
    std::optional<QString> createTime;
    std::optional<QString> updateTime;
    std::optional<PtypeBean> ptype;          // required when read
    std::optional<BrandtypeBean> brandtype;  // required when read
    PtypePicBean ptypePic;
    std::optional<SkuBean> sku;
    UnitBean unit;
    core::Json fullbarcode;
    core::Json xcode;
    core::Json stockQty;
    std::optional<core::Decimal> scale;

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
    std::optional<QString> profileId;
    std::optional<QString> typeid_; // "typeid"
    std::optional<QString> partypeid;
    std::optional<QString> usercode;
    std::optional<QString> fullname;
    core::Json shortname;
    core::Json namepy;
    core::Json classed;
    std::optional<bool> stoped;
    std::optional<bool> deleted;
    core::Json rowindex;
    std::optional<QString> barcode;
    core::Json standard;
    core::Json ptypeType;
    core::Json ptypeArea;
    std::optional<QString> memo;
    core::Json createType;
    core::Json costMode;
    core::Json pcategory;
    core::Json taxNumber;
    core::Json taxRate;
    core::Json costPrice;
    core::Json supplyInfo;
    core::Json brandId;
    core::Json ktypeLimit;
    core::Json snenabled;
    core::Json propenabled;
    core::Json batchenabled;
    core::Json protectDays;
    core::Json protectDaysUnit;
    core::Json protectWarndays;
    core::Json protectWarndaysUnit;
    std::optional<core::Decimal> weight;
    std::optional<long long> weightUnit;
    core::Json lithiumBattery;
    core::Json solid;
    core::Json difficultyLevel;
    core::Json weighted;
    core::Json retailDefaultUnit;
    core::Json saleDefaultUnit;
    core::Json buyDefaultUnit;
    core::Json stockDefaultUnit;
    std::optional<bool> syncStock;
    core::Json ptypeLength;
    core::Json ptypeWidth;
    core::Json ptypeHeight;
    core::Json lengthUnit;
    std::optional<QString> createTime;
    std::optional<QString> updateTime;
    core::Json parFullname;
    PtypeComboBean ptypeCombo;
    core::Json picUrl; // any value
    std::optional<core::Decimal> ptypeComboTotal;
    std::optional<core::Decimal> ptypeComboNeedPrintName;
    std::optional<core::Decimal> ptypeComboComboType;
    std::optional<bool> ptypeComboSinglePtype;
    std::optional<bool> ptypeComboNeedSplitDetail;
    std::optional<bool> ptypeComboLogisticsPrintName;
    std::optional<bool> ptypeComboGoodsPrintName;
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
