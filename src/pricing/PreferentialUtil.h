#pragma once

#include "core/Decimal.h"
#include "model/bill/PreferentialDto.h"
#include "model/card/SsCardDto.h"
#include "model/enums/BillEnums.h"
#include "model/enums/Preferential.h"
#include "model/goods/GoodsDetailDto.h"
#include "pricing/promotion/PromotionRun.h"
#include "settings/ScoreConfiguration.h"

#include <QDateTime>
#include <functional>
#include <optional>
#include <vector>

namespace model {
class GoodsBillDto;
}

namespace pricing {

// The promotion step of the chain: the run over the bill for its member.
using PromotionRunStep = std::function<void(model::GoodsBillDto&, const PromotionMember&)>;

// What one repricing of a bill needs besides the bill. The member data core
// lives above pricing: the caller fills `member` (its validity, level and
// member price rule) from it.
struct PreferentialChainRequest {
    model::BillType billType = model::BillType::SaleBill;
    PromotionMember member;
    std::optional<long long> availableScore; // the member's points (none recorded counts 0)

    bool pointsOn = false;
    bool useMostPoints = false;
    long long requestedPoints = 0;
    const settings::ScoreConfiguration* scoreConfig = nullptr;
    core::Decimal manualAmount; // the cashier's amount off the whole bill
    const std::vector<model::card::SsCardDto>* rightsCards = nullptr;
    const std::vector<model::card::SsCardDto>* chosenCards = nullptr;

    // Called with a discount or money coupon that cannot be used (the
    // discount stage also calls it with nullptr when no coupon was chosen).
    std::function<void(const model::card::SsCardDto*)> couponNotUsed;
    // Called with the manual amount used when less could be taken off.
    std::function<void(const core::Decimal&)> manualAmountUsed;
    // Called with the points used when they differ from the requested.
    std::function<void(long long)> pointsUsed;

    // The promotion step; none runs the kept promotions at the present
    // moment with no cashier to ask (storedPromotions).
    PromotionRunStep promotions;
};

// The preferential chain: every repricing runs the discount stage, the
// promotions, the bill-level preferentials and the collection in this order,
// each rebuilding what it owns from the lines' quantities and prices, so a
// second run on the same bill changes nothing.
class PreferentialUtil {
public:
    static void startAtDiscount(model::GoodsBillDto& bill, const PreferentialChainRequest& request);
    // Only the bill-level stages and the collection of a sale bill, for a
    // change of the manual amount, the points or the money coupon.
    static void startBillPreferential(model::GoodsBillDto& bill, const PreferentialChainRequest& request);
    // The exchange screen's short chain: no member, coupons, cards or points;
    // only the manual amount and erase zero, collected as an exchange.
    static void startChangeBillPreferential(model::GoodsBillDto& bill, const core::Decimal& manualAmount,
                                            const std::function<void(const core::Decimal&)>& manualAmountUsed = {});

    // The head totals, then the goods-level entries of the out lines summed
    // into the bill's entries (the bill keeps none of a kind no line
    // carries), then each combo row's tax from its details.
    static void collectBill(model::GoodsBillDto& bill, model::BillType type);
    // Adds a line's entry of the kind to a map of sums (the coupon kinds take
    // the line entry's coupon id).
    static void collectPreferential(model::PreferentialMap& sums, const model::GoodsDetailDto& line,
                                    model::Preferential kind);

    // The goods-level kinds, summed from the lines by the collection.
    static const std::vector<model::Preferential>& goodsPreferentialKinds();

    // The promotion step over the kept promotion list, asking `choice`.
    static PromotionRunStep storedPromotions(PromotionGiftChoice& choice);
    // The promotion step over a given list at a given moment (tests and
    // measurements).
    static PromotionRunStep givenPromotions(PromotionGiftChoice& choice, std::vector<PromotionRef> promotions,
                                            QDateTime now);
};

} // namespace pricing
