/*
 * Applies the kept promotions to a bill: they are filtered by time and member, grouped by kind and
 * run through one handler per kind. A run first makes a goods pass over the lines and then a bill
 * pass for the order reduction. Both work on one PromotionLines, which holds the bill's lines and
 * gift coupons meanwhile, so code that reads them off the bill itself has to wait until it is
 * gone. Gifts the cashier must choose are a later step, driven by the gift records found on the
 * bill.
 */
#include "pricing/promotion/PromotionRun.h"

#include "core/StringUtil.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/promotion/GiftPromotionHandlers.h"
#include "pricing/promotion/HalfPricePromotionHandler.h"
#include "pricing/promotion/OrderFullReductionPromotionHandler.h"
#include "pricing/promotion/PromotionHandler.h"
#include "pricing/promotion/SpecialPricePromotionHandler.h"

#include <QDebug>
#include <QHash>
#include <algorithm>
#include <functional>
#include <stdexcept>

namespace pricing {

using core::Json;
using core::StringUtil;
using model::BillPromotionInfoDto;
using model::GoodsDetailDto;
using model::Preferential;

namespace {

// The run reads whole seconds, as the kept list's filter does.
QDateTime runSecond(const QDateTime& now)
{
    QDateTime cut = now;
    cut.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return cut;
}

// Reading a date-time text costs more than the rest of a promotion's
// filtering, and every repricing reads the same few texts again: each
// reader keeps what its texts read as (per thread, forgotten when many have
// piled up).
using RunReadings = QHash<QString, QDateTime>;

QDateTime rememberedRunReading(RunReadings& readings, const QString& text,
                               const std::function<QDateTime(const QString&)>& read)
{
    // Returned by value, so a later clear cannot pull the result away from the caller.
    if (const auto at = readings.constFind(text); at != readings.constEnd())
        return *at;
    // Tested before the insert, so a map holds at most 512 texts. Dropping them all costs no more
    // than reading them again.
    if (readings.size() >= 512)
        readings.clear();
    const QDateTime value = read(text);
    // A text that does not parse is remembered too, as an invalid date-time, and is not tried
    // again at each repricing.
    readings.insert(text, value);
    return value;
}

// A promotion's date-time; a date alone is its midnight.
QDateTime readRunDateTime(const QString& text)
{
    // Kept apart from the window reader's map, because one text can read differently: "2024-05-01"
    // is midnight here and invalid there.
    thread_local RunReadings readings;
    return rememberedRunReading(readings, text, [](const QString& given) {
        const QString t = given.trimmed();
        QDateTime at = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!at.isValid())
            at = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        return at;
    });
}

// A date-time text of the daily window, as it stands.
QDateTime readRunWindowTime(const QString& text)
{
    // Keys carry the day as well as the time, so a new day brings new entries and does not meet
    // yesterday's.
    thread_local RunReadings readings;
    return rememberedRunReading(readings, text, [](const QString& given) {
        return QDateTime::fromString(given, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    });
}

// Whether the range names the member: any entry of the member's kind that
// is open (by kind) or lists the member's level (by level).
bool rangeNamesMember(const BillPromotionInfoDto& promotion, long long memberKind, const QString& levelId)
{
    try {
        // rangValue and rangType are dereferenced without a check; isPromotionCanUseByUser has
        // made sure that the text is there and the type is 2 or 3. Text that is no JSON becomes
        // null and fails the array check.
        const Json list = core::parseJson(promotion.rangValue->toStdString()).value_or(Json());
        if (!list.is_array())
            throw std::runtime_error("expected a JSON array");
        const auto ofKind = [memberKind](const std::optional<core::Decimal>& type) {
            // An entry without a kind matches no member.
            return type && *type == core::Decimal(memberKind);
        };
        for (const Json& item : list) {
            if (*promotion.rangType == 2) {
                const auto entry = model::BillPromotionInfoDtoRangValue::fromJson(item);
                // A missing value counts as closed.
                if (ofKind(entry.type) && entry.value.value_or(false))
                    return true;
            } else {
                const auto entry = model::BillPromotionInfoDtoRangValueLevel::fromJson(item);
                if (!ofKind(entry.type) || !entry.value)
                    continue;
                for (const auto& level : *entry.value)
                    if (level.id && *level.id == levelId)
                        return true;
            }
        }
    } catch (const std::exception& e) {
        // A bad entry ends the walk: a match before it has already returned true, one after it is
        // not reached, and the promotion is then refused.
        qDebug().noquote() << QStringLiteral("rangValue 解析异常：") + QString::fromUtf8(e.what());
    }
    return false;
}

// The handlers' order in the goods pass.
int goodsPassRank(PromotionType type)
{
    // The rank is separate from the enum's values. A type outside the listed ones sorts last.
    switch (type) {
    case PromotionType::specialPrice: return 0;
    case PromotionType::halfPrice: return 1;
    case PromotionType::fullAmountGift: return 2;
    case PromotionType::fullCountGift: return 3;
    case PromotionType::orderFullReduction: return 4;
    case PromotionType::scoreExchange: return 5;
    }
    return 6;
}

core::Decimal memberPriceOrPrice(const GoodsDetailDto& line, bool) { return line.currencyPrice; }

DiscountUtil::VipPriceOf vipPriceOf(const PromotionMember& member)
{
    // Handlers thus receive a callable price source even if the member has none; the fallback
    // ignores its flag and gives the line's currencyPrice.
    return member.vipPrice ? member.vipPrice : DiscountUtil::VipPriceOf(memberPriceOrPrice);
}

// The bill's promotion results off it: the promotion entries and hints,
// the gift record, the gift coupons and the gift lines (`goods` and
// `coupons` are the bill's own, or the run's while it holds them).
template <class Goods, class Coupons>
void cleanPromotionOf(model::GoodsBillDto& bill, Goods& goods, Coupons& coupons, bool cleanGoods, bool cleanRecord,
                      bool cleanCouponGift)
{
    bill.preferentialHelp.remove(Preferential::billPromotion);
    bill.preferentialHelp.remove(Preferential::goodsPromotion);
    bill.promotionHints.reset();
    // The three flags guard the gift record, the coupons and the lines one by one, while the
    // bill's own entries and hints go on each call.
    if (cleanRecord)
        bill.promotionGiftRecord.reset();
    if (cleanCouponGift)
        coupons.clear();
    if (!cleanGoods)
        return;
    // Both flags are needed: a line that has promotionGift without gift stays and is cleaned
    // below. Pointers to the erased lines dangle from here on, so a caller that holds some must
    // drop them.
    std::erase_if(goods, [](const GoodsDetailDto& l) { return l.gift && l.promotionGift; });
    for (auto& l : goods)
        PromotionUtil::cleanGoodsPromotion(l);
}

// The bill's promotion results off the run's lines (the bill's lines and
// gift coupons are held by them while the run lasts).
void cleanRunPromotion(PromotionLines& lines, bool cleanGoods, bool cleanRecord, bool cleanCouponGift)
{
    cleanPromotionOf(lines.bill, lines.goods, lines.coupons, cleanGoods, cleanRecord, cleanCouponGift);
}

// Specified gifts of the promotion still free to choose: the gifts won
// less the chosen gift lines (not same-goods gifts) and coupons.
core::Decimal freeGiftsOf(const model::GoodsBillDto& bill, const QString& promotionId)
{
    // With 3 gifts won, one chosen line of quantity 1 and one coupon of quantity 1, 1 is left. The
    // result can be negative. It reads the bill's own lines and coupons, so it must not run while
    // a PromotionLines holds them.
    core::Decimal won;
    if (bill.promotionGiftRecord)
        for (const auto& r : *bill.promotionGiftRecord)
            if (r.promotionId == promotionId)
                won += r.giftCount;
    for (const auto& l : bill.outDetail)
        if (l.gift && l.promotionGift && !l.isSameGoodsGift && l.promotionId == promotionId)
            won -= l.unitQty;
    for (const auto& c : bill.giftCouponList)
        if (c.promotionId == promotionId)
            won -= c.unitQty;
    return won;
}

const model::PromotionGiftRecord* giftRecordOf(const model::GoodsBillDto& bill, const QString& promotionId)
{
    if (!bill.promotionGiftRecord)
        return nullptr;
    // The first record of the promotion answers. The pointer leads into the bill's record list and
    // lasts no longer than that list stays unchanged.
    for (const auto& r : *bill.promotionGiftRecord)
        if (r.promotionId == promotionId)
            return &r;
    return nullptr;
}

void putGoodsGifts(model::GoodsBillDto& bill, const BillPromotionInfoDto& promotion,
                   const std::vector<std::pair<const model::PromotionPtype*, core::Decimal>>& picks)
{
    // Takes the bill's lines over until the function returns. The pointers gathered below refer to
    // lines in it and are used after further lines are staged, so staging must not move the lines
    // already there.
    PromotionLines lines(bill);
    ComboDetailMap details;
    for (auto& l : lines.goods)
        if (GoodsTool::isComboDetail(l))
            details[l.comboRowParId].push_back(&l);
    LineList gifts;
    for (const auto& [entry, qty] : picks) {
        GoodsDetailDto* same = nullptr;
        // Looks for a gift line of this promotion that matches the entry, so that a repeated
        // choice raises its quantity and adds no second line. Same-goods gifts and combo details
        // are passed over.
        for (auto& l : lines.goods)
            if (l.gift && l.promotionGift && !l.isSameGoodsGift && l.promotionId == promotion.id
                && !GoodsTool::isComboDetail(l) && PromotionUtil::compareGift(l, *entry, 1)) {
                same = &l;
                break;
            }
        if (same) {
            same->setPromotionGiftQty(same->unitQty + qty);
        } else {
            same = lines.stage(entry->changeToGoodsDetailDto(promotion));
            // Set before the combo details are generated, because these are made from the row and
            // should find its chosen quantity there.
            same->setPromotionGiftQty(qty);
            if (GoodsTool::isComboRow(*same)) {
                LineList own;
                for (auto& d : PromotionUtil::generatePromotionComboDetailGift(*entry, *same))
                    own.push_back(lines.stage(std::move(d)));
                // Filed under the new row's id, where the details of combos already on the bill
                // were put above.
                details[same->comboRowId] = std::move(own);
            }
        }
        // Two picks can end on one line; it is listed once, so the step below does not meet it
        // twice.
        if (std::find(gifts.begin(), gifts.end(), same) == gifts.end())
            gifts.push_back(same);
    }
    PromotionUtil::addMultipleGoodsGift(details, gifts, lines, promotion);
}

} // namespace

// ---------------------------------------------------------------- the gift choice

long long PromotionGiftChoice::randomBelow(long long bound)
{
    // Created at the first draw and then kept, so later draws come from the same source.
    if (!system_)
        system_ = RandomGiftUtil::systemRandom();
    return system_(bound);
}

QCoro::Task<std::optional<std::vector<GiftPick>>> NoCashierGiftChoice::chooseGifts(const GiftChoiceAsk&)
{
    // None stands for no answer: chooseSpecifiedGifts passes on to the next record and leaves the
    // bill as it is, so the gifts can still be chosen later.
    co_return std::nullopt;
}

// Offers the cashier the open gifts of each suitable record and puts the answers on the bill; true
// when at least one gift was placed. The task suspends while the cashier chooses, so the caller
// must keep the bill and the gift choice alive until it ends. The promotions and the id are taken
// by value and live in the coroutine.
QCoro::Task<bool> PromotionUtil::chooseSpecifiedGifts(model::GoodsBillDto& bill, PromotionGiftChoice& giftChoice,
                                                     PromotionsById promotions, std::optional<QString> promotionId)
{
    if (!bill.promotionGiftRecord)
        co_return false;
    // A copy: the bill may change while the cashier chooses.
    const std::vector<model::PromotionGiftRecord> records = *bill.promotionGiftRecord;
    bool added = false;
    for (const auto& record : records) {
        // Records of other gift types are not asked about. Of the two let through, type 6 becomes
        // coupons and type 1 goods lines.
        if ((promotionId && record.promotionId != *promotionId) || (record.giftType != 1 && record.giftType != 6))
            continue;
        const auto at = std::find_if(promotions.begin(), promotions.end(),
                                     [&](const auto& e) { return e.first == record.promotionId; });
        if (at == promotions.end())
            continue;
        // This shared pointer keeps the promotion, and with it the gift entries the picks point
        // to, alive across the wait.
        const PromotionRef promotion = at->second;
        const core::Decimal asked = freeGiftsOf(bill, record.promotionId);
        if (asked <= core::Decimal(0))
            continue;
        // Named, not a temporary inside the co_await: GCC 12 destroys such
        // temporaries twice.
        const GiftChoiceAsk ask{promotion, record.giftType, asked};
        const auto picks = co_await giftChoice.chooseGifts(ask);
        if (!picks)
            continue;
        // The bill may have been repriced during the wait. If the record is gone or its gift type
        // has changed, the answer no longer fits and is dropped.
        const auto* current = giftRecordOf(bill, record.promotionId);
        if (!current || current->giftType != record.giftType)
            continue;
        // Counted again, since what was free when asking may have been used up in the meantime.
        core::Decimal left = freeGiftsOf(bill, record.promotionId);
        std::vector<std::pair<const model::PromotionPtype*, core::Decimal>> taken;
        for (const auto& pick : *picks) {
            const auto& list = promotion->giftPtypeList;
            // Compares addresses, so a pick must point into this promotion's own gift list. An
            // equal copy of an entry is refused, and a foreign or null pointer is not
            // dereferenced.
            const bool listed = std::any_of(list.begin(), list.end(), [&](const auto& e) { return &e == pick.entry; });
            if (!listed || pick.qty <= core::Decimal(0) || left <= core::Decimal(0))
                continue;
            // Picks are served in order until nothing is left: with 3 free and picks of 2, 2 and
            // 1, the first gets 2, the second 1 and the third is skipped.
            const core::Decimal qty = std::min(pick.qty, left);
            left -= qty;
            taken.emplace_back(pick.entry, qty);
        }
        if (taken.empty())
            continue;
        if (record.giftType == 6) {
            std::vector<model::CouponGift> coupons;
            for (const auto& [entry, qty] : taken) {
                auto coupon = entry->changeToCouponGift(*promotion);
                // The coupon takes the clipped quantity, not the one the cashier asked for.
                coupon.unitQty = qty;
                coupons.push_back(std::move(coupon));
            }
            mergeCouponGift(bill, coupons);
        } else {
            putGoodsGifts(bill, *promotion, taken);
        }
        added = true;
    }
    co_return added;
}

// ---------------------------------------------------------------- handlers

std::unique_ptr<PromotionHandler> PromotionHandler::create(PromotionLines& lines, ComboDetailMap details,
                                                           bool isValidVip, std::vector<PromotionRef> promotions,
                                                           PromotionType type, DiscountUtil::VipPriceOf vipPrice,
                                                           std::optional<LineList> existed, RandomBelow random)
{
    // The existing lines go to the half price and the two gift handlers, and the random source to
    // the gift handlers alone. The result is not null: a type without a handler, such as
    // scoreExchange, ends in the exception.
    switch (type) {
    case PromotionType::specialPrice:
        return std::make_unique<SpecialPricePromotionHandler>(std::move(promotions), lines, isValidVip,
                                                              std::move(details), std::move(vipPrice));
    case PromotionType::halfPrice:
        return std::make_unique<HalfPricePromotionHandler>(std::move(promotions), lines, isValidVip,
                                                           std::move(details), std::move(vipPrice),
                                                           std::move(existed));
    case PromotionType::orderFullReduction:
        return std::make_unique<OrderFullReductionPromotionHandler>(std::move(promotions), lines, isValidVip,
                                                                    std::move(details), std::move(vipPrice));
    case PromotionType::fullCountGift:
        return std::make_unique<FullCountGiftPromotionHandler>(std::move(promotions), lines, isValidVip,
                                                               std::move(details), std::move(vipPrice),
                                                               std::move(existed), std::move(random));
    case PromotionType::fullAmountGift:
        return std::make_unique<FullAmountGiftPromotionHandler>(std::move(promotions), lines, isValidVip,
                                                                std::move(details), std::move(vipPrice),
                                                                std::move(existed), std::move(random));
    case PromotionType::scoreExchange:
        break;
    }
    throw std::invalid_argument("促销类型错误");
}

// ---------------------------------------------------------------- the run

void PromotionUtil::startPromotion(model::GoodsBillDto& bill, const PromotionMember& member,
                                   PromotionGiftChoice& giftChoice)
{
    // One moment serves the kept list's filter and the run's own, so the clock cannot cross a
    // limit between them.
    const QDateTime now = QDateTime::currentDateTime();
    // Answered before the kept list is read, so clearing an empty bill does not need a logged-in
    // profile.
    if (bill.outDetail.empty()) {
        cleanBillPromotion(bill);
        return;
    }
    startPromotion(bill, member, giftChoice, PromotionListCache::getPromotionList(now), now);
}

void PromotionUtil::startPromotion(model::GoodsBillDto& bill, const PromotionMember& member,
                                   PromotionGiftChoice& giftChoice, std::vector<PromotionRef> promotions,
                                   const QDateTime& now)
{
    // Repeated for callers that bring their own promotions and moment.
    if (bill.outDetail.empty()) {
        cleanBillPromotion(bill);
        return;
    }
    filterPromotionByVipAndExpiredDate(member, promotions, now);
    std::map<long long, std::vector<PromotionRef>> groups;
    // Within a group the promotions keep the order of the list. Kinds that neither pass looks up
    // simply stay unused.
    for (auto& p : promotions)
        groups[p->promotionType].push_back(p);
    // Shared by both passes, so the bill pass meets the lines, gifts and coupons as the goods pass
    // left them.
    PromotionLines lines(bill);
    startGoodsPromotion(lines, member, groups, giftChoice.random());
    const auto orders = groups.find(PromotionTypeExtension::value(PromotionType::orderFullReduction));
    // Called without order promotions too, because the pass also removes what an earlier bill
    // promotion left behind.
    startBillPromotion(lines, member, orders == groups.end() ? std::vector<PromotionRef>{} : orders->second);
}

// Sorts the lines into combo details, gift lines of earlier runs and candidates, then lets the
// goods handlers work on the candidates in rank order. The three collections hold pointers into
// `lines`, and one line can be in two of them.
void PromotionUtil::startGoodsPromotion(PromotionLines& lines, const PromotionMember& member,
                                        const std::map<long long, std::vector<PromotionRef>>& groups,
                                        const RandomBelow& random)
{
    lines.bill.preferentialHelp.remove(Preferential::goodsPromotion);
    ComboDetailMap details;
    std::map<long long, LineList> gifts;
    LineList candidates;
    for (auto& line : lines.goods) {
        const bool detail = GoodsTool::isComboDetail(line);
        // Filed before the manual price check, so a combo's details are complete even if some were
        // priced by hand.
        if (detail)
            details[line.comboRowParId].push_back(&line);
        // A price set by hand shields the line: it is neither cleaned nor offered to a handler as
        // a candidate.
        if (line.manualPrice)
            continue;
        if (line.promotionGift && !detail) {
            gifts[line.promotionType].push_back(&line);
            // A half price line goes on: unless it is also a gift, it is filed as an existing
            // line, cleaned and made a candidate again. Lines of the other kinds stop here and
            // reach their handler through `gifts` alone.
            if (line.promotionType != PromotionTypeExtension::value(PromotionType::halfPrice))
                continue;
        }
        if (line.gift)
            continue;
        cleanGoodsPromotion(line);
        // Details are cleaned like their row but are not candidates; handlers find them in
        // `details` under the row's id.
        if (!detail)
            candidates.push_back(&line);
    }
    if (candidates.empty()) {
        // This erases lines that `gifts` and `details` still point to. Such pointers may be looked
        // up afterwards but not dereferenced, which is why the lists are thinned out before a
        // handler sees them.
        cleanRunPromotion(lines, true, true, true);
        // The gift lines went with the clean-up: only what is still placed
        // is handed on.
        const auto gone = [&lines](const GoodsDetailDto* l) { return lines.find(l) == lines.goods.end(); };
        for (auto& [kind, list] : gifts)
            std::erase_if(list, gone);
        for (auto& [row, list] : details)
            std::erase_if(list, gone);
    }

    std::vector<std::unique_ptr<PromotionHandler>> handlers;
    for (auto type : {PromotionType::specialPrice, PromotionType::halfPrice, PromotionType::fullCountGift,
                      PromotionType::fullAmountGift}) {
        const long long value = PromotionTypeExtension::value(type);
        const auto group = groups.find(value);
        std::optional<LineList> existed;
        // Special prices take no existing lines and get none. The other kinds get a list, empty
        // where no line of theirs was found.
        if (type != PromotionType::specialPrice) {
            const auto own = gifts.find(value);
            existed = own == gifts.end() ? LineList{} : own->second;
        }
        // Made even when the kind has no promotion left, so that existing lines of that kind still
        // reach their handler. Each handler gets its own copy of the details map, though the
        // pointers in it lead to the same lines.
        auto handler = PromotionHandler::create(lines, details, member.isValidVip,
                                                group == groups.end() ? std::vector<PromotionRef>{} : group->second,
                                                type, vipPriceOf(member), std::move(existed), random);
        if (handler)
            handlers.push_back(std::move(handler));
    }
    // Changes the order they were created in: the amount gift, rank 2, moves ahead of the count
    // gift, rank 3.
    std::stable_sort(handlers.begin(), handlers.end(), [](const auto& a, const auto& b) {
        return goodsPassRank(a->type) < goodsPassRank(b->type);
    });
    // The candidates are pointers, so a handler sees on a line what the handlers before it have
    // changed.
    for (auto& handler : handlers)
        handler->handle(candidates);
}

void PromotionUtil::startBillPromotion(PromotionLines& lines, const PromotionMember& member,
                                       std::vector<PromotionRef> promotions)
{
    // With the three flags off, the gift lines, the gift record and the coupons of the goods pass
    // stay on the bill.
    cleanRunPromotion(lines, false, false, false);
    ComboDetailMap details;
    LineList in;
    const long long halfPrice = PromotionTypeExtension::value(PromotionType::halfPrice);
    for (auto& line : lines.goods) {
        // Comes before the manual price check, so a line priced by hand also loses its share of an
        // earlier bill promotion.
        line.preferentialHelp.remove(Preferential::billPromotion);
        if (line.manualPrice)
            continue;
        // Combo details are reached through their row and left out of the list, so a combo is not
        // counted both as row and as details.
        if (StringUtil::isNotZeroOrEmpty(line.comboRowParId)) {
            details[line.comboRowParId].push_back(&line);
            continue;
        }
        // Promotion lines stay out except those at half price, and a line must also be no gift and
        // have joinOrder set.
        if ((!line.promotionGift || line.promotionType == halfPrice) && !line.gift && line.joinOrder)
            in.push_back(&line);
    }
    auto handler = PromotionHandler::create(lines, std::move(details), member.isValidVip, std::move(promotions),
                                            PromotionType::orderFullReduction, vipPriceOf(member));
    if (handler)
        handler->handle(in);
}

// ---------------------------------------------------------------- selection

void PromotionUtil::filterPromotionByVipAndExpiredDate(const PromotionMember& member, std::vector<PromotionRef>& list,
                                                       const QDateTime& now)
{
    const bool hasMember = member.hasMember();
    const bool expired = hasMember && member.expired;
    // Without a member the level is empty and the kind 0; a promotion limited to members is
    // refused before either is compared.
    const QString levelId = hasMember ? member.levelId : QString();
    const long long kind = hasMember ? member.memberKind() : 0;
    std::erase_if(list, [&](const PromotionRef& p) {
        // The time test comes first, so the member range, which is JSON to be parsed, is read just
        // for promotions that are active.
        return !isPromotionActive(*p, now) || !isPromotionCanUseByUser(expired, hasMember, levelId, *p, kind);
    });
}

bool PromotionUtil::isPromotionCanUseByUser(bool expired, bool hasMember, const QString& levelId,
                                            const BillPromotionInfoDto& promotion, long long memberKind)
{
    // Tested ahead of the range, so points exchanges are refused for everybody and reach no group
    // of the run.
    if (promotion.promotionType == PromotionTypeExtension::value(PromotionType::scoreExchange))
        return false;
    // A missing range type also lands here and opens the promotion to everyone, with or without a
    // member.
    if (promotion.rangType != 2 && promotion.rangType != 3)
        return true;
    if (!hasMember || expired)
        return false;
    // A limited promotion that names nobody is closed and does not fall back to everyone.
    if (!promotion.rangValue || promotion.rangValue->isEmpty())
        return false;
    return rangeNamesMember(promotion, memberKind, levelId);
}

bool PromotionUtil::isPromotionActive(const BillPromotionInfoDto& promotion, const QDateTime& nowIn)
{
    // The limits below are inclusive and whole seconds are compared: with a daily end of 22:00:00,
    // the moment 22:00:00.900 is cut to 22:00:00 and still passes, while 22:00:01 does not.
    const QDateTime now = runSecond(nowIn);
    const QDateTime start = readRunDateTime(promotion.startDate);
    const QDateTime end = readRunDateTime(promotion.endDate);
    if (!start.isValid() || !end.isValid() || now < start || now > end)
        return false;
    // Both daily times are required; a missing one is not taken as the start or the end of the
    // day.
    if (StringUtil::isEmpty(promotion.startTime) || StringUtil::isEmpty(promotion.endTime))
        return false;
    const auto dailyStart = getPromotionActivityTime(*promotion.startTime, now);
    const auto dailyEnd = getPromotionActivityTime(*promotion.endTime, now);
    if (!dailyStart || !dailyEnd)
        return false;
    return now >= *dailyStart && now <= *dailyEnd;
}

std::optional<QDateTime> PromotionUtil::getPromotionActivityTime(const QString& time, const QDateTime& now)
{
    const QDate d = now.date();
    // Puts the time on the day of `now`: 3 May 2024 and "08:30:00" give "2024-05-03 08:30:00". The
    // zeros are needed because the format reads two-digit months and days. The time goes in last,
    // so a percent sign in it cannot be taken for a place marker.
    const QString text = QStringLiteral("%1-%2-%3 %4")
                             .arg(d.year())
                             .arg(d.month(), 2, 10, QLatin1Char('0'))
                             .arg(d.day(), 2, 10, QLatin1Char('0'))
                             .arg(time);
    const QDateTime at = readRunWindowTime(text);
    // A time without seconds, such as "08:30", does not fit the format and gives none, which makes
    // the promotion inactive.
    if (!at.isValid())
        return std::nullopt;
    return at;
}

// ---------------------------------------------------------------- clean-up and reading

void PromotionUtil::cleanBillPromotion(model::GoodsBillDto& bill, bool cleanGoods, bool cleanRecord,
                                       bool cleanCouponGift)
{
    // Works on the bill's own lines and coupons, so it belongs outside a run; within one,
    // cleanRunPromotion does the same on the lines held.
    cleanPromotionOf(bill, bill.outDetail, bill.giftCouponList, cleanGoods, cleanRecord, cleanCouponGift);
}

PromotionsById PromotionUtil::groupByPromotionId()
{
    PromotionsById out;
    for (auto& p : PromotionListCache::getPromotionList()) {
        // Where an id occurs twice, the first promotion in kept order stays. Promotions not
        // running now are absent, so chooseSpecifiedGifts skips their records.
        const bool seen = std::any_of(out.begin(), out.end(), [&p](const auto& e) { return e.first == p->id; });
        if (!seen)
            out.emplace_back(p->id, p);
    }
    return out;
}

bool PromotionUtil::checkPromotionGoodsScoreVerify(const GoodsDetailDto& line)
{
    if (line.gift || GoodsTool::isComboDetail(line))
        return false;
    // A goods promotion on the line settles the answer by calIntegral, whatever the bill promotion
    // says.
    if (line.preferentialHelp.find(Preferential::goodsPromotion))
        return line.calIntegral;
    const auto* bill = line.preferentialHelp.find(Preferential::billPromotion);
    // A bill promotion counts once it took something off: a total of 0 gives true like no
    // promotion at all, a total of 5 leaves it to calIntegral.
    if (!bill || bill->total <= core::Decimal(0))
        return true;
    return line.calIntegral;
}

} // namespace pricing
