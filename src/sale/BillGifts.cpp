/*
 * Puts gifts chosen by the cashier on the bill and handles the coupons granted with it. The choice
 * and the batch lookup both suspend, so they work on a copy, and the live bill is replaced only if
 * it is still there, not fixed and unchanged. After that the lines are merged, the bill is
 * collected and the totals are refreshed, in that order. Showing granted coupons only reads the
 * bill, while removing gift coupon lines edits it in place.
 */
#include "sale/BillGifts.h"

#include "core/Alive.h"
#include "member/VipModel.h"
#include "pricing/CouponUtil.h"
#include "pricing/PreferentialUtil.h"
#include "sale/LineMerge.h"
#include "sale/ScanTool.h"
#include "settings/PreferenceError.h"

#include <algorithm>

namespace sale {

namespace {

constexpr long long kGiftCouponCardType = 4;

} // namespace

// An empty promotions or templates function is replaced by a default here, so both can be called
// without a check. The toast and the hooks may stay empty and are tested at each use.
BillGifts::BillGifts(SaleBusiness& sale, pricing::PromotionGiftChoice& choice, std::function<void(const QString&)> toast,
                     SalePageHooks* hooks, std::function<pricing::PromotionsById()> promotions, Templates templates)
    : sale_(sale)
    , choice_(choice)
    , toast_(std::move(toast))
    , hooks_(hooks)
    , promotions_(promotions ? std::move(promotions) : [] { return pricing::PromotionUtil::groupByPromotionId(); })
    , templates_(templates ? std::move(templates)
                           : [](QObject* context, QStringList ids)
                                 -> QCoro::Task<backend::Result<std::optional<std::vector<member::CardCouponCardTemplate>>>> {
                               co_return co_await member::CardTemplateModel::getCardTemplateListByIds(context,
                                                                                                     std::move(ids));
                           })
{
}

QCoro::Task<bool> BillGifts::selectPromotionGift(std::optional<QString> promotionId)
{
    if (!pricing::PromotionUtil::canSelectGift(sale_.goodsBillDto, promotionId)) {
        if (toast_)
            toast_(giftLimitText);
        co_return false;
    }
    pricing::PromotionsById promotions;
    try {
        promotions = promotions_();
    } catch (const settings::PreferenceError& e) {
        // Unreadable promotions end the choice with the reason in lastError; the bill has not been
        // touched yet.
        sale_.lastError = QString::fromStdString(e.what());
        co_return false;
    }
    // The choice works on a copy this frame owns: the page may go, or its
    // bill change, while the cashier chooses.
    const core::Alive alive(&sale_);
    const core::Json before = sale_.goodsBillDto.toJson();
    model::GoodsBillDto work = sale_.goodsBillDto;
    const bool added = co_await pricing::PromotionUtil::chooseSpecifiedGifts(work, choice_, std::move(promotions),
                                                                             promotionId);
    // The alive test must come first, because the tests after it read through the reference to the
    // sale. Comparing the whole JSON catches a change to any field it carries, not just to the
    // lines.
    if (!alive || !added || sale_.fixed() || sale_.goodsBillDto.toJson() != before)
        co_return false;

    // The batches of the new gift lines.
    std::vector<size_t> giftAt;
    // Entry k here belongs to the line at giftAt[k]. The filter takes every promotion gift line of
    // the copy, including those that stood on the bill before this choice.
    GoodsLines gifts;
    for (size_t i = 0; i < work.outDetail.size(); ++i)
        if (work.outDetail[i].gift && work.outDetail[i].promotionGift) {
            giftAt.push_back(i);
            gifts.push_back(work.outDetail[i]);
        }
    if (!gifts.empty()) {
        co_await ScanTool::getPtypeAutoBatch(gifts, &sale_);
        // The batch lookup suspended again, so the earlier tests no longer hold and are repeated.
        if (!alive || sale_.fixed() || sale_.goodsBillDto.toJson() != before)
            co_return false;
        for (size_t k = 0; k < giftAt.size(); ++k)
            work.outDetail[giftAt[k]] = std::move(gifts[k]);
    }
    // From here to the end nothing suspends, so no other task on this thread sees a bill with its
    // new lines but old totals.
    sale_.goodsBillDto = std::move(work);
    sale::addGoodsDetails(sale_.goodsBillDto, sale_.goodsBillDto.outDetail, sale_.goodsBillDto.outDetail, false);
    pricing::PreferentialUtil::collectBill(sale_.goodsBillDto, sale_.billType);
    sale_.reCalcStatisticAndResetSecondaryScreen();
    if (hooks_)
        hooks_->requestSearchFocus();
    co_return true;
}

bool BillGifts::showGiftCoupon() const { return sale_.vip && !sale_.goodsBillDto.giftCouponList.empty(); }

QCoro::Task<void> BillGifts::checkGiftCoupon(GiftRightsView& view)
{
    QStringList ids;
    for (const auto& coupon : sale_.goodsBillDto.giftCouponList)
        ids << coupon.pid;
    // With no coupon the dialog still opens, but empty and without the rebuild on change.
    if (ids.isEmpty()) {
        view.showGiftRights({}, false);
        co_return;
    }
    const core::Alive alive(&sale_);
    auto answer = co_await templates_(&sale_, std::move(ids));
    // A failed request was reported by the request layer: no dialog.
    if (!alive || !answer || !answer.value())
        co_return;
    view.showGiftRights(std::move(*answer.value()), true);
}

void BillGifts::deleteGiftCouponGift()
{
    const auto& cards = sale_.selectedCards;
    // The bill is left alone unless a gift coupon is among the selected cards.
    if (std::any_of(cards.begin(), cards.end(), [](const auto& c) { return c.cardType == kGiftCouponCardType; }))
        pricing::CouponUtil::cleanAllGiftCouponGift(sale_.goodsBillDto);
}

} // namespace sale
