/*
 * Decides, without touching widgets, what the member box shows and which step a tap leads to, so
 * VipPanel only has to draw the one and carry out the other.
 */
#include "member/VipPanelRules.h"

namespace member {

QString VipPanelView::balanceText(const std::optional<VipAsserts>& asserts)
{
    QString text = asserts ? asserts->totalDecimal().toQString() : QStringLiteral("0");
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return QStringLiteral("¥") + text;
}

VipPanelView VipPanelView::of(const std::optional<VipWithLevelAssertsRightsCardDTO>& vip, VipPanelHost host,
                              bool showGiftCoupon)
{
    VipPanelView v;
    v.hasMember = vip.has_value() || host == VipPanelHost::Recharge;
    v.mark = QColor::fromRgba(v.hasMember ? memberMark : noMemberMark);
    v.placeholder = host == VipPanelHost::Sale ? QStringLiteral("点击选择会员") : QStringLiteral("无会员");
    v.clearButton = host == VipPanelHost::Sale;
    v.giftBadge = host == VipPanelHost::Sale && showGiftCoupon;
    // Without a record the data texts stay empty, even for Recharge, where hasMember is already
    // true and the mark orange.
    if (!vip)
        return v;
    if (vip->vip)
        v.name = vip->vip->name.value_or(QString());
    if (vip->level)
        v.levelName = vip->level->levelName.value_or(QString());
    v.balance = balanceText(vip->ssVipAsserts);
    // Missing assets and a missing score both count as 0 points.
    const long long score = vip->ssVipAsserts ? vip->ssVipAsserts->score.value_or(0) : 0;
    v.points = QString::number(score);
    return v;
}

VipClickStep vipClickStep(const VipClickFacts& facts)
{
    // Offline wins over everything else, so even a tap that would do nothing online gets the
    // refusal.
    if (facts.offline)
        return VipClickStep::OfflineRefusal;
    if (!facts.memberId)
        return facts.host == VipPanelHost::Sale ? VipClickStep::Search : VipClickStep::Nothing;
    if (facts.mayView && !facts.memberId->isEmpty() && facts.detailPageOpens)
        return VipClickStep::OpenDetail;
    return VipClickStep::Nothing;
}

} // namespace member
