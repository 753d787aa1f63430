#pragma once

#include "core/Decimal.h"
#include "core/JsonFwd.h"
#include "member/CardCouponCardTemplate.h"
#include "member/VipLevel.h"
#include "member/VipRecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The paid membership's renewal and upgrade: the member's paid fees, what a
// renewal or an upgrade costs once the unexpired part of earlier fees is
// credited, and the rules of the level choice page.
namespace member {

// One paid-membership fee the member has paid, and the period it covers.
class VipFeeRecord {
public:
    std::optional<QString> id;
    std::optional<QString> vipId;
    std::optional<core::Decimal> total; // keeps its JSON kind
    std::optional<QString> startDate;
    std::optional<QString> endDate; // none or before 2000: a fee without end

    static VipFeeRecord fromMap(const core::Json& map);
    core::Json toJson() const;
};

// What a renewal or an upgrade costs.
struct UpgradePrice {
    core::Decimal due{0};    // the amount to take
    core::Decimal credit{0}; // the unexpired fees credited, as shown
    QDateTime validityStart; // the new validity counts from here
};

class VipLevelPrice {
public:
    // Whether the member's fee records are needed: a running paid member who
    // does not simply renew the own level for a time.
    static bool needsFeeRecords(const VipWithLevelAssertsRightsCardDTO& vip, const VipLevelDto& level,
                                const VipLevelRule& rule, const QDateTime& now);
    // The price; `records` are the member's fee records when needsFeeRecords
    // holds (ignored otherwise). A timed record without a readable start, or
    // one that started before now and covers less than a whole day, is
    // credited nothing.
    static UpgradePrice price(const VipWithLevelAssertsRightsCardDTO& vip, const VipLevelDto& level,
                              const VipLevelRule& rule, const QDateTime& now,
                              const std::vector<VipFeeRecord>& records = {});
    // The end of the new validity as shown: "yyyy年MM月dd日", or "一直有效"
    // for a rule below one month (as its label says).
    static QString validityEnd(long long months, const QDateTime& start);

    static inline const QString neverEnds = QStringLiteral("一直有效");
};

// The level choice page's rules.
class VipLevelChoice {
public:
    // The paid levels offered to a member: a paid member whose membership
    // never ends is not offered the own level again.
    static std::vector<VipLevelDto> offeredLevels(std::vector<VipLevelDto> levels,
                                                  const std::optional<VipWithLevelAssertsRightsCardDTO>& vip);
    // "￥", the lowest price of the level's rules (a rule without a price and
    // a level without rules count 0), " 起".
    static QString lowestPriceText(const VipLevelDto& level);
    // The rights of a level's template as lines of text.
    static QStringList rightsTexts(const std::optional<CardCouponCardTemplate>& rights);
    // The first failed check of "收银", or none.
    static std::optional<QString> checkCashier(const std::optional<VipWithLevelAssertsRightsCardDTO>& vip,
                                               const std::optional<VipLevelDto>& level,
                                               const std::optional<VipLevelRule>& rule);
    // The months of a rule as a label: "一直有效", "1年", "3年" or "<n>个月".
    static QString validityLabel(const std::optional<VipLevelRule>& rule);

    static inline const QString badMember = QStringLiteral("会员信息异常");
    static inline const QString noLevel = QStringLiteral("未选择会员等级");
    static inline const QString noRule = QStringLiteral("未选择付费规则");
};

} // namespace member
