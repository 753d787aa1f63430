/*
 * Runs a kind's promotions over the candidate lines in priority order and answers the questions
 * they share: which lines a promotion covers, which hints a line keeps, and when a member's
 * discount is re-applied. A run first numbers the candidates by goods id, so that scope checks can
 * go from a line's address to the promotion's entries without comparing text. The entries are
 * indexed by goods on first use and kept for the handler's life, while the numbering is dropped
 * when the run ends. Lines that were not numbered take slower paths by text.
 */
#include "pricing/promotion/PromotionHandler.h"

#include "core/StringUtil.h"
#include "model/calls/BillModelOther.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/goodsbill/PreferentialHelper.h"
#include "pricing/ComboShares.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/PriceArith.h"

#include <algorithm>
#include <iterator>

namespace pricing {

using core::Decimal;
using core::StringUtil;
using model::BillPromotionInfoDto;
using model::GoodsDetailDto;
using model::Preferential;
using model::PromotionHints;

std::optional<PromotionType> PromotionTypeExtension::fromValue(long long value)
{
    // The upper bound is the last enumerator, so a kind added behind it must move the bound. As it
    // stands 5 gives fullAmountGift, while 6 and -1 give none.
    if (value < 0 || value > static_cast<long long>(PromotionType::fullAmountGift))
        return std::nullopt;
    return static_cast<PromotionType>(value);
}

QCoro::Task<> PromotionHelper::refreshPromotionAutomation(QObject* context)
{
    auto r = co_await model::BillModelOther::getPromotionAutomation(context);
    if (r)
        promotionAutomation = r.value();
}

// ---------------------------------------------------------------- the handler base

PromotionHandler::PromotionHandler(PromotionType t, std::vector<PromotionRef> promotions, PromotionLines& l,
                                   bool validVip, ComboDetailMap details, DiscountUtil::VipPriceOf vipPrice)
    : type(t)
    , promotionList([&promotions] {
        // Sorted inside the initializer because the member is const. Stable, so priorities 1, 5, 5
        // become 5, 5, 1 with the two fives in their given order.
        std::stable_sort(promotions.begin(), promotions.end(),
                         [](const PromotionRef& a, const PromotionRef& b) { return a->priority > b->priority; });
        // The lambda captured a reference, so without the move the whole vector would be copied.
        return std::move(promotions);
    }())
    , goodsBill(l.bill)
    , isValidVip(validVip)
    , lines(l)
    , goodsList(l.goods)
    , comboDetailsMap(std::move(details))
    , discount_(std::move(vipPrice))
{
    // Being a key of this map is what marks a promotion as the handler's own; its index is still
    // empty here and is filled on the first lookup.
    for (const auto& p : promotionList)
        promotionGoods_.emplace(p.get(), PromotionGoods{});
}

LineList& PromotionHandler::handle(LineList& candidates)
{
    numberCandidateGoods(candidates);
    for (const auto& p : promotionList)
        if (!candidates.empty())
            handlePromotion(candidates, *p);
    // The numbering is keyed by line address. Kept past the run, it could give a new line at a
    // reused address the number of an erased one.
    numberCandidateGoods({});
    return candidates;
}

void PromotionHandler::numberCandidateGoods(const LineList& candidates)
{
    candidateGoods_ = {};
    // These lists are indexed by the previous numbering and would point to the wrong goods under
    // the new one. The index by goods id depends on the promotion alone and stays.
    for (auto& [promotion, goods] : promotionGoods_)
        goods.byNumber.clear();
    // The keys are views into the lines' own ids, which holds because the map is local and no line
    // changes in this loop.
    QHash<QStringView, int> numbers;
    candidateGoods_.numberOf.reserve(static_cast<qsizetype>(candidates.size()));
    for (const GoodsDetailDto* line : candidates) {
        auto number = numbers.constFind(line->ptypeId);
        if (number == numbers.constEnd()) {
            // The number is the index the id is about to take in goodsIds, so it must be read
            // before the push. Goods A, B, A get 0, 1, 0 and goodsIds becomes A, B.
            number = numbers.insert(line->ptypeId, static_cast<int>(candidateGoods_.goodsIds.size()));
            candidateGoods_.goodsIds.push_back(line->ptypeId);
        }
        candidateGoods_.numberOf.insert(line, *number);
    }
}

LineList PromotionHandler::linesOfGoods(const LineList& lines, const LineList& of) const
{
    // Relies on `of` being drawn from `lines`: equal sizes then mean that every line is wanted.
    if (of.size() == lines.size())
        return lines;
    const auto& numberOf = candidateGoods_.numberOf;
    std::vector<bool> wanted(candidateGoods_.goodsIds.size(), false);
    for (const GoodsDetailDto* line : of) {
        const auto number = numberOf.constFind(line);
        // One line without a number, such as one that was no candidate when the run began, sends
        // the whole question to the general comparison.
        if (number == numberOf.constEnd())
            return GoodsTool::linesOfGoods(lines, of);
        wanted[static_cast<size_t>(*number)] = true;
    }
    LineList out;
    // Walking `lines` keeps their order: for A1, B1, A2 and `of` holding A1, the result is A1, A2.
    for (GoodsDetailDto* line : lines) {
        const auto number = numberOf.constFind(line);
        if (number == numberOf.constEnd())
            return GoodsTool::linesOfGoods(lines, of);
        if (wanted[static_cast<size_t>(*number)])
            out.push_back(line);
    }
    return out;
}

const model::StrategyBean* PromotionHandler::firstStrategy(const BillPromotionInfoDto& promotion, long long strategyType)
{
    for (const auto& s : promotion.strategy)
        if (s.strategyType == strategyType)
            return &s;
    return nullptr;
}

bool PromotionHandler::matchesPromotionGoods(const model::PromotionPtype& entry, const GoodsDetailDto& line,
                                             bool validateBatchNo)
{
    if (!StringUtil::equal(entry.ptypeId.value_or(QString()), line.ptypeId))
        return false;
    // A combo row is matched by goods alone, so the entry's unit and SKU do not count for it. For
    // other lines an empty or zero SKU in the entry accepts any SKU.
    if (!GoodsTool::isComboRow(line)) {
        if (!StringUtil::equal(entry.unitId.value_or(QString()), line.unitId))
            return false;
        if (StringUtil::isNotZeroOrEmpty(entry.skuId)
            && !StringUtil::equal(entry.skuId.value_or(QString()), line.skuId.value_or(QString())))
            return false;
    }
    if (validateBatchNo && entry.batchEnabled.value_or(false) && StringUtil::isNotEmpty(entry.batchNo))
        return StringUtil::equal(entry.batchNo, line.batchNo);
    return true;
}

bool PromotionHandler::isGoodsInPromotion(GoodsDetailDto& line, std::optional<long long> scope,
                                          const BillPromotionInfoDto& promotion,
                                          const OnGoodsInPromotion& onGoodsInPromotion, bool validateBatchNo) const
{
    // Asked only when it could change the answer: it reads the line's entries.
    const auto keptOutByRightsCard = [&] {
        // 3 and 5 are the values of fullCountGift and fullAmountGift.
        const bool giftKind = promotion.promotionType == 3 || promotion.promotionType == 5;
        return giftKind && isValidVip && !promotion.vipRights
               && line.preferentialHelp.find(Preferential::discountRightsCard) != nullptr;
    };
    if (!scope || (*scope != 0 && *scope != 1 && *scope != 3))
        return false;
    if (*scope == 0)
        return !keptOutByRightsCard();
    // Scope 0 has returned by now without a lookup, so the callback is never told about its lines.
    const model::PromotionPtype* found = findPromotionGoods(promotion, line, validateBatchNo);
    const bool in = *scope == 1 ? found != nullptr : found == nullptr;
    // The callback also hears of a listed line under scope 3, where being listed makes the answer
    // false. A line kept out by its rights card is not reported in any scope.
    const bool tellFound = found && onGoodsInPromotion;
    if ((!in && !tellFound) || keptOutByRightsCard())
        return false;
    if (tellFound)
        onGoodsInPromotion(*found, line, *scope);
    return in;
}

namespace {

// StringUtil::trim's text, the key StringUtil::equal compares by, without
// its copies for the usual id that has nothing to trim.
QString promotionGoodsKey(const std::optional<QString>& id)
{
    // The empty check must come before front() and back(), which need at least one character. Ids
    // with outer spaces and the text "null" are left to trim.
    if (id && !id->isEmpty() && !id->front().isSpace() && !id->back().isSpace() && *id != QLatin1String("null"))
        return *id;
    return StringUtil::trim(id);
}

} // namespace

const model::PromotionPtype* PromotionHandler::findPromotionGoods(const BillPromotionInfoDto& promotion,
                                                                  const GoodsDetailDto& line, bool validateBatchNo) const
{
    // The handler's own promotions are looked up by goods; only entries of
    // the line's goods can match, so the first of them that does is the
    // first of the whole list.
    const auto own = promotionGoods_.find(&promotion);
    // A promotion is recognised by address, so a copy of one of the handler's own is searched
    // entry by entry, with the same result.
    if (own == promotionGoods_.end()) {
        const auto at = std::find_if(promotion.ptypeList.begin(), promotion.ptypeList.end(),
                                     [&](const auto& e) { return matchesPromotionGoods(e, line, validateBatchNo); });
        return at == promotion.ptypeList.end() ? nullptr : &*at;
    }
    if (const Entries* entries = entriesOfGoods(promotion, own->second, line))
        for (const model::PromotionPtype* e : *entries)
            if (matchesPromotionGoods(*e, line, validateBatchNo))
                return e;
    return nullptr;
}

const PromotionHandler::Entries* PromotionHandler::entriesOfGoods(const BillPromotionInfoDto& promotion,
                                                                  PromotionGoods& goods,
                                                                  const GoodsDetailDto& line) const
{
    // The index holds pointers into ptypeList, so that list must not change while the handler
    // lives. Entries for goods A, B, A give A the first and third, in that order, and B the
    // second.
    if (!goods.byGoods) {
        goods.byGoods.emplace();
        for (const auto& e : promotion.ptypeList)
            (*goods.byGoods)[promotionGoodsKey(e.ptypeId.value_or(QString()))].push_back(&e);
    }
    const auto entriesOf = [&goods](const QString& goodsId) -> const Entries* {
        const auto at = goods.byGoods->constFind(promotionGoodsKey(goodsId));
        return at == goods.byGoods->constEnd() ? nullptr : &*at;
    };
    // The number stands for the goods id the line had when the run began, so a line's ptypeId must
    // not change while handle() runs.
    const auto number = candidateGoods_.numberOf.constFind(&line);
    if (number == candidateGoods_.numberOf.constEnd())
        return entriesOf(line.ptypeId);
    // Filled for all numbered goods at once, with null for goods the promotion does not list, so
    // that positions agree with the numbers.
    if (goods.byNumber.empty())
        for (const QString& goodsId : candidateGoods_.goodsIds)
            goods.byNumber.push_back(entriesOf(goodsId));
    return goods.byNumber[static_cast<size_t>(*number)];
}

void PromotionHandler::removeCurrentPromotionTypeHintFromHintList(std::optional<std::vector<PromotionHints>>& list,
                                                                  const std::optional<QString>& currentPromotionId,
                                                                  bool isSameGoods) const
{
    if (!list)
        return;
    const bool giftKind = PromotionTypeExtension::isGiftKind(type);
    std::erase_if(*list, [&](const PromotionHints& h) {
        if (h.promotionType != typeValue())
            return false;
        if (!giftKind)
            return true;
        // For gift kinds a call touches only hints whose showDetail differs from isSameGoods. Of
        // those, it drops the ones of the given promotion or, when no id is given, the ones that
        // carry no promotion id.
        if (h.showDetail == isSameGoods)
            return false;
        return currentPromotionId ? h.promotionId == *currentPromotionId : StringUtil::isEmpty(h.promotionId);
    });
}

void PromotionHandler::addGoodsHint(bool met, GoodsDetailDto& line, const PromotionHints& hint, bool isSameGoods) const
{
    if (!line.promotionHints)
        line.promotionHints.emplace();
    // The old hints must go before the new one is added, or the removal could take the new one
    // too.
    if (met) {
        removeCurrentPromotionTypeHintFromHintList(line.promotionHints, std::nullopt, isSameGoods);
    } else {
        const bool giftKind = PromotionTypeExtension::isGiftKind(type);
        // Unlike the removal, this ignores the promotion id: a hint of the same gift scope from
        // any promotion keeps an unmet one out. With priorities 9 and 5 both unmet, the hint of 9
        // stays.
        const auto ofKind = [&](const PromotionHints& h) {
            return h.promotionType == typeValue() && (!giftKind || h.showDetail != isSameGoods);
        };
        const bool hasOne = std::any_of(line.promotionHints->begin(), line.promotionHints->end(), ofKind);
        if (hasOne)
            return;
    }
    line.promotionHints->push_back(hint);
}

void PromotionHandler::addGoodsListHint(bool met, const LineList& lineList, const std::optional<PromotionHints>& hint,
                                        bool isSameGoods) const
{
    // Without a hint the lines keep the hints they have, even when the promotion was met.
    if (!hint)
        return;
    for (auto* l : lineList)
        addGoodsHint(met, *l, *hint, isSameGoods);
}

LineList PromotionHandler::comboDetailsOf(const GoodsDetailDto& line) const
{
    return GoodsTool::getComboDetailsFromMap(line, comboDetailsMap);
}

void PromotionHandler::handleJoinRightsCardDiscount(GoodsDetailDto& line, bool vipRights,
                                                    const std::optional<LineList>& comboDetails)
{
    if (!isValidVip || vipRights)
        return;
    // A given list is used as it is, even when empty; the handler's map is asked only when none
    // was passed.
    discount_.handleGoodsDiscountByPreferentialInfo(comboDetails ? *comboDetails : comboDetailsOf(line), false, line,
                                                    isValidVip);
}

} // namespace pricing
