/*
 * Holds a bill's lines and gift coupons in linked lists while promotions are applied, and supplies
 * the steps that mark lines, make gifts and price them at 0. A new gift is staged, given its
 * quantity, priced so that its whole value becomes a promotion entry, and then spliced in behind
 * the goods that earned it. Pointers to lines and coupons serve as their identity on this path,
 * which works because list nodes keep their address when they move between lists. Combo rows need
 * their detail lines passed along at each pricing step, since the entries are recorded on the
 * details. The coupon merge and the check for gifts still open work on the bill's own lists, so
 * they belong before or after the time a PromotionLines holds the contents.
 */
#include "pricing/promotion/PromotionUtil.h"

#include "core/BaseTypeUtil.h"
#include "core/StringUtil.h"
#include "model/goods/PropsHelper.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/goodsbill/PreferentialHelper.h"
#include "pricing/ComboShares.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/PriceArith.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>

namespace pricing {

using core::Decimal;
using core::StringUtil;
using model::BillPromotionInfoDto;
using model::CouponGift;
using model::GoodsDetailDto;
using model::Preferential;

// ---------------------------------------------------------------- the run's lines

PromotionLines::PromotionLines(model::GoodsBillDto& b) : bill(b)
{
    // The bill's own lists stay empty until the destructor runs. Code that reads bill.outDetail in
    // between, as canSelectGift does, finds no lines.
    std::move(bill.outDetail.begin(), bill.outDetail.end(), std::back_inserter(goods));
    bill.outDetail.clear();
    std::move(bill.giftCouponList.begin(), bill.giftCouponList.end(), std::back_inserter(coupons));
    bill.giftCouponList.clear();
}

PromotionLines::~PromotionLines()
{
    // Whatever was put straight into the bill's lists during the run is dropped here, and so are
    // staged lines and coupons that were never placed. Pointers into the working lists must not be
    // used after this.
    bill.outDetail.clear();
    bill.outDetail.reserve(goods.size());
    std::move(goods.begin(), goods.end(), std::back_inserter(bill.outDetail));
    bill.giftCouponList.clear();
    std::move(coupons.begin(), coupons.end(), std::back_inserter(bill.giftCouponList));
}

LineList PromotionLines::all()
{
    LineList out;
    out.reserve(goods.size());
    for (auto& l : goods)
        out.push_back(&l);
    return out;
}

GoodsList::iterator PromotionLines::find(const GoodsDetailDto* line)
{
    // Compares addresses, not contents: a copy of a placed line is not found, nor is a line that
    // is still staged.
    return std::find_if(goods.begin(), goods.end(), [line](const GoodsDetailDto& l) { return &l == line; });
}

CouponGiftList::iterator PromotionLines::find(const model::CouponGift* coupon)
{
    return std::find_if(coupons.begin(), coupons.end(), [coupon](const model::CouponGift& c) { return &c == coupon; });
}

// ---------------------------------------------------------------- marks and entries

void PromotionUtil::setGoodsPromotion(GoodsDetailDto& line, const BillPromotionInfoDto& promotion)
{
    line.promotionId = promotion.id;
    line.promotionType = promotion.promotionType;
    line.calIntegral = promotion.calIntegral;
    line.vipRights = promotion.vipRights;
    line.joinOrder = promotion.joinOrder;
}

void PromotionUtil::setPromotionPreferential(GoodsDetailDto& line, const QString& promotionId, const Decimal& amount)
{
    model::PreferentialHelper::setGoodsPreferential(line, Preferential::goodsPromotion, amount, promotionId);
}

// The amount counts only for a line that is no combo row. For a combo row the details' entries
// come from sharing out its promoted total, so the row must already carry its new promoted total
// when this is called.
void PromotionUtil::setPreferential(GoodsDetailDto& line, const BillPromotionInfoDto& promotion, const Decimal& amount,
                                    const LineList& details)
{
    if (!GoodsTool::isComboRow(line)) {
        setPromotionPreferential(line, promotion.id, amount);
        return;
    }
    ComboPreferentialTool::handleComboDetail(
        line, details, [](const GoodsDetailDto& l) { return l.promotedTotal; },
        [](GoodsDetailDto& d, const Decimal& share) { GoodsTotalUtil::onPromotedTotalChange(d, share); }, std::nullopt,
        Preferential::goodsPromotion, promotion.id);
    // The row itself gets only the marks; the entries stand on its details.
    setGoodsPromotion(line, promotion);
}

void PromotionUtil::setPriceAndSetPreferential(GoodsDetailDto& line, const BillPromotionInfoDto& promotion,
                                               const Decimal& price, const LineList& details)
{
    setGoodsPromotion(line, promotion);
    // Must be read before the price change, which overwrites the promoted total. With a promoted
    // total of 20 that falls to 15, the entry is 5.
    const Decimal before = line.promotedTotal;
    GoodsPriceUtil::onPromotedPriceChange(line, price);
    setPreferential(line, promotion, sub(before, line.promotedTotal, Places::Total), details);
}

void PromotionUtil::setTotalAndSetPreferential(GoodsDetailDto& line, const BillPromotionInfoDto& promotion,
                                               const Decimal& total, const LineList& details)
{
    setGoodsPromotion(line, promotion);
    // Taken first for the same reason as in setPriceAndSetPreferential: the entry is the old
    // promoted total less the new one.
    const Decimal before = line.promotedTotal;
    GoodsTotalUtil::onPromotedTotalChange(line, total);
    setPreferential(line, promotion, sub(before, line.promotedTotal, Places::Total), details);
}

void PromotionUtil::cleanGoodsPromotion(GoodsDetailDto& line, bool cleanHints)
{
    line.promotionId = QString();
    // -1 stands for no promotion. The three flags below return to true because setGoodsPromotion
    // may have switched them off.
    line.promotionType = -1;
    line.calIntegral = true;
    line.vipRights = true;
    line.joinOrder = true;
    // Only the promotion's gift marks are cleared; the line's own gift flag keeps its value.
    line.promotionGift = false;
    line.isSameGoodsGift = false;
    if (cleanHints)
        line.promotionHints.reset();
    line.preferentialHelp.remove(Preferential::goodsPromotion);
    line.preferentialHelp.remove(Preferential::billPromotion);
}

GoodsDetailDto* PromotionLines::stage(GoodsDetailDto line)
{
    // Adding to a std::list moves no other element, so the pointer returned stays good while more
    // lines are staged and after insertGiftAfter splices this one into the placed lines.
    stagedGoods.push_back(std::move(line));
    return &stagedGoods.back();
}

CouponGift* PromotionLines::stage(CouponGift coupon)
{
    stagedCoupons.push_back(std::move(coupon));
    return &stagedCoupons.back();
}

// ---------------------------------------------------------------- gift lines

namespace {

// A rate that does not read as a number counts as 0, which gives the gift detail a quantity of 0.
Decimal qtyRateOf(const GoodsDetailDto& line)
{
    return core::BaseTypeUtil::toNum(line.comboQtyRate).value_or(Decimal(0));
}

void reshareCurrencyTotal(const GoodsDetailDto& row, const LineList& details)
{
    ComboPreferentialTool::handleComboDetail(
        row, details, [](const GoodsDetailDto& l) { return l.currencyTotal; },
        [](GoodsDetailDto& l, const Decimal& v) { GoodsTotalUtil::onCurrencyTotalChange(l, v); });
}

} // namespace

GoodsDetailDto PromotionUtil::generateGiftFromGoods(const GoodsDetailDto& source, const BillPromotionInfoDto& promotion,
                                                    const GiftOptions& options)
{
    GoodsDetailDto gift = GoodsDetailDto::copyOf(source);
    // A new line beside its source (the half-price piece, a same-goods
    // gift): the source's row keeps the source's key.
    gift.renewLineKey();
    gift.unitQty = options.unitQty;
    gift.gift = options.isGift;
    // A discount of 1 means the full price; the source's own discount must not carry over to the
    // gift.
    gift.discount = Decimal(1);
    gift.promotionGift = true;
    gift.promotionHints.reset();
    gift.detailId.reset();
    gift.manualPrice = false;
    gift.preferentialHelp.clear();
    if (options.cleanBatchInfo)
        cleanBatchInfo(gift);
    gift.isSameGoodsGift = options.isSameGoodsGift;
    // Cleared even when the batch details are kept, so that the gift does not repeat the serial
    // numbers of its source line.
    gift.serialNoList.clear();
    setGoodsPromotion(gift, promotion);
    // Without this step the gift still carries the totals copied from its source, and the caller
    // has to set them, as generateGiftComboDetailsFromGoods does.
    if (options.calculateTotal)
        GoodsQtyUtil::onQtyChange(gift, options.unitQty);
    return gift;
}

std::vector<GoodsDetailDto> PromotionUtil::generateGiftComboDetailsFromGoods(
    GoodsDetailDto& row, const LineList& sourceDetails, const BillPromotionInfoDto& promotion, bool cleanBatch,
    bool isSameGoodsGift, const std::function<void(GoodsDetailDto&, GoodsDetailDto&)>& onGenerateGift)
{
    // A key of its own: two combo gifts made in one run must not share their
    // details.
    row.comboRowId = model::ComboRowId::next();
    const Decimal total = row.currencyTotal;
    Decimal sum;
    LineList sorted = sourceDetails;
    // Puts the largest share scale last, so that the detail taking the rounding rest is the one
    // where it weighs least. The stable sort keeps details of equal scale in their given order,
    // and with it their keys.
    std::stable_sort(sorted.begin(), sorted.end(), [](const GoodsDetailDto* a, const GoodsDetailDto* b) {
        return a->comboShareScale < b->comboShareScale;
    });
    std::vector<GoodsDetailDto> out;
    out.reserve(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        GoodsDetailDto& source = *sorted[i];
        GiftOptions options;
        options.calculateTotal = false;
        options.cleanBatchInfo = cleanBatch;
        options.isGift = row.gift;
        options.isSameGoodsGift = isSameGoodsGift;
        // The rate is the detail's quantity in one combo: 2 gift combos with a rate of 3 give 6.
        options.unitQty = roundTo(row.unitQty * qtyRateOf(source), Places::Qty);
        GoodsDetailDto detail = generateGiftFromGoods(source, promotion, options);
        detail.comboId = row.comboId;
        detail.comboRowParId = row.comboRowId;
        detail.comboRowId = model::ComboRowId::detailKey(row.comboRowId, static_cast<int>(i));
        // Runs before the share is worked out, so a changed share scale on the copy still counts,
        // while totals set by the callback are overwritten below.
        if (onGenerateGift)
            onGenerateGift(source, detail);
        Decimal share;
        // Every detail but the last gets its rounded percentage, and the last gets what remains,
        // so the shares add up to the row's total exactly. With a total of 10, scales of 33.33,
        // 33.33 and 33.34 and two decimal places, the shares are 3.33, 3.33 and 3.34.
        if (i + 1 < sorted.size()) {
            share = mul(total, quotient(detail.comboShareScale, Decimal(100)), Places::Total);
            sum += share;
        } else {
            share = sub(total, sum, Places::Total);
        }
        detail.currencyTotal = share;
        // The discounted total equals the currency total, in keeping with the discount of 1 set on
        // every generated gift.
        GoodsTotalUtil::onDiscountTotalChange(detail, share);
        out.push_back(std::move(detail));
    }
    return out;
}

void PromotionUtil::cleanBatchInfo(GoodsDetailDto& line)
{
    line.batchNo = QString();
    line.expireDate.reset();
    line.produceDate.reset();
    line.protectDays.reset();
    line.costId.reset();
    line.serialNoList.clear();
}

void PromotionUtil::setGiftPreferential(const BillPromotionInfoDto& promotion, GoodsDetailDto& gift,
                                        const LineList& details)
{
    // The totals must be rebuilt for the present quantity before the price goes to 0, because the
    // entry is the drop from them. Two pieces at 15 give a total of 30, and pricing at 0 then
    // records an entry of 30.
    GoodsQtyUtil::onQtyChange(gift, gift.unitQty);
    // The details need their share of the row's new currency total first; otherwise their entries
    // would be measured from the totals of the earlier quantity.
    if (GoodsTool::isComboRow(gift))
        reshareCurrencyTotal(gift, details);
    setPriceAndSetPreferential(gift, promotion, Decimal(0), details);
}

void PromotionUtil::setGiftQty(model::PromotionGift& gift, const Decimal& qty, const BillPromotionInfoDto& promotion,
                               const LineList& details)
{
    gift.setPromotionGiftQty(qty);
    // A coupon has no price to follow its quantity, so for it the work ends with the line above.
    if (auto* line = dynamic_cast<GoodsDetailDto*>(&gift))
        setGiftPreferential(promotion, *line, details);
}

std::vector<GoodsDetailDto> PromotionUtil::generatePromotionComboDetailGift(const model::PromotionPtype& entry,
                                                                           const GoodsDetailDto& giftRow)
{
    std::vector<GoodsDetailDto> out;
    if (!entry.comboDetail)
        return out;
    int i = 0;
    for (const auto& goods : *entry.comboDetail) {
        GoodsDetailDto line = goods.changeModel();
        line.gift = true;
        // The gift row must have its final row key by now: the detail keys and the parent key are
        // built from it, and a later change would cut the details off from their row.
        line.comboRowId = model::ComboRowId::detailKey(giftRow.comboRowId, i++);
        line.comboRowParId = giftRow.comboRowId;
        line.comboId = giftRow.comboId;
        out.push_back(std::move(line));
    }
    return out;
}

void PromotionUtil::insertGiftAfter(const LineList& gifts, const GoodsDetailDto* anchor, PromotionLines& lines)
{
    // Lines are inserted in front of this position, which stays put while they arrive, so they
    // keep their given order. With A and B placed and A as the anchor, the gifts g1 and g2 give A,
    // g1, g2, B.
    auto pos = lines.goods.end();
    if (anchor) {
        auto at = lines.find(anchor);
        if (at != lines.goods.end())
            pos = std::next(at);
    }
    for (GoodsDetailDto* gift : gifts) {
        auto staged = std::find_if(lines.stagedGoods.begin(), lines.stagedGoods.end(),
                                   [gift](const GoodsDetailDto& l) { return &l == gift; });
        if (staged != lines.stagedGoods.end()) {
            // Splicing moves the list node itself, so the caller's pointer to the gift now points
            // to the placed line.
            lines.goods.splice(pos, lines.stagedGoods, staged);
            continue;
        }
        auto placed = lines.find(gift);
        if (placed == pos) {
            ++pos; // already where it belongs
        } else if (placed != lines.goods.end()) {
            lines.goods.splice(pos, lines.goods, placed);
        } else {
            lines.goods.insert(pos, *gift);
        }
    }
}

void PromotionUtil::addMultipleGoodsGift(const ComboDetailMap& details, const LineList& gifts, PromotionLines& lines,
                                         const BillPromotionInfoDto& promotion, bool calculatePreferential)
{
    LineList toPlace;
    for (GoodsDetailDto* gift : gifts) {
        const LineList own = GoodsTool::getComboDetailsFromMap(*gift, details);
        if (calculatePreferential)
            setGiftPreferential(promotion, *gift, own);
        toPlace.push_back(gift);
        toPlace.insert(toPlace.end(), own.begin(), own.end());
    }
    const GoodsDetailDto* anchor = nullptr;
    // Gift lines are passed over in the search, so gifts from a later call land in front of those
    // placed earlier: with A and g1 on the bill, a new g2 gives A, g2, g1.
    for (auto it = lines.goods.rbegin(); it != lines.goods.rend(); ++it)
        if (!it->gift && it->promotionId == promotion.id) {
            anchor = &*it;
            break;
        }
    insertGiftAfter(toPlace, anchor, lines);
}

// ---------------------------------------------------------------- coupon gifts and the choice

void PromotionUtil::mergeCouponGift(model::GoodsBillDto& bill, const std::vector<CouponGift>& coupons)
{
    auto& list = bill.giftCouponList;
    if (list.empty()) {
        list.insert(list.end(), coupons.begin(), coupons.end());
        return;
    }
    // Coupons merged into another are only flagged here and removed at the end, so the indexes
    // collected in the loop stay valid.
    std::vector<bool> absorbed(list.size(), false);
    for (const CouponGift& given : coupons) {
        std::vector<size_t> same;
        for (size_t i = 0; i < list.size(); ++i)
            if (!absorbed[i] && list[i].promotionId == given.promotionId && list[i].pid == given.pid)
                same.push_back(i);
        if (same.empty()) {
            list.push_back(given);
            // The flags must grow with the list, since later coupons look them up by the same
            // index. A later coupon of the same promotion and pid then adds to this one.
            absorbed.push_back(false);
            continue;
        }
        CouponGift& first = list[same.front()];
        for (size_t k = 1; k < same.size(); ++k) {
            first.unitQty += list[same[k]].unitQty;
            absorbed[same[k]] = true;
        }
        // Coupons already on the bill are folded together as well: with two matching ones of 1 and
        // 2 there and 3 given, the first ends at 6 and the second is removed.
        first.unitQty += given.unitQty;
    }
    size_t i = 0;
    // Depends on the predicate being asked once for each coupon from the front. The counter is
    // captured by reference, so it also counts on in copies of the predicate.
    std::erase_if(list, [&](const CouponGift&) { return absorbed[i++]; });
}

bool PromotionUtil::canSelectGift(const model::GoodsBillDto& bill, const std::optional<QString>& promotionId)
{
    // Without an id, the gifts won and the gifts chosen are each summed over all promotions
    // together.
    const auto ofPromotion = [&](const QString& id) { return !promotionId || id == *promotionId; };
    Decimal limit;
    if (bill.promotionGiftRecord)
        for (const auto& r : *bill.promotionGiftRecord)
            if (ofPromotion(r.promotionId))
                limit += r.giftCount;
    // A bill without gift records, or with none for this promotion, has nothing to choose.
    if (limit <= Decimal(0))
        return false;
    Decimal chosen;
    // Same-goods gifts are left out because they do not use up the gifts the cashier may pick.
    // With 3 won, 2 chosen still allow another pick and 3 do not.
    for (const auto& l : bill.outDetail)
        if (l.gift && l.promotionGift && !l.isSameGoodsGift && ofPromotion(l.promotionId))
            chosen += l.unitQty;
    for (const auto& c : bill.giftCouponList)
        if (ofPromotion(c.promotionId))
            chosen += c.unitQty;
    return chosen < limit;
}

std::vector<model::PromotionGift*> PromotionUtil::randomChooseGift(ComboDetailMap& details, const GiftsByEntry& kept,
                                                                   long long giftKind, const Decimal& count,
                                                                   const BillPromotionInfoDto& promotion,
                                                                   PromotionLines& lines, const RandomBelow& random)
{
    // Copies only the table; the gifts behind the pointers are shared, so a kept gift that is
    // picked again grows in place on its own line.
    GiftsByEntry chosen = kept;
    RandomGiftUtil::randomChooseGift(
        promotion.giftPtypeList, count,
        [&](const model::PromotionPtype& entry, const Decimal& picked) {
            // Entries are matched by address, so the kept gifts must be listed under entries of
            // this same promotion object's gift list, not under copies.
            auto slot = std::find_if(chosen.begin(), chosen.end(), [&](const auto& e) { return e.first == &entry; });
            if (slot == chosen.end())
                slot = chosen.insert(chosen.end(), {&entry, {}});
            auto& gifts = slot->second;
            model::PromotionGift* gift = gifts.empty() ? nullptr : gifts.front();
            // Stays 0 for a new gift, so the picked amount replaces whatever quantity the new line
            // or coupon started with.
            const Decimal earlier = gift ? gift->getPromotionGiftQty() : Decimal(0);
            if (giftKind == 1) {
                if (!gift) {
                    gift = lines.stage(entry.changeToGoodsDetailDto(promotion));
                    gifts.push_back(gift);
                }
                auto* line = dynamic_cast<GoodsDetailDto*>(gift);
                // Details are made once for each combo row. A kept combo gift whose details are in
                // the map, or an entry picked a second time, goes on using them.
                if (line && GoodsTool::isComboRow(*line) && !details.contains(line->comboRowId)) {
                    LineList own;
                    for (auto& d : generatePromotionComboDetailGift(entry, *line))
                        own.push_back(lines.stage(std::move(d)));
                    details[line->comboRowId] = std::move(own);
                }
            } else if (giftKind == 6) {
                if (!gift) {
                    gift = lines.stage(entry.changeToCouponGift(promotion));
                    gifts.push_back(gift);
                }
            } else {
                // Other gift kinds produce nothing, yet the amount drawn still counts as handed
                // out.
                return;
            }
            Decimal amount = picked;
            if (earlier > Decimal(0))
                amount += earlier;
            // A gift kept with 2 and picked for 3 ends at 5, and a further pick of 1 makes it 6.
            // Goods gifts still need pricing afterwards, which setGiftPreferential does for the
            // final quantity.
            gift->setPromotionGiftQty(amount);
        },
        random);
    std::vector<model::PromotionGift*> all;
    for (const auto& [entry, gifts] : chosen)
        all.insert(all.end(), gifts.begin(), gifts.end());
    return all;
}

const model::PromotionPtype* PromotionUtil::findGiftListBeanByGift(const model::PromotionGift& gift,
                                                                   const BillPromotionInfoDto& promotion,
                                                                   long long giftKind)
{
    if (gift.getPromotionId() != promotion.id || gift.getPromotionGiftType() != giftKind)
        return nullptr;
    // The first matching entry wins. The pointer returned leads into the promotion's gift list, so
    // it is good only while that list stays alive and unchanged.
    for (const auto& entry : promotion.giftPtypeList)
        if (compareGift(gift, entry, giftKind))
            return &entry;
    return nullptr;
}

bool PromotionUtil::compareGift(const model::PromotionGift& gift, const model::PromotionPtype& entry, long long giftKind)
{
    // Goods, sku and unit must all agree, so the same goods in another unit is a different gift.
    // An object that is not of the asked kind fails the cast and does not match.
    if (giftKind == 1) {
        const auto* line = dynamic_cast<const GoodsDetailDto*>(&gift);
        return line && StringUtil::equal(line->ptypeId, entry.ptypeId) && StringUtil::equal(line->skuId, entry.skuId)
               && StringUtil::equal(line->unitId, entry.unitId);
    }
    if (giftKind == 6) {
        const auto* coupon = dynamic_cast<const CouponGift*>(&gift);
        return coupon && StringUtil::equal(coupon->pid, entry.pid);
    }
    return false;
}

// ---------------------------------------------------------------- random choice

void RandomGiftUtil::randomChooseGift(size_t size, Decimal count,
                                      const std::function<void(size_t, const Decimal&)>& report,
                                      const RandomBelow& random)
{
    if (size == 0 || count <= Decimal(0))
        return;
    // Each turn takes at least 1 or all that is left, so the loop ends. From 3.5 the first amount
    // is 1, 2 or 3; after a 2, 1.5 is left, which gives 1 and then the last 0.5. The same entry
    // may be reported several times.
    while (count > Decimal(0)) {
        // The entry is drawn before the amount, and no amount is drawn once 1 or less is left; a
        // scripted source has to answer in that order. The index is used unchecked, so the source
        // must stay below its bound.
        const auto index = static_cast<size_t>(random(static_cast<long long>(size)));
        const Decimal amount = count <= Decimal(1) ? count : Decimal(1 + random(count.toLongLong()));
        report(index, amount);
        count -= amount;
    }
}

RandomBelow RandomGiftUtil::systemRandom()
{
    // Copies of the returned function share this one engine. If each held its own, copies would
    // repeat the same sequence. The engine has no lock, so the copies must not be called from
    // several threads at once.
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    return [engine](long long bound) {
        // The distribution includes both ends, hence the bound less 1; the bound must be at least
        // 1.
        return std::uniform_int_distribution<long long>(0, bound - 1)(*engine);
    };
}

} // namespace pricing
