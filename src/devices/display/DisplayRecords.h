#pragma once

#include "core/Json.h"

#include <QString>
#include <optional>
#include <vector>

// The records the till sends to the customer display. Each writes its keys in
// a fixed order; the readers are lenient and take the default of a missing,
// null or unreadable value, so a broken message never stops the display.
namespace devices::display {

// Anything that is not a JSON object reads as the empty object.
core::Json objectOrEmpty(const core::Json& value);
// The objects of `value[key]` when it is an array (other items are skipped).
std::vector<core::Json> objectsOf(const core::Json& value, std::string_view key);

// One goods row of the display.
struct GoodsItemBean {
    long long index = 0;
    QString name;
    QString unit;
    QString price = QStringLiteral("0");
    QString currentPrice = QStringLiteral("0");
    QString count = QStringLiteral("0");
    QString discount = QStringLiteral("0");
    QString total = QStringLiteral("0");
    bool isCombo = false;

    static GoodsItemBean fromJson(const core::Json& map);
    core::Json toJson() const;
    bool operator==(const GoodsItemBean&) const = default;
};

// One exchangeable item of the points-exchange view.
struct ScoreExchangeForWindows {
    QString name;
    QString score = QStringLiteral("0");
    long long count = 0;
    QString picUrl;
    std::optional<long long> ptypeGroup;
    std::optional<long long> valueType;

    static ScoreExchangeForWindows fromMap(const core::Json& map);
    core::Json toJson() const;
    bool operator==(const ScoreExchangeForWindows&) const = default;
};

// One recharge plan row of the recharge view.
struct RechargeStrategyForWindows {
    bool selected = false;
    QString chargeTotal;   // "满￥" and the amount the plan needs
    QString chargeMessage; // the plan's gifts in words

    static RechargeStrategyForWindows fromMap(const core::Json& map);
    core::Json toJson() const;
    bool operator==(const RechargeStrategyForWindows&) const = default;
};

} // namespace devices::display
