/*
 * Applies choices about the whole bill to the sale core and then reruns as much of the pricing as
 * each choice needs. An action first stores its value in sale_, then starts the rerun, which works
 * from those stored values. The manual amount, the points and a changed money coupon go through
 * startBillPreferential; a changed discount coupon restarts the goods chain, and the whole-bill
 * discount writes a rate to the lines before they are recalculated. Card changes may wait for a
 * gift choice, so they check that the sale core still exists before going on.
 */
#include "sale/BillActions.h"

#include "core/Alive.h"
#include "pricing/BillPreferential.h"
#include "pricing/ManualPriceUtil.h"
#include "pricing/PreferentialUtil.h"
#include "sale/ScanTool.h"
#include "settings/SpTool.h"

#include <algorithm>

namespace sale {

using core::Decimal;

namespace {

constexpr long long kMoneyCoupon = 2;
constexpr long long kDiscountCoupon = 3;
constexpr long long kGiftCoupon = 4;

// Returns a copy of the first card of that type, so it stays valid when the selection is replaced
// or erased from. If a selection held two cards of one type, onCardChanged would compare only the
// first.
std::optional<model::card::SsCardDto> cardOfType(const Cards& cards, long long type)
{
    const auto it = std::find_if(cards.begin(), cards.end(), [&](const auto& c) { return c.cardType == type; });
    if (it == cards.end())
        return std::nullopt;
    return *it;
}

// Two missing cards are the same card.
bool sameCard(const std::optional<model::card::SsCardDto>& a, const std::optional<model::card::SsCardDto>& b)
{
    // A missing card against a present one counts as different, so adding a first coupon or
    // dropping the last one is a change that leads to a rerun.
    if (!a || !b)
        return !a && !b;
    return a->id == b->id;
}

// Never gives up gift lines: the gift choice of a coupon needs a page.
class NoCouponGifts : public pricing::CouponGiftChooser {
public:
    QCoro::Task<std::optional<std::vector<model::GoodsDetailDto>>> chooseCouponGifts(model::card::SsCardDto,
                                                                                    Decimal) override
    {
        co_return std::nullopt;
    }
};

} // namespace

BillActions::BillActions(SaleBusiness& sale, pricing::CouponGiftChooser* gifts, SalePageHooks* hooks)
    : sale_(sale)
    , gifts_(gifts)
    , hooks_(hooks)
{
}

QString BillActions::manualPreferentialText() const { return sale_.manualPreferentialTotal.stripped().toQString(); }

Decimal BillActions::manualPreferentialMaximum() const
{
    return pricing::BillPreferentialTool::getBillTotalBeforeBillPreferential(sale_.goodsBillDto,
                                                                             model::Preferential::billPreferential);
}

void BillActions::onBillPreferentialChange(const QString& text)
{
    sale_.manualPreferentialTotal = Decimal::parse(text.trimmed()).value_or(Decimal(0));
    startBillPreferential();
}

void BillActions::startBillPreferential()
{
    // The chain changes the bill first; the statistics after it must see the new amounts, so these
    // two calls cannot swap places.
    pricing::PreferentialUtil::startBillPreferential(sale_.goodsBillDto, sale_.chainRequest());
    sale_.reCalcStatisticAndResetSecondaryScreen();
    if (hooks_)
        hooks_->requestSearchFocus();
}

bool BillActions::billDiscountPermission()
{
    return settings::PermissionDto::granted(settings::SpTool::getPermission().shopsalesalesettingbillDiscount);
}

QString BillActions::billDiscountText() const { return sale_.wholeBillDiscount.stripped().toQString(); }

void BillActions::onBillDiscountChange(const QString& text)
{
    const std::optional<Decimal> typed = Decimal::parse(text.trimmed());
    // The input is in tenths: "8.5" is stored as 8.5 and gives the lines a rate of 0.85, while
    // unreadable text is stored as 10 and gives rate 1, the full price.
    sale_.wholeBillDiscount = typed ? *typed : Decimal(10);
    // Tenths over 10 always end: the exact quotient exists.
    const std::optional<Decimal> exact = sale_.wholeBillDiscount.divideExact(Decimal(10));
    const Decimal rate = exact ? *exact : Decimal(1);
    pricing::ManualPriceUtil::setBillDiscount(sale_.goodsBillDto, rate);
    sale_.updateGoodsDetail(true);
}

void BillActions::onScoreConfirmed(long long points, bool enabled, bool useAll)
{
    // Switching points off stores 0 whatever number the dialog sent, so the chain cannot pick up
    // points from a disabled choice.
    sale_.scoreNum = enabled ? points : 0;
    sale_.scoreEnabled = enabled;
    sale_.scoreUseAll = useAll;
    startBillPreferential();
}

QCoro::Task<void> BillActions::onCardDialogAnswer(std::optional<Cards> chosen, std::optional<long long> listed)
{
    // The count is stored before the card change is awaited. A cancelled dialog passes neither
    // value and leaves the bill alone.
    if (listed)
        sale_.cardCount = *listed;
    if (chosen)
        co_await onCardChanged(std::move(*chosen), true);
}

QCoro::Task<void> BillActions::onCardChanged(Cards cards, bool chooseGift)
{
    // The old selection is copied before it is overwritten, because the comparisons at the end
    // need both sides.
    const Cards old = sale_.selectedCards;
    sale_.selectedCards = std::move(cards);
    const auto oldGift = cardOfType(old, kGiftCoupon);
    const auto newGift = cardOfType(sale_.selectedCards, kGiftCoupon);

    const core::Alive alive(&sale_);
    const quint64 mark = sale_.billMark();
    // This fallback lives in the coroutine's frame, so the reference to it stays valid across the
    // awaits below.
    NoCouponGifts none;
    pricing::CouponGiftChooser& chooser = gifts_ ? *gifts_ : none;
    auto chosen = co_await pricing::CouponUtil::chooseGiftByGiftCoupon(chooser, sale_.goodsBillDto, newGift, chooseGift,
                                                                        oldGift);
    if (!alive)
        co_return;
    if (chosen && !chosen->empty()) {
        // Filling in batches suspends again, so the lifetime and the bill mark are tested once
        // more before any gift is added.
        co_await ScanTool::getPtypeAutoBatch(*chosen, &sale_);
        // The gifts belong to the bill they were chosen for.
        if (!alive || !sale_.acceptsAnswer(mark))
            co_return;
        // With the same gift coupon as before, the gifts may merge into lines already on the bill;
        // a different coupon's gifts are appended as lines of their own.
        if (sameCard(oldGift, newGift))
            sale_.addOrMergeGoodsList(std::move(*chosen));
        else
            for (auto& line : *chosen)
                sale_.goodsBillDto.outDetail.push_back(std::move(line));
    } else if (newGift) {
        // Without chosen gifts, a newly picked gift coupon is taken out of the selection again. An
        // unchanged one stays as long as the bill still holds gifts from it, which is the usual
        // case when another card is removed.
        const bool drop = !sameCard(oldGift, newGift)
                          || pricing::CouponUtil::getExistGiftCount(sale_.goodsBillDto) == Decimal(0);
        if (drop)
            std::erase_if(sale_.selectedCards, [&](const auto& c) { return c.id == newGift->id; });
    }

    // The widest rerun is tested first: if both the discount and the money coupon changed, only
    // the goods chain is started from here.
    if (!sameCard(cardOfType(old, kDiscountCoupon), cardOfType(sale_.selectedCards, kDiscountCoupon))) {
        lastRerun = Rerun::wholeChain;
        sale_.startGoodsPreferential(true);
    } else if (!sameCard(cardOfType(old, kMoneyCoupon), cardOfType(sale_.selectedCards, kMoneyCoupon))) {
        lastRerun = Rerun::billLevel;
        startBillPreferential();
    } else {
        // Reached when neither the discount nor the money coupon changed, for example after a
        // change of the gift coupon alone; the totals are collected without a new preferential
        // run.
        lastRerun = Rerun::collectOnly;
        pricing::PreferentialUtil::collectBill(sale_.goodsBillDto, model::BillType::SaleBill);
        sale_.reCalcStatisticAndResetSecondaryScreen();
    }
}

QCoro::Task<void> BillActions::removeCard(size_t index)
{
    Cards rest = sale_.selectedCards;
    // An index past the end removes nothing, and the unchanged selection still passes through
    // onCardChanged.
    if (index < rest.size())
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(index));
    co_await onCardChanged(std::move(rest), false);
}

QString BillActions::couponCardCount()
{
    // The member's own card list only fills in a count of 0; a count stored from the coupon dialog
    // takes precedence.
    if (sale_.cardCount == 0 && sale_.vip && sale_.vip->cardList)
        sale_.cardCount = static_cast<long long>(sale_.vip->cardList->size());
    if (sale_.cardCount == 0)
        return QString();
    // 8 reads "8", but 9 already reads "9+".
    if (sale_.cardCount < 9)
        return QString::number(sale_.cardCount);
    return QStringLiteral("9+");
}

} // namespace sale
