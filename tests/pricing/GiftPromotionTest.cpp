// The gift promotions through the promotion run: same-goods gifts counted
// goods by goods, specified gifts recorded, kept, cut and drawn, and the
// hints of what more would win.
#include "PromotionRunKit.h"

using core::Decimal;
using model::BillPromotionInfoDto;
using model::GoodsDetailDto;
using model::Preferential;

namespace {

// Scope all goods; gift kind 1 (goods) or 6 (coupons); the condition object.
std::shared_ptr<BillPromotionInfoDto> giftPromotion(const char* id, long long type, const char* conditions,
                                                    long long giftKind = 1, long long priority = 0,
                                                    const char* scope = R"({"type":0})")
{
    const std::string kind = R"({"type":)" + std::to_string(giftKind) + "}";
    auto p = runkit::promotion(id, type,
                               {runkit::strategy(0, scope), runkit::strategy(1, kind.c_str()),
                                runkit::strategy(2, conditions)},
                               priority);
    return p;
}

model::PromotionPtype listedGift(const char* ptype, const char* price)
{
    model::PromotionPtype e = runkit::entry(ptype);
    e.skuId = QString();
    e.retailPrice = runkit::num(price);
    e.pid = QString::fromLatin1(ptype);
    e.ptypeName = QString::fromLatin1(ptype);
    return e;
}

const char* kBuy3Get1 = R"({"0":{"typeWay":1,"conditionList":[{"conditionTotal":3,"preferential":1}]}})";
const char* kAmount100And200 =
    R"({"1":{"typeWay":0,"conditionList":[{"conditionTotal":100,"preferential":1},{"conditionTotal":200,"preferential":2}]}})";

std::vector<QString> hintsOf(const GoodsDetailDto& l)
{
    std::vector<QString> out;
    if (l.promotionHints)
        for (const auto& h : *l.promotionHints)
            out.push_back(h.hints);
    return out;
}

} // namespace

class GiftPromotionTest : public runkit::RunTest {
protected:
    std::shared_ptr<BillPromotionInfoDto> amountGifts(long long giftKind = 1)
    {
        auto p = giftPromotion("A", 5, kAmount100And200, giftKind);
        p->giftPtypeList = {listedGift("g1", "3"), listedGift("g2", "4")};
        return p;
    }
    std::vector<const GoodsDetailDto*> giftLines() const
    {
        std::vector<const GoodsDetailDto*> out;
        for (const auto& l : bill.outDetail)
            if (l.gift && l.promotionGift)
                out.push_back(&l);
        return out;
    }
};

TEST_F(GiftPromotionTest, BuyThreeGetOnePerGoods)
{
    bill.outDetail = {runkit::line("X", "10", "4"), runkit::line("Y", "5", "2")};
    // Were Y left a candidate, this later promotion would give it a gift.
    auto buy2 = giftPromotion("B", 3, R"({"0":{"typeWay":1,"conditionList":[{"conditionTotal":2,"preferential":1}]}})",
                              1, 1);
    reprice({giftPromotion("C", 3, kBuy3Get1, 1, 5), buy2});
    ASSERT_EQ(bill.outDetail.size(), 3u);
    const auto& gift = bill.outDetail[1];
    EXPECT_EQ(gift.ptypeId, "X");
    EXPECT_TRUE(gift.gift && gift.promotionGift && gift.isSameGoodsGift);
    EXPECT_EQ(gift.unitQty, Decimal(1));
    EXPECT_EQ(gift.promotedTotal, Decimal(0));
    EXPECT_EQ(runkit::entryOf(gift, Preferential::goodsPromotion), runkit::num("10"));
    EXPECT_EQ(gift.promotionId, "C");

    const auto& y = bill.outDetail[2];
    EXPECT_EQ(y.ptypeId, "Y");
    EXPECT_EQ(y.promotionId, "C");
    ASSERT_EQ(hintsOf(y), std::vector<QString>{QStringLiteral("再买1.0件,可赠送同商品1件")});
    EXPECT_EQ(y.promotionHints->front().typeName, "赠品");
    EXPECT_FALSE(y.promotionHints->front().showDetail);
    EXPECT_TRUE(hintsOf(bill.outDetail[0]).empty());
    EXPECT_EQ(runkit::entryOf(y, Preferential::goodsPromotion), Decimal(0));
}

TEST_F(GiftPromotionTest, SameGoodsGiftFollowsTheQuantity)
{
    const struct {
        const char* name;
        const char* conditions;
        const char* gifts; // "" for no gift line
        bool hinted;
    } cases[] = {
        {"thresholds 3 -> 1 only", kBuy3Get1, "1", false},
        {"repeating, cap 5",
         R"({"0":{"typeWay":1,"doubleSend":true,"maxTotal":5,"conditionList":[{"conditionTotal":3,"preferential":1}]}})",
         "2", true},
        {"repeating without a cap",
         R"({"0":{"typeWay":1,"doubleSend":true,"maxTotal":0,"conditionList":[{"conditionTotal":3,"preferential":1}]}})",
         "", false},
    };
    for (const auto& c : cases) {
        bill = {};
        bill.outDetail = {runkit::line("X", "10", "4")};
        auto p = giftPromotion("C", 3, c.conditions);
        reprice({p});
        pricing::GoodsQtyUtil::onQtyChange(bill.outDetail[0], runkit::num("6"));
        reprice({p});
        const auto gifts = giftLines();
        if (!*c.gifts) {
            EXPECT_TRUE(gifts.empty()) << c.name;
            EXPECT_TRUE(hintsOf(bill.outDetail[0]).empty()) << c.name;
            continue;
        }
        ASSERT_EQ(gifts.size(), 1u) << c.name;
        EXPECT_EQ(gifts[0]->unitQty, runkit::num(c.gifts)) << c.name;
        EXPECT_EQ(runkit::entryOf(*gifts[0], Preferential::goodsPromotion), runkit::num(c.gifts) * Decimal(10))
            << c.name;
        EXPECT_EQ(hintsOf(bill.outDetail[0]).size(), c.hinted ? 1u : 0u) << c.name;
    }
}

TEST_F(GiftPromotionTest, SpecifiedGiftsRecordedWithoutTheAutomaticChoice)
{
    pricing::PromotionHelper::promotionAutomation = false;
    bill.outDetail = {runkit::line("p1", "100", "1"), runkit::line("p2", "50", "1")};
    reprice({amountGifts()});
    EXPECT_TRUE(giftLines().empty());
    ASSERT_TRUE(bill.promotionGiftRecord && bill.promotionGiftRecord->size() == 1);
    const auto& record = bill.promotionGiftRecord->front();
    EXPECT_EQ(record.promotionId, "A");
    EXPECT_EQ(record.promotionType, 5);
    EXPECT_EQ(record.giftType, 1);
    EXPECT_EQ(record.giftCount, Decimal(1));
    EXPECT_EQ(record.toJson()["giftMaxQty"], 1);
    for (const auto& l : bill.outDetail) {
        ASSERT_EQ(hintsOf(l), std::vector<QString>{QStringLiteral("再买50.0元,可赠送指定赠品2件")});
        EXPECT_TRUE(l.promotionHints->front().showDetail);
        EXPECT_EQ(l.promotionId, "A");
    }
}

TEST_F(GiftPromotionTest, TheAutomaticChoiceDrawsOnceAndKeepsItsGift)
{
    bill.outDetail = {runkit::line("p1", "100", "1"), runkit::line("p2", "50", "1"), runkit::line("p3", "1", "1")};
    auto p = amountGifts();
    p->giftPtypeList.front().pid = QStringLiteral("g1");
    choice.draws = {1}; // the second entry of the gift list
    reprice({p});
    auto gifts = giftLines();
    ASSERT_EQ(gifts.size(), 1u);
    EXPECT_EQ(gifts[0]->ptypeId, "g2");
    EXPECT_EQ(gifts[0]->unitQty, Decimal(1));
    EXPECT_EQ(gifts[0]->promotedTotal, Decimal(0));
    EXPECT_EQ(bill.outDetail.back().ptypeId, "g2"); // behind the promotion's last line
    choice.draws = {0}; // another draw would take the first entry
    reprice({p});
    gifts = giftLines();
    ASSERT_EQ(gifts.size(), 1u);
    EXPECT_EQ(gifts[0]->ptypeId, "g2");
}

TEST_F(GiftPromotionTest, AKeptGiftIsCutToTheNumberWonAndPricedAgain)
{
    pricing::PromotionHelper::promotionAutomation = false;
    auto p = amountGifts();
    GoodsDetailDto chosen = p->giftPtypeList[1].changeToGoodsDetailDto(*p);
    chosen.gift = true;
    chosen.promotionGift = true;
    pricing::GoodsQtyUtil::onQtyChange(chosen, Decimal(3));
    bill.outDetail = {runkit::line("p1", "150", "1"), chosen};
    reprice({p});
    const auto gifts = giftLines();
    ASSERT_EQ(gifts.size(), 1u);
    EXPECT_EQ(gifts[0]->unitQty, Decimal(1));
    EXPECT_EQ(gifts[0]->currencyTotal, runkit::num("4"));
    EXPECT_EQ(gifts[0]->promotedTotal, Decimal(0));
    EXPECT_EQ(runkit::entryOf(*gifts[0], Preferential::goodsPromotion), runkit::num("4"));
}

TEST_F(GiftPromotionTest, CouponGiftsAreDrawnAndKept)
{
    bill.outDetail = {runkit::line("p1", "150", "1")};
    auto p = amountGifts(6);
    reprice({p});
    ASSERT_EQ(bill.giftCouponList.size(), 1u);
    EXPECT_EQ(bill.giftCouponList[0].pid, "g1");
    EXPECT_EQ(bill.giftCouponList[0].unitQty, Decimal(1));
    EXPECT_EQ(bill.promotionGiftRecord->front().giftType, 6);
    choice.draws = {1};
    reprice({p});
    ASSERT_EQ(bill.giftCouponList.size(), 1u);
    EXPECT_EQ(bill.giftCouponList[0].pid, "g1");
}

TEST_F(GiftPromotionTest, FallingBelowTheFirstThresholdTakesEveryGiftAway)
{
    bill.outDetail = {runkit::line("p1", "150", "1"), runkit::line("p2", "150", "1")};
    auto amount = amountGifts();
    amount->strategy[0].rule = QStringLiteral(R"({"type":1})");
    amount->ptypeList = {runkit::entry("p1")};
    auto coupons = giftPromotion("K", 5,
                                 R"({"1":{"typeWay":0,"conditionList":[{"conditionTotal":100,"preferential":1}]}})", 6,
                                 0, R"({"type":1})");
    coupons->ptypeList = {runkit::entry("p2")};
    coupons->giftPtypeList = {listedGift("c1", "0")};
    auto same = giftPromotion("C", 3,
                              R"({"0":{"typeWay":1,"conditionList":[{"conditionTotal":0.5,"preferential":1}]}})");
    reprice({amount, coupons});
    ASSERT_EQ(giftLines().size(), 1u);
    ASSERT_EQ(bill.giftCouponList.size(), 1u);
    ASSERT_EQ(bill.promotionGiftRecord->size(), 2u);

    for (auto& l : bill.outDetail)
        if (!l.gift)
            pricing::GoodsQtyUtil::onQtyChange(l, runkit::num("0.5"));
    reprice({amount, coupons, same});
    EXPECT_TRUE(bill.giftCouponList.empty());
    EXPECT_TRUE(bill.promotionGiftRecord->empty());
    // The lines stayed candidates: the full count gift served them.
    const auto gifts = giftLines();
    ASSERT_EQ(gifts.size(), 2u);
    EXPECT_TRUE(gifts[0]->isSameGoodsGift && gifts[1]->isSameGoodsGift);
    EXPECT_EQ(bill.outDetail[0].promotionId, "C");
    EXPECT_EQ(bill.outDetail[1].ptypeId, "p1");
}
