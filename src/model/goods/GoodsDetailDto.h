#pragma once

#include "core/Decimal.h"
#include "core/Json.h"
#include "model/bill/PreferentialDto.h"
#include "model/goods/GoodsSaleBackHelper.h"
#include "model/goods/PromotionGift.h"
#include "model/goods/PtypePriceDto.h"
#include "model/goods/PtypePropDto.h"
#include "model/goods/PtypeSerialNoDto.h"
#include "model/goods/UnitsBean.h"
#include "model/json/CopyPtr.h"
#include "model/goods/PromotionHints.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace model {

// One goods line of a bill. Numbers keep their JSON kind (core/Fields.h):
// a default nothing replaced is written whole (0, 1), a value read or
// computed with decimals is written fractional. Money and quantities are
// numbers here, but saleOtypeVipPrice, buyPrice, remainUnitQty and
// remainCurrencyPreferentialShare, which travel as texts.
//
// A line owns everything it holds: copying a line (copy constructor or
// copyOf) gives a deep copy whose serial numbers, units, property values,
// preferential entries, helper and original line are its own.
class GoodsDetailDto : public PromotionGift {
public:
    // Which line this is, for as long as the till runs: what a control of
    // a bill table keeps to find its line wherever the line has moved. A
    // new line (made, or read from a map) takes a key of its own; a copy
    // (copy constructor, assignment, copyOf) keeps its source's, so a priced
    // copy of the bill or a dialog's copy still names the same line; a line
    // made from another as a new line of the bill (a piece a promotion
    // splits off, a gift) takes a new one with renewLineKey. Never written:
    // the back end and stored files know nothing of it, and a bill read
    // back (a held bill) gets new keys.
    using LineKey = unsigned long long;
    LineKey lineKey() const { return lineKey_; }
    void renewLineKey() { lineKey_ = nextLineKey(); }
    static LineKey nextLineKey();

    // Goods, SKU and unit
    QString ptypeId;
    QString pid;
    std::optional<QString> pFullName;
    std::optional<QString> pUserCode;
    QString ptypetype;
    QString standard;
    core::Decimal ptypeGroup = core::Decimal(1);
    core::Decimal pcategory; // 0 goods, 1 stock shown as "0", 2 combo
    std::optional<QString> picUrl;
    std::optional<QString> xcode;
    std::optional<QString> position;
    std::optional<QString> valueTypeName;
    std::optional<QString> profileId;
    QString fullbarcode;
    std::optional<std::vector<PtypeFullbarcodeDto>> fullbarcodes;
    std::optional<QString> skuId;
    std::optional<QString> skuName;
    std::optional<long long> skuPrice;
    bool propenabled = false;
    std::optional<std::vector<PtypePropDto>> prop;
    std::optional<QString> propFormat;
    std::optional<QString> propValues;
    QString unitId;
    QString unitName;
    std::optional<long long> unitCode;
    std::optional<core::Decimal> unitRate;
    std::optional<QString> orgUnitId;
    std::vector<UnitsBean> unitList;
    std::optional<QString> retailDefaultUnit;
    std::optional<QString> saleDefaultUnit;
    std::optional<QString> buyDefaultUnit;
    std::optional<QString> stockDefaultUnit;
    std::optional<core::Decimal> weight;
    core::Json weightUnit; // any value, null when absent
    std::optional<core::Decimal> ptypeLength;
    std::optional<core::Decimal> ptypeWidth;
    std::optional<core::Decimal> ptypeHeight;
    std::optional<long long> lengthUnit;
    std::optional<core::Decimal> needPrintName;

    // Bill, warehouse, stock and cost
    std::optional<QString> vchcode;
    std::optional<QString> vchtype;
    std::optional<QString> detailId;
    std::optional<QString> ktypeId;
    std::optional<QString> kfullname;
    QString memo;
    core::Json inoutType; // any value
    std::optional<core::Decimal> stockQty;
    long long costMode = 0; // 1: cost by batch
    std::optional<QString> costId;
    core::Decimal costPrice;
    std::optional<core::Decimal> costTotal;
    std::optional<long long> forecastCostPrice;
    std::optional<long long> forecastCostTotal;
    std::optional<QString> buyPrice; // text

    // Quantities
    core::Decimal unitQty;
    std::optional<core::Decimal> qty;
    std::optional<core::Decimal> subQty;
    std::optional<core::Decimal> maxQty;
    core::Decimal originalMaxQty;
    core::Decimal refundQty;
    std::optional<core::Decimal> refundSubQty;
    std::optional<core::Decimal> requestQty;
    std::optional<core::Decimal> requestUnitQty;
    std::optional<core::Decimal> requestSubQty;
    std::optional<core::Decimal> requestBackQty;
    std::optional<core::Decimal> completedQty;
    std::optional<core::Decimal> completedSubQty;
    std::optional<core::Decimal> unitCompletedQty;
    std::optional<core::Decimal> completedTotal;
    std::optional<core::Decimal> overQty;
    std::optional<core::Decimal> overTotal;
    std::optional<core::Decimal> unOverQty;
    std::optional<core::Decimal> unOverTotal;
    std::optional<QString> remainUnitQty; // text

    // The price chain
    core::Decimal currencyPrice;
    core::Decimal currencyTotal;
    core::Decimal discount = core::Decimal(1);
    std::optional<core::Decimal> orgDiscount;
    core::Decimal discountTotal;
    core::Decimal discountPrice;
    core::Decimal preferentialDiscount;
    core::Decimal promotedPrice;
    core::Decimal promotedTotal;
    core::Decimal currencyPtypePreferentialTotal;
    core::Decimal currencyOrderPreferentialAllotTotal; // written rounded to the total places
    std::optional<core::Decimal> currencyOrderFeeAllotTotal; // key " currencyOrderFeeAllotTotal"
    core::Decimal givePreferentialTotal;
    core::Decimal currencyGivePreferentialTotal;
    core::Decimal posCurrencyDisedTaxedPrice;
    core::Decimal posCurrencyDisedTaxedTotal;
    core::Decimal currencyDisedTaxedPrice;
    core::Decimal currencyDisedTaxedTotal;
    core::Decimal currencyDisedPrice;
    core::Decimal currencyDisedTotal;
    core::Decimal taxRate;
    core::Decimal currencyTaxTotal;
    core::Decimal currencyPreferentialTotal;
    core::Decimal lastDiscount = core::Decimal(1);
    std::optional<core::Decimal> posGiftPrice;
    std::optional<QString> saleOtypeVipPrice; // text
    bool manualPrice = false;
    std::optional<QString> remainCurrencyPreferentialShare; // text

    // Batch and serial numbers (the batch id: getBatchId / setBatchId)
    bool batchenabled = false;
    QString batchNo;
    core::Decimal batchPrice;
    std::optional<QString> produceDate;
    std::optional<QString> expireDate;
    std::optional<core::Decimal> protectDays;
    std::optional<long long> expireDay;
    long long snenabled = 0;
    std::vector<PtypeSerialNoDto> serialNoList;
    std::optional<QString> snnoStrButton;
    std::optional<core::Decimal> batchInventoryQty; // not on the wire

    // Combos
    bool comboRow = false;
    QString comboRowId = QStringLiteral("0");
    QString comboRowParId = QStringLiteral("0");
    QString comboId = QStringLiteral("0");
    std::optional<QString> comboDetailId;
    core::Json comboQtyRate; // any value
    core::Decimal comboShareScale;
    bool isExpandCombo = false;
    bool visible = false;
    std::vector<CopyPtr<GoodsDetailDto>> comboChildList; // not on the wire
    bool comboExpanded = false;                          // not on the wire

    // Promotions and gifts
    QString promotionId = QStringLiteral("0");
    long long promotionType = -1;
    std::optional<std::vector<PromotionHints>> promotionHints;
    bool promotionGift = false;
    bool isSameGoodsGift = false;
    bool promotionGiftSingle = false;
    std::optional<QString> promotionParentPtypeId;
    std::optional<QString> promotionParentSkuid;
    std::optional<QString> promotionParentUnitId;
    long long promotionGiftType = 1; // not on the wire
    bool gift = false;
    bool vipRights = true;
    bool calIntegral = true;
    bool joinOrder = true;
    PreferentialMap preferentialHelp;

    // Return lines and their source
    bool hasSource = false;
    std::optional<QString> sourceVchcode;
    core::Json sourceVchtype;      // any value
    core::Json sourceBusinessType; // any value; a text is read as an integer
    std::optional<QString> sourceDetailId;
    std::optional<QString> sourceBillNumber;
    std::optional<QString> sourceBillDate;
    std::optional<QString> sourceBtypeId;
    std::optional<QString> sourceBfullname;
    std::optional<QString> sourceDtypeId;
    std::optional<QString> sourceDfullname;
    std::optional<QString> sourceEtypeId;
    std::optional<QString> sourceEfullname;
    std::optional<QString> sourceKtypeId;
    std::optional<QString> sourceKfullname;
    std::optional<QString> sourceOtypeId;
    std::optional<QString> sourceOfullname;
    std::optional<long long> sourceDetailPeriod;
    GoodsSaleBackHelper saleBackHelper;

    GoodsDetailDto() = default;
    GoodsDetailDto(const GoodsDetailDto&) = default;
    GoodsDetailDto(GoodsDetailDto&&) = default;
    GoodsDetailDto& operator=(const GoodsDetailDto&) = default;
    GoodsDetailDto& operator=(GoodsDetailDto&&) = default;
    ~GoodsDetailDto() override = default;

    virtual std::unique_ptr<GoodsDetailDto> clone() const { return std::make_unique<GoodsDetailDto>(*this); }

    // The chosen batch; a derived line may keep it in a field of its own.
    virtual std::optional<QString> getBatchId() const { return batchId_; }
    virtual void setBatchId(const std::optional<QString>& id) { batchId_ = id; }

    // A new line from a map. Throws core::JsonReadError when a required key
    // is missing or null, a value has the wrong type, or "sourceBusinessType"
    // is a text that is no integer.
    [[nodiscard]] static GoodsDetailDto fromMap(const core::Json& map);
    // Refills this line from a map with the refill defaults (see the .cpp).
    // All or nothing: on a failure the line is left exactly as it was. The
    // batch inventory is kept.
    void buildFromMap(const core::Json& map);
    // The 155 keys in wire order.
    core::Json toJson() const;

    // A copy through the written form, as the screens copy lines: the four
    // fields not on the wire take their defaults, the bill-preferential share
    // is rounded, and so on. Shares nothing with the source.
    static GoodsDetailDto copyOf(const GoodsDetailDto& line);

    // PromotionGift: the gift quantity is unitQty.
    QString getPromotionId() const override { return promotionId; }
    long long getPromotionType() const override { return promotionType; }
    core::Decimal getPromotionGiftQty() const override { return unitQty; }
    void setPromotionGiftQty(const core::Decimal& q) override { unitQty = q; }
    long long getPromotionGiftType() const override { return promotionGiftType; }

    // The flag conventions other parts of the till test.
    bool isComboRow() const; // comboRow, or pcategory 2
    bool isPlainLine() const { return comboRowParId == QStringLiteral("0"); }
    // A detail line of the given combo row.
    bool isComboDetailOf(const GoodsDetailDto& row) const;
    bool isPromotionGiftLine() const { return gift && promotionGift; }
    // A gift line made from a gift coupon.
    bool isCouponGiftLine() const;

private:
    // The two readers share one table; the refill relaxes what fromMap
    // requires and differs in a few fallbacks.
    enum class ReadMode { FromMap, Build };
    static const auto& fields(ReadMode mode);
    // The fallbacks that depend on other keys, after the table read.
    void settle(ReadMode mode);

    std::optional<QString> batchId_;
    LineKey lineKey_ = nextLineKey();
};

} // namespace model
