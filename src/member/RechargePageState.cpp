/*
 * Keeps the state of a recharge being entered and mirrors it to the customer display. Amount and
 * gear act on each other: a smaller amount may drop the gear and a chosen gear may raise the
 * amount, so onAmountChanged and onGearChanged call into each other. Either path ends with the
 * gear list sent to the display and the changed signal for the widgets. Loading strategies starts
 * from no gear and zero amounts. settlementArgs copies the result for the settlement page, and
 * afterSettlement then loads the member and the strategies again.
 */
#include "member/RechargePageState.h"

#include "core/Alive.h"
#include "devices/display/SecondaryScreen.h"
#include "kit/fields/DecimalScaleInputFormatter.h"
#include "member/VipModel.h"
#include "member/VipRechargeModel.h"
#include "member/VipUtil.h"
#include "settings/SpTool.h"

#include <algorithm>

namespace member::recharge {

using devices::display::RechargeStrategyForWindows;
using devices::display::SecondaryWindows;

RechargeDisplay RechargeDisplay::fromTill()
{
    // The closures capture nothing, so the record can be copied and kept beyond this call.
    RechargeDisplay d;
    d.show = [] { SecondaryWindows::showRechargeForWin(); };
    d.hide = [] { SecondaryWindows::hideRechargeForWin(); };
    d.info = [](std::optional<QString> amount, std::optional<QString> gift, std::optional<QString> goods) {
        SecondaryWindows::changeRechargeInfoForWin(amount, gift, goods);
    };
    d.list = [](std::optional<long long> jump, std::vector<RechargeStrategyForWindows> rows) {
        SecondaryWindows::changeRechargeStrategyListForWin(jump, rows);
    };
    return d;
}

namespace {
QString storeIdOfTill()
{
    const auto store = settings::SpTool::getStoreInfo();
    return store && store->otypeId ? *store->otypeId : QString();
}
} // namespace

// Opens the display's view at once but loads nothing: the gear list stays empty until
// loadStrategies or takeStrategies runs. The display's functions are tested before each use
// because calling an empty std::function throws.
RechargePageState::RechargePageState(VipWithLevelAssertsRightsCardDTO vip, RechargeDisplay display, QObject* parent)
    : QObject(parent)
    , vip_(std::move(vip))
    , display_(std::move(display))
{
    if (display_.show)
        display_.show();
}

RechargePageState::~RechargePageState()
{
    if (display_.hide)
        display_.hide();
}

// A text that is too long is refused as a whole, not cut: with "1234567" in the field, an eighth
// digit gives back "1234567". The strings carry no caret, so both editing values place it at the
// end.
QString RechargePageState::editAmount(const QString& oldText, const QString& newText)
{
    if (newText.size() > kMaxAmountChars)
        return oldText;
    const kit::DecimalScaleInputFormatter whole{0, true, -1};
    kit::TextEditingValue before{oldText, static_cast<int>(oldText.size()), static_cast<int>(oldText.size())};
    kit::TextEditingValue after{newText, static_cast<int>(newText.size()), static_cast<int>(newText.size())};
    return whole.format(before, after).text;
}

// Empty text, a number too large for long long and a negative one such as "-5" all give 0, which
// confirmRefusal then turns down as an amount.
long long RechargePageState::wholeOf(const QString& text)
{
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    return ok && v >= 0 ? v : 0;
}

void RechargePageState::setAmountText(const QString& text)
{
    amountText_ = text;
    onAmountChanged();
}

// The display gets the number read from the text, so text that is no number shows there as 0 while
// giftText_ keeps it as given.
void RechargePageState::setGiftText(const QString& text)
{
    giftText_ = text;
    if (display_.info)
        display_.info(std::nullopt, QString::number(gift()), std::nullopt);
    emit changed();
}

void RechargePageState::onAmountChanged()
{
    if (display_.info)
        display_.info(QString::number(amount()), std::nullopt, std::nullopt);
    // With a gear of 300 chosen, an amount of 200 clears it and 400 keeps it. current_ must be
    // empty before onGearChanged runs, or that would raise the amount back to 300.
    if (current_ && amount() < current_->total()) {
        // The gear no longer applies: its gifts go with it, the stored-value
        // gift included, so that no gear's gift rides on a smaller recharge.
        current_.reset();
        onGearChanged();
        setGiftText(QStringLiteral("0"));
    }
    // Rebuilt only now, since visibleGears takes both the new amount and whatever gear is left.
    refreshVisible();
    sendList(visible_.jumpIndex);
    emit changed();
}

void RechargePageState::refreshVisible() { visible_ = visibleGears(strategies_, amount(), current_); }

void RechargePageState::sendList(std::optional<long long> jump)
{
    if (!display_.list)
        return;
    std::vector<RechargeStrategyForWindows> rows;
    for (const Gear& g : visible_.list) {
        RechargeStrategyForWindows row;
        row.selected = current_ && *current_ == g;
        row.chargeTotal = g.title();
        row.chargeMessage = g.description();
        rows.push_back(std::move(row));
    }
    display_.list(jump, std::move(rows));
}

void RechargePageState::tapGear(const Gear& gear)
{
    if (current_ && *current_ == gear)
        current_.reset();
    else
        current_ = gear;
    onGearChanged();
}

void RechargePageState::onGearChanged()
{
    if (current_) {
        giftGoods_ = current_->giftGoods();
        giftGoodsGearId_ = current_->id;
    } else {
        giftGoods_.reset();
        giftGoodsGearId_.reset();
    }
    if (display_.info)
        display_.info(std::nullopt, std::nullopt, giftGoodsText());
    std::optional<long long> jump;
    if (current_) {
        giftText_ = QString::number(current_->storedValueGift());
        if (display_.info)
            display_.info(std::nullopt, giftText_, std::nullopt);
        // An amount of 100 and a gear of 300 make the amount "300". setAmountText rebuilds and
        // sends the list and emits changed, hence the return. Its onAmountChanged finds 300 not
        // below 300, so the gear stays and the two methods do not loop.
        if (amount() < current_->total()) {
            setAmountText(QString::number(current_->total()));
            return;
        }
        // The amount already covers the gear, so the list was not rebuilt and the jump is the
        // gear's place in it. A gear that is not in the list gives no jump.
        const auto at = std::find(visible_.list.begin(), visible_.list.end(), *current_);
        if (at != visible_.list.end())
            jump = at - visible_.list.begin();
    }
    sendList(jump);
    emit changed();
}

void RechargePageState::takeStrategies(std::vector<RechargeStrategy> strategies)
{
    strategies_ = std::move(strategies);
    refreshVisible();
    sendList(visible_.jumpIndex);
    emit changed();
}

QCoro::Task<void> RechargePageState::loadStrategies()
{
    // Taken before the await: this object can be destroyed while the request runs, and then no
    // member may be touched.
    const core::Alive alive(this);
    if (current_) {
        current_.reset();
        onGearChanged();
    }
    setAmountText(QStringLiteral("0"));
    setGiftText(QStringLiteral("0"));
    const QString store = storeIdOfTill();
    const QString vipId = vip_.vip ? vip_.vip->id.value_or(QString()) : QString();
    const QString levelId = vip_.vip ? vip_.vip->vipLevelId.value_or(QString()) : QString();
    auto r = co_await VipRechargeModel::getRechargeListByVip(this, store, vipId, levelId);
    if (!alive || !r.ok())
        co_return; // reported; the gears shown stay
    takeStrategies(std::move(r.value()));
}

QCoro::Task<void> RechargePageState::changeMember(VipWithLevelAssertsRightsCardDTO vip)
{
    if (vip.vip && vip.vip->expired.value_or(false))
        co_return;
    vip_ = std::move(vip);
    memo.clear();
    co_await loadStrategies();
}

std::vector<GiftOption> RechargePageState::giftOptions() const
{
    std::vector<GiftOption> out;
    if (!current_)
        return out;
    // The strategy is found through the gear's rechargeId. If it has gears of 100, 300 and 500 and
    // the one of 300 is chosen, those of 100 and 300 are offered, provided they give goods.
    const auto strategy = std::find_if(strategies_.begin(), strategies_.end(),
                                       [this](const RechargeStrategy& s) { return s.id == current_->rechargeId; });
    if (strategy == strategies_.end())
        return out;
    for (const Gear& g : strategy->gears.value_or(std::vector<Gear>{})) {
        if (!g.chargeTotal || *g.chargeTotal <= 0 || *g.chargeTotal > current_->total())
            continue;
        auto goods = g.giftGoods();
        if (goods.empty())
            continue;
        GiftOption o;
        o.gearId = g.id.value_or(QString());
        o.isCurrent = g.id == giftGoodsGearId_;
        o.details = std::move(goods);
        out.push_back(std::move(o));
    }
    return out;
}

// Swaps the goods only. current_ stays, so the points and cards in settlementArgs still come from
// the chosen gear.
void RechargePageState::chooseGiftOption(const GiftOption& option)
{
    giftGoods_ = option.details;
    giftGoodsGearId_ = option.gearId;
    if (display_.info)
        display_.info(std::nullopt, std::nullopt, giftGoodsText());
    emit changed();
}

// The first check that fails gives the message. The member test must come first, as the expiry
// test reads the member's validDate.
std::optional<QString> RechargePageState::confirmRefusal(const QDateTime& now) const
{
    if (!vip_.vip)
        return QStringLiteral("未选择会员");
    if (amount() == 0)
        return QStringLiteral("充值金额必须大于0");
    if (isVipExpired(vip_.vip->validDate, vipTypeOf(vip_), now))
        return QStringLiteral("该会员已经过期，无法充值");
    return std::nullopt;
}

RechargeArgs RechargePageState::settlementArgs() const
{
    RechargeArgs a;
    a.vip = vip_;
    a.gear = current_;
    a.amount = amount();
    a.gift = gift();
    a.memo = memo;
    // Taken from giftGoods_ and not from the gear, because chooseGiftOption may have put in the
    // goods of a smaller one.
    a.giftGoods = giftGoods_;
    if (current_) {
        a.pointsDetail = current_->pointsDetail();
        a.cardDetail = current_->cardDetail();
    }
    return a;
}

QCoro::Task<void> RechargePageState::afterSettlement(bool recharged)
{
    const core::Alive alive(this);
    if (recharged)
        memo.clear();
    const QString vipId = vip_.vip ? vip_.vip->id.value_or(QString()) : QString();
    if (vipId.isEmpty())
        co_return;
    const QString store = storeIdOfTill();
    auto r = co_await VipModel::getVipWithLevelScoreRightsCardById(this, vipId, store);
    if (!alive || !r.ok())
        co_return; // reported; member, gears and amounts stay
    // An answer without a member keeps the old one, and the strategies are then loaded for that
    // one.
    if (r.value())
        vip_ = std::move(*r.value());
    co_await loadStrategies();
}

} // namespace member::recharge
