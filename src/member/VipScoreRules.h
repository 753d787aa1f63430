#pragma once

#include "core/JsonFwd.h"

#include <QString>
#include <optional>

// The points adjustment's rules: what the points field accepts, how its text
// reads, and the body of the change.
namespace member {

class VipScoreRules {
public:
    // The field's length limit after a text: five digits plus the text's
    // other characters (its minus signs).
    static int lengthLimit(const QString& text);
    // An edit of the field: characters other than digits and "-" are dropped;
    // a result longer than the limit the old text set is refused (the old
    // text stays). So "-" and five digits fit, but five digits leave no room
    // for a minus sign in front.
    static QString edit(const QString& oldText, const QString& typed);
    // The points: an optional leading minus and digits, nothing else, not 0.
    static std::optional<long long> readPoints(const QString& text);
    // The body of "member/vip/vipAssertsChange": a gain as "score", a loss
    // as a positive "deductionScore". The memo goes as typed.
    static core::Json body(const QString& vipId, const QString& memo, long long points);

    static inline const QString title = QStringLiteral("积分调整");
    static inline const QString wrongPoints = QStringLiteral("请填写正确的积分");
    static inline const QString done = QStringLiteral("积分调整成功");
    static inline const QString hint = QStringLiteral("请输入要加减的积分值（负数表示减少）");
    static constexpr int memoMaxLength = 190;
};

} // namespace member
