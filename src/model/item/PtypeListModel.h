#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/goods/PtypeSerialNoDto.h"
#include "model/goods/SkuBean.h"
#include "model/goods/UnitsBean.h"

#include <QString>
#include <optional>
#include <vector>

namespace model {

// A goods item: one sellable goods in one unit (and SKU), or a combo, as the
// goods search, the serial-number lookup, the local goods database and the
// promotion rows give it. changeModel turns it into a goods line.
//
// Flags marked "loose" accept true/false, 1/0 and "1"/"0"/"true"/"false"
// (the local database sends 0 and 1); fields marked "text" take any value as
// its text; "any" fields keep the value as it came.
class PtypeListModel {
public:
    QString id; // required
    std::optional<QString> profileId;
    std::optional<QString> saleOtypeVipPrice; // text
    std::optional<QString> typeid_;           // "typeid"
    std::optional<QString> partypeid;
    std::optional<QString> usercode;
    QString fullname; // required
    std::optional<QString> shortname;
    std::optional<QString> namepy;
    std::optional<bool> classed; // loose
    std::optional<bool> stoped;
    std::optional<bool> deleted;
    std::optional<QString> rowindex;
    std::optional<QString> barcode;
    QString fullbarcode; // "" when missing
    std::optional<QString> standard;
    std::optional<QString> ptypeType;
    std::optional<QString> ptypeArea;
    std::optional<QString> memo;
    std::optional<long long> createType;
    std::optional<long long> costMode;
    std::optional<core::Decimal> discount;
    std::optional<long long> pcategory; // 2 a combo
    std::optional<QString> taxnumber;
    std::optional<core::Decimal> taxRate;
    core::Json costPrice; // any
    std::optional<QString> supplyInfo;
    std::optional<QString> brandId;
    std::optional<bool> ktypeLimit; // loose
    std::optional<long long> snenabled;
    std::optional<bool> propenabled;  // loose
    std::optional<bool> batchenabled; // loose
    std::optional<long long> protectDays;
    std::optional<long long> protectDaysUnit;
    std::optional<long long> protectDaysView;
    std::optional<long long> protectWarndays;
    std::optional<long long> protectWarndaysUnit;
    std::optional<core::Decimal> weight; // 0 when missing
    std::optional<long long> weightUnit;
    std::optional<bool> lithiumBattery;
    std::optional<bool> solid;
    std::optional<QString> difficultyLevel; // text, "null" when missing
    std::optional<bool> weighted;
    std::optional<QString> retailDefaultUnit;
    std::optional<QString> saleDefaultUnit;
    std::optional<QString> buyDefaultUnit;
    std::optional<QString> stockDefaultUnit;
    core::Json syncStock; // any
    std::optional<QString> ptypeLength; // text, "null" when missing
    std::optional<QString> ptypeWidth;
    std::optional<QString> ptypeHeight;
    core::Json lengthUnit; // any
    std::optional<QString> createTime;
    std::optional<QString> updateTime;
    std::optional<QString> picUrl;
    core::Json brandName; // any
    std::optional<QString> parId;
    std::optional<QString> parFullname;
    std::optional<UnitsBean> unit; // an empty unit when read without one
    std::optional<QString> qty;    // text, "null" when missing
    std::optional<QString> subQty; // text, "null" when missing
    std::optional<core::Decimal> total; // a combo detail row's part of one combo's price
    std::vector<PtypeSerialNoDto> serialNoList;
    std::optional<SkuBean> sku;
    std::vector<UnitsBean> unitList;
    std::optional<QString> batchNo;
    std::optional<core::Decimal> batchPrice;
    std::optional<QString> expireDate;
    std::optional<QString> produceDate;
    std::optional<long long> skuPrice;
    std::optional<core::Decimal> count = core::Decimal(1);
    std::optional<core::Decimal> currencyPrice;
    bool comboRow = false; // loose, false by default
    std::optional<QString> comboId;
    std::optional<core::Decimal> scale;
    bool gift = false;
    std::vector<PtypeListModel> comboDetails;
    std::optional<QString> costId;
    bool onlyPtype = false;
    std::vector<PtypeListModel> unitSkuPtypeList;
    std::optional<QString> xcode;
    std::optional<core::Decimal> stockQty; // read, never written

    PtypeListModel() { picUrl = QString(); }

    // Null gives the constructed defaults. Throws core::JsonReadError without
    // "id" or "fullname" or on a value of the wrong type.
    static PtypeListModel fromMap(const core::Json& map);
    // 81 keys (all but stockQty).
    core::Json toJson() const;

    // The goods line of this item (vchtype defaults to "SaleBill"). The line
    // still needs pricing: its discounted total is fixed to the price places
    // while its total uses the total places. A cost price that is no number
    // counts as 0; a SKU without id gives the line no SKU id.
    GoodsDetailDto changeModel(const std::optional<QString>& vchtype = std::nullopt) const;
};

} // namespace model
