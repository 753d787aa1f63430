#pragma once

#include "core/Decimal.h"
#include "model/goods/GoodsDetailDto.h"
#include "model/promotion/BillPromotionInfoDto.h"
#include "model/promotion/CouponGift.h"
#include "pricing/lines/LineKinds.h"
#include "pricing/promotion/PromotionList.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <list>
#include <optional>
#include <utility>
#include <vector>

namespace model {
class GoodsBillDto;
}

namespace pricing {

using GoodsList = std::list<model::GoodsDetailDto>;
using CouponGiftList = std::list<model::CouponGift>;

// The bill's out lines and gift coupons while the promotions run (or a gift
// choice is put on the bill), held where inserting or removing one moves no
// other, so that a line or coupon is known by its address throughout. Lines
// and coupons made on the way wait in the staging lists until they are
// placed; what is placed is written back to the bill, in order, at the end.
class PromotionLines {
public:
    explicit PromotionLines(model::GoodsBillDto& bill);
    ~PromotionLines();
    PromotionLines(const PromotionLines&) = delete;
    PromotionLines& operator=(const PromotionLines&) = delete;

    // Every placed line, in order.
    LineList all();
    // Where a placed line or coupon stands; end() when it is not placed.
    GoodsList::iterator find(const model::GoodsDetailDto* line);
    CouponGiftList::iterator find(const model::CouponGift* coupon);

    // A new line or coupon, not yet placed.
    model::GoodsDetailDto* stage(model::GoodsDetailDto line);
    model::CouponGift* stage(model::CouponGift coupon);

    model::GoodsBillDto& bill;
    GoodsList goods;
    CouponGiftList coupons;
    GoodsList stagedGoods;
    CouponGiftList stagedCoupons;
};

// Gifts with the promotion's gift list entry they were chosen from, in the
// order the entries were met.
using GiftsByEntry = std::vector<std::pair<const model::PromotionPtype*, std::vector<model::PromotionGift*>>>;

// A random whole number from 0 up to (not including) the bound.
using RandomBelow = std::function<long long(long long bound)>;

struct PromotionMember;
class PromotionGiftChoice;

// The promotions by id, in list order.
using PromotionsById = std::vector<std::pair<QString, PromotionRef>>;

// What promotion marks, entries and gift lines a bill gets.
struct PromotionUtil {
    // ---- the promotion run

    // Applies the kept promotions running now to the bill's out lines: the
    // previous run's results are undone, the goods promotions run kind by
    // kind (special price, half price, full amount gift, full count gift;
    // each line takes part in one at most), then the order reduction on the
    // lines that may join it. Gift lines chosen earlier stay while their
    // promotion still grants them. Throws settings::PreferenceError when no
    // profile is logged in.
    static void startPromotion(model::GoodsBillDto& bill, const PromotionMember& member,
                               PromotionGiftChoice& giftChoice);
    // The same over a given list (already through the kept list's filter),
    // at `now`.
    static void startPromotion(model::GoodsBillDto& bill, const PromotionMember& member,
                               PromotionGiftChoice& giftChoice, std::vector<PromotionRef> promotions,
                               const QDateTime& now);
    // The goods pass and the bill pass over the run's lines, with the
    // promotions of each kind (by kind value).
    static void startGoodsPromotion(PromotionLines& lines, const PromotionMember& member,
                                    const std::map<long long, std::vector<PromotionRef>>& groups,
                                    const RandomBelow& random);
    static void startBillPromotion(PromotionLines& lines, const PromotionMember& member,
                                   std::vector<PromotionRef> promotions);

    // Leaves the promotions running at `now` (inclusive date-time bounds and
    // daily window) that the member may use.
    static void filterPromotionByVipAndExpiredDate(const PromotionMember& member, std::vector<PromotionRef>& list,
                                                   const QDateTime& now);
    // No points exchange; a range by member kind (2) or level (3) needs a
    // member that has not expired and a range naming the member's kind (and
    // level); any other range is open to all.
    static bool isPromotionCanUseByUser(bool expired, bool hasMember, const QString& levelId,
                                        const model::BillPromotionInfoDto& promotion, long long memberKind);
    // Between the start and end date-times and inside today's daily window,
    // bounds included; unreadable or missing dates and times: not active. A
    // window ending before it starts is never active.
    static bool isPromotionActive(const model::BillPromotionInfoDto& promotion, const QDateTime& now);
    // Today (of `now`) at the time of day; none when it does not read.
    static std::optional<QDateTime> getPromotionActivityTime(const QString& time, const QDateTime& now);

    // Drops the bill's promotion entries and hints; as asked, its gift
    // records, its gift coupons, and its promotion gift lines (every other
    // line losing its promotion marks).
    static void cleanBillPromotion(model::GoodsBillDto& bill, bool cleanGoods = true, bool cleanRecord = true,
                                   bool cleanCouponGift = true);
    // The kept promotions by id (the first of a repeated id), list order.
    static PromotionsById groupByPromotionId();
    // Whether the line earns points after the promotions.
    static bool checkPromotionGoodsScoreVerify(const model::GoodsDetailDto& line);

    // Asks the cashier, promotion by promotion of the bill's gift records
    // (or the one given), for the specified gifts won and not yet on the
    // bill, and puts what was picked on it: goods gifts behind the
    // promotion's last line (a gift of the same entry grows), coupons added
    // up. Picks outside the promotion's gift list, and beyond what is still
    // free when the answer comes, are left out. True when a gift was added;
    // the caller reprices then. The bill must outlive the call.
    static QCoro::Task<bool> chooseSpecifiedGifts(model::GoodsBillDto& bill, PromotionGiftChoice& giftChoice,
                                                  PromotionsById promotions,
                                                  std::optional<QString> promotionId = std::nullopt);

    // ---- marks and entries

    // The promotion's id, kind and flags on the line.
    static void setGoodsPromotion(model::GoodsDetailDto& line, const model::BillPromotionInfoDto& promotion);
    // The line's "goodsPromotion" entry; a combo row instead shares its
    // promoted total over its details, each recording what its share took
    // off, and gets no entry itself.
    static void setPreferential(model::GoodsDetailDto& line, const model::BillPromotionInfoDto& promotion,
                                const core::Decimal& amount, const LineList& details);
    static void setPromotionPreferential(model::GoodsDetailDto& line, const QString& promotionId,
                                         const core::Decimal& amount);
    // The promoted price (or total) becomes the given one; the drop of the
    // promoted total is the line's "goodsPromotion" entry.
    static void setPriceAndSetPreferential(model::GoodsDetailDto& line, const model::BillPromotionInfoDto& promotion,
                                           const core::Decimal& price, const LineList& details);
    static void setTotalAndSetPreferential(model::GoodsDetailDto& line, const model::BillPromotionInfoDto& promotion,
                                           const core::Decimal& total, const LineList& details);
    // Back to no promotion: marks, flags and both promotion entries go
    // (hints too when asked); prices and totals stay.
    static void cleanGoodsPromotion(model::GoodsDetailDto& line, bool cleanHints = true);

    // ---- gift lines

    struct GiftOptions {
        bool calculateTotal = true;
        bool cleanBatchInfo = true;
        bool isGift = true;
        bool isSameGoodsGift = false;
        core::Decimal unitQty = core::Decimal(1);
    };
    // A gift line copied from a goods line (through its written form): no
    // discount, entries, hints, manual price or serial numbers; marked with
    // the promotion; totals for its quantity unless asked not to.
    static model::GoodsDetailDto generateGiftFromGoods(const model::GoodsDetailDto& source,
                                                       const model::BillPromotionInfoDto& promotion,
                                                       const GiftOptions& options);
    static model::GoodsDetailDto generateGiftFromGoods(const model::GoodsDetailDto& source,
                                                       const model::BillPromotionInfoDto& promotion)
    {
        return generateGiftFromGoods(source, promotion, GiftOptions{});
    }
    // The details of a gift combo row copied from its source combo's
    // details: the row gets a new row key, the details are keyed after it in
    // share-scale order and share the row's currency total, the last taking
    // the rest. `onGenerateGift` sees each source detail with its copy.
    static std::vector<model::GoodsDetailDto> generateGiftComboDetailsFromGoods(
        model::GoodsDetailDto& row, const LineList& sourceDetails, const model::BillPromotionInfoDto& promotion,
        bool cleanBatchInfo = true, bool isSameGoodsGift = false,
        const std::function<void(model::GoodsDetailDto& source, model::GoodsDetailDto& gift)>& onGenerateGift = {});
    static void cleanBatchInfo(model::GoodsDetailDto& line);
    // Prices a gift (and its details) at 0, the whole value becoming its
    // "goodsPromotion" entry.
    static void setGiftPreferential(const model::BillPromotionInfoDto& promotion, model::GoodsDetailDto& gift,
                                    const LineList& details);
    // A kept gift's quantity cut to what the promotion still grants; a goods
    // line is priced again for it (its totals and entry follow the quantity).
    static void setGiftQty(model::PromotionGift& gift, const core::Decimal& qty,
                           const model::BillPromotionInfoDto& promotion, const LineList& details);
    // The detail lines of a combo gift made from a gift list entry.
    static std::vector<model::GoodsDetailDto> generatePromotionComboDetailGift(const model::PromotionPtype& entry,
                                                                              const model::GoodsDetailDto& giftRow);
    // Places the gifts, each followed by its details, behind the
    // promotion's last goods line that is no gift (at the end without one);
    // priced at 0 first unless asked not to. A gift already placed moves.
    static void addMultipleGoodsGift(const ComboDetailMap& details, const LineList& gifts, PromotionLines& lines,
                                     const model::BillPromotionInfoDto& promotion, bool calculatePreferential = true);
    // Places lines right behind `anchor` (at the end when it is null or not
    // placed): staged lines are placed, placed ones move, so none is doubled.
    static void insertGiftAfter(const LineList& gifts, const model::GoodsDetailDto* anchor, PromotionLines& lines);

    // ---- coupon gifts and the gift choice

    // Adds chosen coupon gifts to the bill: coupons of the same promotion
    // and coupon add up into the first of them.
    static void mergeCouponGift(model::GoodsBillDto& bill, const std::vector<model::CouponGift>& coupons);
    // Whether the bill's gift records (the promotion's, when given) still
    // allow specified gifts: chosen gift lines (not same-goods gifts) and
    // coupon gifts below the gifts won.
    static bool canSelectGift(const model::GoodsBillDto& bill, const std::optional<QString>& promotionId = std::nullopt);
    // Hands out `count` gifts of the promotion's gift list at random on top
    // of the kept ones (a gift list entry picked again grows its gift); new
    // gifts are staged. Every gift, kept and new, entry by entry.
    static std::vector<model::PromotionGift*> randomChooseGift(ComboDetailMap& details, const GiftsByEntry& kept,
                                                               long long giftKind, const core::Decimal& count,
                                                               const model::BillPromotionInfoDto& promotion,
                                                               PromotionLines& lines, const RandomBelow& random);
    static const model::PromotionPtype* findGiftListBeanByGift(const model::PromotionGift& gift,
                                                               const model::BillPromotionInfoDto& promotion,
                                                               long long giftKind);
    static bool compareGift(const model::PromotionGift& gift, const model::PromotionPtype& entry, long long giftKind);
};

// Spreads a count over a list at random: while some is left, an entry
// (each equally likely) and an amount (all that is left when it is 1 or
// less, else 1 up to its whole part) are reported and the amount is taken
// off exactly. Nothing for an empty list or a count of 0 or less.
struct RandomGiftUtil {
    static void randomChooseGift(size_t size, core::Decimal count,
                                 const std::function<void(size_t index, const core::Decimal& amount)>& report,
                                 const RandomBelow& random);
    template <class T, class Report>
    static void randomChooseGift(const std::vector<T>& gifts, const core::Decimal& count, Report report,
                                 const RandomBelow& random)
    {
        randomChooseGift(
            gifts.size(), count, [&](size_t i, const core::Decimal& amount) { report(gifts[i], amount); }, random);
    }
    // A new unseeded source.
    static RandomBelow systemRandom();
};

} // namespace pricing
