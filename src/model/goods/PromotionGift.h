#pragma once

#include "core/Decimal.h"

#include <QString>

namespace model {

// A gift that a promotion's gift choice holds: a goods line (kind 1) or a
// gift coupon (kind 6).
class PromotionGift {
public:
    virtual ~PromotionGift() = default;

    virtual QString getPromotionId() const = 0;
    virtual long long getPromotionType() const = 0;
    virtual core::Decimal getPromotionGiftQty() const = 0;
    virtual void setPromotionGiftQty(const core::Decimal& qty) = 0;
    virtual long long getPromotionGiftType() const = 0;

protected:
    PromotionGift() = default;
    PromotionGift(const PromotionGift&) = default;
    PromotionGift& operator=(const PromotionGift&) = default;
};

} // namespace model
