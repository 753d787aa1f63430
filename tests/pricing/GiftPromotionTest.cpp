// The gift promotions through the promotion run: same-goods gifts counted
// goods by goods, specified gifts recorded, kept, cut and drawn, and the
// hints of what more would win.
#include "TestSupport.h"
#include "PromotionRunKit.h"

#include <QCoro/QCoroTask>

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
    // The rule text is built at run time, so it sits in a named string that outlives the strategy
    // call below reading it through c_str(). Strategy type 0 carries the scope, 1 the gift kind
    // and 2 the conditions; the tests that narrow the scope later rewrite strategy[0] and count on
    // this order.
    const std::string kind = R"({"type":)" + std::to_string(giftKind) + "}";
    auto p = runkit::promotion(id, type,
                               {runkit::strategy(0, scope), runkit::strategy(1, kind.c_str()),
                                runkit::strategy(2, conditions)},
                               priority);
    return p;
}

// A gift list entry whose pid and name both repeat the ptype id. Coupon gifts are checked by pid
// and goods gifts by ptypeId, so one entry serves both kinds of test.
model::PromotionPtype listedGift(const char* ptype, const char* price)
{
    model::PromotionPtype e = runkit::entry(ptype);
    e.skuId = QString();
    e.retailPrice = runkit::num(price);
    e.pid = QString::fromLatin1(ptype);
    e.ptypeName = QString::fromLatin1(ptype);
    return e;
}

// Key "0" stands for gifts of the same goods and key "1" for gifts from the promotion's list.
// typeWay 1 counts pieces and typeWay 0 counts money: here 3 pieces win 1 gift.
const char* kBuy3Get1 = R"({"0":{"typeWay":1,"conditionList":[{"conditionTotal":3,"preferential":1}]}})";
// Two steps without repetition: a total of 150 has passed 100 and wins 1 gift, with 50 missing to
// the second step, while 250 has passed both and wins 2, not 3.
const char* kAmount100And200 =
    R"({"1":{"typeWay":0,"conditionList":[{"conditionTotal":100,"preferential":1},{"conditionTotal":200,"preferential":2}]}})";

// Gives an empty list both for a line without a hint list and for one whose list is empty, so the
// tests that expect no hints accept either state.
std::vector<QString> hintsOf(const GoodsDetailDto& l)
{
    std::vector<QString> out;
    if (l.promotionHints)
        for (const auto& h : *l.promotionHints)
            out.push_back(h.hints);
    return out;
}

} // namespace

// Adds to the promotion run the pieces the gift tests share: the amount promotion with its two
// listed gifts, the awaited gift choice on the fixture's bill, and a view of the gift lines on it.
class GiftPromotionTest : public runkit::RunTest {
protected:
    // Type 5 adds up the money of all lines in scope, unlike type 3, which counts goods by goods.
    // The two gifts have different prices, 3 and 4, so a wrongly chosen entry also shows in the
    // totals. Gift kind 6 turns the same list into coupons.
    std::shared_ptr<BillPromotionInfoDto> amountGifts(long long giftKind = 1)
    {
        auto p = giftPromotion("A", 5, kAmount100And200, giftKind);
        p->giftPtypeList = {listedGift("g1", "3"), listedGift("g2", "4")};
        return p;
    }
    // Hands out the coroutine without awaiting it. The promotions come in by reference, so the
    // caller keeps the map alive until waitFor has returned; the tests hold it in a local variable
    // for that reason.
    QCoro::Task<bool> PromotionUtilChoose(const pricing::PromotionsById& promotions)
    {
        return pricing::PromotionUtil::chooseSpecifiedGifts(bill, choice, promotions);
    }
    // Both marks are required, because a half-price piece carries promotionGift without gift. The
    // pointers lead into bill.outDetail and may dangle once a run or a choice changes that vector,
    // so fetch them again after each such step.
    std::vector<const GoodsDetailDto*> giftLines() const
    {
        std::vector<const GoodsDetailDto*> out;
        for (const auto& l : bill.outDetail)
            if (l.gift && l.promotionGift)
                out.push_back(&l);
        return out;
    }
};

// X with 4 pieces passes the threshold of 3 and gets one gift line right behind it. Y with 2
// pieces falls short, yet the promotion still claims it and leaves a hint, which keeps the
// promotion of lower priority away from it.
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
    // The gift keeps its value on record: the price of 10 goes into the goods promotion entry as
    // the amount given away, while the promoted total is 0.
    EXPECT_EQ(runkit::entryOf(gift, Preferential::goodsPromotion), runkit::num("10"));
    EXPECT_EQ(gift.promotionId, "C");

    const auto& y = bill.outDetail[2];
    EXPECT_EQ(y.ptypeId, "Y");
    EXPECT_EQ(y.promotionId, "C");
    // The shortfall is the threshold less the pieces on the line: 3 - 2 = 1.0.
    ASSERT_EQ(hintsOf(y), std::vector<QString>{QStringLiteral("再买1.0件,可赠送同商品1件")});
    EXPECT_EQ(y.promotionHints->front().typeName, "赠品");
    EXPECT_FALSE(y.promotionHints->front().showDetail);
    // X has passed the single threshold and the condition does not repeat, so there is nothing
    // more to win and no hint.
    EXPECT_TRUE(hintsOf(bill.outDetail[0]).empty());
    EXPECT_EQ(runkit::entryOf(y, Preferential::goodsPromotion), Decimal(0));
}

// Raises a line from 4 to 6 pieces between two runs, so the gift line of the first run has to be
// adjusted rather than joined by a second one. Without repetition the gift stays at 1. With
// doubleSend, 6 pieces hold the threshold of 3 twice and win 2, and a hint remains because the cap
// of 5 is not reached. A maxTotal of 0 does not mean unlimited: neither gift nor hint appears.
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
        // A fresh bill for each case, otherwise the gift line of the case before would enter the
        // next run as an existing gift.
        bill = {};
        bill.outDetail = {runkit::line("X", "10", "4")};
        auto p = giftPromotion("C", 3, c.conditions);
        reprice({p});
        // Index 0 is still the bought line, since the gift goes behind it. The change goes through
        // onQtyChange instead of a plain assignment so that the line's totals follow the quantity.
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
        // The entry grows with the gifts: 2 pieces at a price of 10 give 20.
        EXPECT_EQ(runkit::entryOf(*gifts[0], Preferential::goodsPromotion), runkit::num(c.gifts) * Decimal(10))
            << c.name;
        EXPECT_EQ(hintsOf(bill.outDetail[0]).size(), c.hinted ? 1u : 0u) << c.name;
    }
}

TEST_F(GiftPromotionTest, SpecifiedGiftsRecordedWithoutTheAutomaticChoice)
{
    // A static switch shared by all tests of the process. The tests of the automatic choice do not
    // set it and need it to be on when they start, so it must not stay off after a test.
    pricing::PromotionHelper::promotionAutomation = false;
    bill.outDetail = {runkit::line("p1", "100", "1"), runkit::line("p2", "50", "1")};
    // 100 + 50 = 150 passes the step of 100 but not that of 200: one gift is won, and the record
    // tells the cashier's side what is still to be chosen.
    reprice({amountGifts()});
    EXPECT_TRUE(giftLines().empty());
    ASSERT_TRUE(bill.promotionGiftRecord && bill.promotionGiftRecord->size() == 1);
    const auto& record = bill.promotionGiftRecord->front();
    EXPECT_EQ(record.promotionId, "A");
    EXPECT_EQ(record.promotionType, 5);
    EXPECT_EQ(record.giftType, 1);
    EXPECT_EQ(record.giftCount, Decimal(1));
    EXPECT_EQ(record.toJson()["giftMaxQty"], 1);
    // The amount is counted over both lines together, so each of them carries the same hint, 200 -
    // 150 = 50.0, and the mark of the promotion. The hint names the 2 gifts of the next step in
    // full, not the one gift extra.
    for (const auto& l : bill.outDetail) {
        ASSERT_EQ(hintsOf(l), std::vector<QString>{QStringLiteral("再买50.0元,可赠送指定赠品2件")});
        EXPECT_TRUE(l.promotionHints->front().showDetail);
        EXPECT_EQ(l.promotionId, "A");
    }
}

// The lines add up to 151, which wins one gift. The scripted draw is an index into the gift list,
// counted from 0.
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
    // The gift already on the bill uses up the one gift won, so nothing is left to draw. If every
    // run drew anew, the customer's gift could change with each edit of the bill.
    reprice({p});
    gifts = giftLines();
    ASSERT_EQ(gifts.size(), 1u);
    EXPECT_EQ(gifts[0]->ptypeId, "g2");
}

// Starts with a gift line of 3 pieces, as if chosen when more had been won. The total of 150 wins
// just 1, so the run has to cut the quantity and then work out the money again for what remains.
TEST_F(GiftPromotionTest, AKeptGiftIsCutToTheNumberWonAndPricedAgain)
{
    pricing::PromotionHelper::promotionAutomation = false;
    auto p = amountGifts();
    // The line is built from the gift entry together with its promotion, and the two marks are set
    // by hand, so that the run meets it as a gift chosen earlier and not as bought goods.
    GoodsDetailDto chosen = p->giftPtypeList[1].changeToGoodsDetailDto(*p);
    chosen.gift = true;
    chosen.promotionGift = true;
    pricing::GoodsQtyUtil::onQtyChange(chosen, Decimal(3));
    bill.outDetail = {runkit::line("p1", "150", "1"), chosen};
    reprice({p});
    const auto gifts = giftLines();
    ASSERT_EQ(gifts.size(), 1u);
    EXPECT_EQ(gifts[0]->unitQty, Decimal(1));
    // Priced again after the cut: one piece at 4, no longer 3 x 4 = 12. The full 4 then moves into
    // the promotion entry and the promoted total is 0.
    EXPECT_EQ(gifts[0]->currencyTotal, runkit::num("4"));
    EXPECT_EQ(gifts[0]->promotedTotal, Decimal(0));
    EXPECT_EQ(runkit::entryOf(*gifts[0], Preferential::goodsPromotion), runkit::num("4"));
}

// Coupons go to the bill's own coupon list instead of becoming goods lines. The second run has a
// draw scripted that would pick g2, so finding g1 again shows that the coupon was kept and not
// drawn anew.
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

// Two amount promotions, each limited to one goods, first win a listed gift and a coupon at 150
// each. At half a piece both lines are worth 75, below 100, so gift line, coupon and records all
// have to go, and the lines must be free for the next promotion.
TEST_F(GiftPromotionTest, FallingBelowTheFirstThresholdTakesEveryGiftAway)
{
    bill.outDetail = {runkit::line("p1", "150", "1"), runkit::line("p2", "150", "1")};
    auto amount = amountGifts();
    // Scope type 1 limits the promotion to its ptypeList. With both promotions scoped to all
    // goods, the one that ran first would claim both lines.
    amount->strategy[0].rule = QStringLiteral(R"({"type":1})");
    amount->ptypeList = {runkit::entry("p1")};
    auto coupons = giftPromotion("K", 5,
                                 R"({"1":{"typeWay":0,"conditionList":[{"conditionTotal":100,"preferential":1}]}})", 6,
                                 0, R"({"type":1})");
    coupons->ptypeList = {runkit::entry("p2")};
    coupons->giftPtypeList = {listedGift("c1", "0")};
    // A threshold of half a piece, so that the reduced lines still satisfy this promotion once the
    // two amount promotions have let go of them.
    auto same = giftPromotion("C", 3,
                              R"({"0":{"typeWay":1,"conditionList":[{"conditionTotal":0.5,"preferential":1}]}})");
    reprice({amount, coupons});
    ASSERT_EQ(giftLines().size(), 1u);
    ASSERT_EQ(bill.giftCouponList.size(), 1u);
    ASSERT_EQ(bill.promotionGiftRecord->size(), 2u);

    // Leaves the gift line alone: its removal has to come from the run, not from a change of its
    // own quantity.
    for (auto& l : bill.outDetail)
        if (!l.gift)
            pricing::GoodsQtyUtil::onQtyChange(l, runkit::num("0.5"));
    reprice({amount, coupons, same});
    EXPECT_TRUE(bill.giftCouponList.empty());
    // The list itself is still there but empty, since the check reads through it.
    EXPECT_TRUE(bill.promotionGiftRecord->empty());
    // The lines stayed candidates: the full count gift served them.
    const auto gifts = giftLines();
    // Two gifts again, but both of the same goods: the listed gift of the first run is gone, and
    // each bought line has its own gift right behind it.
    ASSERT_EQ(gifts.size(), 2u);
    EXPECT_TRUE(gifts[0]->isSameGoodsGift && gifts[1]->isSameGoodsGift);
    EXPECT_EQ(bill.outDetail[0].promotionId, "C");
    EXPECT_EQ(bill.outDetail[1].ptypeId, "p1");
}

// The cashier's choice of the specified gifts won, through the awaited
// gift choice, and what the next repricing does with it.
TEST_F(GiftPromotionTest, TheCashierChoosesUpToTheGiftsWon)
{
    // With the automatic choice off, the first run records what was won and puts no gift on the
    // bill. p9 lies outside the scope and stands last, so the place of the gift shows whether it
    // follows its promotion or just the end of the bill.
    pricing::PromotionHelper::promotionAutomation = false;
    bill.outDetail = {runkit::line("p1", "150", "1"), runkit::line("p9", "1", "1")};
    auto p = amountGifts();
    p->strategy[0].rule = QStringLiteral(R"({"type":1})");
    p->ptypeList = {runkit::entry("p1")};
    reprice({p});
    const pricing::PromotionsById promotions{{p->id, p}};

    // Asks for 3 although 1 is won. The pick points into the promotion's own gift list, so that
    // list must not be rebuilt while the answer is in use.
    choice.answer = std::vector<pricing::GiftPick>{{&p->giftPtypeList[1], runkit::num("3")}};
    // True means that the choice put something on the bill. The question carried the number still
    // open, 1, and the surplus picked above it is dropped.
    EXPECT_TRUE(testsupport::waitFor(PromotionUtilChoose(promotions)));
    ASSERT_EQ(choice.asks.size(), 1u);
    EXPECT_EQ(choice.asks[0].count, Decimal(1));
    EXPECT_EQ(choice.asks[0].giftKind, 1);
    ASSERT_EQ(bill.outDetail.size(), 3u);
    EXPECT_EQ(bill.outDetail[1].ptypeId, "g2"); // behind the promotion's line
    EXPECT_EQ(bill.outDetail[1].unitQty, Decimal(1));
    EXPECT_EQ(bill.outDetail[1].promotedTotal, Decimal(0));

    // Repricing keeps the choice; with nothing left to choose nobody is asked.
    reprice({p});
    ASSERT_EQ(giftLines().size(), 1u);
    EXPECT_EQ(giftLines()[0]->ptypeId, "g2");
    // The kept gift fills the number won, so the choice ends before asking and the count of
    // questions stays at 1.
    EXPECT_FALSE(testsupport::waitFor(PromotionUtilChoose(promotions)));
    EXPECT_EQ(choice.asks.size(), 1u);
}

// Whatever the cashier answers, false has to mean that the bill has no new gift. None of the cases
// changes the bill, so they share one run and need no reset between them.
TEST_F(GiftPromotionTest, AnswersThatPutNothingOnTheBill)
{
    pricing::PromotionHelper::promotionAutomation = false;
    bill.outDetail = {runkit::line("p1", "150", "1")};
    auto p = amountGifts();
    reprice({p});
    const pricing::PromotionsById promotions{{p->id, p}};
    // Has the same id and price as the first listed gift but is a separate object. It is turned
    // away all the same, so a pick counts by being an entry of the list, not by looking like one.
    model::PromotionPtype elsewhere = listedGift("g1", "3");
    const struct {
        const char* name;
        std::optional<std::vector<pricing::GiftPick>> answer;
    } cases[] = {
        {"cancelled", std::nullopt},
        {"nothing picked", std::vector<pricing::GiftPick>{}},
        {"an entry of no gift list", std::vector<pricing::GiftPick>{{&elsewhere, Decimal(1)}}},
        {"a quantity of 0", std::vector<pricing::GiftPick>{{&p->giftPtypeList[0], Decimal(0)}}},
    };
    for (const auto& c : cases) {
        choice.answer = c.answer;
        EXPECT_FALSE(testsupport::waitFor(PromotionUtilChoose(promotions))) << c.name;
        EXPECT_TRUE(giftLines().empty()) << c.name;
    }
}

// 250 wins 2 coupons, chosen one at a time. The second question offers 2 - 1 = 1, and the same
// coupon picked twice ends as one entry of quantity 2, which the next run keeps as it is.
TEST_F(GiftPromotionTest, ChosenCouponsAddUp)
{
    pricing::PromotionHelper::promotionAutomation = false;
    bill.outDetail = {runkit::line("p1", "250", "1")};
    auto p = amountGifts(6);
    reprice({p});
    const pricing::PromotionsById promotions{{p->id, p}};
    choice.answer = std::vector<pricing::GiftPick>{{&p->giftPtypeList[0], Decimal(1)}};
    EXPECT_TRUE(testsupport::waitFor(PromotionUtilChoose(promotions)));
    EXPECT_EQ(choice.asks.back().count, Decimal(2));
    EXPECT_EQ(choice.asks.back().giftKind, 6);
    EXPECT_TRUE(testsupport::waitFor(PromotionUtilChoose(promotions)));
    EXPECT_EQ(choice.asks.back().count, Decimal(1));
    ASSERT_EQ(bill.giftCouponList.size(), 1u);
    EXPECT_EQ(bill.giftCouponList[0].unitQty, Decimal(2));
    reprice({p});
    ASSERT_EQ(bill.giftCouponList.size(), 1u);
    EXPECT_EQ(bill.giftCouponList[0].unitQty, Decimal(2));
}

// A combo is one row plus detail lines that point to it by comboRowParId. Its gift needs a full
// copy of that group under a row id of its own; with the old id the details of both rows could not
// be told apart. The second run has to find the gift combo and leave the bill at 7 lines.
TEST_F(GiftPromotionTest, AComboGetsAGiftComboWithItsOwnDetails)
{
    auto row = runkit::line("combo", "20", "3");
    row.comboRow = true;
    row.comboId = QStringLiteral("C");
    row.comboRowId = QStringLiteral("R");
    bill.outDetail = {row};
    for (const char* scale : {"40", "60"}) {
        auto d = runkit::line(scale, "0", "3");
        d.comboId = QStringLiteral("C");
        d.comboRowParId = QStringLiteral("R");
        d.comboShareScale = runkit::num(scale);
        d.comboQtyRate = 1;
        // Splits the row's total of 20 x 3 = 60 by share: 40 percent gives 24 and 60 percent gives
        // 36. The details have a price of 0 until this sets their total.
        pricing::GoodsTotalUtil::onCurrencyTotalChange(d, runkit::num(scale) * runkit::num("0.6"));
        bill.outDetail.push_back(d);
    }
    bill.outDetail.push_back(runkit::line("after", "1", "1"));
    auto p = giftPromotion("C3", 3, kBuy3Get1);
    p->strategy[0].rule = QStringLiteral(R"({"type":1})");
    p->ptypeList = {runkit::entry("combo")};
    for (int run = 0; run < 2; ++run) {
        reprice({p});
        ASSERT_EQ(bill.outDetail.size(), 7u) << run;
        const auto& gift = bill.outDetail[3];
        EXPECT_TRUE(gift.comboRow && gift.gift && gift.isSameGoodsGift) << run;
        EXPECT_NE(gift.comboRowId, "R") << run;
        EXPECT_EQ(gift.unitQty, Decimal(1)) << run;
        EXPECT_EQ(gift.promotedTotal, Decimal(0)) << run;
        // The gift is a single combo worth 20, shared as 40 percent = 8.00 and 60 percent = 12.00.
        // Each detail records its own share as given away.
        const char* shares[] = {"8.00", "12.00"};
        for (size_t i = 0; i < 2; ++i) {
            const auto& d = bill.outDetail[4 + i];
            EXPECT_EQ(d.comboRowParId, gift.comboRowId) << run << i;
            EXPECT_EQ(d.unitQty, Decimal(1)) << run << i;
            EXPECT_EQ(d.promotedTotal, Decimal(0)) << run << i;
            EXPECT_EQ(runkit::entryOf(d, Preferential::goodsPromotion), runkit::num(shares[i])) << run << i;
        }
        EXPECT_EQ(bill.outDetail[6].ptypeId, "after") << run;
    }
}

// X stands on two separate lines that count as one goods. Each goods passes the steps on its own
// and the wins are added up; all 7 pieces counted together would pass the upper step once and win
// only 2.
TEST_F(GiftPromotionTest, SpecifiedGiftsCountedGoodsByGoods)
{
    pricing::PromotionHelper::promotionAutomation = false;
    bill.outDetail = {runkit::line("X", "1", "2"), runkit::line("Y", "1", "3"), runkit::line("Z", "1", "1"),
                      runkit::line("X", "1", "1")};
    auto p = giftPromotion("P", 3, R"({"1":{"typeWay":1,"conditionList":[{"conditionTotal":2,"preferential":1},
                                                                          {"conditionTotal":3,"preferential":2}]}})");
    p->giftPtypeList = {listedGift("g1", "3")};
    reprice({p});
    ASSERT_TRUE(bill.promotionGiftRecord && bill.promotionGiftRecord->size() == 1);
    EXPECT_EQ(bill.promotionGiftRecord->front().giftCount, Decimal(4)); // X 3 pieces: 2, Y: 2, Z: none
    EXPECT_TRUE(hintsOf(bill.outDetail[0]).empty());
    // Z is measured against the first step: 2 - 1 = 1 more piece. X has reached the upper step and
    // gets no hint.
    EXPECT_EQ(hintsOf(bill.outDetail[2]), std::vector<QString>{QStringLiteral("再买1.0件,可赠送指定赠品1件")});
    for (const auto& l : bill.outDetail)
        EXPECT_EQ(l.promotionId, "P") << l.ptypeId.toStdString();
}

// A line is left out when three things meet: the member is valid, the line has a rights card
// discount, and the promotion does not join with member rights. The other cases lift one condition
// each and get their gift.
TEST_F(GiftPromotionTest, ARightsCardLineCountsOnlyWhereMemberRightsJoin)
{
    const struct {
        bool validVip;
        bool vipRights;
        bool rightsCard;
        bool gift;
    } cases[] = {
        {true, false, true, false},
        {true, true, true, true},
        {true, false, false, true},
        {false, false, true, true},
    };
    for (const auto& c : cases) {
        bill = {};
        auto l = runkit::line("X", "10", "1");
        if (c.rightsCard) {
            // Writes the rights card entry straight into the line's preferentials, as a
            // stand-alone mark; the amount of 1 is not what decides the case.
            model::PreferentialDto e;
            e.total = runkit::num("1");
            l.preferentialHelp.set(Preferential::discountRightsCard, e);
        }
        bill.outDetail = {l};
        auto p = giftPromotion("C", 3, R"({"0":{"typeWay":1,"conditionList":[{"conditionTotal":1,"preferential":1}]}})");
        p->vipRights = c.vipRights;
        member.isValidVip = c.validVip;
        // No discount stage: the rights card entry stays as set.
        pricing::PromotionUtil::startPromotion(bill, member, choice, {p}, runkit::noon());
        EXPECT_EQ(giftLines().size(), c.gift ? 1u : 0u) << c.validVip << c.vipRights << c.rightsCard;
    }
}
