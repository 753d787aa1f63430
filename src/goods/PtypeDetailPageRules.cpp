/*
 * Keeps the working state behind the goods-line dialog: copies of the bill's lines and the four
 * numbers shown for the chosen one. An edit reads the typed text, applies the limits, lets the
 * pricing helpers change the line in place and ends in refresh(), which copies the outcome back to
 * the shown numbers. Changing the unit is the exception, as it waits for prices and works on a
 * separate copy until they arrive. submit() compares the line with the original bill and hands
 * everything out.
 */
#include "goods/PtypeDetailPageRules.h"

#include "core/Alive.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/ManualPriceUtil.h"
#include "pricing/PriceCompute.h"
#include "pricing/lines/LineKinds.h"

namespace goods {

using model::BillType;
using model::GoodsDetailDto;
using model::PtypePopValueChangeType;

namespace {

// The constructor and original() both choose their list by this test, so one index means the same
// line in either.
bool outLinesOf(BillType type) { return type == BillType::SaleBill || type == BillType::SaleChangeBill; }

// A text that is no number counts as zero.
core::Decimal readNumber(const QString& text) { return core::Decimal::parseOr0(text.trimmed()); }

// The company's largest value; none when it sets no limit.
std::optional<core::Decimal> globalMax(const settings::SystemConfigDto& config)
{
    if (config.sysGlobalDecimalMax <= 0)
        return std::nullopt;
    return core::Decimal::fromDouble(config.sysGlobalDecimalMax);
}

} // namespace

// A permission that is not set counts as refused. modifyPrice also needs a bill with out lines;
// discount, price and gift switch all depend on it, so on a return bill they stay off whatever the
// other rights say.
PtypeDetailRights PtypeDetailRights::of(const settings::PermissionDto& rights, BillType billType)
{
    PtypeDetailRights r;
    r.modifyPrice = outLinesOf(billType) && rights.recordsheetSaleBillmodifyPrice.value_or(false);
    r.discount = rights.shopsalesalesettingeditDetailDiscount.value_or(false);
    r.price = rights.shopsalesalesettingeditDetailPrice.value_or(false);
    r.gift = rights.shopsalesalesettingeditGift.value_or(false);
    r.retailPrice = rights.shopsalesalesettingeditRetailPrice.value_or(false);
    return r;
}

PtypeDetailRules::PtypeDetailRules(int index, const model::GoodsBillDto& bill, BillType billType, bool editable,
                                   PtypeDetailRights rights, settings::SystemConfigDto config)
    : index_(index)
    , original_(bill)
    , billType_(billType)
    , editable_(editable)
    , rights_(rights)
    , config_(std::move(config))
{
    // The dialog works on copies taken the way the screens copy lines.
    for (const auto& l : outLinesOf(billType) ? bill.outDetail : bill.inDetail)
        lines_.push_back(GoodsDetailDto::copyOf(l));
    for (const auto& l : bill.giftCouponListOld)
        giftCoupons_.push_back(GoodsDetailDto::copyOf(l));
    // With three lines, the indexes 0 to 2 are valid; for -1 or 3 a blank line is added at index 3
    // and submit() returns nothing.
    valid_ = index >= 0 && std::size_t(index) < lines_.size();
    if (!valid_) {
        // line() stays callable on a blank line; nothing is handed back.
        index_ = int(lines_.size());
        lines_.emplace_back();
    }
    refresh();
}

// The line holds the discount as a rate and the dialog shows tenths, so 0.85 becomes 8.5.
void PtypeDetailRules::refresh()
{
    const auto& l = line();
    shownDiscount_ = l.discount * core::Decimal(10);
    shownQty_ = l.unitQty;
    shownPrice_ = l.discountPrice;
    shownTotal_ = l.discountTotal;
}

const GoodsDetailDto* PtypeDetailRules::original() const
{
    const auto& lines = outLinesOf(billType_) ? original_.outDetail : original_.inDetail;
    return valid_ && std::size_t(index_) < lines.size() ? &lines[std::size_t(index_)] : nullptr;
}

// ---- shown

QString PtypeDetailRules::discountText() const
{
    return pricing::DecimalDisplayHelper::getPosDiscountFixed(shownDiscount_.toQString());
}

QString PtypeDetailRules::priceText() const { return pricing::DecimalDisplayHelper::getPriceFixed(shownPrice_); }

QString PtypeDetailRules::totalText() const { return pricing::DecimalDisplayHelper::getTotalFixed(shownTotal_); }

QString PtypeDetailRules::qtyText() const { return shownQty_.toQString(); }

int PtypeDetailRules::discountPlaces() const { return std::max(0, config_.sysDigitalDiscount - 1); }

// The discounted price may not pass the retail price, nor the company's limit if there is one:
// retail 120 with a limit of 100 gives 100.
core::Decimal PtypeDetailRules::maxPrice() const
{
    const auto global = globalMax(config_);
    const core::Decimal price = line().currencyPrice;
    return global && *global < price ? *global : price;
}

// A return is limited to what is still open: 5 with 2 completed leaves 3, and more completed than
// allowed leaves 0. Other cases fall back to the company's limit, where no value means no limit.
std::optional<core::Decimal> PtypeDetailRules::maxQty() const
{
    const auto& l = line();
    if (billType_ == BillType::SaleBackBill && l.maxQty && l.completedQty) {
        const core::Decimal left = *l.maxQty - *l.completedQty;
        return left < core::Decimal(0) ? core::Decimal(0) : left;
    }
    return globalMax(config_);
}

bool PtypeDetailRules::discountEnabled() const { return rights_.modifyPrice && rights_.discount && !line().gift; }

bool PtypeDetailRules::priceEnabled() const { return rights_.modifyPrice && rights_.price && !line().gift; }

bool PtypeDetailRules::giftSwitchActive() const
{
    return rights_.modifyPrice && editable_ && rights_.gift && billType_ != BillType::SaleBackBill;
}

bool PtypeDetailRules::retailEditShown() const
{
    const auto& l = line();
    return billType_ == BillType::SaleBill && rights_.retailPrice && !l.gift && !l.promotionGift
        && !pricing::GoodsTool::isComboDetail(l);
}

bool PtypeDetailRules::picksStoreBatch() const { return outLinesOf(billType_); }

// ---- edits

void PtypeDetailRules::priceChange(PtypePopValueChangeType kind, const QString& value)
{
    QString error;
    auto helper = pricing::BillPriceComputeHelper::create(&error);
    // Without a helper the line is not recalculated here; the caller still goes on with its next
    // steps.
    if (!helper) {
        if (toast)
            toast(error);
        return;
    }
    helper->onValueChange(line(), kind, value);
}

void PtypeDetailRules::onDiscountChange(const QString& text)
{
    core::Decimal shown = readNumber(text);
    if (shown > core::Decimal(10))
        shown = core::Decimal(10); // the field cuts it too, with its tip
    if (shown < core::Decimal(0))
        shown = core::Decimal(0);
    shownDiscount_ = shown;
    // Shown in tenths (8.5 is 85%); a tenth of a decimal is always exact.
    const std::optional<core::Decimal> rate = shown.divideExact(core::Decimal(10));
    // Typing does not mark the price as manual. submit() settles that once, by comparing the final
    // line with the original.
    pricing::ManualPriceUtil::Marks marks;
    marks.markGift = false;
    marks.markManualPrice = false;
    pricing::ManualPriceUtil::onDiscountChange(line(), rate ? *rate : core::Decimal(1), {}, marks);
    refresh();
}

void PtypeDetailRules::onDiscountPriceChange(const QString& text)
{
    core::Decimal price = readNumber(text);
    if (price > maxPrice()) {
        price = maxPrice();
        if (toast)
            toast(priceTips);
    }
    shownPrice_ = price;
    priceChange(PtypePopValueChangeType::DISCOUNT_PRICE, price.toQString());
    pricing::ManualPriceUtil::onPriceChange(line(), price);
    // Replaces the typed price with the one the helpers left on the line.
    refresh();
}

// The limits apply in order: zero, the maximum, then the serial numbers, which therefore win. With
// three serials bound, typing 2 gives a message and a quantity of 3.
void PtypeDetailRules::onCountChange(const QString& text)
{
    auto& l = line();
    shownQty_ = readNumber(text);
    if (shownQty_ < core::Decimal(0))
        shownQty_ = core::Decimal(0);
    if (const auto max = maxQty(); max && shownQty_ > *max)
        shownQty_ = *max;
    const core::Decimal serials(static_cast<long long>(l.serialNoList.size()));
    if ((l.snenabled == 1 || l.snenabled == 2) && serials > shownQty_) {
        if (toast)
            toast(serialCountText);
        shownQty_ = serials;
    }
    pricing::GoodsQtyUtil::onQtyChange(l, shownQty_);
    if (billType_ == BillType::SaleBackBill)
        priceChange(PtypePopValueChangeType::DISCOUNT_TAXED_PRICE, l.currencyDisedTaxedPrice.toQString());
    refresh();
}

bool PtypeDetailRules::toggleGift()
{
    if (!giftSwitchActive())
        return false;
    changeGift(!line().gift);
    return true;
}

// A gift gets price and discount zero. Taking the flag away sets the discount to 1, so an earlier
// discount does not come back.
void PtypeDetailRules::changeGift(bool gift)
{
    auto& l = line();
    l.gift = gift;
    if (gift)
        priceChange(PtypePopValueChangeType::Gift, QStringLiteral("0"));
    else
        pricing::GoodsQtyUtil::onQtyChange(l, l.unitQty);
    pricing::ManualPriceUtil::Marks marks;
    marks.markManualPrice = false;
    pricing::ManualPriceUtil::onDiscountChange(l, gift ? core::Decimal(0) : core::Decimal(1), {}, marks);
    refresh();
}

QCoro::Task<bool> PtypeDetailRules::changeUnit(QObject* context, model::PtypeUnitDto unit,
                                               UnitPriceLoader loadPrices)
{
    const core::Alive alive(context);
    // The new unit is priced on a copy: a box must never stay on the bill at
    // the price of a piece.
    std::vector<GoodsDetailDto> priced{line()};
    GoodsDetailDto& l = priced.front();
    // This and the member price belong to the old unit, so both are cleared before the loader
    // prices the copy.
    l.preferentialHelp.clear();
    l.unitId = unit.id;
    l.unitName = unit.unitName;
    l.unitCode = unit.unitCode;
    l.unitRate = unit.unitRate;
    l.fullbarcode = unit.barcode.value_or(QString());
    l.saleOtypeVipPrice.reset();
    std::optional<QString> refusal;
    if (!loadPrices) {
        refusal = unitPriceMissingText;
    } else {
        const backend::Result<bool> answer = co_await loadPrices(context, priced);
        // The rules belong to the page passed as context, so once it is gone neither toast nor the
        // line may be touched.
        if (!alive)
            co_return false;
        if (!answer) {
            refusal = unitPriceFailedText;
            // An error already reported elsewhere gets only the general text, so its message does
            // not appear twice.
            if (!answer.error().reported && !answer.error().message.isEmpty())
                *refusal += QStringLiteral("：") + answer.error().message;
        } else if (!answer.value()) {
            refusal = unitPriceMissingText;
        }
    }
    if (refusal) {
        if (toast)
            toast(*refusal);
        co_return false;
    }
    // The first change to the real line. Every refusal has returned before this, leaving unit and
    // price as they were.
    line() = std::move(priced.front());
    retailPriceChanged_ = false;
    GoodsDetailDto& now = line();
    pricing::GoodsQtyUtil::onQtyChange(now, now.unitQty);
    pricing::ManualPriceUtil::Marks marks;
    marks.markManualPrice = false;
    pricing::ManualPriceUtil::onDiscountChange(now, core::Decimal(1), {}, marks);
    // The discount was just set to 1, so a gift has to be brought back to zero; changeGift() does
    // its own refresh.
    if (now.gift)
        changeGift(true);
    else
        refresh();
    co_return true;
}

void PtypeDetailRules::applyRetailPrice(const QString& text)
{
    auto& l = line();
    const core::Decimal price = readNumber(text);
    // Only a different price resets the discount and raises the flag; confirming the same price
    // keeps the discount.
    if (price != l.currencyPrice) {
        l.currencyPrice = price;
        l.discount = core::Decimal(1);
        retailPriceChanged_ = true;
    }
    pricing::ManualPriceUtil::onQtyChange(l, l.unitQty);
    refresh();
}

void PtypeDetailRules::applyBatch(const GoodsDetailDto& bound)
{
    line() = bound;
    refresh();
}

std::optional<QString> PtypeDetailRules::serialRefusal() const
{
    const auto& l = line();
    if (l.batchenabled && !pricing::GoodsTool::isGoodsBindWithBatch(l))
        return chooseBatchFirst;
    return std::nullopt;
}

// Gathers the serials of all lines, the edited one included, and skips entries without a number.
std::vector<QString> PtypeDetailRules::serialsInUse() const
{
    std::vector<QString> out;
    for (const auto& l : lines_) {
        if (l.snenabled == 0)
            continue;
        for (const auto& sn : l.serialNoList)
            if (sn.snno)
                out.push_back(*sn.snno);
    }
    return out;
}

void PtypeDetailRules::applySerials(const GoodsDetailDto& bound)
{
    // The new list goes in before the quantity, because onCountChange() checks against it. Going
    // from five serials to two the other way round would push the quantity back up to 5.
    line().serialNoList = bound.serialNoList;
    if (bound.unitQty != shownQty_)
        onCountChange(bound.unitQty.toQString());
}

std::optional<PtypeDetailResult> PtypeDetailRules::submit()
{
    if (!valid_)
        return std::nullopt;
    auto& l = line();
    if (l.currencyDisedTotal < core::Decimal(0)) {
        if (toast)
            toast(negativeTotal);
        return std::nullopt;
    }
    const GoodsDetailDto* before = original();
    pricing::ManualPriceUtil::Marks marks;
    // The manual mark is asked for if the line already had it or if discount or discounted price
    // differ from the original.
    marks.markManualPrice =
        !before || before->manualPrice || before->discount != l.discount || before->discountPrice != l.discountPrice;
    pricing::ManualPriceUtil::setManualPrice(l, marks);
    PtypeDetailResult result;
    result.line = l;
    result.lines = lines_;
    result.giftCouponList = giftCoupons_;
    result.retailPriceChanged = retailPriceChanged_;
    return result;
}

} // namespace goods
