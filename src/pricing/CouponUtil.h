#pragma once

#include "core/Decimal.h"
#include "model/card/SsCardDto.h"
#include "model/goods/GoodsDetailDto.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <vector>

namespace model {
class GoodsBillDto;
}

namespace pricing {

// The gift choice a gift coupon opens; the sale screens fill it with their
// dialog. It answers the gift lines the cashier chose, or none when the
// choice was cancelled or the screen that asked is gone.
class CouponGiftChooser {
public:
    virtual ~CouponGiftChooser() = default;
    virtual QCoro::Task<std::optional<std::vector<model::GoodsDetailDto>>> chooseCouponGifts(
        model::card::SsCardDto coupon, core::Decimal count) = 0;
};

// The member coupons chosen for a bill: which of them the bill really used,
// and the gift lines of a gift coupon kept in step with the chosen coupon.
class CouponUtil {
public:
    // The coupon ids (the first card detail's id) of the cards the bill used,
    // in the order of the cards: a money or discount coupon whose bill entry
    // took something off, a gift coupon whose bill entry exists; in each case
    // the entry names one of the card's details.
    static std::vector<QString> getUsedCouponIds(const model::GoodsBillDto& bill,
                                                 const std::vector<model::card::SsCardDto>& cards);
    // Removes the gift lines of gift coupons and the bill's gift-coupon entry.
    static void cleanAllGiftCouponGift(model::GoodsBillDto& bill);
    // The quantity of gift-coupon gifts on the bill.
    static core::Decimal getExistGiftCount(const model::GoodsBillDto& bill);

    // Keeps the bill's gift-coupon gifts in step with the chosen gift coupon
    // and, when asked to choose, opens the choice for the gifts still due.
    // The bill changes only before the choice opens; the result is the gift
    // lines chosen (the caller puts them on the bill), or none.
    static QCoro::Task<std::optional<std::vector<model::GoodsDetailDto>>> chooseGiftByGiftCoupon(
        CouponGiftChooser& chooser, model::GoodsBillDto& bill, std::optional<model::card::SsCardDto> newCoupon,
        bool choose, std::optional<model::card::SsCardDto> oldCoupon);
};

} // namespace pricing
