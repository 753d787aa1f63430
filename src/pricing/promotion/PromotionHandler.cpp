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
        std::stable_sort(promotions.begin(), promotions.end(),
                         [](const PromotionRef& a, const PromotionRef& b) { return a->priority > b->priority; });
        return std::move(promotions);
    }())
    , goodsBill(l.bill)
    , isValidVip(validVip)
    , lines(l)
    , goodsList(l.goods)
    , comboDetailsMap(std::move(details))
    , discount_(std::move(vipPrice))
{
    for (const auto& p : promotionList)
        entriesByGoods_.emplace(p.get(), std::nullopt);
}

LineList& PromotionHandler::handle(LineList& candidates)
{
    for (const auto& p : promotionList)
        if (!candidates.empty())
            handlePromotion(candidates, *p);
    return candidates;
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
    const bool giftKind = promotion.promotionType == 3 || promotion.promotionType == 5;
    if (giftKind && isValidVip && !promotion.vipRights && line.preferentialHelp.find(Preferential::discountRightsCard))
        return false;
    if (!scope)
        return false;
    if (*scope == 0)
        return true;
    if (*scope != 1 && *scope != 3)
        return false;
    const model::PromotionPtype* found = findPromotionGoods(promotion, line, validateBatchNo);
    if (found && onGoodsInPromotion)
        onGoodsInPromotion(*found, line, *scope);
    return *scope == 1 ? found != nullptr : found == nullptr;
}

const model::PromotionPtype* PromotionHandler::findPromotionGoods(const BillPromotionInfoDto& promotion,
                                                                  const GoodsDetailDto& line, bool validateBatchNo) const
{
    // The handler's own promotions are looked up by goods; only entries of
    // the line's goods can match, so the first of them that does is the
    // first of the whole list.
    const auto own = entriesByGoods_.find(&promotion);
    if (own == entriesByGoods_.end()) {
        const auto at = std::find_if(promotion.ptypeList.begin(), promotion.ptypeList.end(),
                                     [&](const auto& e) { return matchesPromotionGoods(e, line, validateBatchNo); });
        return at == promotion.ptypeList.end() ? nullptr : &*at;
    }
    std::optional<EntriesByGoods>& index = own->second;
    if (!index) {
        index.emplace();
        for (const auto& e : promotion.ptypeList)
            (*index)[StringUtil::trim(e.ptypeId.value_or(QString()))].push_back(&e);
    }
    const auto entries = index->constFind(StringUtil::trim(line.ptypeId));
    if (entries == index->constEnd())
        return nullptr;
    for (const model::PromotionPtype* e : *entries)
        if (matchesPromotionGoods(*e, line, validateBatchNo))
            return e;
    return nullptr;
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
        if (h.showDetail == isSameGoods)
            return false;
        return currentPromotionId ? h.promotionId == *currentPromotionId : StringUtil::isEmpty(h.promotionId);
    });
}

void PromotionHandler::addGoodsHint(bool met, GoodsDetailDto& line, const PromotionHints& hint, bool isSameGoods) const
{
    if (!line.promotionHints)
        line.promotionHints.emplace();
    if (met) {
        removeCurrentPromotionTypeHintFromHintList(line.promotionHints, std::nullopt, isSameGoods);
    } else {
        const bool giftKind = PromotionTypeExtension::isGiftKind(type);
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
    discount_.handleGoodsDiscountByPreferentialInfo(comboDetails ? *comboDetails : comboDetailsOf(line), false, line,
                                                    isValidVip);
}

} // namespace pricing
