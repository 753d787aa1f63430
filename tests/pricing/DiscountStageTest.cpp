/*
 * Checks how a valid member's discounts come off the lines of a bill: the member price first, then
 * the best rights card, then the discount coupon, each taken from what the one before left.
 * startDiscount runs the whole sequence, while handleVipPrice and handleRightsCards are also tried
 * alone. Each discount leaves an entry on the line with the amount it took off, and most checks
 * read that entry. The fixture holds the bill and a DiscountUtil that gets its member price rule
 * from the function given here.
 */
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/DiscountStage.h"
#include "pricing/GoodsLineRules.h"

#include "model/goodsbill/GoodsBillDto.h"

#include <gtest/gtest.h>

using core::Decimal;
using model::Preferential;
using pricing::DecimalDisplayHelper;
using pricing::DiscountUtil;
namespace card = model::card;

namespace {

Decimal num(const char* text) { return *Decimal::parse(text); }

// The member data core's rule: the lower of the member price and the price.
Decimal memberPrice(const model::GoodsDetailDto& line, bool valid)
{
    // A line without a member price reads as an empty text and so as 0, which the next line treats
    // as having none.
    const Decimal vip = Decimal::parseOr0(line.saleOtypeVipPrice.value_or(QString()));
    return valid && vip > Decimal(0) && vip < line.currencyPrice ? vip : line.currencyPrice;
}

// The rate is what remains to be paid: 0.9 turns 10 into 9. The equity has exactly one detail,
// which discountCoupon relies on when it calls front().
card::MemberEquityValuesBean discountEquity(const char* id, const char* rate, long long range = 0)
{
    card::MemberEquityValuesBean e;
    e.id = QString::fromLatin1(id);
    e.valueType = QStringLiteral("discount");
    card::DetailListBean d;
    d.valueDetail = num(rate);
    d.ptypeRang = range;
    e.detailList.push_back(d);
    return e;
}

card::SsCardDto rightsCard(const char* id, const char* rate, long long range = 0)
{
    card::SsCardDto c;
    c.cardType = 1;
    c.memberEquityValues.push_back(discountEquity(id, rate, range));
    return c;
}

// Starts from the same equity as a rights card and adds the minimum and its kind. The id the
// line's entry later carries is that of the card detail, cd1, and not that of the equity.
card::SsCardDto discountCoupon(const char* rate, const char* minimum = "0", long long miniCostType = 0)
{
    card::SsCardDto c;
    c.cardType = 3;
    auto e = discountEquity("eq", rate);
    e.detailList.front().valueCondition = num(minimum);
    e.detailList.front().miniCostType = miniCostType;
    c.memberEquityValues.push_back(e);
    card::CardDetailsBean detail;
    detail.id = QStringLiteral("cd1");
    c.cardDetails.push_back(detail);
    return c;
}

} // namespace

class DiscountStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalDisplayHelper::setConfig(settings::SystemConfigDto{});
        DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
    }
    void TearDown() override { DecimalDisplayHelper::reset(); }

    // The reference points into bill.outDetail, so it may dangle after the next addLine, which can
    // move the lines. Finish with one line before adding another.
    model::GoodsDetailDto& addLine(const char* price, const char* qty, const char* vipPrice = nullptr)
    {
        model::GoodsDetailDto line;
        line.ptypeId = QStringLiteral("p1");
        line.skuId = QStringLiteral("s1");
        line.unitId = QStringLiteral("u1");
        line.currencyPrice = num(price);
        if (vipPrice)
            line.saleOtypeVipPrice = QString::fromLatin1(vipPrice);
        pricing::GoodsQtyUtil::onQtyChange(line, num(qty));
        bill.outDetail.push_back(line);
        return bill.outDetail.back();
    }
    // Gives -1 when there is no entry, so that a missing entry is not mistaken for one with a
    // total of 0.
    static Decimal entryTotal(const model::GoodsDetailDto& line, Preferential kind)
    {
        const auto* e = line.preferentialHelp.find(kind);
        return e ? e->total : Decimal(-1);
    }

    model::GoodsBillDto bill;
    DiscountUtil stage{memberPrice};
};

// The price of 10 becomes 8 by the member price (2 off), 7.2 by the card (0.8 off) and 6.48 by the
// coupon (0.72 off).
TEST_F(DiscountStage, MemberPriceRightsCardAndCouponStack)
{
    addLine("10", "1", "8");
    const std::vector<card::SsCardDto> cards{rightsCard("rc1", "0.9")};
    const auto coupon = discountCoupon("0.9");
    bool dropped = false;
    stage.startDiscount(bill, &coupon, true, [&](const card::SsCardDto*) { dropped = true; }, &cards);
    const auto& line = bill.outDetail[0];
    EXPECT_FALSE(dropped);
    EXPECT_EQ(line.discountTotal, num("6.48"));
    EXPECT_EQ(entryTotal(line, Preferential::vipPrice), Decimal(2));
    EXPECT_EQ(entryTotal(line, Preferential::discountRightsCard), num("0.8"));
    EXPECT_EQ(entryTotal(line, Preferential::discountCoupon), num("0.72"));
    EXPECT_EQ(line.preferentialHelp.find(Preferential::discountRightsCard)->typeId, "rc1");
    EXPECT_EQ(line.preferentialHelp.find(Preferential::discountCoupon)->typeId, "cd1");

    // Without a valid member it all goes again.
    stage.startDiscount(bill, &coupon, false, {}, &cards);
    // The second run works from the line's own price again, not from the 6.48 of the first, so no
    // entry and no reduction is left over.
    EXPECT_TRUE(bill.outDetail[0].preferentialHelp.isEmpty());
    EXPECT_EQ(bill.outDetail[0].discountPrice, Decimal(10));
}

TEST_F(DiscountStage, MemberPriceOnlyWhenBelowThePrice)
{
    // 0 means no member price and 12 is above the price of 10; neither may change the line or
    // leave an entry.
    for (const char* vip : {"0", "12"}) {
        bill.outDetail.clear();
        addLine("10", "2", vip);
        stage.handleVipPrice(bill, true);
        EXPECT_EQ(bill.outDetail[0].discountPrice, Decimal(10)) << vip;
        EXPECT_FALSE(bill.outDetail[0].preferentialHelp.find(Preferential::vipPrice)) << vip;
    }
    bill.outDetail.clear();
    addLine("10", "2", "9");
    stage.handleVipPrice(bill, true);
    // The entry is for the whole line: 2 pieces x (10 - 9) = 2.
    EXPECT_EQ(entryTotal(bill.outDetail[0], Preferential::vipPrice), Decimal(2));
}

TEST_F(DiscountStage, BestRightsCardAndGoodsRange)
{
    addLine("10", "1");
    const std::vector<card::SsCardDto> two{rightsCard("a", "0.9"), rightsCard("b", "0.8")};
    DiscountUtil::handleRightsCards(bill, true, &two);
    // The lower rate wins although its card comes second, and the cards do not add up: 10 x 0.8 =
    // 8, where both together would give 7.2.
    EXPECT_EQ(bill.outDetail[0].discountTotal, Decimal(8));

    // The range lists the goods with another unit.
    for (auto [range, expected] : {std::pair{1LL, "10"}, std::pair{3LL, "9"}}) {
        bill.outDetail.clear();
        addLine("10", "1");
        auto cardWithRange = rightsCard("r", "0.9", range);
        model::PtypeListBean listed;
        listed.ptypeId = QStringLiteral("p1");
        listed.skuId = QStringLiteral("s1");
        // Differs from the line only in the unit, u2 against u1. Under range 1 the line is
        // therefore not one of the listed goods and stays at 10; under range 3 the listed goods
        // are the excluded ones, so the line gets its 0.9 and comes to 9.
        listed.unitId = QStringLiteral("u2");
        cardWithRange.memberEquityValues[0].detailList[0].ptypeList.push_back(listed);
        const std::vector<card::SsCardDto> one{cardWithRange};
        DiscountUtil::handleRightsCards(bill, true, &one);
        EXPECT_EQ(bill.outDetail[0].discountTotal, num(expected)) << range;
    }
}

TEST_F(DiscountStage, CouponMinimumAndRefusals)
{
    // The minimum is inclusive: 100 meets it and 99.99 does not, unless miniCostType is 1, where
    // the same 99.99 passes. A rate of 1, which takes nothing off, and a coupon without card
    // details are refused whatever the total.
    struct Case {
        const char* lineTotal;
        card::SsCardDto coupon;
        bool applied;
    } cases[] = {
        {"100", discountCoupon("0.9", "100", 0), true},
        {"99.99", discountCoupon("0.9", "100", 0), false},
        {"99.99", discountCoupon("0.9", "100", 1), true},
        {"100", discountCoupon("1", "0"), false},
        {"100", [] { auto c = discountCoupon("0.9"); c.cardDetails.clear(); return c; }(), false},
    };
    for (const auto& c : cases) {
        bill.outDetail.clear();
        addLine(c.lineTotal, "1");
        // Stays null unless the stage hands the coupon back as refused, so each case must either
        // report the coupon or leave its entry on the line, not both.
        const card::SsCardDto* reported = nullptr;
        stage.startDiscount(bill, &c.coupon, true, [&](const card::SsCardDto* k) { reported = k; }, nullptr);
        EXPECT_EQ(reported == nullptr, c.applied) << c.lineTotal;
        EXPECT_EQ(bill.outDetail[0].preferentialHelp.contains(QStringLiteral("discountCoupon")), c.applied)
            << c.lineTotal;
    }
}

// The row goes from 100 to 90 and the details share that by 40 and 60 into 36 and 54. The entries
// sit on the details alone, as 40 - 36 = 4 and 60 - 54 = 6; one on the row too would count the 10
// twice.
TEST_F(DiscountStage, ComboDetailsFollowTheRow)
{
    auto& row = addLine("100", "1");
    // Set before the details are added, while the reference from addLine is still good; the checks
    // below go by index for the same reason.
    row.comboRow = true;
    row.comboRowId = QStringLiteral("r1");
    for (const char* scale : {"40", "60"}) {
        auto& d = addLine("0", "1");
        d.comboRowParId = QStringLiteral("r1");
        d.comboShareScale = num(scale);
        d.comboQtyRate = 1;
    }
    const std::vector<card::SsCardDto> cards{rightsCard("rc", "0.9")};
    stage.startDiscount(bill, nullptr, true, {}, &cards);
    EXPECT_EQ(bill.outDetail[0].discountTotal, Decimal(90));
    EXPECT_FALSE(bill.outDetail[0].preferentialHelp.find(Preferential::discountRightsCard));
    EXPECT_EQ(bill.outDetail[1].discountTotal, Decimal(36));
    EXPECT_EQ(bill.outDetail[2].discountTotal, Decimal(54));
    EXPECT_EQ(entryTotal(bill.outDetail[1], Preferential::discountRightsCard), Decimal(4));
    EXPECT_EQ(entryTotal(bill.outDetail[2], Preferential::discountRightsCard), Decimal(6));
}
