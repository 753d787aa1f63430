#pragma once

#include "backend/RequestError.h"
#include "core/Decimal.h"
#include "model/enums/BillEnums.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/goods/UnitsBean.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "settings/PermissionDto.h"
#include "settings/SystemConfigDto.h"

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace goods {

// What the cashier may change in a line's detail. On a return only the
// quantity, the batch and the serial numbers change: no price right there.
struct PtypeDetailRights {
    bool modifyPrice = false; // prices on this bill at all
    bool discount = false;    // the discount field
    bool price = false;       // the discounted price field
    bool gift = false;        // the gift switch
    bool retailPrice = false; // the retail price edit
    // A missing right counts as none.
    static PtypeDetailRights of(const settings::PermissionDto& rights, model::BillType billType);
};

// What "确定" hands back: the edited line, the copied line list holding it at
// its index, the copied gift-coupon lines, and whether the retail price
// changed.
struct PtypeDetailResult {
    model::GoodsDetailDto line;
    std::vector<model::GoodsDetailDto> lines;
    std::vector<model::GoodsDetailDto> giftCouponList;
    bool retailPriceChanged = false;
};

// The rules of the goods-line detail without a window. They work on a deep
// copy of the bill: the bill under work changes only when the opener applies
// the result of `submit`.
class PtypeDetailRules {
public:
    PtypeDetailRules(int index, const model::GoodsBillDto& bill, model::BillType billType, bool editable,
                     PtypeDetailRights rights, settings::SystemConfigDto config);

    std::function<void(const QString&)> toast;

    // False when the index names no line (the dialog then does not open).
    bool valid() const { return valid_; }
    model::GoodsDetailDto& line() { return lines_[std::size_t(index_)]; }
    const model::GoodsDetailDto& line() const { return lines_[std::size_t(index_)]; }
    std::vector<model::GoodsDetailDto>& lines() { return lines_; }
    model::BillType billType() const { return billType_; }
    bool editable() const { return editable_; }
    const PtypeDetailRights& rights() const { return rights_; }
    bool retailPriceChanged() const { return retailPriceChanged_; }

    // ---- what is shown
    QString discountText() const; // the rate × 10
    QString priceText() const;
    QString totalText() const;
    QString qtyText() const;
    QString unitChipText() const { return QStringLiteral("单位：") + line().unitName; }
    int discountPlaces() const;
    int pricePlaces() const { return config_.sysDigitalPrice; }
    int totalPlaces() const { return config_.sysDigitalTotal; }
    core::Decimal maxPrice() const;
    // The quantity's maximum: what a return line still allows, else the
    // company's largest value (none when it sets no limit).
    std::optional<core::Decimal> maxQty() const;

    // ---- which controls act
    bool discountEnabled() const;
    bool priceEnabled() const;
    bool keypadShown() const { return editable_; }
    bool keypadActive() const { return !line().gift; }
    bool giftSwitchActive() const;
    bool unitChipShown() const { return !line().comboRow; }
    bool unitChipActive() const { return editable_ && rights_.modifyPrice; }
    bool retailEditShown() const;
    bool batchButtonShown() const { return line().batchenabled; }
    bool serialButtonShown() const { return line().snenabled != 0; }
    // Sale and exchange bills pick a store batch; other bills type one.
    bool picksStoreBatch() const;

    // ---- edits (texts as the fields report them)
    void onDiscountChange(const QString& text);
    void onDiscountPriceChange(const QString& text);
    void onCountChange(const QString& text);
    // A tap on the gift switch; false when the switch does not act.
    bool toggleGift();
    void changeGift(bool gift);
    // Loads the store prices of the given lines into them: true when every
    // line got a price, false when the answer had none for a line, or the
    // failure.
    using UnitPriceLoader = std::function<QCoro::Task<backend::Result<bool>>(
        QObject* context, std::vector<model::GoodsDetailDto>& lines)>;
    // A new unit: the unit fields, no preferential entries, no member price,
    // the store price of the new unit at discount 1 (a gift stays a gift).
    // Without a price for the new unit (no loader, a failed request or no
    // price in the answer) the unit is refused: the line keeps its unit and
    // price and the toast says why. `context` is the screen; when it is gone
    // after the wait nothing is touched. True when the unit changed.
    QCoro::Task<bool> changeUnit(QObject* context, model::PtypeUnitDto unit, UnitPriceLoader loadPrices);
    static inline const QString unitPriceFailedText = QStringLiteral("获取单位价格失败，单位未更换");
    static inline const QString unitPriceMissingText = QStringLiteral("该单位没有价格，单位未更换");
    // The retail price board answered `text`.
    void applyRetailPrice(const QString& text);
    // The batch dialog's line.
    void applyBatch(const model::GoodsDetailDto& bound);
    // Why the serial numbers cannot be bound now, or nothing.
    std::optional<QString> serialRefusal() const;
    std::vector<QString> serialsInUse() const;
    void applySerials(const model::GoodsDetailDto& bound);

    // "确定": nothing (with the toast) while the subtotal is negative.
    std::optional<PtypeDetailResult> submit();

    static inline const QString priceTips = QStringLiteral("售价不能大于单价！");
    static inline const QString negativeTotal = QStringLiteral("小计不能为负");
    static inline const QString serialCountText = QStringLiteral("商品数量不能小于序列号数量");
    static inline const QString chooseBatchFirst = QStringLiteral("请先选择批次号");

private:
    void refresh();
    const model::GoodsDetailDto* original() const;
    void priceChange(model::PtypePopValueChangeType kind, const QString& value);

    int index_;
    model::GoodsBillDto original_;
    model::BillType billType_;
    bool editable_;
    PtypeDetailRights rights_;
    settings::SystemConfigDto config_;
    std::vector<model::GoodsDetailDto> lines_;
    std::vector<model::GoodsDetailDto> giftCoupons_;
    bool valid_ = false;
    bool retailPriceChanged_ = false;
    core::Decimal shownDiscount_;
    core::Decimal shownQty_;
    core::Decimal shownPrice_;
    core::Decimal shownTotal_;
};

} // namespace goods

Q_DECLARE_METATYPE(goods::PtypeDetailResult)
