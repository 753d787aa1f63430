/*
 * Keeps the bill under work priced and summed as its lines, member and cards change, and holds
 * such changes back during a payment. Added lines are merged into the bill, the preferential chain
 * reprices it, and then the sums, the customer display and the page follow in that order. Two
 * counters guard against late answers: billMark_ moves on with the bill and memberChange_ with the
 * member, and a coroutine compares the value it took before waiting with the current one. BillFix
 * objects count the holds, and the end of the last one runs the steps that whenFree queued.
 */
#include "sale/SaleBusiness.h"

#include "core/Alive.h"
#include "member/VipModel.h"
#include "member/VipUtil.h"
#include "pricing/CouponUtil.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/lines/LineKinds.h"
#include "sale/BarcodeScale.h"
#include "sale/BillTool.h"
#include "sale/LineMerge.h"
#include "sale/SaleEventBus.h"
#include "settings/PreferenceError.h"
#include "settings/SpTool.h"

#include <algorithm>

namespace sale {

using core::Decimal;
using model::BillType;
using model::GoodsDetailDto;

namespace {

const QString kGiftCouponEntry = QStringLiteral("giftCoupon");
constexpr long long kGiftCouponCard = 4;

bool isGiftCouponCard(const model::card::SsCardDto& card) { return card.cardType == kGiftCouponCard; }

} // namespace

// Answers no, so on a page without its own question a weighed line that needs confirming is not
// added.
QCoro::Task<bool> SalePageHooks::confirm(QString) { co_return false; }

MemberSource MemberSource::backend()
{
    MemberSource source;
    // The lambda captures nothing and takes the id by value, so the waiting coroutine depends on
    // no caller's variable but the context object.
    source.cards = [](QObject* context, QString vipId) -> QCoro::Task<backend::Result<std::optional<Cards>>> {
        co_return co_await member::CardTemplateModel::getCardByVipId(context, std::move(vipId));
    };
    source.reload = [](QObject* context, QString vipId) -> QCoro::Task<backend::Result<std::optional<Member>>> {
        co_return co_await member::VipModel::getVipById(context, std::move(vipId));
    };
    return source;
}

// hooks_ is never null: without a page it points at the object's own do-nothing hooks. A page's
// hooks are not owned and must outlive this object.
SaleBusiness::SaleBusiness(BillType billType, SalePageHooks* hooks, MemberSource members, QObject* parent)
    : QObject(parent)
    , billType(billType)
    , hooks_(hooks ? hooks : &noHooks_)
    , members_(std::move(members))
{
}

BillFix::BillFix(SaleBusiness* sale)
    : sale_(sale)
{
    if (sale)
        ++sale->fixes_;
}

// The hold changes hands without touching the count; the emptied source then releases nothing when
// it is destroyed.
BillFix::BillFix(BillFix&& other) noexcept
    : sale_(other.sale_)
{
    other.sale_ = nullptr;
}

BillFix& BillFix::operator=(BillFix&& other) noexcept
{
    if (this != &other) {
        // The hold owned so far ends first, and if it was the last one, the waiting steps run
        // here, before the new hold is taken over.
        release();
        sale_ = other.sale_;
        other.sale_ = nullptr;
    }
    return *this;
}

void BillFix::release()
{
    SaleBusiness* sale = sale_;
    // Cleared before released() runs, so a second release, or one reached from a waiting step,
    // cannot count the same hold down twice.
    sale_ = nullptr;
    if (sale)
        sale->released();
}

void SaleBusiness::released()
{
    if (fixes_ > 0)
        --fixes_;
    if (fixes_ > 0)
        return;
    // The steps are run from a local list because a step may itself call whenFree or take a new
    // hold, which changes waiting_ during the loop.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    // A step may destroy this object, so this is asked before members are touched again.
    const core::Alive alive(this);
    for (auto& [mark, step] : waiting) {
        if (!alive)
            return;
        // A step queued at mark 3 is dropped once the bill stands at mark 4. If an earlier step
        // fixed the bill again, the remaining ones go back with their old marks and are judged at
        // the next release.
        if (mark == billMark_ && !fixed())
            step();
        else if (fixed())
            waiting_.emplace_back(mark, std::move(step));
    }
}

void SaleBusiness::whenFree(std::function<void()> step)
{
    if (!fixed()) {
        step();
        return;
    }
    // The mark is taken at queueing time, which ties the step to the bill it was meant for.
    waiting_.emplace_back(billMark_, std::move(step));
}

void SaleBusiness::endEdit() { hooks_->endEdit(); }

std::vector<GoodsDetailDto>& SaleBusiness::goodsList()
{
    return billType == BillType::SaleBill || billType == BillType::SaleChangeBill ? goodsBillDto.outDetail
                                                                                 : goodsBillDto.inDetail;
}

// Lines that do not match a label go straight on. For a matching label there are three ways:
// values applied, the line is added; a doubt, the cashier is asked; a failure, lastError is set
// and nothing is added.
QCoro::Task<void> SaleBusiness::setGoodsDetail(std::vector<GoodsDetailDto> lines,
                                               std::optional<settings::BarcodeScaleConfig> config,
                                               std::optional<model::BarcodeScaleScan> scan)
{
    if (fixed())
        co_return;
    if (config && scan && BarcodeScale::matchesLabel(lines, *scan)) {
        const core::Alive alive(this);
        // Taken before the question, since the bill may be replaced or go under payment while the
        // cashier decides; the lines are then dropped even after a yes.
        const quint64 mark = billMark_;
        const ScaleOutcome outcome = BarcodeScale::handleBarcodeScaleDetail(lines.front(), *config, *scan);
        if (outcome.needsConfirm) {
            const bool go = co_await hooks_->confirm(scaleExceptionMessage(*outcome.needsConfirm));
            if (!alive || !go || !acceptsAnswer(mark))
                co_return;
            // On a yes the line goes on with quantity 1 instead of the label's values.
            pricing::GoodsQtyUtil::onQtyChange(lines.front(), Decimal(1));
        } else if (!outcome.applied) {
            lastError = outcome.error;
            co_return;
        }
    }
    addGoodsDetails(std::move(lines));
}

void SaleBusiness::addGoodsDetails(std::vector<GoodsDetailDto> lines)
{
    // Nothing goes onto a bill under payment.
    if (fixed())
        return;
    // Scrolling comes before the repricing, and is left out when no line was touched.
    if (const auto index = addOrMergeGoodsList(std::move(lines), true))
        hooks_->scrollToIndex(*index);
    startGoodsPreferential(true);
}

std::optional<size_t> SaleBusiness::addOrMergeGoodsList(std::vector<GoodsDetailDto> lines, bool mergeHalfPriceGoods)
{
    return sale::addGoodsDetails(goodsBillDto, goodsList(), lines, mergeHalfPriceGoods);
}

// For a return the passed bill is taken over and summed without running the chain. For the other
// kinds the argument is not read, so the change must already be in goodsBillDto.
void SaleBusiness::onGoodsListDataChange(const model::GoodsBillDto& bill, bool requestSearchFocus)
{
    switch (billType) {
    case BillType::SaleBill:
        updateGoodsDetail(requestSearchFocus);
        break;
    case BillType::SaleBackBill:
        // The page may pass this very bill, which then needs no copy.
        if (&bill != &goodsBillDto)
            goodsBillDto = bill;
        reCalcStatisticAndResetSecondaryScreen();
        break;
    default:
        updateGoodsDetail(requestSearchFocus);
        reCalcStatisticAndResetSecondaryScreen();
        break;
    }
}

// Keeps the gift coupon and its gift lines together: gift lines without the card are removed, and
// a card whose gift lines are all gone is taken off along with its entry in preferentialHelp.
void SaleBusiness::updateGoodsDetail(bool requestSearchFocus)
{
    auto& out = goodsBillDto.outDetail;
    const auto giftCoupon = std::find_if(selectedCards.begin(), selectedCards.end(), isGiftCouponCard);
    bool giftLineLeft = false;
    if (giftCoupon == selectedCards.end())
        std::erase_if(out, [](const GoodsDetailDto& l) { return pricing::BillGoodsUtil::isCouponGift(l); });
    else
        giftLineLeft = std::any_of(out.begin(), out.end(),
                                   [](const GoodsDetailDto& l) { return pricing::BillGoodsUtil::isCouponGift(l); });
    if (giftCoupon != selectedCards.end() && !giftLineLeft) {
        selectedCards.erase(giftCoupon);
        goodsBillDto.preferentialHelp.remove(kGiftCouponEntry);
    }
    sale::addGoodsDetails(goodsBillDto, out, out, true);
    if (billType != BillType::SaleBackBill)
        startGoodsPreferential(requestSearchFocus);
}

// The request points into this object's state and its callbacks write back to it, so it must be
// used up while this object lives and before the member or cards are replaced. Without a member
// the member fields keep their defaults.
pricing::PreferentialChainRequest SaleBusiness::chainRequest()
{
    pricing::PreferentialChainRequest request;
    request.billType = billType;
    if (vip && vip->vip) {
        request.member.id = vip->vip->id.value_or(QString());
        if (vip->level) {
            request.member.levelId = vip->level->levelId.value_or(QString());
            request.member.paidLevel = vip->level->vipType.value_or(false);
        }
        request.member.expired = member::isVipExpired(vip->vip->validDate, member::vipTypeOf(*vip));
        request.member.isValidVip = member::isValidVip(vip);
        if (vip->ssVipAsserts)
            request.availableScore = vip->ssVipAsserts->availableScore;
    }
    request.member.vipPrice = [](const GoodsDetailDto& line, bool valid) { return member::getVipPrice(line, valid); };
    request.pointsOn = scoreEnabled;
    request.useMostPoints = scoreUseAll;
    request.requestedPoints = scoreNum;
    request.scoreConfig = scoreConfiguration ? &*scoreConfiguration : nullptr;
    request.manualAmount = manualPreferentialTotal;
    request.rightsCards = vipCards ? &*vipCards : nullptr;
    request.chosenCards = &selectedCards;
    // Matches by id, and a null card is ignored. The erase changes the same list that chosenCards
    // points to.
    request.couponNotUsed = [this](const model::card::SsCardDto* card) {
        if (!card)
            return;
        const auto it = std::find_if(selectedCards.begin(), selectedCards.end(),
                                     [&](const model::card::SsCardDto& c) { return c.id == card->id; });
        if (it != selectedCards.end())
            selectedCards.erase(it);
    };
    request.manualAmountUsed = [this](const Decimal& amount) { manualPreferentialTotal = amount; };
    // What the chain really used becomes the next request: with 100 points asked and 80 reported
    // back, scoreNum is 80 and the next run asks for 80.
    request.pointsUsed = [this](long long points) { scoreNum = points; };
    request.promotions = promotions;
    return request;
}

void SaleBusiness::startGoodsPreferential(bool requestSearchFocus)
{
    // Cleared first, so after a run lastError speaks of that run alone.
    lastError.clear();
    try {
        pricing::PreferentialUtil::startAtDiscount(goodsBillDto, chainRequest());
    } catch (const settings::PreferenceError& e) {
        // No logged-in profile to read the kept promotions of: the lines
        // keep their prices and the page says why.
        lastError = QString::fromStdString(e.what());
    }
    // Runs after a failed chain too, so the sums and the page still match the lines.
    reCalcStatisticAndResetSecondaryScreen();
    if (requestSearchFocus)
        hooks_->requestSearchFocus();
}

void SaleBusiness::reCalcStatisticAndResetSecondaryScreen()
{
    reCalcStatistic();
    refreshSecondaryScreen();
    hooks_->rebuild();
}

// Sums the lines with combos counted once. A combo header of quantity 1 with details of 30 and 20,
// plus a plain line of quantity 3 and total 15, gives quantity 1 + 3 = 4 and total 30 + 20 + 15 =
// 65.
void SaleBusiness::reCalcStatistic()
{
    pricing::BillTool::reCalcStatisticSaleOrSaleBack(goodsBillDto, billType);
    Decimal qty, total, pos, preferential;
    for (const auto& line : goodsList()) {
        if (line.unitQty.isZero())
            continue;
        // The header test comes first, so a line that passes both tests counts as a header.
        const bool header = pricing::GoodsTool::isComboRow(line);
        const bool detail = !header && pricing::GoodsTool::isComboDetail(line);
        if (!detail)
            qty += line.unitQty;
        // The amounts come from the detail lines; adding the header's as well would count a combo
        // twice.
        if (!header) {
            total += line.currencyTotal;
            pos += line.posCurrencyDisedTaxedTotal;
            preferential += line.currencyPreferentialTotal;
        }
    }
    using pricing::DecimalDisplayHelper;
    sumQty = DecimalDisplayHelper::getQtyFixed(qty);
    sumTotal = DecimalDisplayHelper::getTotalFixed(total);
    sumPosTotal = DecimalDisplayHelper::getTotalFixed(pos);
    sumPreferentialTotal = DecimalDisplayHelper::getTotalFixed(preferential);
}

void SaleBusiness::refreshSecondaryScreen()
{
    if (billType != BillType::SaleBill)
        return;
    std::vector<GoodsDetailDto> rows;
    // The customer sees plain lines and combo headers, not the parts of a combo.
    for (const auto& line : goodsList())
        if (!pricing::GoodsTool::isComboDetail(line) || pricing::GoodsTool::isComboRow(line))
            rows.push_back(line);
    hooks_->showCustomerDisplay(rows, goodsBillDto.currencyBillTotal, sumPreferentialTotal, QStringLiteral("0"));
}

void SaleBusiness::loadData()
{
    scoreEnabled = true;
    wholeBillDiscount = Decimal(10);
    hooks_->showCustomerDisplay({}, QStringLiteral("0"), QString(), QString());
    goodsBillDto = BillTool::newBill();
    // Must go with the replacement of the bill: it makes scans and queued steps of the previous
    // bill fall away.
    billReplaced();
    reCalcStatisticAndResetSecondaryScreen();
    // A return just loses its member here; the other kinds get the full member reset and a
    // repricing.
    if (billType == BillType::SaleBackBill)
        vip.reset();
    else
        cleanVip(true);
}

void SaleBusiness::doClear()
{
    // A cleared bill is a new bill: it takes a new code when it first leaves
    // the till. Emptied in place it would keep the code of a taken-back held
    // bill or of a scan payment left pending, and the next, different sale
    // would be saved over that bill on the back end.
    goodsBillDto = BillTool::newBill();
    billReplaced();
    scoreNum = 0;
    manualPreferentialTotal = Decimal(0);
    wholeBillDiscount = Decimal(10);
    // Runs after the new bill is in place and without repricing; the sums are refreshed by the
    // next call.
    cleanVip(false);
    reCalcStatisticAndResetSecondaryScreen();
}

void SaleBusiness::addVipListener()
{
    // A refresh from outside waits while the bill is under payment.
    SaleEventBus::listen(SaleEvents::updateVip, this, [this] {
        whenFree([this] { refreshVipInfo().then([] {}); });
    });
    SaleEventBus::listen(SaleEvents::updateGoodsDetail, this, [this] {
        // Applies the same member again, which loads the cards anew and reprices the bill.
        whenFree([this] { changeVip(vip).then([] {}); });
    });
    SaleEventBus::listen(SaleEvents::doClear, this, [this] {
        if (clearRequested)
            clearRequested();
        else
            doClear();
    });
}

bool SaleBusiness::resetMember(std::optional<Member> member)
{
    // Makes card and member answers still on their way outdated, even when the same member is set
    // again.
    ++memberChange_;
    scoreEnabled = true;
    cardCount = 0;
    scoreNum = 0;
    scoreConfiguration.reset();
    vipCards.reset();
    // Has to come before selectedCards is cleared, because the chosen cards tell whether gift
    // lines must leave the bill.
    if (std::any_of(selectedCards.begin(), selectedCards.end(), isGiftCouponCard))
        pricing::CouponUtil::cleanAllGiftCouponGift(goodsBillDto);
    selectedCards.clear();
    vip = std::move(member);
    return vip.has_value();
}

void SaleBusiness::afterMemberChange(bool updateGoods)
{
    if (updateGoods)
        updateGoodsDetail(true);
    else
        hooks_->rebuild();
}

QCoro::Task<void> SaleBusiness::changeVip(std::optional<Member> member, bool updateGoods)
{
    // A member chosen while the bill is under payment comes onto it once it
    // is free again, unless the bill was paid (or replaced) meanwhile.
    if (fixed()) {
        whenFree([this, member = std::move(member), updateGoods] { changeVip(member, updateGoods).then([] {}); });
        co_return;
    }
    // The member reprices the bill: a quantity still being typed goes on first.
    endEdit();
    if (!resetMember(std::move(member))) {
        afterMemberChange(updateGoods);
        co_return;
    }
    // Taken after resetMember, which moves the counter; taken earlier, it would make this call
    // reject its own cards.
    const quint64 change = memberChange_;
    const core::Alive alive(this);
    try {
        scoreConfiguration = settings::SpTool::getScoreConfiguration();
    } catch (const settings::PreferenceError&) {
        // Without a readable configuration the member still applies, and the chain gets a null
        // scoreConfig.
        scoreConfiguration.reset();
    }
    const QString id = vip->vip ? vip->vip->id.value_or(QString()) : QString();
    auto cards = co_await members_.cards(this, id);
    // A later member change owns the state now; these cards are not its.
    if (!alive || change != memberChange_)
        co_return;
    if (!cards) {
        lastError = cards.error().message;
        hooks_->rebuild();
        co_return;
    }
    vipCards = std::move(cards.value());
    // The cards came while the bill is under payment: the repricing waits.
    whenFree([this, change, updateGoods] {
        // Checked again because another member may have been set while this step waited; whenFree
        // itself compares just the bill's mark.
        if (change == memberChange_)
            afterMemberChange(updateGoods);
    });
}

void SaleBusiness::cleanVip(bool updateGoods)
{
    vip.reset();
    // Without a member nothing is awaited: the change completes here.
    resetMember(std::nullopt);
    afterMemberChange(updateGoods);
}

// Does nothing without a member id. A failed or empty answer leaves the present member untouched
// and sets no error.
QCoro::Task<void> SaleBusiness::refreshVipInfo()
{
    if (!vip || !vip->vip || vip->vip->id.value_or(QString()).isEmpty())
        co_return;
    const core::Alive alive(this);
    const quint64 change = memberChange_;
    auto found = co_await members_.reload(this, *vip->vip->id);
    // The member read again belongs to the bill it was read for: one since
    // paid, cleared, held or given another member keeps what it has now.
    if (!alive || change != memberChange_ || !found || !found.value())
        co_return;
    // If the bill went under payment during the reload, changeVip queues the member until the bill
    // is free.
    co_await changeVip(std::move(*found.value()));
}

} // namespace sale
