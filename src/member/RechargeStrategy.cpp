/*
 * Reads and writes recharge strategies, gears, details and rules as JSON, and works out what a
 * gear gives and which gears to show for an amount. Each of the four types has one field table
 * that serves both reading and writing. The gear methods walk the details in order, treat a
 * missing list as empty and change nothing. visibleGears puts the gears of all strategies into one
 * sorted list and answers copies, so its result does not depend on the input staying alive.
 */
#include "member/RechargeStrategy.h"

#include "core/Fields.h"

#include <algorithm>
#include <cmath>

namespace member::recharge {

using core::Json;
namespace f = core::fields;

namespace {

// A whole number from any JSON number; a fraction keeps its whole part.
long long truncatedWhole(const Json& v, std::string_view key)
{
    // Whole numbers are taken directly, not by way of double, which cannot hold every value above
    // 2^53 exactly.
    if (v.is_number_integer())
        return v.get<long long>();
    // std::trunc cuts toward zero, so 499.9 gives 499 and -1.5 gives -1; nothing is rounded up.
    if (v.is_number_float())
        return static_cast<long long>(std::trunc(v.get<double>()));
    // A number sent as text, such as "500", is not converted and ends here. typeError must not
    // return, as no value follows it.
    core::strict::typeError(key, "number", v);
}
// The part cut off on reading is not restored: a value read from 499.9 goes out as 499.
Json wholeOut(const long long& v) { return Json(v); }

const auto& rechargeRuleFields()
{
    // Built on the first call and shared by later reads and writes. A new Rule member takes part
    // in the JSON, in both directions, only once it is listed here.
    static const auto table = f::table(
        f::field("id", &Rule::id), f::field("profileId", &Rule::profileId), f::field("createTime", &Rule::createTime),
        f::field("updateTime", &Rule::updateTime), f::field("deleted", &Rule::deleted),
        f::field("rechargeGearDetailId", &Rule::rechargeGearDetailId), f::field("skuId", &Rule::skuId),
        f::field("unitId", &Rule::unitId), f::field("ptypeId", &Rule::ptypeId),
        f::field("cardTemplateId", &Rule::cardTemplateId),
        f::field("valueQty", &Rule::valueQty).with(truncatedWhole, wholeOut), f::field("cardName", &Rule::cardName),
        f::field("ptypeName", &Rule::ptypeName), f::field("propValueId1", &Rule::propValueId1),
        f::field("propValueName1", &Rule::propValueName1), f::field("propValueId2", &Rule::propValueId2),
        f::field("propValueName2", &Rule::propValueName2), f::field("propValueId3", &Rule::propValueId3),
        f::field("propValueName3", &Rule::propValueName3), f::field("propValueId4", &Rule::propValueId4),
        f::field("propValueName4", &Rule::propValueName4), f::field("propValueId5", &Rule::propValueId5),
        f::field("propValueName5", &Rule::propValueName5), f::field("propValueId6", &Rule::propValueId6),
        f::field("propValueName6", &Rule::propValueName6), f::field("unitName", &Rule::unitName),
        f::field("unitRate", &Rule::unitRate));
    return table;
}

const auto& rechargeDetailFields()
{
    static const auto table = f::table(
        f::field("id", &Detail::id), f::field("profileId", &Detail::profileId),
        f::field("createTime", &Detail::createTime), f::field("updateTime", &Detail::updateTime),
        f::field("deleted", &Detail::deleted), f::field("rechargeGearId", &Detail::rechargeGearId),
        f::field("detailType", &Detail::detailType), f::field("rowIndex", &Detail::rowIndex),
        f::field("rule", &Detail::rule));
    return table;
}

const auto& rechargeGearFields()
{
    // chargeTotal is cut to a whole number in the same way as valueQty, so the sorting and the
    // limits in visibleGears compare whole numbers.
    static const auto table = f::table(
        f::field("id", &Gear::id), f::field("profileId", &Gear::profileId), f::field("createTime", &Gear::createTime),
        f::field("updateTime", &Gear::updateTime), f::field("deleted", &Gear::deleted),
        f::field("rechargeId", &Gear::rechargeId),
        f::field("chargeTotal", &Gear::chargeTotal).with(truncatedWhole, wholeOut),
        f::field("rowIndex", &Gear::rowIndex), f::field("details", &Gear::details));
    return table;
}

const auto& rechargeStrategyFields()
{
    using S = RechargeStrategy;
    // The two id lists are plain lists and not optionals, so they need a default; the other
    // members can stay empty.
    static const auto table = f::table(
        f::field("id", &S::id), f::field("profileId", &S::profileId), f::field("startDate", &S::startDate),
        f::field("startTime", &S::startTime), f::field("endDate", &S::endDate), f::field("endTime", &S::endTime),
        f::field("createTime", &S::createTime), f::field("updateTime", &S::updateTime),
        f::field("deleted", &S::deleted), f::field("stoped", &S::stoped), f::field("firstCharge", &S::firstCharge),
        f::field("cycleType", &S::cycleType), f::field("cycleSpace", &S::cycleSpace),
        f::field("spaceType", &S::spaceType), f::field("frequency", &S::frequency),
        f::field("vipLevelIds", &S::vipLevelIds).orElse(QStringList{}),
        f::field("otypeIds", &S::otypeIds).orElse(QStringList{}), f::field("activityState", &S::activityState),
        f::field("activityTime", &S::activityTime), f::field("canStop", &S::canStop), f::field("gears", &S::gears));
    return table;
}

// Asks only whether a value was sent: an empty string counts as present.
bool present(const std::optional<QString>& v) { return v.has_value(); }

} // namespace

Rule Rule::fromJson(const Json& map) { return f::readNew<Rule>(rechargeRuleFields(), map, "rule"); }
Json Rule::toJson() const { return f::write(rechargeRuleFields(), *this); }
Detail Detail::fromJson(const Json& map) { return f::readNew<Detail>(rechargeDetailFields(), map, "detail"); }
Json Detail::toJson() const { return f::write(rechargeDetailFields(), *this); }
Gear Gear::fromJson(const Json& map) { return f::readNew<Gear>(rechargeGearFields(), map, "gear"); }
Json Gear::toJson() const { return f::write(rechargeGearFields(), *this); }
RechargeStrategy RechargeStrategy::fromJson(const Json& map)
{
    return f::readNew<RechargeStrategy>(rechargeStrategyFields(), map, "strategy");
}
Json RechargeStrategy::toJson() const { return f::write(rechargeStrategyFields(), *this); }

bool Detail::isGivableGoods() const
{
    // The rule has to be tested before the rest reads through it. A missing quantity counts as 0
    // and fails. The goods name is not tested, so goods without a name can still be given.
    return isKind(GiftKind::Goods) && rule && rule->valueQty.value_or(0) > 0 && present(rule->ptypeId)
        && present(rule->skuId) && present(rule->unitId);
}

QString Gear::title() const { return QStringLiteral("满￥") + QString::number(total()); }

// Adds one phrase per usable detail, in detail order. A gear of 500 with 50 stored value and 0
// points names only the 50, because a quantity of 0 is skipped.
QString Gear::description() const
{
    QString text = QStringLiteral("充值到【储值金额】满￥") + QString::number(total());
    for (const Detail& d : details.value_or(std::vector<Detail>{})) {
        // Past this check the quantity is set and above 0, so reading *r.valueQty below never
        // meets an empty optional.
        if (!d.rule || !d.detailType || d.rule->valueQty.value_or(0) <= 0)
            continue;
        const Rule& r = *d.rule;
        const QString qty = QString::number(*r.valueQty);
        if (d.isKind(GiftKind::StoredValue))
            text += QStringLiteral("，获赠￥") + qty;
        else if (d.isKind(GiftKind::Points))
            text += QStringLiteral("，获赠") + qty + QStringLiteral("积分");
        else if (d.isKind(GiftKind::Card) && present(r.cardTemplateId))
            text += QStringLiteral("，获赠") + qty + QStringLiteral("张【") + r.cardName.value_or(QString())
                  + QStringLiteral("】");
        else if (d.isGivableGoods())
            text += QStringLiteral("，获赠") + qty + QStringLiteral("个【") + r.ptypeName.value_or(QString())
                  + QStringLiteral("】");
    }
    return text;
}

std::vector<Detail> Gear::giftGoods() const
{
    std::vector<Detail> out;
    for (const Detail& d : details.value_or(std::vector<Detail>{}))
        if (d.isGivableGoods())
            out.push_back(d);
    return out;
}

long long Gear::storedValueGift() const
{
    // The walk ends at the first stored-value detail even when that one has no quantity, and the
    // answer is then 0.
    for (const Detail& d : details.value_or(std::vector<Detail>{}))
        if (d.isKind(GiftKind::StoredValue))
            return d.qty();
    return 0;
}

namespace {
// Both kinds are found in one walk because its end depends on both. A later detail replaces an
// earlier one of its kind until the other kind has turned up: points 100, points 200, a card,
// points 300 gives points 200 and that card.
std::pair<std::optional<Detail>, std::optional<Detail>> pointsAndCard(const Gear& g)
{
    std::optional<Detail> points, card;
    for (const Detail& d : g.details.value_or(std::vector<Detail>{})) {
        if (d.isKind(GiftKind::Points))
            points = d;
        else if (d.isKind(GiftKind::Card))
            card = d;
        if (points && card)
            break;
    }
    return {points, card};
}
} // namespace

std::optional<Detail> Gear::pointsDetail() const { return pointsAndCard(*this).first; }
std::optional<Detail> Gear::cardDetail() const { return pointsAndCard(*this).second; }

QString formatGoodsName(const std::vector<Detail>& details)
{
    QStringList parts;
    for (const Detail& d : details) {
        // Nothing is filtered here: a detail without a rule has an empty name and quantity 0, and
        // shows as "x0".
        const QString name = d.rule ? d.rule->ptypeName.value_or(QString()) : QString();
        parts << name + QStringLiteral("x") + QString::number(d.qty());
    }
    return parts.join(QStringLiteral("、"));
}

VisibleGears visibleGears(const std::vector<RechargeStrategy>& strategies, long long amount,
                          const std::optional<Gear>& current)
{
    std::vector<Gear> sorted;
    for (const RechargeStrategy& s : strategies)
        for (const Gear& g : s.gears.value_or(std::vector<Gear>{}))
            sorted.push_back(g);
    // The sort is stable, so gears with equal totals keep the strategies' order at this point; the
    // reversed copy and the front insertions below turn that order round.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Gear& a, const Gear& b) { return a.total() < b.total(); });

    VisibleGears out;
    if (sorted.empty())
        return out;
    // The current gear plays no part here, so the jump index stays 0 even when one is chosen.
    if (amount == 0) {
        out.list.assign(sorted.rbegin(), sorted.rend());
        return out;
    }
    // Holds the lowest total above the amount. With totals 100, 300, 500, 500, 1000 and amount
    // 300, the list becomes 500, 500, 300, 100 and the jump index 2, which is the 300; 1000 is
    // left out.
    std::optional<long long> bound;
    for (const Gear& g : sorted) {
        if (g.total() <= amount) {
            out.list.insert(out.list.begin(), g);
            continue;
        }
        if (!bound)
            bound = g.total();
        // The totals rise, so no later gear can equal the bound and the walk may end.
        if (g.total() > *bound)
            break;
        out.list.insert(out.list.begin(), g);
        ++out.jumpIndex;
    }
    if (current) {
        // Gears compare by id alone, so the current gear is found even if its other fields have
        // changed. When it is not in the list, the counted index stands.
        const auto at = std::find(out.list.begin(), out.list.end(), *current);
        if (at != out.list.end())
            out.jumpIndex = at - out.list.begin();
    }
    return out;
}

} // namespace member::recharge
