#pragma once

#include "core/Decimal.h"
#include "model/promotion/PromotionPtype.h"
#include "pricing/DiscountStage.h"
#include "pricing/promotion/PromotionList.h"
#include "pricing/promotion/PromotionUtil.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <vector>

namespace pricing {

// What the promotion run needs of the bill's member; the member data core
// lives above pricing, so the caller works these out.
struct PromotionMember {
    QString id;              // empty: no member on the bill
    QString levelId;         // the member's level
    bool paidLevel = false;  // the level is a paid one (member kind 1)
    bool expired = false;    // a paid membership that has run out
    bool isValidVip = false; // the member may use member rights at all
    DiscountUtil::VipPriceOf vipPrice; // the member price rule (none: the line's price)

    bool hasMember() const { return !id.isEmpty(); }
    long long memberKind() const { return paidLevel ? 1 : 0; }
};

// One gift the cashier picked from a promotion's gift list.
struct GiftPick {
    const model::PromotionPtype* entry = nullptr;
    core::Decimal qty;
};

// What the cashier is asked: gifts of the promotion's gift list (goods when
// `giftKind` is 1, coupons when 6), at most `count` in all.
struct GiftChoiceAsk {
    PromotionRef promotion;
    long long giftKind = 1;
    core::Decimal count;
};

// Where the promotions meet the cashier: the automatic gift choice draws
// from `randomBelow`; the specified gifts the cashier picks come from
// `chooseGifts`, which the sale screens answer with the gift choice dialog
// and tests answer directly.
class PromotionGiftChoice {
public:
    virtual ~PromotionGiftChoice() = default;
    // A whole number from 0 up to (not including) the bound.
    virtual long long randomBelow(long long bound);
    // The gifts picked; none when the cashier cancels.
    virtual QCoro::Task<std::optional<std::vector<GiftPick>>> chooseGifts(const GiftChoiceAsk& ask) = 0;

    RandomBelow random() { return [this](long long bound) { return randomBelow(bound); }; }

private:
    RandomBelow system_;
};

// A gift choice for repricing outside the sale screens: random choice from
// the system, and nothing picked when asked.
class NoCashierGiftChoice : public PromotionGiftChoice {
public:
    QCoro::Task<std::optional<std::vector<GiftPick>>> chooseGifts(const GiftChoiceAsk& ask) override;
};

} // namespace pricing
