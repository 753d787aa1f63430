/*
 * Carries gift lines and coupon gifts over from one repricing to the next. What an earlier run
 * left is noted first, then the base handler runs the promotions, and at the end whatever is
 * missing from the executed sets is taken off the bill. The sets hold addresses and are only
 * cleared and read here, so the handling of a promotion has to insert each gift it confirms.
 */
#include "pricing/promotion/PromotionGiftHandlers.h"

#include <algorithm>

namespace pricing {

using model::GoodsDetailDto;

PromotionGoodsGiftHandler::PromotionGoodsGiftHandler(PromotionType t, std::vector<PromotionRef> promotions,
                                                     PromotionLines& l, bool validVip, ComboDetailMap details,
                                                     DiscountUtil::VipPriceOf vipPrice, std::optional<LineList> existed)
    : PromotionHandler(t, std::move(promotions), l, validVip, std::move(details), std::move(vipPrice))
    , existedGoodsGiftList(std::move(existed))
{
}

LineList& PromotionGoodsGiftHandler::handle(LineList& candidates)
{
    initGoodsGiftList();
    PromotionHandler::handle(candidates);
    removeNotExecutedGoodsGift();
    return candidates;
}

void PromotionGoodsGiftHandler::initGoodsGiftList()
{
    // A list given to the constructor wins even when it is empty; the bill is scanned only when
    // none was given.
    if (!existedGoodsGiftList) {
        LineList found;
        for (auto& line : goodsList)
            if (line.promotionGift && line.promotionType == typeValue() && !GoodsTool::isComboDetail(line))
                found.push_back(&line);
        existedGoodsGiftList = std::move(found);
    }
    executedGoodsGiftSet.clear();
}

void PromotionGoodsGiftHandler::removeNotExecutedGoodsGift()
{
    if (!existedGoodsGiftList)
        return;
    for (GoodsDetailDto* gift : *existedGoodsGiftList) {
        if (executedGoodsGiftSet.contains(gift))
            continue;
        // A gift may have left the bill during the run; the lookup then gives the end and nothing
        // is erased.
        auto at = lines.find(gift);
        if (at == goodsList.end())
            continue;
        // The details go before the row, because `gift` and `at` still refer to the row until it
        // is erased.
        if (GoodsTool::isComboRow(*gift)) {
            const QString rowId = gift->comboRowId;
            goodsList.remove_if([&](const GoodsDetailDto& l) { return l.comboRowParId == rowId; });
            comboDetailsMap.erase(rowId);
        }
        goodsList.erase(at);
    }
    // Entries may now point to erased lines, so none is kept.
    existedGoodsGiftList->clear();
}

GoodsDetailDto* PromotionGoodsGiftHandler::findSameGift(const GoodsDetailDto& source, const QString& promotionId,
                                                        bool isSameGoodsGift) const
{
    if (!existedGoodsGiftList)
        return nullptr;
    for (GoodsDetailDto* gift : *existedGoodsGiftList)
        if (gift->promotionId == promotionId && GoodsTool::compareUnitSku(*gift, source, false)
            && gift->isSameGoodsGift == isSameGoodsGift)
            return gift;
    return nullptr;
}

void PromotionGoodsGiftHandler::insertGiftAfterGoods(const LineList& gifts, const GoodsDetailDto& source)
{
    const GoodsDetailDto* anchor = &source;
    // The loop runs on to the last match: with details d1 and d2 the gifts go behind d2. A row
    // without details on the bill stays the anchor itself.
    if (GoodsTool::isComboRow(source))
        for (const auto& line : goodsList)
            if (line.comboRowParId == source.comboRowId)
                anchor = &line;
    PromotionUtil::insertGiftAfter(gifts, anchor, lines);
}

LineList& PromotionCouponGiftHandler::handle(LineList& candidates)
{
    initCouponGiftList();
    PromotionGoodsGiftHandler::handle(candidates);
    removeNotExecutedCouponGift();
    return candidates;
}

void PromotionCouponGiftHandler::initCouponGiftList()
{
    existedCouponGiftList.clear();
    // Noted before the promotions run, so a coupon they add is not in this list and the removal
    // leaves it alone.
    for (auto& coupon : lines.coupons)
        if (coupon.promotionType == typeValue())
            existedCouponGiftList.push_back(&coupon);
    executedCouponGiftSet.clear();
}

void PromotionCouponGiftHandler::removeNotExecutedCouponGift()
{
    for (model::CouponGift* coupon : existedCouponGiftList) {
        if (executedCouponGiftSet.contains(coupon))
            continue;
        auto at = lines.find(coupon);
        if (at != lines.coupons.end())
            lines.coupons.erase(at);
    }
    existedCouponGiftList.clear();
}

} // namespace pricing
