#include "pricing/promotion/PromotionHandler.h"

#include "core/StringUtil.h"
#include "model/calls/BillModelOther.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/goodsbill/PreferentialHelper.h"
#include "pricing/ComboShares.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/PriceArith.h"

#include <algorithm>
#include <iterator>

namespace pricing {

using core::Decimal;
using core::StringUtil;
using model::BillPromotionInfoDto;
using model::GoodsDetailDto;
using model::Preferential;
using model::PromotionHints;

std::optional<PromotionType> PromotionTypeExtension::fromValue(long long value)
{
    if (value < 0 || value > static_cast<long long>(PromotionType::fullAmountGift))
        return std::nullopt;
    return static_cast<PromotionType>(value);
}

QCoro::Task<> PromotionHelper::refreshPromotionAutomation(QObject* context)
{
    auto r = co_await model::BillModelOther::getPromotionAutomation(context);
    if (r)
        promotionAutomation = r.value();
}

// ---------------------------------------------------------------- the run's lines

PromotionLines::PromotionLines(model::GoodsBillDto& b) : bill(b)
{
    std::move(bill.outDetail.begin(), bill.outDetail.end(), std::back_inserter(goods));
    bill.outDetail.clear();
    std::move(bill.giftCouponList.begin(), bill.giftCouponList.end(), std::back_inserter(coupons));
    bill.giftCouponList.clear();
}

PromotionLines::~PromotionLines()
{
    bill.outDetail.clear();
    bill.outDetail.reserve(goods.size());
    std::move(goods.begin(), goods.end(), std::back_inserter(bill.outDetail));
    bill.giftCouponList.clear();
    std::move(coupons.begin(), coupons.end(), std::back_inserter(bill.giftCouponList));
}

LineList PromotionLines::all()
{
    LineList out;
    out.reserve(goods.size());
    for (auto& l : goods)
        out.push_back(&l);
    return out;
}

GoodsList::iterator PromotionLines::find(const GoodsDetailDto* line)
{
    return std::find_if(goods.begin(), goods.end(), [line](const GoodsDetailDto& l) { return &l == line; });
}

CouponGiftList::iterator PromotionLines::find(const model::CouponGift* coupon)
{
    return std::find_if(coupons.begin(), coupons.end(), [coupon](const model::CouponGift& c) { return &c == coupon; });
}

// ---------------------------------------------------------------- marks and entries

void PromotionUtil::setGoodsPromotion(GoodsDetailDto& line, const BillPromotionInfoDto& promotion)
{
    line.promotionId = promotion.id;
    line.promotionType = promotion.promotionType;
    line.calIntegral = promotion.calIntegral;
    line.vipRights = promotion.vipRights;
    line.joinOrder = promotion.joinOrder;
}

void PromotionUtil::setPromotionPreferential(GoodsDetailDto& line, const QString& promotionId, const Decimal& amount)
{
    model::PreferentialHelper::setGoodsPreferential(line, Preferential::goodsPromotion, amount, promotionId);
}

void PromotionUtil::setPreferential(GoodsDetailDto& line, const BillPromotionInfoDto& promotion, const Decimal& amount,
                                    const LineList& details)
{
    if (!GoodsTool::isComboRow(line)) {
        setPromotionPreferential(line, promotion.id, amount);
        return;
    }
    ComboPreferentialTool::handleComboDetail(
        line, details, [](const GoodsDetailDto& l) { return l.promotedTotal; },
        [](GoodsDetailDto& d, const Decimal& share) { GoodsTotalUtil::onPromotedTotalChange(d, share); }, std::nullopt,
        Preferential::goodsPromotion, promotion.id);
    setGoodsPromotion(line, promotion);
}

void PromotionUtil::setPriceAndSetPreferential(GoodsDetailDto& line, const BillPromotionInfoDto& promotion,
                                               const Decimal& price, const LineList& details)
{
    setGoodsPromotion(line, promotion);
    const Decimal before = line.promotedTotal;
    GoodsPriceUtil::onPromotedPriceChange(line, price);
    setPreferential(line, promotion, sub(before, line.promotedTotal, Places::Total), details);
}

void PromotionUtil::setTotalAndSetPreferential(GoodsDetailDto& line, const BillPromotionInfoDto& promotion,
                                               const Decimal& total, const LineList& details)
{
    setGoodsPromotion(line, promotion);
    const Decimal before = line.promotedTotal;
    GoodsTotalUtil::onPromotedTotalChange(line, total);
    setPreferential(line, promotion, sub(before, line.promotedTotal, Places::Total), details);
}

void PromotionUtil::cleanGoodsPromotion(GoodsDetailDto& line, bool cleanHints)
{
    line.promotionId = QString();
    line.promotionType = -1;
    line.calIntegral = true;
    line.vipRights = true;
    line.joinOrder = true;
    line.promotionGift = false;
    line.isSameGoodsGift = false;
    if (cleanHints)
        line.promotionHints.reset();
    line.preferentialHelp.remove(Preferential::goodsPromotion);
    line.preferentialHelp.remove(Preferential::billPromotion);
}

// ---------------------------------------------------------------- the handler base

PromotionHandler::PromotionHandler(PromotionType t, std::vector<PromotionRef> promotions, PromotionLines& l,
                                   bool validVip, ComboDetailMap details, DiscountUtil::VipPriceOf vipPrice)
    : type(t)
    , promotionList([&promotions] {
        std::stable_sort(promotions.begin(), promotions.end(),
                         [](const PromotionRef& a, const PromotionRef& b) { return a->priority > b->priority; });
        return std::move(promotions);
    }())
    , goodsBill(l.bill)
    , isValidVip(validVip)
    , lines(l)
    , goodsList(l.goods)
    , comboDetailsMap(std::move(details))
    , discount_(std::move(vipPrice))
{
}

LineList& PromotionHandler::handle(LineList& candidates)
{
    for (const auto& p : promotionList)
        if (!candidates.empty())
            handlePromotion(candidates, *p);
    return candidates;
}

const model::StrategyBean* PromotionHandler::firstStrategy(const BillPromotionInfoDto& promotion, long long strategyType)
{
    for (const auto& s : promotion.strategy)
        if (s.strategyType == strategyType)
            return &s;
    return nullptr;
}

bool PromotionHandler::matchesPromotionGoods(const model::PromotionPtype& entry, const GoodsDetailDto& line,
                                             bool validateBatchNo)
{
    if (!StringUtil::equal(entry.ptypeId.value_or(QString()), line.ptypeId))
        return false;
    if (!GoodsTool::isComboRow(line)) {
        if (!StringUtil::equal(entry.unitId.value_or(QString()), line.unitId))
            return false;
        if (StringUtil::isNotZeroOrEmpty(entry.skuId)
            && !StringUtil::equal(entry.skuId.value_or(QString()), line.skuId.value_or(QString())))
            return false;
    }
    if (validateBatchNo && entry.batchEnabled.value_or(false) && StringUtil::isNotEmpty(entry.batchNo))
        return StringUtil::equal(entry.batchNo, line.batchNo);
    return true;
}

bool PromotionHandler::isGoodsInPromotion(GoodsDetailDto& line, std::optional<long long> scope,
                                          const BillPromotionInfoDto& promotion,
                                          const OnGoodsInPromotion& onGoodsInPromotion, bool validateBatchNo) const
{
    const bool giftKind = promotion.promotionType == 3 || promotion.promotionType == 5;
    if (giftKind && isValidVip && !promotion.vipRights && line.preferentialHelp.find(Preferential::discountRightsCard))
        return false;
    if (!scope)
        return false;
    if (*scope == 0)
        return true;
    if (*scope != 1 && *scope != 3)
        return false;
    const auto found = std::find_if(promotion.ptypeList.begin(), promotion.ptypeList.end(),
                                    [&](const model::PromotionPtype& e) { return matchesPromotionGoods(e, line, validateBatchNo); });
    const bool listed = found != promotion.ptypeList.end();
    if (listed && onGoodsInPromotion)
        onGoodsInPromotion(*found, line, *scope);
    return *scope == 1 ? listed : !listed;
}

void PromotionHandler::removeCurrentPromotionTypeHintFromHintList(std::optional<std::vector<PromotionHints>>& list,
                                                                  const std::optional<QString>& currentPromotionId,
                                                                  bool isSameGoods) const
{
    if (!list)
        return;
    const bool giftKind = PromotionTypeExtension::isGiftKind(type);
    std::erase_if(*list, [&](const PromotionHints& h) {
        if (h.promotionType != typeValue())
            return false;
        if (!giftKind)
            return true;
        if (h.showDetail == isSameGoods)
            return false;
        return currentPromotionId ? h.promotionId == *currentPromotionId : StringUtil::isEmpty(h.promotionId);
    });
}

void PromotionHandler::addGoodsHint(bool met, GoodsDetailDto& line, const PromotionHints& hint, bool isSameGoods) const
{
    if (!line.promotionHints)
        line.promotionHints.emplace();
    if (met) {
        removeCurrentPromotionTypeHintFromHintList(line.promotionHints, std::nullopt, isSameGoods);
    } else {
        const bool giftKind = PromotionTypeExtension::isGiftKind(type);
        const bool hasOne = std::any_of(line.promotionHints->begin(), line.promotionHints->end(), [&](const PromotionHints& h) {
            return h.promotionType == typeValue() && (!giftKind || h.showDetail != isSameGoods);
        });
        if (hasOne)
            return;
    }
    line.promotionHints->push_back(hint);
}

void PromotionHandler::addGoodsListHint(bool met, const LineList& lineList, const std::optional<PromotionHints>& hint,
                                        bool isSameGoods) const
{
    if (!hint)
        return;
    for (auto* l : lineList)
        addGoodsHint(met, *l, *hint, isSameGoods);
}

LineList PromotionHandler::comboDetailsOf(const GoodsDetailDto& line) const
{
    return GoodsTool::getComboDetailsFromMap(line, comboDetailsMap);
}

void PromotionHandler::handleJoinRightsCardDiscount(GoodsDetailDto& line, bool vipRights,
                                                    const std::optional<LineList>& comboDetails)
{
    if (!isValidVip || vipRights)
        return;
    discount_.handleGoodsDiscountByPreferentialInfo(comboDetails ? *comboDetails : comboDetailsOf(line), false, line,
                                                    isValidVip);
}

} // namespace pricing
