#pragma once

#include "core/Decimal.h"
#include "member/VipRecord.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace model {
class GoodsDetailDto;
}

// The member rules shared by pricing, the sale pages and the member screens:
// the member price of a goods line, whether a bill has a usable member, and
// the end of paid membership.
namespace member {

// The member price of a goods line: without a member, or when the line's
// saleOtypeVipPrice (a text; missing or unreadable counts 0) is not above 0,
// the line's currencyPrice; otherwise the lower of the two.
core::Decimal getVipPrice(const model::GoodsDetailDto& line, bool isVip);

// A member record with a vip whose id is not empty.
bool checkIsVip(const VipWithLevelAssertsRightsCardDTO* record);
inline bool checkIsVip(const std::optional<VipWithLevelAssertsRightsCardDTO>& record)
{
    return checkIsVip(record ? &*record : nullptr);
}

// checkIsVip, and not a paid member whose membership has run out (a record
// without a level counts as a free member).
bool isValidVip(const VipWithLevelAssertsRightsCardDTO* record, const QDateTime& now = QDateTime::currentDateTime());
inline bool isValidVip(const std::optional<VipWithLevelAssertsRightsCardDTO>& record,
                       const QDateTime& now = QDateTime::currentDateTime())
{
    return isValidVip(record ? &*record : nullptr, now);
}
inline bool isValidVip(const VipWithLevelAssertsRightsCardDTO& record,
                       const QDateTime& now = QDateTime::currentDateTime())
{
    return isValidVip(&record, now);
}

// The vipType a member's record passes to isVipExpired: 1 for a paid level,
// 0 otherwise (also without a level).
int vipTypeOf(const VipWithLevelAssertsRightsCardDTO& record);

// 2000-01-01 00:00:00 local time: a validity date before it means that the
// membership never ends.
const QDateTime& zeroPointDate();

// Whether a validity date means "never ends": none, unreadable, or before
// zeroPointDate.
bool isForever(const std::optional<QString>& validDate);

// Whether a paid membership has run out: only for vipType 1 and a readable
// date that is not "never ends"; then true when it is not after now.
bool isVipExpired(const std::optional<QString>& validDate, int vipType = 1,
                  const QDateTime& now = QDateTime::currentDateTime());

// The end of a paid membership sold for `months` from `start`: 00:00 local of
// the start's day plus one, `months` later, with the calendar's carries
// (2024-01-31 15:20 plus 1 gives 2024-03-03 00:00).
QDateTime getValidDate(int months, const QDateTime& start);

} // namespace member
