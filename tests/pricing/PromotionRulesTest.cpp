/*
 * Checks how promotion rules are decoded from JSON and how gift thresholds are worked out, with no
 * simulator and no bill. The threshold tests hand condition lists or decoded rules to
 * PromotionConditionMixin and compare the levels met, the gifts won and the numbers for the
 * cashier's hint. The decoding tests go through RuleModel::fromMap directly, or through
 * parseStrategyRule and parseCondition, which answer undecodable text with an absent result and a
 * log line. The rule log is one shared sink, so a test that reads it installs a LogCapture first.
 */
#include "pricing/promotion/PromotionRules.h"

#include "model/promotion/BillPromotionInfoDto.h"

#include <gtest/gtest.h>

using core::Decimal;
using core::Json;
using pricing::ConditionListBean;
using pricing::PromotionConditionMixin;
using pricing::PromotionGiftScope;
using pricing::RuleModel;
using pricing::RuleNumber;

namespace {

// The parse result is dereferenced unchecked, so only well-formed number texts may be passed.
Decimal ruleNum(const char* text) { return *Decimal::parse(text); }

// Each pair is a threshold and the gifts it earns. The order is kept as written, which the
// descending cases rely on.
std::vector<ConditionListBean> thresholds(std::initializer_list<std::pair<int, int>> pairs)
{
    std::vector<ConditionListBean> list;
    for (auto [total, pref] : pairs)
        list.push_back({RuleNumber(total), RuleNumber(pref)});
    return list;
}

// Fills in the rule text only; the strategy type stays at its default, as the decoders are called
// on the strategy directly.
model::StrategyBean strategy(const char* rule)
{
    model::StrategyBean s;
    s.rule = QString::fromUtf8(rule);
    return s;
}

// Captures the rule log for one test.
struct LogCapture {
    QStringList lines;
    LogCapture()
    {
        // The callback holds this object's address, so a capture must stay where it was built. The
        // destructor takes the callback out again before the list goes away.
        pricing::setRuleLog([this](const QString& l) { lines << l; });
    }
    ~LogCapture() { pricing::setRuleLog({}); }
};

} // namespace

TEST(PromotionConditions, ThresholdWalkStopsAtTheFirstUnmet)
{
    // The walk remembers the last threshold reached and stops at the first one missed. With 2, 5,
    // 10 and a value of 6 it passes 2 and 5 and stops at 10. With 10, 5 and a value of 7 it stops
    // at once, so 5 is not found although 7 would reach it; with 12 it passes both and ends on 5.
    struct Case {
        std::vector<ConditionListBean> list;
        const char* value;
        std::optional<int> met, unmet; // thresholds
    } cases[] = {
        {thresholds({{2, 1}, {5, 3}, {10, 6}}), "6", 5, 10},
        {thresholds({{2, 1}, {5, 3}, {10, 6}}), "12", 10, std::nullopt},
        {thresholds({{2, 1}, {5, 3}, {10, 6}}), "1", std::nullopt, 2},
        {thresholds({{2, 1}, {5, 3}, {10, 6}}), "5", 5, 10}, // a threshold is met at its value
        // Descending lists are walked as they stand.
        {thresholds({{10, 6}, {5, 3}}), "7", std::nullopt, 10},
        {thresholds({{10, 6}, {5, 3}}), "12", 5, std::nullopt},
        {{}, "3", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto check = PromotionConditionMixin::checkConditionList(c.list, ruleNum(c.value));
        // Presence is asserted first, so the dereferences below are reached only when both sides
        // hold a value.
        ASSERT_EQ(check.met.has_value(), c.met.has_value()) << c.value;
        ASSERT_EQ(check.unmet.has_value(), c.unmet.has_value()) << c.value;
        if (c.met) {
            EXPECT_EQ(check.met->conditionTotal.value, Decimal(*c.met)) << c.value;
        }
        if (c.unmet) {
            EXPECT_EQ(check.unmet->conditionTotal.value, Decimal(*c.unmet)) << c.value;
        }
    }
}

TEST(PromotionConditions, RepeatingFormCountsTimesUpToTheCap)
{
    // The count is the whole steps in the value times the gifts per step, up to the cap. The
    // remaining amount leads to the next step, and next is the count earned there. For 4.5 with a
    // step of 2, two steps fit, 6 - 4.5 leaves 1.5, and the third step would bring 3. At the cap,
    // as with 6 and a cap of 3, remaining and next are both 0.
    struct Case {
        int step, pref;
        const char* value;
        const char* cap;
        const char *count, *remaining, *next;
    } cases[] = {
        {2, 1, "5", "3", "2", "1", "3"},
        {2, 1, "6", "3", "3", "0", "0"},
        {2, 1, "1", "3", "0", "1", "1"},
        {2, 1, "4.5", "10", "2", "1.5", "3"},
        {2, 1, "4", "0", "0", "0", "0"}, // cap 0, threshold reached: nothing at once
        {2, 1, "1", "0", "0", "1", "0"}, // cap 0, not reached: nothing to earn either
        {0, 1, "7", "3", "0", "-7", "1"}, // a zero threshold never repeats
    };
    for (const auto& c : cases) {
        // The callback must come exactly once for each call, also when nothing is won; without the
        // count, a call that never came back would pass unnoticed.
        int calls = 0;
        PromotionConditionMixin::checkConditionDoubleSend(
            {RuleNumber(c.step), RuleNumber(c.pref)}, ruleNum(c.value), ruleNum(c.cap),
            [&](const RuleNumber& count, const RuleNumber& remaining, const RuleNumber& next) {
                ++calls;
                EXPECT_EQ(count.value, ruleNum(c.count)) << c.value;
                EXPECT_EQ(remaining.value, ruleNum(c.remaining)) << c.value;
                EXPECT_EQ(next.value, ruleNum(c.next)) << c.value;
                // The remaining amount is in fractional form even when it is whole, which is why
                // the hint texts in the next test read "1.0" and not "1".
                EXPECT_TRUE(remaining.fractionalForm);
            });
        EXPECT_EQ(calls, 1) << c.value;
    }
}

TEST(PromotionConditions, CountWonAndHintDataKeepTheRulesNumberForm)
{
    // The two gift counts are written differently on purpose of the check: 1 comes back in the
    // hint as "1", while 2.0 keeps its ".0".
    const Json listRule = Json::parse(R"({"conditionList":[{"conditionTotal":3,"preferential":1},
        {"conditionTotal":6,"preferential":2.0}]})");
    const RuleModel list = RuleModel::fromMap(&listRule);
    struct Case {
        const RuleModel* rule;
        const char* value;
        const char* count;
        std::optional<std::pair<QString, QString>> hint; // texts
    };
    const Json repeatRule = Json::parse(R"({"doubleSend":true,"maxTotal":3,"conditionList":[{"conditionTotal":2,"preferential":1}]})");
    const RuleModel repeat = RuleModel::fromMap(&repeatRule);
    // There is no maxTotal here, which reads as a cap of 0 and not as unlimited.
    const Json cappedRule = Json::parse(R"({"doubleSend":true,"conditionList":[{"conditionTotal":2,"preferential":1}]})");
    const RuleModel capped = RuleModel::fromMap(&cappedRule);
    // For the list rule a value of 2 lacks 1 to the threshold of 3, and 4 lacks 2 to the threshold
    // of 6. For the repeating rule a value of 5 holds two steps and lacks 1 to the third. Past the
    // last threshold or at the cap there is nothing more to reach, so no hint is expected.
    const Case cases[] = {
        {&list, "2", "0", std::pair{QStringLiteral("1.0"), QStringLiteral("1")}},
        {&list, "4", "1", std::pair{QStringLiteral("2.0"), QStringLiteral("2.0")}},
        {&list, "7", "2", std::nullopt},
        {&repeat, "5", "2", std::pair{QStringLiteral("1.0"), QStringLiteral("3.0")}},
        {&repeat, "6", "3", std::nullopt},
        {&capped, "1", "0", std::nullopt}, // no cap: nothing to win, no hint
    };
    for (const auto& c : cases) {
        // Starts out absent for each case, so an expected absence proves that the callback was not
        // called.
        std::optional<std::pair<QString, QString>> hint;
        // The first condition is passed for both kinds of rule. A list rule still walks its whole
        // list: a value of 7 wins 2, which stands in the second condition.
        const auto count = PromotionConditionMixin::getGiftCountByMultipleGoods(
            *c.rule, c.rule->conditionList.front(),
            [&](const RuleNumber& r, const RuleNumber& n) { hint = std::pair{r.text(), n.text()}; }, ruleNum(c.value));
        EXPECT_EQ(count.value, ruleNum(c.count)) << c.value;
        EXPECT_EQ(hint, c.hint) << c.value;
    }
}

TEST(PromotionRules, FieldsDefaultsAndLooseNumbers)
{
    // Amounts are read loosely: the text "0.8" counts as a number, and text that is no number
    // becomes 0 without failing the rule.
    const Json map = Json::parse(R"({"discount":"0.8","maxTotal":"abc","conditionList":[{"conditionTotal":"x"}]})");
    const RuleModel r = RuleModel::fromMap(&map);
    EXPECT_EQ(r.type, 0);
    EXPECT_EQ(r.typeWay, 1);
    EXPECT_FALSE(r.doubleSend);
    ASSERT_TRUE(r.discount);
    EXPECT_EQ(r.discount->value, ruleNum("0.8"));
    EXPECT_EQ(r.maxTotal.value, Decimal(0));
    ASSERT_EQ(r.conditionList.size(), 1u);
    EXPECT_EQ(r.conditionList[0].conditionTotal.value, Decimal(0));

    const RuleModel none = RuleModel::fromMap(nullptr);
    // Without a map, type and typeWay stay absent, while an existing map that lacks them gives 0
    // and 1 as above.
    EXPECT_FALSE(none.type);
    EXPECT_FALSE(none.typeWay);
    EXPECT_TRUE(none.conditionList.empty());

    const Json written = RuleModel::fromMap(&map).toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : written.items())
        keys.push_back(k);
    // Defaults are written out too, so type, typeWay and doubleSend appear although the source had
    // none of them. The key order is part of the comparison.
    EXPECT_EQ(keys, (std::vector<std::string>{"maxTotal", "conditionList", "type", "typeWay", "doubleSend", "discount"}));
}

TEST(PromotionRules, UndecodableRulesAreLoggedAndAbsent)
{
    LogCapture log;
    // The looseness for amounts does not extend to the structure. The type as text, a fractional
    // typeWay, a number for doubleSend, and a condition list that is no list or holds a non-object
    // each make the whole rule undecodable.
    for (const char* text : {"not json", "[1]", R"({"type":"1"})", R"({"typeWay":1.5})", R"({"doubleSend":1})",
                             R"({"conditionList":{}})", R"({"conditionList":[1]})"}) {
        // Cleared for each text, so the single line found afterwards belongs to this one.
        log.lines.clear();
        const auto s = strategy(text);
        EXPECT_FALSE(pricing::parseStrategyRule(&s)) << text;
        ASSERT_EQ(log.lines.size(), 1) << text;
        EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("促销规则解析失败"))) << text;
        EXPECT_TRUE(log.lines[0].endsWith(QLatin1Char(',') + QString::fromUtf8(text))) << text;
    }
    EXPECT_FALSE(pricing::parseStrategyRule(nullptr));
    const auto good = strategy(R"({"type":1,"discount":0.8})");
    EXPECT_EQ(pricing::parseStrategyRule(&good)->type, 1);
}

TEST(PromotionRules, GiftScopeRulesOfTheConditionObject)
{
    LogCapture log;
    const auto onlySpecified = strategy(R"({"1":{"conditionList":[{"conditionTotal":100,"preferential":1}]}})");
    const auto same = pricing::parseCondition(&onlySpecified, PromotionGiftScope::sameGoods);
    ASSERT_TRUE(same);
    // The rule has only the key "1", the specified goods. Asking for the same goods, key "0",
    // gives a rule without conditions, which callers must tell apart from an absent result.
    EXPECT_TRUE(same->conditionList.empty());
    const auto specified = pricing::parseCondition(&onlySpecified, PromotionGiftScope::specifiedGoods);
    ASSERT_TRUE(specified);
    EXPECT_EQ(specified->conditionList.size(), 1u);

    const auto broken = strategy(R"({"0":[1]})");
    EXPECT_FALSE(pricing::parseCondition(&broken, PromotionGiftScope::sameGoods));
    // The log was not cleared since the start of the test, so one line also shows that the missing
    // scope above logged nothing.
    EXPECT_EQ(log.lines.size(), 1);
    EXPECT_FALSE(pricing::parseCondition(nullptr, PromotionGiftScope::sameGoods));
}
