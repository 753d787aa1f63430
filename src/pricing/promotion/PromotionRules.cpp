/*
 * Turns the JSON rule text of a promotion strategy into RuleModel records and works out what a
 * quantity or amount earns under them. Reading is strict about the kind fields and the list's
 * shape but lenient about numbers; what does not decode ends in the parse functions, which log it
 * and return none. The arithmetic then takes one of two ways: a walk over ascending thresholds, or
 * the first threshold repeated up to a cap. The rule log is the one piece of shared state.
 */
#include "pricing/promotion/PromotionRules.h"

#include "core/BaseTypeUtil.h"
#include "core/MathUtil.h"
#include "model/promotion/BillPromotionInfoDto.h"

#include <QDebug>

namespace pricing {

using core::Decimal;
using core::Json;

namespace {

// A function-local static, so the default log exists at the first report, whenever that comes.
RuleLog& ruleLog()
{
    static RuleLog log = [](const QString& line) { qDebug().noquote() << line; };
    return log;
}

void reportUndecodable(const QString& error, const QString& ruleText = QString())
{
    QString line = QStringLiteral("促销规则解析失败") + error;
    // Null means that no rule text was passed; an empty text that is not null would still be
    // appended.
    if (!ruleText.isNull())
        line += QLatin1Char(',') + ruleText;
    ruleLog()(line);
}

// A number kept loosely: missing, null or not numeric gives none.
std::optional<RuleNumber> numberAt(const Json& map, const char* key)
{
    const Json* v = core::find(map, key);
    return v ? RuleNumber::read(*v) : std::nullopt;
}

// Stricter than numberAt: a missing or null value gives none, but 2.0 or "2" throws, because these
// numbers select a case and are not reckoned with.
std::optional<long long> integerAt(const Json& map, const char* key)
{
    const Json* v = core::find(map, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number_integer())
        throw RuleReadError(std::string(key) + ": expected an integer");
    return v->get<long long>();
}

Json parseObject(const QString& text)
{
    // Text that is not JSON becomes a null value here, so it fails the object check below with the
    // same error as a JSON array or number.
    Json j = core::parseJson(text.toStdString()).value_or(Json());
    if (!j.is_object())
        throw RuleReadError("expected a JSON object");
    return j;
}

} // namespace

void setRuleLog(RuleLog log)
{
    // An empty function restores the debug log; stored as it is, it would throw at the next
    // report.
    ruleLog() = log ? std::move(log) : RuleLog([](const QString& line) { qDebug().noquote() << line; });
}

// ---------------------------------------------------------------- numbers

QString RuleNumber::text() const
{
    const QString plain = value.toQString();
    // The form flag matters for whole values alone: a floating 1 prints as "1.0", while 1.5
    // already shows its point.
    if (fractionalForm && value.isInteger())
        return plain + QStringLiteral(".0");
    return plain;
}

Json RuleNumber::toJson() const
{
    // Keeps the written form through a round trip: 2 goes out as an integer and 2.0 as a double,
    // which read() tells apart again. A value with a fraction goes out as a double whatever the
    // flag says.
    if (!fractionalForm && value.isInteger())
        return Json(value.toLongLong());
    return Json(value.toDouble());
}

std::optional<RuleNumber> RuleNumber::read(const Json& v)
{
    if (v.is_null())
        return std::nullopt;
    const auto n = core::BaseTypeUtil::toNum(v);
    if (!n)
        return std::nullopt;
    bool fractional = v.is_number_float();
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        // A text has no JSON number type, so its characters decide: "2.0" and "1e2" are fractional
        // in form, "2" is not.
        fractional = s.find_first_of(".eE") != std::string::npos;
    }
    return RuleNumber(*n, fractional);
}

// ---------------------------------------------------------------- records

ConditionListBean ConditionListBean::fromMap(const Json& map)
{
    ConditionListBean c;
    c.conditionTotal = numberAt(map, "conditionTotal").value_or(RuleNumber());
    c.preferential = numberAt(map, "preferential").value_or(RuleNumber());
    return c;
}

Json ConditionListBean::toJson() const
{
    Json j = Json::object();
    j["conditionTotal"] = conditionTotal.toJson();
    j["preferential"] = preferential.toJson();
    return j;
}

RuleModel RuleModel::fromMap(const Json* map)
{
    RuleModel r;
    // Returns before the defaults below, so type and typeWay stay none. An empty object gets 0 and
    // 1 instead, and callers can tell the two apart.
    if (!map)
        return r;
    if (!map->is_object())
        throw RuleReadError("expected a JSON object");
    r.type = integerAt(*map, "type").value_or(0);
    r.typeWay = integerAt(*map, "typeWay").value_or(1);
    if (const Json* v = core::find(*map, "doubleSend"); v && !v->is_null()) {
        if (!v->is_boolean())
            throw RuleReadError("doubleSend: expected a boolean");
        r.doubleSend = v->get<bool>();
    }
    r.discount = numberAt(*map, "discount");
    r.maxTotal = numberAt(*map, "maxTotal").value_or(RuleNumber());
    if (const Json* list = core::find(*map, "conditionList"); list && !list->is_null()) {
        if (!list->is_array())
            throw RuleReadError("conditionList: expected a list");
        for (const Json& c : *list) {
            // Checked here because the bean reader itself reports no wrong types. The error leaves
            // fromMap altogether, so no half-filled list is returned.
            if (!c.is_object())
                throw RuleReadError("conditionList: expected objects");
            r.conditionList.push_back(ConditionListBean::fromMap(c));
        }
    }
    return r;
}

Json RuleModel::toJson() const
{
    Json j = Json::object();
    j["maxTotal"] = maxTotal.toJson();
    Json list = Json::array();
    for (const auto& c : conditionList)
        list.push_back(c.toJson());
    j["conditionList"] = std::move(list);
    // A none is written as null, and fromMap reads null as missing: the rule of no map comes back
    // with type 0 and typeWay 1.
    j["type"] = type ? Json(*type) : Json(nullptr);
    j["typeWay"] = typeWay ? Json(*typeWay) : Json(nullptr);
    j["doubleSend"] = doubleSend;
    j["discount"] = discount ? discount->toJson() : Json(nullptr);
    return j;
}

// ---------------------------------------------------------------- parsing

std::optional<RuleModel> parseStrategyRule(const model::StrategyBean* strategy)
{
    // An empty text is an ordinary case here and is not logged; parseCondition sends it to the
    // parser and reports it.
    if (!strategy || strategy->rule.isEmpty())
        return std::nullopt;
    try {
        const Json map = parseObject(strategy->rule);
        return RuleModel::fromMap(&map);
    } catch (const std::exception& e) {
        reportUndecodable(QString::fromUtf8(e.what()), strategy->rule);
        return std::nullopt;
    }
}

std::optional<RuleModel> parseCondition(const model::StrategyBean* strategy, PromotionGiftScope scope)
{
    if (!strategy)
        return std::nullopt;
    try {
        const Json map = parseObject(strategy->rule);
        const Json* entry = core::find(map, PromotionGiftScopeExtension::key(scope));
        // A scope written as null is treated like one that is absent, and both give the rule of no
        // map.
        if (entry && entry->is_null())
            entry = nullptr;
        return RuleModel::fromMap(entry);
    } catch (const std::exception& e) {
        reportUndecodable(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// ---------------------------------------------------------------- conditions

ConditionCheck PromotionConditionMixin::checkConditionList(const std::vector<ConditionListBean>& list,
                                                           const Decimal& value)
{
    ConditionCheck result;
    for (const auto& c : list) {
        // Stops at the first threshold above the value, so the list has to ascend. For thresholds
        // 100, 200, 300 and a value of 250, met is 200 and unmet is 300; a value of exactly 200
        // also meets 200.
        if (c.conditionTotal.value > value) {
            result.unmet = c;
            break;
        }
        result.met = c;
    }
    return result;
}

void PromotionConditionMixin::checkConditionDoubleSend(const ConditionListBean& first, const Decimal& value,
                                                       const Decimal& cap, const DoubleSendResult& result)
{
    const Decimal step = first.conditionTotal.value;
    const Decimal pref = first.preferential.value;
    // Whole steps reached: the quotient loses its fraction in toLongLong, so 250 over a step of
    // 100 gives 2.
    const Decimal times(core::MathUtil::divideTruncating8(value, step).toLongLong());
    Decimal count;
    if (times >= Decimal(1)) {
        count = pref * times;
        // At the cap nothing more can be won, so remaining and next are 0. With step 100, 10 per
        // step and a cap of 25, a value of 300 would earn 30 and gets 25.
        if (count >= cap) {
            result(RuleNumber::floating(cap), RuleNumber::floating(0), RuleNumber::floating(0));
            return;
        }
    }
    const Decimal remaining = step * (times + Decimal(1)) - value;
    const Decimal reachable = pref * (times + Decimal(1));
    // `next` is the total after one more step, not the increase. For the same rule and a value of
    // 250, the count is 20, the remaining amount 50 and next the smaller of 25 and 30, so 25.
    const Decimal next = cap < reachable ? cap : reachable;
    result(RuleNumber::floating(count), RuleNumber::floating(remaining), RuleNumber::floating(next));
}

RuleNumber PromotionConditionMixin::getGiftCountByMultipleGoods(const RuleModel& rule, const ConditionListBean& first,
                                                                const HintData& hint, const Decimal& value)
{
    std::optional<RuleNumber> count;
    std::optional<RuleNumber> remaining;
    std::optional<RuleNumber> next;
    if (rule.doubleSend) {
        checkConditionDoubleSend(first, value, rule.maxTotal.value,
                                 [&](const RuleNumber& c, const RuleNumber& r, const RuleNumber& n) {
                                     count = c;
                                     // Zeros mean the cap is reached or the next step grants
                                     // nothing, as with a cap of 0; leaving both unset suppresses
                                     // the hint.
                                     if (r.value > Decimal(0) && n.value > Decimal(0)) {
                                         remaining = r;
                                         next = n;
                                     }
                                 });
    } else {
        // `first` plays no part in this form. For thresholds 2 granting 1 and 5 granting 3, a
        // value of 3 counts 1, lacks 2.0 and has 3 next.
        const auto check = checkConditionList(rule.conditionList, value);
        if (check.met)
            count = check.met->preferential;
        if (check.unmet) {
            remaining = RuleNumber::floating(check.unmet->conditionTotal.value - value);
            next = check.unmet->preferential;
        }
    }
    // Runs before the count is returned, and not at all once the last threshold is met.
    if (remaining && next && hint)
        hint(*remaining, *next);
    return count.value_or(RuleNumber());
}

} // namespace pricing
