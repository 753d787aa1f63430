/*
 * Turns a member record into what the detail page shows and allows: the display texts, the bar's
 * buttons and whether an action may run. The functions keep no state; the moment that decides
 * expiry comes in as `now`. The view, the buttons and the action check share one expiry helper, so
 * they agree when given the same `now`. The view and the button list also accept a missing record
 * and fall back to defaults.
 */
#include "member/VipDetailRules.h"

#include "core/DateUtil.h"
#include "member/VipPanelRules.h"
#include "member/VipUtil.h"

namespace member {

using core::Decimal;
using core::RoundingMode;

namespace {

// No record counts as not expired, so the buttons that depend on it are enabled before the first
// load.
bool expiredOf(const std::optional<VipWithLevelAssertsRightsCardDTO>& record, const QDateTime& now)
{
    if (!record)
        return false;
    return isVipExpired(record->vip ? record->vip->validDate : std::nullopt, vipTypeOf(*record), now);
}

// A missing record, level or flag each count as a free level.
bool paidLevel(const std::optional<VipWithLevelAssertsRightsCardDTO>& record)
{
    return record && record->level && record->level->vipType.value_or(false);
}

QString yuanText(const Decimal& v) { return QStringLiteral("￥") + QString::fromStdString(v.toFixed(2)); }

} // namespace

// Only the last step rounds half up; a quotient that cannot be exact is first cut downward at 8
// digits. A total of 0.05 over 2 payments is exactly 0.025 and shows ￥0.03; 200 over 3 shows
// ￥66.67.
QString averageSpendText(const std::optional<Decimal>& total, const std::optional<long long>& count)
{
    const long long times = count.value_or(0);
    // A missing count is treated as 0, and returning here avoids dividing by it.
    if (times == 0)
        return yuanText(Decimal(0));
    const Decimal money = Decimal::parseOr0(total.value_or(Decimal(0)).toFixed(2));
    const Decimal divisor(times);
    const Decimal quotient = money.divideExact(divisor).value_or(money.divide(divisor, 8, RoundingMode::Down));
    return yuanText(quotient.round(2, RoundingMode::HalfUp));
}

VipDetailView VipDetailView::of(const std::optional<VipWithLevelAssertsRightsCardDTO>& record, const QDateTime& now)
{
    VipDetailView v;
    // Points into the caller's record. Null covers both no record and a record without member
    // data.
    const Vip* vip = record && record->vip ? &*record->vip : nullptr;
    v.name = vip ? vip->name.value_or(QString()) : QString();
    v.phone = vip ? vip->phone.value_or(QString()) : QString();
    // Set whenever there is a level, even a nameless one, which gives an empty string.
    if (record && record->level)
        v.levelName = record->level->levelName.value_or(QString());
    v.storedValue = VipPanelView::balanceText(record ? record->ssVipAsserts : std::nullopt);
    v.score = QString::number(record && record->ssVipAsserts ? record->ssVipAsserts->score.value_or(0) : 0);
    v.growthValue = QString::number(vip ? vip->growthValue.value_or(0) : 0);
    // Only 2 gives "女"; a missing or other value shows "男".
    v.sex = vip && vip->sex == 2 ? QStringLiteral("女") : QStringLiteral("男");
    v.birthday = vip ? vip->birthday.value_or(QString()) : QString();
    if (paidLevel(record)) {
        v.memberType = QStringLiteral("付费会员");
        const auto validDate = vip ? vip->validDate : std::nullopt;
        // Set only for a paid level; its presence makes the page add the expiry row.
        v.validDate = isForever(validDate) ? QStringLiteral("一直有效") : core::DateUtil::formatDateStr(validDate);
    } else {
        v.memberType = QStringLiteral("免费会员");
    }
    v.email = vip ? vip->email.value_or(QString()) : QString();
    if (record && record->tagList)
        v.tags = *record->tagList;
    if (record && record->rightCardList) {
        QStringList names;
        // A nameless card keeps its place: A, nameless, B becomes "A、、B".
        for (const CardDto& card : *record->rightCardList)
            names << card.cardName.value_or(QString());
        v.rightsCards = names.join(QStringLiteral("、"));
    }
    if (record && record->cardList)
        for (const CardDto& card : *record->cardList)
            v.coupons << card.cardName.value_or(QString());
    if (record && record->consume) {
        const VipConsumeDTO& c = *record->consume;
        v.hasConsume = true;
        v.averageSpend = averageSpendText(c.payMoneyCount, c.payTimeCount);
        v.totalSpend = yuanText(c.payMoneyCount.value_or(Decimal(0)));
        v.payCount = QString::number(c.payTimeCount.value_or(0));
        v.lastPay = c.lastPayTime.value_or(QString());
    }
    v.expired = expiredOf(record, now);
    return v;
}

// The order is that of the bar, and rebuild() relies on the edit button being last. A missing
// right removes a button, while expiry only greys it; renewal and editing stay enabled for an
// expired member.
std::vector<VipDetailButton> vipDetailButtons(const std::optional<VipWithLevelAssertsRightsCardDTO>& record,
                                              const VipDetailRights& rights, const QDateTime& now)
{
    const bool live = !expiredOf(record, now);
    std::vector<VipDetailButton> out;
    if (record && record->level)
        out.push_back({VipDetailAction::RenewOrUpgrade,
                       paidLevel(record) ? QStringLiteral("会员续费") : QStringLiteral("升级付费会员"), true, false});
    out.push_back({VipDetailAction::Recharge, QStringLiteral("会员充值"), live, false});
    out.push_back({VipDetailAction::Exchange, QStringLiteral("积分兑换"), live, false});
    if (rights.giveScore)
        out.push_back({VipDetailAction::Score, QStringLiteral("积分调整"), live, false});
    if (rights.bindRightsCard)
        out.push_back({VipDetailAction::GiveRightsCards, QStringLiteral("发放权益卡"), live, true});
    if (rights.giveCoupons)
        out.push_back({VipDetailAction::GiveCoupons, QStringLiteral("发放优惠券"), live, true});
    if (rights.edit)
        out.push_back({VipDetailAction::Edit, QStringLiteral("编辑"), true, false});
    return out;
}

// Recharge needs only a record. Expiry is checked here for the exchange alone, at the time of the
// call; for the others runAction() relies on the greyed button.
bool vipDetailActionRuns(VipDetailAction action, const std::optional<VipWithLevelAssertsRightsCardDTO>& record,
                         const QDateTime& now)
{
    if (action == VipDetailAction::Recharge)
        return record.has_value();
    if (!checkIsVip(record))
        return false;
    if (action == VipDetailAction::Exchange)
        return !expiredOf(record, now);
    return true;
}

} // namespace member
