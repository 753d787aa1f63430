/*
 * Computes member prices and judges membership dates from the arguments alone; the only thing kept
 * between calls is the constant zero point. isForever() and isVipExpired() both read dates through
 * validityInstant(), so a missing or unreadable text never makes a member expired. isValidVip()
 * adds the check for an id.
 */
#include "member/VipUtil.h"

#include "core/DateUtil.h"
#include "model/goods/GoodsDetailDto.h"

namespace member {

using core::Decimal;

Decimal getVipPrice(const model::GoodsDetailDto& line, bool isVip)
{
    if (!isVip)
        return line.currencyPrice;
    const Decimal vipPrice = line.saleOtypeVipPrice ? Decimal::parseOr0(*line.saleOtypeVipPrice) : Decimal(0);
    // With a currencyPrice of 10, a member price of 8 gives 8, while 12, 0 or an unreadable text
    // gives 10.
    if (vipPrice <= Decimal(0))
        return line.currencyPrice;
    return vipPrice < line.currencyPrice ? vipPrice : line.currencyPrice;
}

bool checkIsVip(const VipWithLevelAssertsRightsCardDTO* record)
{
    return record && record->vip && record->vip->id && !record->vip->id->isEmpty();
}

int vipTypeOf(const VipWithLevelAssertsRightsCardDTO& record)
{
    return record.level && record.level->vipType == true ? 1 : 0;
}

bool isValidVip(const VipWithLevelAssertsRightsCardDTO* record, const QDateTime& now)
{
    if (!checkIsVip(record))
        return false;
    return !isVipExpired(record->vip->validDate, vipTypeOf(*record), now);
}

const QDateTime& zeroPointDate()
{
    static const QDateTime zero(QDate(2000, 1, 1), QTime(0, 0));
    return zero;
}

namespace {

std::optional<QDateTime> validityInstant(const std::optional<QString>& text)
{
    const auto d = core::DateUtil::getDateTime(text);
    if (!d || !d->isValid())
        return std::nullopt;
    return QDateTime(*d);
}

} // namespace

bool isForever(const std::optional<QString>& validDate)
{
    const auto at = validityInstant(validDate);
    return !at || *at < zeroPointDate();
}

bool isVipExpired(const std::optional<QString>& validDate, int vipType, const QDateTime& now)
{
    if (vipType != 1)
        return false;
    const auto at = validityInstant(validDate);
    if (!at || *at < zeroPointDate())
        return false;
    // The end itself counts as expired: a membership valid until 00:00 is over at 00:00 exactly.
    return *at <= now;
}

QDateTime getValidDate(int months, const QDateTime& start)
{
    // The first of the start's month moved by `months`, then the start's day
    // plus one counted on from there, so overflowing days carry on.
    const QDate first = QDate(start.date().year(), start.date().month(), 1).addMonths(months);
    // 2024-05-15 plus 2 months gives 2024-07-01 plus 15 days, 2024-07-16. 2023-01-30 plus 1 runs
    // past February to 2023-03-03.
    return QDateTime(first.addDays(start.date().day()), QTime(0, 0));
}

} // namespace member
