/*
 * Runs the special-price promotion handler over one-line bills and checks both the money left on
 * the line and whether the line stays open to other promotions. A line gets its price, then its
 * quantity, then passes the member-price stage, so it reaches the handler as the earlier discount
 * step leaves it. The handler works on the lines of the fixture's bill, so results are read back
 * from that bill, and the returned number is just the count of lines still available. The decimal
 * helper holds static settings, which have to be in place before a line is built and are reset
 * after the test.
 */
#include "pricing/promotion/SpecialPricePromotionHandler.h"

#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"

#include <gtest/gtest.h>

using core::Decimal;
using model::BillPromotionInfoDto;
using model::GoodsDetailDto;
using model::Preferential;
using pricing::PromotionLines;

namespace {

// The text must be a valid number, because the parse result is dereferenced unchecked.
Decimal specialNum(const char* text) { return *Decimal::parse(text); }

// The member price wins only for a valid member and only when it lies strictly between 0 and the
// line's price. At a price of 10, a member price of 9 gives 9, while 12 gives 10.
Decimal specialMemberPrice(const GoodsDetailDto& line, bool valid)
{
    const Decimal vip = Decimal::parseOr0(line.saleOtypeVipPrice.value_or(QString()));
    return valid && vip > Decimal(0) && vip < line.currencyPrice ? vip : line.currencyPrice;
}

model::StrategyBean specialStrategy(long long type, const char* rule)
{
    model::StrategyBean s;
    s.strategyType = type;
    s.rule = QString::fromUtf8(rule);
    return s;
}

// Passing nullopt as the price leaves preferential unset, which is a separate case from "0" or
// text that is not a number. A batch number also turns on batchEnabled, so the entry then applies
// to goods of that batch alone.
model::PromotionPtype specialEntry(const char* ptype, std::optional<const char*> price, const char* batch = nullptr)
{
    model::PromotionPtype e;
    e.ptypeId = QString::fromLatin1(ptype);
    e.unitId = QStringLiteral("u1");
    if (price)
        e.preferential = QString::fromLatin1(*price);
    if (batch) {
        e.batchEnabled = true;
        e.batchNo = QString::fromLatin1(batch);
    }
    return e;
}

// The scope rule goes in as strategy type 0 and the pricing rule as type 1; swapping the two
// arguments would still build a promotion, but a different one. In the scope rule, type 0 means
// all goods, 1 the listed ones and 3 all but the listed ones. In the pricing rule, type 0 is a
// fixed price and 1 a rate.
std::shared_ptr<BillPromotionInfoDto> specialPromotion(const char* id, const char* scopeRule, const char* kindRule,
                                                       std::vector<model::PromotionPtype> entries = {},
                                                       bool vipRights = false, long long priority = 0)
{
    auto p = std::make_shared<BillPromotionInfoDto>();
    p->id = QString::fromLatin1(id);
    p->promotionType = 0;
    p->priority = priority;
    p->vipRights = vipRights;
    p->strategy = {specialStrategy(0, scopeRule), specialStrategy(1, kindRule)};
    p->ptypeList = std::move(entries);
    return p;
}

} // namespace

class SpecialPriceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pricing::DecimalDisplayHelper::setConfig(settings::SystemConfigDto{});
        pricing::DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
    }
    void TearDown() override { pricing::DecimalDisplayHelper::reset(); }

    // One line of goods p1 through the discount stage (a member price when
    // given, for a valid member).
    GoodsDetailDto line(const char* price, const char* qty, const char* vipPrice = nullptr, const char* batch = "")
    {
        GoodsDetailDto l;
        l.ptypeId = QStringLiteral("p1");
        l.unitId = QStringLiteral("u1");
        l.currencyPrice = specialNum(price);
        l.batchNo = QString::fromLatin1(batch);
        if (vipPrice)
            l.saleOtypeVipPrice = QString::fromLatin1(vipPrice);
        pricing::GoodsQtyUtil::onQtyChange(l, specialNum(qty));
        // Giving a member price also makes the member valid for this stage; without one the stage
        // runs as for a non-member.
        stage.handleSingleGoodsVip(l, vipPrice != nullptr);
        return l;
    }

    // Runs the promotions on the bill's lines; the lines left as candidates.
    size_t run(std::vector<pricing::PromotionRef> promotions, bool validVip = false)
    {
        PromotionLines lines(bill);
        // A line built with a member price should be run with validVip true, since line() and the
        // handler are told about the member separately.
        pricing::SpecialPricePromotionHandler handler(std::move(promotions), lines, validVip, {}, specialMemberPrice);
        auto candidates = lines.all();
        return handler.handle(candidates).size();
    }

    // Returns nullopt when the line has no goods-promotion entry, so a test can tell "no
    // promotion" from a promotion worth 0.
    static std::optional<Decimal> entry(const GoodsDetailDto& l)
    {
        const auto* e = l.preferentialHelp.find(Preferential::goodsPromotion);
        return e ? std::optional<Decimal>(e->total) : std::nullopt;
    }

    model::GoodsBillDto bill;
    pricing::DiscountUtil stage{specialMemberPrice};
};

TEST_F(SpecialPriceTest, ListedSpecialPriceDropsMemberDiscountsUnlessItJoinsMemberRights)
{
    bill.outDetail = {line("10.00", "3", "9")};
    // The result 0 means the line was priced and is no longer offered to other promotions.
    EXPECT_EQ(run({specialPromotion("sp", R"({"type":1})", R"({"type":0})", {specialEntry("p1", "8")})}, true), 0u);
    const auto& priced = bill.outDetail[0];
    EXPECT_EQ(priced.promotedPrice, Decimal(8));
    EXPECT_EQ(*entry(priced), Decimal(6)); // 2 x 3 from the price, the member price dropped
    EXPECT_FALSE(priced.preferentialHelp.find(Preferential::vipPrice));
    EXPECT_EQ(priced.promotionId, "sp");

    // With member rights joined, the special price of 8 has to beat the member price. It is not
    // below 7.50, so the line gets no promotion entry and stays a candidate; it is below 9, so the
    // line is priced and used up.
    const struct {
        const char* vipPrice;
        bool priced;
    } joined[] = {{"7.50", false}, {"9", true}};
    for (const auto& c : joined) {
        bill.outDetail = {line("10.00", "1", c.vipPrice)};
        const auto left = run({specialPromotion("sp", R"({"type":1})", R"({"type":0})", {specialEntry("p1", "8")}, true)},
                              true);
        EXPECT_EQ(left, c.priced ? 0u : 1u) << c.vipPrice;
        EXPECT_EQ(entry(bill.outDetail[0]).has_value(), c.priced) << c.vipPrice;
        // The line keeps its member price either way.
        EXPECT_TRUE(bill.outDetail[0].preferentialHelp.find(Preferential::vipPrice)) << c.vipPrice;
    }
}

// One unit at 25.00 makes the line total equal to the unit price: a rate of 0.8 gives 20.00 and a
// rate of 0.5 gives 12.50. A case without an expected total must leave the total at 25, add no
// entry and keep the line as a candidate.
TEST_F(SpecialPriceTest, WhatIsPricedAndWhatStaysACandidate)
{
    const struct {
        const char* name;
        const char* scope;
        const char* kind;
        std::vector<model::PromotionPtype> entries;
        const char* batch;
        std::optional<const char*> promotedTotal; // none: not priced
    } cases[] = {
        {"rate for all goods", R"({"type":0})", R"({"type":1,"discount":0.8})", {}, "", "20.00"},
        {"rate as text", R"({"type":0})", R"({"type":1,"discount":"0.8"})", {}, "", "20.00"},
        {"rate per listed goods", R"({"type":1})", R"({"type":1})", {specialEntry("p1", "0.5")}, "", "12.50"},
        {"rate 1", R"({"type":0})", R"({"type":1,"discount":1})", {}, "", std::nullopt},
        {"no rate", R"({"type":0})", R"({"type":1})", {}, "", std::nullopt},
        {"price 0", R"({"type":1})", R"({"type":0})", {specialEntry("p1", "0")}, "", std::nullopt},
        {"price not a number", R"({"type":1})", R"({"type":0})", {specialEntry("p1", "abc")}, "", std::nullopt},
        {"no price", R"({"type":1})", R"({"type":0})", {specialEntry("p1", std::nullopt)}, "", std::nullopt},
        {"price not below", R"({"type":1})", R"({"type":0})", {specialEntry("p1", "25")}, "", std::nullopt},
        {"all goods, price kind", R"({"type":0})", R"({"type":0})", {specialEntry("p1", "8")}, "", std::nullopt},
        {"all but listed", R"({"type":3})", R"({"type":1,"discount":0.8})", {specialEntry("p9", "8")}, "", std::nullopt},
        {"unknown rule kind", R"({"type":0})", R"({"type":2,"discount":0.8})", {}, "", std::nullopt},
        {"rule does not decode", "{", R"({"type":1,"discount":0.8})", {}, "", std::nullopt},
        {"other batch", R"({"type":1})", R"({"type":0})", {specialEntry("p1", "8", "B1")}, "B2", std::nullopt},
        {"same batch", R"({"type":1})", R"({"type":0})", {specialEntry("p1", "8", "B1")}, "B1", "8"},
    };
    for (const auto& c : cases) {
        bill.outDetail = {line("25.00", "1", nullptr, c.batch)};
        const auto left = run({specialPromotion("sp", c.scope, c.kind, c.entries)});
        EXPECT_EQ(left, c.promotedTotal ? 0u : 1u) << c.name;
        if (c.promotedTotal) {
            EXPECT_EQ(bill.outDetail[0].promotedTotal, specialNum(*c.promotedTotal)) << c.name;
            // The entry holds what was taken off, so it and the promoted total add up to 25, for
            // example 5 and 20.
            EXPECT_EQ(*entry(bill.outDetail[0]), Decimal(25) - specialNum(*c.promotedTotal)) << c.name;
        } else {
            EXPECT_FALSE(entry(bill.outDetail[0])) << c.name;
            EXPECT_EQ(bill.outDetail[0].promotedTotal, Decimal(25)) << c.name;
        }
    }
}

// The card brings 10.00 down to 9. Without member rights the card is removed and the rate works on
// the full price, 10 x 0.5 = 5; with them the card stays and the rate works on what it left, 9 x
// 0.5 = 4.5.
TEST_F(SpecialPriceTest, RateTakesTheRightsCardOffUnlessItJoinsMemberRights)
{
    for (bool vipRights : {false, true}) {
        auto l = line("10.00", "1");
        pricing::DiscountUtil::handleSingleGoods(l, Preferential::discountRightsCard, specialNum("0.9"), QStringLiteral("rc"));
        bill.outDetail = {l};
        run({specialPromotion("sp", R"({"type":0})", R"({"type":1,"discount":0.5})", {}, vipRights)}, true);
        EXPECT_EQ(bill.outDetail[0].promotedTotal, vipRights ? specialNum("4.5") : Decimal(5)) << vipRights;
        EXPECT_EQ(bill.outDetail[0].preferentialHelp.find(Preferential::discountRightsCard) != nullptr, vipRights);
    }
}

// The low-priority promotion stands first in the list and has the lower price, so neither list
// order nor the better price can explain the result of 8. The larger priority number decides, and
// the line it consumes is not priced again at 6.
TEST_F(SpecialPriceTest, HigherPriorityPricesFirstAndConsumesTheLine)
{
    bill.outDetail = {line("10.00", "1")};
    run({specialPromotion("low", R"({"type":1})", R"({"type":0})", {specialEntry("p1", "6")}, false, 1),
         specialPromotion("high", R"({"type":1})", R"({"type":0})", {specialEntry("p1", "8")}, false, 5)});
    EXPECT_EQ(bill.outDetail[0].promotionId, "high");
    EXPECT_EQ(bill.outDetail[0].promotedPrice, Decimal(8));
}
