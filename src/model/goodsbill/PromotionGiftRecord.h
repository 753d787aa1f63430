#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include <QString>

namespace model {

// How many gifts one promotion allows on a bill. The count goes out as
// "giftMaxQty" and comes back from the back end as "giftCount"; a record the
// till wrote itself (a bill kept offline) carries only "giftMaxQty", which is
// read when "giftCount" is absent so that the count survives the round trip.
class PromotionGiftRecord {
public:
    QString promotionId;
    long long promotionType = -1;
    long long giftType = -1; // 1 gift goods, 6 gift coupons
    core::Decimal giftCount;

    PromotionGiftRecord() = default;
    PromotionGiftRecord(QString promotionId, long long promotionType, long long giftType, core::Decimal giftCount)
        : promotionId(std::move(promotionId))
        , promotionType(promotionType)
        , giftType(giftType)
        , giftCount(std::move(giftCount))
    {
    }

    static PromotionGiftRecord fromMap(const core::Json& map);
    core::Json toJson() const; // "promotionId", "promotionType", "giftType", "giftMaxQty"
};

} // namespace model
