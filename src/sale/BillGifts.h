#pragma once

#include "member/CardCouponCardTemplate.h"
#include "pricing/promotion/PromotionRun.h"
#include "pricing/promotion/PromotionUtil.h"
#include "sale/SaleBusiness.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace sale {

// The dialog of the coupons granted with the bill; the page fills it. With
// `rebuildOnChange` a coupon the cashier deletes there rebuilds the page.
class GiftRightsView {
public:
    virtual ~GiftRightsView() = default;
    virtual void showGiftRights(std::vector<member::CardCouponCardTemplate> templates, bool rebuildOnChange) = 0;
};

// The gifts of gift promotions chosen by the cashier onto the bill (goods as
// gift lines, coupons granted with the bill), the granted coupons, and the
// gift lines of a gift coupon.
class BillGifts {
public:
    using Templates = std::function<QCoro::Task<backend::Result<std::optional<std::vector<member::CardCouponCardTemplate>>>>(
        QObject*, QStringList ids)>;

    // `choice` asks the cashier; `promotions` gives the kept promotions by id
    // (the stored list by default); `templates` the card templates of the
    // granted coupons (the back end by default).
    BillGifts(SaleBusiness& sale, pricing::PromotionGiftChoice& choice, std::function<void(const QString&)> toast,
              SalePageHooks* hooks = nullptr, std::function<pricing::PromotionsById()> promotions = {},
              Templates templates = {});

    // The gift choice for every promotion of the bill, or the one given. True
    // when gifts were put on the bill. The promotions do not run again: the
    // gifts come priced. A bill that changed while the cashier chose is left
    // as it is, the answer being for a bill no longer there.
    QCoro::Task<bool> selectPromotionGift(std::optional<QString> promotionId = std::nullopt);
    // The granted coupons are shown with a member only.
    bool showGiftCoupon() const;
    QCoro::Task<void> checkGiftCoupon(GiftRightsView& view);
    // Removes the gift lines of a chosen gift coupon (before a member change
    // resets the cards).
    void deleteGiftCouponGift();

    static inline const QString giftLimitText = QStringLiteral("已经达到赠品上限");

private:
    SaleBusiness& sale_;
    pricing::PromotionGiftChoice& choice_;
    std::function<void(const QString&)> toast_;
    SalePageHooks* hooks_;
    std::function<pricing::PromotionsById()> promotions_;
    Templates templates_;
};

} // namespace sale
