#pragma once

#include "core/Decimal.h"
#include "model/bill/PreferentialDto.h"
#include "model/card/SsCardDto.h"
#include "model/enums/Preferential.h"
#include "model/goods/GoodsDetailDto.h"
#include "pricing/ComboShares.h"

#include <functional>
#include <optional>
#include <vector>

namespace model {
class GoodsBillDto;
}

namespace pricing {

// The rules the discount stage reads off member cards and their equities.
struct CardUtil {
    // The rate of a discount equity (its first detail), 1 for anything else.
    static core::Decimal getDiscountEquityValue(const model::card::MemberEquityValuesBean& equity);
    // The first equity whose rate is below 1.
    static const model::card::MemberEquityValuesBean* getDiscountEquity(const std::vector<model::card::MemberEquityValuesBean>& equities);
    // Whether the line is inside the goods range of the detail (or of the
    // equity's first detail): 0 all goods, 1 the listed ones, 3 all but the
    // listed ones, anything else none.
    static bool isGoodsInMemberEquityValue(const model::GoodsDetailDto& line, const model::card::DetailListBean* detail);
    static bool isGoodsInMemberEquityValue(const model::GoodsDetailDto& line, const model::card::MemberEquityValuesBean& equity);
    static const model::card::SsCardDto* getCardFromCardType(const std::vector<model::card::SsCardDto>& cards, long long cardType);
    // The number of gifts of a gift coupon: its first equity's first detail
    // value (0 without details).
    static core::Decimal getGiftCount(const std::vector<model::card::MemberEquityValuesBean>& equities);
};

// The first stage of the preferential chain: each eligible out line gets its
// member price, then the best rate of the member's rights cards, then the
// rate of the one discount coupon, each recorded as an entry on the line and
// passed on to the details of combo rows. Rates stack.
class DiscountUtil {
public:
    // The member's price of a line (the member data core gives it; the sale
    // screens pass it in, as it lives above this layer).
    using VipPriceOf = std::function<core::Decimal(const model::GoodsDetailDto&, bool validMember)>;

    explicit DiscountUtil(VipPriceOf vipPrice) : vipPrice_(std::move(vipPrice)) {}

    // The whole stage. When the coupon is not applied, `notUsed` (if given) is
    // called with it (or with nullptr when there was none).
    void startDiscount(model::GoodsBillDto& bill, const model::card::SsCardDto* coupon, bool validMember,
                       const std::function<void(const model::card::SsCardDto*)>& notUsed,
                       const std::vector<model::card::SsCardDto>* rightsCards);

    void handleVipPrice(model::GoodsBillDto& bill, bool validMember);
    void handleSingleGoodsVip(model::GoodsDetailDto& line, bool validMember);
    static void handleComboDetailsVip(const model::GoodsDetailDto& row, const Lines& details);
    static core::Decimal getVipPricePreferentialTotal(const model::GoodsDetailDto& line);

    static void handleRightsCards(model::GoodsBillDto& bill, bool validMember,
                                  const std::vector<model::card::SsCardDto>* rightsCards);
    // True when the coupon was applied; a coupon that is not still clears
    // the old coupon entries.
    static bool handleDiscountCoupon(model::GoodsBillDto& bill, const model::card::SsCardDto* coupon, bool validMember);

    static void handleDiscount(model::GoodsBillDto& bill, bool validMember,
                               std::vector<model::card::MemberEquityValuesBean> equities, model::Preferential kind,
                               const std::optional<QString>& typeId = std::nullopt);
    static void handleSingleGoods(model::GoodsDetailDto& line, model::Preferential kind, const core::Decimal& rate,
                                  const std::optional<QString>& id);
    static void handleSingleGoodsWithComboDetails(model::GoodsDetailDto& line, model::Preferential kind,
                                                  const core::Decimal& rate, const std::optional<QString>& id,
                                                  const Lines& details);
    static void handleComboDetail(const model::GoodsDetailDto& row, const Lines& details,
                                  const std::optional<model::Preferential>& kind,
                                  const std::optional<core::Decimal>& discount = std::nullopt,
                                  const std::optional<QString>& typeId = std::nullopt);

    struct RecordedDiscounts {
        std::optional<model::PreferentialDto> rightsCard;
        std::optional<model::PreferentialDto> coupon;
    };
    // A combo row's first entries among its details; any other line's own.
    static RecordedDiscounts getDiscountFromPreferentialHelper(const Lines& details, const model::GoodsDetailDto& line);
    // Re-applies one line's member price and its recorded discounts (the
    // promotions restart a line from its discounted price this way).
    void handleGoodsDiscountByPreferentialInfo(const Lines& details, bool applyRightsCard, model::GoodsDetailDto& line,
                                               bool validMember, RecordedDiscounts given = {},
                                               bool fromPreferentialHelper = true);
    static void resetDiscountTo1(model::GoodsDetailDto& line, const Lines& details, bool cleanPreferentialHelper = true);

    // Takes part in the stage: not a gift, not manually priced, not a gift
    // of a promotion other than half price.
    static bool isEligible(const model::GoodsDetailDto& line);
    // Follows its combo row instead of taking a rate of its own.
    static bool isComboDetail(const model::GoodsDetailDto& line);

private:
    VipPriceOf vipPrice_;
};

} // namespace pricing
