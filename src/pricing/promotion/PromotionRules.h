#pragma once

#include "core/Decimal.h"
#include "core/Json.h"

#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace model {
class StrategyBean;
}

namespace pricing {

// A number of a promotion rule with the form it was written in: the hints
// print a rule's "2.0" as "2.0" and its "2" as "2", and a number the
// condition arithmetic made as a floating one ("1.0").
struct RuleNumber {
    core::Decimal value;
    bool fractionalForm = false; // written with a point or an exponent

    RuleNumber() = default;
    RuleNumber(core::Decimal v, bool fractional = false) : value(std::move(v)), fractionalForm(fractional) {} // NOLINT
    static RuleNumber floating(core::Decimal v) { return RuleNumber(std::move(v), true); }

    // The hint text: "2", "2.0", "1.5".
    QString text() const;
    core::Json toJson() const;

    // A JSON number as it is; a text that reads as a number (blanks around
    // it allowed); anything else none.
    static std::optional<RuleNumber> read(const core::Json& value);

    friend bool operator==(const RuleNumber& a, const RuleNumber& b) { return a.value == b.value; }
};

// One threshold of a rule: from `conditionTotal` (a quantity or an amount)
// on, the rule grants `preferential` (a gift count, an amount off or a rate).
struct ConditionListBean {
    RuleNumber conditionTotal;
    RuleNumber preferential;

    // A value that is not numeric counts as 0.
    static ConditionListBean fromMap(const core::Json& map);
    core::Json toJson() const;
};

// Thrown by RuleModel::fromMap for a value of the wrong JSON type.
struct RuleReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a strategy's rule text says.
struct RuleModel {
    std::vector<ConditionListBean> conditionList; // ascending thresholds expected
    // Goods scope, rule kind, gift kind or measure by the strategy; 0 when
    // the key is missing, none only for the rule of no map at all.
    std::optional<long long> type;
    // Gift rules: 1 each goods counted on its own, else all together; 1 when
    // the key is missing, none for the rule of no map.
    std::optional<long long> typeWay;
    bool doubleSend = false; // the first condition repeats
    std::optional<RuleNumber> discount;
    RuleNumber maxTotal; // cap of the repeating form

    // No map: no conditions, no type or type way. Throws RuleReadError when
    // "type" or "typeWay" is no JSON integer, "doubleSend" no JSON boolean or
    // "conditionList" no array of objects (null counts as missing).
    static RuleModel fromMap(const core::Json* map);
    // "maxTotal", "conditionList", "type", "typeWay", "doubleSend", "discount".
    core::Json toJson() const;
};

// The gift scopes of a gift promotion's condition object.
enum class PromotionGiftScope { sameGoods, specifiedGoods };
struct PromotionGiftScopeExtension {
    static const char* key(PromotionGiftScope scope) { return scope == PromotionGiftScope::sameGoods ? "0" : "1"; }
    static long long value(PromotionGiftScope scope) { return scope == PromotionGiftScope::sameGoods ? 0 : 1; }
};

// Where undecodable rules are reported (default: the debug log). Tests
// capture it.
using RuleLog = std::function<void(const QString&)>;
void setRuleLog(RuleLog log);

// The rule of a strategy; none without a strategy, for an empty rule text
// or for a rule that does not decode (then logged with "促销规则解析失败").
std::optional<RuleModel> parseStrategyRule(const model::StrategyBean* strategy);
// The rule of one gift scope in a gift condition object: a missing scope
// gives the rule of no map; none without a strategy or when it does not
// decode (logged).
std::optional<RuleModel> parseCondition(const model::StrategyBean* strategy, PromotionGiftScope scope);

// The thresholds of a rule against a value: the last condition met before
// the walk reaches one above the value, and that one.
struct ConditionCheck {
    std::optional<ConditionListBean> met;
    std::optional<ConditionListBean> unmet;
};

// What a value earns under a rule and what it still lacks: the count won,
// how much more to buy and what that would then grant.
class PromotionConditionMixin {
public:
    using DoubleSendResult = std::function<void(const RuleNumber& count, const RuleNumber& remaining,
                                                const RuleNumber& next)>;
    using HintData = std::function<void(const RuleNumber& remaining, const RuleNumber& next)>;

    static ConditionCheck checkConditionList(const std::vector<ConditionListBean>& list, const core::Decimal& value);
    // The repeating form: for every `conditionTotal` reached, `preferential`
    // more, at most `cap`. Calls `result` once.
    static void checkConditionDoubleSend(const ConditionListBean& first, const core::Decimal& value,
                                         const core::Decimal& cap, const DoubleSendResult& result);
    // The count won (0 when none); `hint` is called when there is something
    // to buy for more.
    static RuleNumber getGiftCountByMultipleGoods(const RuleModel& rule, const ConditionListBean& first,
                                                  const HintData& hint, const core::Decimal& value);
};

} // namespace pricing
