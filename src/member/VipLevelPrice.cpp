/*
 * Prices the renewal or upgrade of a paid membership and supplies the texts and checks for
 * choosing a level. A caller first asks needsFeeRecords, obtains the member's fee records if it
 * says so, and passes them to price, with the same now for both. An upgrade is reduced by the
 * unexpired part of the fees still running, while a renewal of the own level costs the full list
 * price. Amounts stay in Decimal throughout, so no binary rounding enters the sums.
 */
#include "member/VipLevelPrice.h"

#include "core/DateUtil.h"
#include "core/Fields.h"
#include "member/VipUtil.h"

#include <algorithm>

namespace member {

using core::Decimal;
using core::Json;
namespace f = core::fields;

namespace {

const auto& feeRecordFields()
{
    using R = VipFeeRecord;
    static const auto table = f::table(f::field("id", &R::id), f::field("vipId", &R::vipId),
                                       f::field("total", &R::total), f::field("startDate", &R::startDate),
                                       f::field("endDate", &R::endDate));
    return table;
}

// A date that is missing or cannot be read comes back as none, so callers have a single case to
// test.
std::optional<QDateTime> localDateTimeOf(const std::optional<QString>& text)
{
    const auto d = core::DateUtil::getDateTime(text);
    if (!d || !d->isValid())
        return std::nullopt;
    return QDateTime(*d);
}

// Whole days between two moments, cut toward zero.
long long wholeDays(const QDateTime& from, const QDateTime& to)
{
    // A day is a fixed 24 hours: 36 hours count as 1, and 12 hours backwards as 0.
    constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
    return from.msecsTo(to) / kDayMs;
}

// The unexpired part of one timed fee.
Decimal shareOf(const VipFeeRecord& r, const QDateTime& now)
{
    const Decimal total = r.total.value_or(Decimal(0));
    const auto start = localDateTimeOf(r.startDate);
    const auto end = localDateTimeOf(r.endDate);
    if (!start || !end)
        return Decimal(0);
    if (*start >= now)
        return total; // paid in advance: all of it is still to come
    // The start lies before now here, so the days left cannot exceed the days in all, and the
    // share of a positive fee cannot exceed the fee.
    const long long left = wholeDays(now, *end);
    const long long all = wholeDays(*start, *end);
    // A period shorter than a day, or one that ends before it starts, would give a zero or
    // negative divisor below.
    if (all <= 0)
        return Decimal(0);
    // Multiplying before dividing avoids rounding twice. A fee of 100 over 30 days with 10 left is
    // 1000 / 30, cut to 33.33333333 and rounded to 33.33.
    const Decimal numerator = Decimal(left) * total;
    const Decimal divisor(all);
    // value_or works out its fallback even when the exact quotient exists, so both divisions rely
    // on the divisor not being zero.
    const Decimal quotient = numerator.divideExact(divisor).value_or(
        numerator.divide(divisor, 8, core::RoundingMode::Down));
    return quotient.round(2, core::RoundingMode::HalfUp);
}

// The vipType read here is a flag on the member's level, unlike the number of the same name in
// VipLevelDto.
bool runsAsPaid(const VipWithLevelAssertsRightsCardDTO& vip, const QDateTime& now)
{
    const bool paidLevel = vip.level && vip.level->vipType.value_or(false);
    const std::optional<QString> validDate = vip.vip ? vip.vip->validDate : std::nullopt;
    return paidLevel && !isVipExpired(validDate, 1, now);
}

// Both ids must be present, so two missing ids do not count as the same level. The own level under
// a rule without a validity is no renewal either and goes through the credit calculation.
bool isOwnRenewal(const VipWithLevelAssertsRightsCardDTO& vip, const VipLevelDto& level, const VipLevelRule& rule)
{
    return vip.level && vip.level->levelId && level.id && *vip.level->levelId == *level.id
        && rule.validity.value_or(0) > 0;
}

} // namespace

VipFeeRecord VipFeeRecord::fromMap(const Json& map) { return f::readNew<VipFeeRecord>(feeRecordFields(), map, "feeRecord"); }
Json VipFeeRecord::toJson() const { return f::write(feeRecordFields(), *this); }

// These are the conditions under which price gets as far as its records; if the early returns
// there change, this has to follow.
bool VipLevelPrice::needsFeeRecords(const VipWithLevelAssertsRightsCardDTO& vip, const VipLevelDto& level,
                                    const VipLevelRule& rule, const QDateTime& now)
{
    return runsAsPaid(vip, now) && !isOwnRenewal(vip, level, rule);
}

// The result starts as the full list price, no credit and a validity from now, and the early
// returns keep that price and credit.
UpgradePrice VipLevelPrice::price(const VipWithLevelAssertsRightsCardDTO& vip, const VipLevelDto& level,
                                  const VipLevelRule& rule, const QDateTime& now,
                                  const std::vector<VipFeeRecord>& records)
{
    UpgradePrice out;
    const Decimal listPrice = rule.levelPrice.value_or(Decimal(0));
    out.due = listPrice;
    out.validityStart = now;
    if (!runsAsPaid(vip, now))
        return out;
    if (isOwnRenewal(vip, level, rule)) {
        // The renewal follows on from the running membership.
        if (const auto end = localDateTimeOf(vip.vip->validDate))
            out.validityStart = *end;
        return out;
    }
    // Expired fees are dropped first, so they cannot add to the credit.
    std::vector<VipFeeRecord> running;
    for (const VipFeeRecord& r : records)
        if (!isVipExpired(r.endDate, 1, now))
            running.push_back(r);
    if (running.empty())
        return out;

    Decimal credit(0);
    // One fee without end is credited in full and the other records are then ignored: an endless
    // 300 beside a timed 100 gives 300. With several endless fees the first in the list counts.
    const auto endless = std::find_if(running.begin(), running.end(),
                                      [](const VipFeeRecord& r) { return isForever(r.endDate); });
    if (endless != running.end()) {
        credit = endless->total.value_or(Decimal(0));
    } else {
        for (const VipFeeRecord& r : running)
            if (!r.total.value_or(Decimal(0)).isZero())
                credit += shareOf(r, now);
    }
    // Timed shares are already rounded, so this matters for an endless fee, whose total is taken
    // as it came.
    credit = credit.round(2, core::RoundingMode::HalfUp);
    // The credit is capped at the list price, so the amount due never falls below 0 for a price of
    // 0 or more. At a price of 200, a credit of 250 gives due 0 and credit 200; a credit of 80
    // gives due 120.
    if (listPrice <= credit) {
        out.due = Decimal(0);
        out.credit = listPrice;
    } else {
        out.due = (listPrice - credit).round(2, core::RoundingMode::HalfUp);
        out.credit = credit;
    }
    return out;
}

QString VipLevelPrice::validityEnd(long long months, const QDateTime& start)
{
    // Below one month the rule's label says "一直有效": no end, and never a
    // date counted backwards from the start.
    if (months < 1)
        return neverEnds;
    return core::DateUtil::formatDate(getValidDate(int(months), start), QStringLiteral("yyyy年MM月dd日"));
}

// The list is taken by value, so removing a level leaves the caller's list untouched.
std::vector<VipLevelDto> VipLevelChoice::offeredLevels(std::vector<VipLevelDto> levels,
                                                       const std::optional<VipWithLevelAssertsRightsCardDTO>& vip)
{
    if (!vip || !vip->level || !vip->level->vipType.value_or(false))
        return levels;
    if (!isForever(vip->vip ? vip->vip->validDate : std::nullopt))
        return levels;
    const std::optional<QString> own = vip->level->levelId;
    std::erase_if(levels, [&own](const VipLevelDto& l) { return l.id == own; });
    return levels;
}

QString VipLevelChoice::lowestPriceText(const VipLevelDto& level)
{
    // Empty until the first rule is seen: prices of 299 and 99 give 99, where a start value of 0
    // would win over both.
    std::optional<Decimal> lowest;
    for (const VipLevelRule& r : level.levelRule.value_or(std::vector<VipLevelRule>{})) {
        const Decimal p = r.levelPrice.value_or(Decimal(0));
        if (!lowest || p < *lowest)
            lowest = p;
    }
    return QStringLiteral("￥") + lowest.value_or(Decimal(0)).toQString() + QStringLiteral(" 起");
}

namespace {

QString wholeOrDecimal(const std::optional<Decimal>& v)
{
    return v.value_or(Decimal(0)).toQString();
}

// A missing value becomes -1 and, like any number without a case, gives an empty word.
QString rangeWord(std::optional<long long> rang)
{
    switch (rang.value_or(-1)) {
    case 0: return QStringLiteral("全部商品");
    case 1: return QStringLiteral("部分商品");
    case 3: return QStringLiteral("除部分商品外");
    default: return QString();
    }
}

// A factor of 0.8 becomes 8. A factor of 0.85 becomes 8.5, which is not whole, so it is multiplied
// again and shown as 85. A missing factor shows 0.
QString discountFigure(const std::optional<Decimal>& valueDetail)
{
    Decimal figure = valueDetail.value_or(Decimal(0)) * Decimal(10);
    if (!figure.isInteger())
        figure = figure * Decimal(10);
    return QString::number(figure.toLongLong());
}

} // namespace

// Each right gives one line, starting from its full name. Only the first detail is read, and only
// the two types below replace the name: a condition of 10 with a detail of 1 gives "每消费10元，累计1积分".
QStringList VipLevelChoice::rightsTexts(const std::optional<CardCouponCardTemplate>& rights)
{
    QStringList out;
    if (!rights || !rights->memberEquityValues)
        return out;
    for (const coupon::MemberEquityValuesBean& v : *rights->memberEquityValues) {
        QString text = v.fullName.value_or(QString());
        if (v.detailList && !v.detailList->empty()) {
            const coupon::DetailListBean& d = v.detailList->front();
            const QString type = v.valueType.value_or(QString());
            if (type == QLatin1String("scoreMultiple"))
                text = QStringLiteral("每消费") + wholeOrDecimal(d.valueCondition) + QStringLiteral("元，累计")
                     + wholeOrDecimal(d.valueDetail) + QStringLiteral("积分");
            else if (type == QLatin1String("discount"))
                text = rangeWord(d.ptypeRang) + QStringLiteral("消费") + discountFigure(d.valueDetail)
                     + QStringLiteral("折");
        }
        out << text;
    }
    return out;
}

// The order decides which message appears when several things are missing: member, then level,
// then rule. An empty member id counts as a missing one.
std::optional<QString> VipLevelChoice::checkCashier(const std::optional<VipWithLevelAssertsRightsCardDTO>& vip,
                                                    const std::optional<VipLevelDto>& level,
                                                    const std::optional<VipLevelRule>& rule)
{
    if (!vip || !vip->vip || !vip->vip->id || vip->vip->id->isEmpty())
        return badMember;
    if (!level)
        return noLevel;
    if (!rule)
        return noRule;
    return std::nullopt;
}

// A missing rule reads as a rule without a validity, so it too gets the endless label.
QString VipLevelChoice::validityLabel(const std::optional<VipLevelRule>& rule)
{
    const long long months = rule ? rule->validity.value_or(0) : 0;
    if (months < 1)
        return VipLevelPrice::neverEnds;
    if (months == 12)
        return QStringLiteral("1年");
    if (months == 36)
        return QStringLiteral("3年");
    return QString::number(months) + QStringLiteral("个月");
}

} // namespace member
