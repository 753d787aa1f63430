/*
 * Sets up a bill in memory and reprices it with scripted luck and a scripted cashier. A test fills
 * the bill of RunTest with lines and hands promotions to reprice(), which works on that same bill
 * at a fixed moment inside their dates. The draws and the gift answer have to be set before that
 * call; the questions asked can be read after it.
 */
#pragma once

// Promotions, lines and a scripted gift choice for the tests of the
// promotion run and its handlers.
#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/promotion/PromotionHandler.h"
#include "pricing/promotion/PromotionRun.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace runkit {

// The parse result is dereferenced unchecked, so the text must be a valid decimal.
inline core::Decimal num(const char* text) { return *core::Decimal::parse(text); }

inline model::StrategyBean strategy(long long type, const char* rule)
{
    model::StrategyBean s;
    s.strategyType = type;
    s.rule = QString::fromUtf8(rule);
    return s;
}

// A promotion running all through 2026, every day from 00:00:00 to 23:59:59.
inline std::shared_ptr<model::BillPromotionInfoDto> promotion(const char* id, long long type,
                                                              std::vector<model::StrategyBean> strategies,
                                                              long long priority = 0)
{
    auto p = std::make_shared<model::BillPromotionInfoDto>();
    p->id = QString::fromLatin1(id);
    p->promotionType = type;
    p->priority = priority;
    p->calIntegral = true;
    // The period encloses the moment noon() returns, so a test of a promotion out of its dates has
    // to change the returned object.
    p->startDate = QStringLiteral("2026-01-01 00:00:00");
    p->endDate = QStringLiteral("2026-12-31 23:59:59");
    p->startTime = QStringLiteral("00:00:00");
    p->endTime = QStringLiteral("23:59:59");
    p->strategy = std::move(strategies);
    return p;
}

// The unit is the same "u1" that line() uses, so an entry and a line of one ptype agree on the
// unit too. Without a preferential the field keeps its default.
inline model::PromotionPtype entry(const char* ptype, const char* preferential = nullptr)
{
    model::PromotionPtype e;
    e.ptypeId = QString::fromLatin1(ptype);
    e.unitId = QStringLiteral("u1");
    if (preferential)
        e.preferential = QString::fromLatin1(preferential);
    return e;
}

inline model::GoodsDetailDto line(const char* ptype, const char* price, const char* qty)
{
    model::GoodsDetailDto l;
    l.ptypeId = QString::fromLatin1(ptype);
    l.unitId = QStringLiteral("u1");
    l.currencyPrice = num(price);
    // The quantity goes in through the pricing rule, and after the price, because the rule is
    // handed the whole line and can only work with what is already on it.
    pricing::GoodsQtyUtil::onQtyChange(l, num(qty));
    return l;
}

inline core::Decimal entryOf(const model::GoodsDetailDto& l, model::Preferential kind)
{
    const auto* e = l.preferentialHelp.find(kind);
    // -1 marks a missing entry, which keeps it apart from an entry whose total is 0.
    return e ? e->total : core::Decimal(-1);
}

inline QDateTime noon() { return QDateTime(QDate(2026, 6, 15), QTime(12, 0)); }

// Random draws from a script (0 when it runs out); the cashier's answer set
// beforehand, the questions kept.
class ScriptedGiftChoice : public pricing::PromotionGiftChoice {
public:
    long long randomBelow(long long bound) override
    {
        if (draws.empty())
            return 0;
        const long long d = draws.front();
        draws.pop_front();
        // The modulo keeps a non-negative draw below the bound: a scripted 7 with bound 3 gives 1.
        return d % bound;
    }
    QCoro::Task<std::optional<std::vector<pricing::GiftPick>>> chooseGifts(const pricing::GiftChoiceAsk& ask) override
    {
        asks.push_back(ask);
        auto copy = answer; // the same answer for the next question
        co_return copy;
    }

    std::deque<long long> draws;
    std::optional<std::vector<pricing::GiftPick>> answer;
    std::vector<pricing::GiftChoiceAsk> asks;
};

class RunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pricing::DecimalDisplayHelper::setConfig(settings::SystemConfigDto{});
        pricing::DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
        // The flag is static and outlives the test, so its value is kept here for TearDown to put
        // back.
        automation = pricing::PromotionHelper::promotionAutomation;
    }
    void TearDown() override
    {
        pricing::PromotionHelper::promotionAutomation = automation;
        pricing::DecimalDisplayHelper::reset();
    }

    // One repricing at noon of 2026-06-15: the discount stage, then the run.
    void reprice(std::vector<pricing::PromotionRef> promotions)
    {
        // Both steps change the same bill, and the run starts from what the discount stage left on
        // it.
        stage.startDiscount(bill, nullptr, false, {}, nullptr);
        pricing::PromotionUtil::startPromotion(bill, member, choice, std::move(promotions), noon());
    }

    // Gives the discount stage the line's own price whatever the flag says.
    static core::Decimal samePrice(const model::GoodsDetailDto& l, bool) { return l.currencyPrice; }

    model::GoodsBillDto bill;
    pricing::PromotionMember member;
    ScriptedGiftChoice choice;
    pricing::DiscountUtil stage{samePrice};
    bool automation = true;
};

} // namespace runkit
