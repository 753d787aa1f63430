#pragma once

#include "core/Decimal.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/goods/PromotionHints.h"
#include "model/promotion/BillPromotionInfoDto.h"
#include "model/promotion/CouponGift.h"
#include "pricing/DiscountStage.h"
#include "pricing/lines/LineKinds.h"
#include "pricing/promotion/PromotionList.h"
#include "pricing/promotion/PromotionRules.h"
#include "pricing/promotion/PromotionUtil.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace model {
class GoodsBillDto;
}

namespace pricing {

// The promotion kinds; a kind's value is the number records and lines carry.
enum class PromotionType { specialPrice, orderFullReduction, halfPrice, fullCountGift, scoreExchange, fullAmountGift };

struct PromotionTypeExtension {
    static long long value(PromotionType type) { return static_cast<long long>(type); }
    static std::optional<PromotionType> fromValue(long long value);
    // The two gift kinds keep a hint per gift scope.
    static bool isGiftKind(PromotionType type)
    {
        return type == PromotionType::fullCountGift || type == PromotionType::fullAmountGift;
    }
};

// Whether the gift promotions choose their gifts themselves. The sale page
// asks the back end when it starts; until an answer comes they do.
class PromotionHelper {
public:
    static inline bool promotionAutomation = true;
    // Asks the back end and keeps the answer; a failed request keeps the
    // value held.
    static QCoro::Task<> refreshPromotionAutomation(QObject* context);
};

// What every promotion kind's handler shares: its promotions in priority
// order, the bill's lines, and the rules of goods scope, hints and member
// rights. A handler lives for one repricing.
class PromotionHandler {
public:
    using OnGoodsInPromotion =
        std::function<void(const model::PromotionPtype& entry, model::GoodsDetailDto& line, long long scope)>;

    // The promotions are ordered by priority, highest first (equal ones
    // keep their order). `vipPrice` is the member price rule the discount
    // stage re-applies with.
    PromotionHandler(PromotionType type, std::vector<PromotionRef> promotions, PromotionLines& lines,
                     bool isValidVip, ComboDetailMap comboDetailsMap, DiscountUtil::VipPriceOf vipPrice);
    virtual ~PromotionHandler() = default;
    PromotionHandler(const PromotionHandler&) = delete;
    PromotionHandler& operator=(const PromotionHandler&) = delete;

    // The handler of a kind, its promotions ordered by priority. The
    // half-price and gift handlers take the kind's gift lines of the
    // previous run (none: found on the bill); the gift handlers choose
    // gifts at random with `random`. The points exchange has no handler:
    // std::invalid_argument "促销类型错误".
    static std::unique_ptr<PromotionHandler> create(PromotionLines& lines, ComboDetailMap comboDetailsMap,
                                                    bool isValidVip, std::vector<PromotionRef> promotions,
                                                    PromotionType type, DiscountUtil::VipPriceOf vipPrice,
                                                    std::optional<LineList> existedGoodsGiftList = std::nullopt,
                                                    RandomBelow random = {});

    // Tries each promotion in order on the candidates left; each consumes
    // the lines it served. Gives the same list back.
    virtual LineList& handle(LineList& lines);
    virtual void handlePromotion(LineList& lines, const model::BillPromotionInfoDto& promotion) = 0;

    // Goods scope 0 all goods, 1 the listed goods, 3 all but the listed, any
    // other none. A gift promotion that does not join member rights leaves
    // out a member's line discounted by a rights card.
    bool isGoodsInPromotion(model::GoodsDetailDto& line, std::optional<long long> scope,
                            const model::BillPromotionInfoDto& promotion, const OnGoodsInPromotion& onGoodsInPromotion = {},
                            bool validateBatchNo = false) const;
    // Same goods; for a line that is no combo row the same unit, and the
    // same SKU when the entry names one; with validateBatchNo the entry's
    // batch when it is batch-managed and names one.
    static bool matchesPromotionGoods(const model::PromotionPtype& entry, const model::GoodsDetailDto& line,
                                      bool validateBatchNo);

    // A met hint replaces the kind's hints; an unmet one is added only when
    // the line has none of the kind yet (the higher priority keeps its own).
    void addGoodsHint(bool met, model::GoodsDetailDto& line, const model::PromotionHints& hint,
                      bool isSameGoods = false) const;
    void addGoodsListHint(bool met, const LineList& lines, const std::optional<model::PromotionHints>& hint,
                          bool isSameGoods = false) const;
    void removeCurrentPromotionTypeHintFromHintList(std::optional<std::vector<model::PromotionHints>>& list,
                                                    const std::optional<QString>& currentPromotionId,
                                                    bool isSameGoods = false) const;
    // A member's line loses its rights-card discount for a promotion that
    // does not join member rights.
    void handleJoinRightsCardDiscount(model::GoodsDetailDto& line, bool vipRights,
                                      const std::optional<LineList>& comboDetails = std::nullopt);

    // A combo row's details; an empty list for any other line.
    LineList comboDetailsOf(const model::GoodsDetailDto& line) const;

    const PromotionType type;
    const std::vector<PromotionRef> promotionList;
    model::GoodsBillDto& goodsBill;
    const bool isValidVip;
    PromotionLines& lines;
    GoodsList& goodsList;
    ComboDetailMap comboDetailsMap;

protected:
    long long typeValue() const { return PromotionTypeExtension::value(type); }
    // GoodsTool::linesOfGoods, by the goods numbered for the current handle().
    LineList linesOfGoods(const LineList& lines, const LineList& of) const;
    // The first strategy of a type, in list order.
    static const model::StrategyBean* firstStrategy(const model::BillPromotionInfoDto& promotion, long long type);

    DiscountUtil discount_;

private:
    using Entries = std::vector<const model::PromotionPtype*>;
    // A promotion of the list's goods entries by goods (the key
    // matchesPromotionGoods compares by), each list in list order, made on
    // first use; and while handle() runs, those of each goods its
    // candidates are numbered by.
    struct PromotionGoods {
        std::optional<QHash<QString, Entries>> byGoods;
        std::vector<const Entries*> byNumber;
    };
    // The first goods entry of the promotion that matches the line.
    const model::PromotionPtype* findPromotionGoods(const model::BillPromotionInfoDto& promotion,
                                                    const model::GoodsDetailDto& line, bool validateBatchNo) const;
    // The promotion's entries of the line's goods; none when it lists none.
    const Entries* entriesOfGoods(const model::BillPromotionInfoDto& promotion, PromotionGoods& goods,
                                  const model::GoodsDetailDto& line) const;
    void numberCandidateGoods(const LineList& candidates);

    mutable std::unordered_map<const model::BillPromotionInfoDto*, PromotionGoods> promotionGoods_;
    // While handle() runs, its candidates' goods numbered (by goods id):
    // every promotion asks about every candidate, which then costs no text
    // comparison.
    struct CandidateGoods {
        QHash<const model::GoodsDetailDto*, int> numberOf;
        std::vector<QString> goodsIds; // by number
    };
    CandidateGoods candidateGoods_;
};

} // namespace pricing
