// The order reduction through the promotion run: thresholds by amount or
// pieces, amount off or rate, its sharing over the lines and its bill hint.
#include "PromotionRunKit.h"

using core::Decimal;
using model::BillPromotionInfoDto;
using model::GoodsDetailDto;
using model::Preferential;

namespace {

// The second and third strategies carry what a case varies: whether the threshold counts money or
// pieces, and the reductions themselves. The priority only matters when several promotions run
// together.
std::shared_ptr<BillPromotionInfoDto> orderReduction(const char* id, const char* measure, const char* rule,
                                                     long long priority = 0)
{
    return runkit::promotion(id, 1,
                             {runkit::strategy(0, R"({"type":0})"), runkit::strategy(1, measure),
                              runkit::strategy(2, rule)},
                             priority);
}

const char* kByAmount = R"({"type":0})";
const char* kByPieces = R"({"type":1})";
// The steps replace each other and do not add up: 250 reaches both thresholds and gets 30 off, not
// 40.
const char* kTenAndThirty =
    R"({"type":0,"conditionList":[{"conditionTotal":100,"preferential":10},{"conditionTotal":200,"preferential":30}]})";

// Adds up what the lines carry. A line without an entry adds nothing, so a bill with no reduction
// gives 0.
Decimal reductionOf(const model::GoodsBillDto& bill)
{
    Decimal sum;
    for (const auto& l : bill.outDetail)
        if (const auto* e = l.preferentialHelp.find(Preferential::billPromotion))
            sum += e->total;
    return sum;
}

} // namespace

class OrderReductionTest : public runkit::RunTest {};

TEST_F(OrderReductionTest, ThresholdsReductionsAndHints)
{
    const struct {
        const char* name;
        std::vector<GoodsDetailDto> lines;
        const char* measure;
        const char* rule;
        const char* reduction;
        const char* hint; // "" for none
    } cases[] = {
        {"150.00 reaches 100", {runkit::line("p1", "100", "1"), runkit::line("p2", "50", "1")}, kByAmount, kTenAndThirty, "10",
         "再买50.0元,可减30元"},
        {"250.00 reaches 200", {runkit::line("p1", "200", "1"), runkit::line("p2", "50", "1")}, kByAmount, kTenAndThirty, "30", ""},
        {"rate 0.9 on 150.00", {runkit::line("p1", "150", "1")}, kByAmount,
         R"({"type":1,"conditionList":[{"conditionTotal":100,"preferential":0.9}]})", "15.00", ""},
        {"rate below its threshold", {runkit::line("p1", "50", "1")}, kByAmount,
         R"({"type":1,"conditionList":[{"conditionTotal":100,"preferential":0.9}]})", "0", "再买50.0元,可享0.9折"},
        {"pieces short of 3", {runkit::line("p1", "10", "2")}, kByPieces,
         R"({"type":0,"conditionList":[{"conditionTotal":3,"preferential":20}]})", "0", "再买1.0件,可减20元"},
        {"reduction above the amount", {runkit::line("p1", "10", "3")}, kByAmount,
         R"({"type":0,"conditionList":[{"conditionTotal":10,"preferential":50}]})", "30.00", ""},
    };
    for (const auto& c : cases) {
        // Starts from a fresh bill, so hints and entries of the case before cannot reach this one.
        bill = {};
        bill.outDetail = c.lines;
        reprice({orderReduction("R", c.measure, c.rule)});
        EXPECT_EQ(reductionOf(bill), runkit::num(c.reduction)) << c.name;
        Decimal promoted;
        Decimal before;
        for (const auto& l : bill.outDetail) {
            promoted += l.promotedTotal;
            before += l.discountTotal;
        }
        // The line totals must fall by just what the entries say: 150 before and 10 off leave 140,
        // however the 10 was split.
        EXPECT_EQ(promoted, before - runkit::num(c.reduction)) << c.name;
        if (*c.hint) {
            // Stops here if the single hint is missing, since front() below needs one.
            ASSERT_TRUE(bill.promotionHints && bill.promotionHints->size() == 1) << c.name;
            const auto& h = bill.promotionHints->front();
            EXPECT_EQ(h.hints, QString::fromUtf8(c.hint)) << c.name;
            EXPECT_EQ(h.typeName, "订单满减") << c.name;
            EXPECT_EQ(h.promotionId, "R") << c.name;
            EXPECT_FALSE(h.showDetail) << c.name;
        } else {
            // No hint may show as an absent list or as an empty one; both are accepted.
            EXPECT_FALSE(bill.promotionHints && !bill.promotionHints->empty()) << c.name;
        }
        // The reduction is kept on the lines only. An entry on the bill as well would record the
        // same money twice.
        EXPECT_FALSE(bill.preferentialHelp.find(Preferential::billPromotion)) << c.name;
    }
}

TEST_F(OrderReductionTest, SharedByPromotedTotalsSmallestFirst)
{
    bill.outDetail = {runkit::line("p1", "100", "1"), runkit::line("p2", "50", "1")};
    reprice({orderReduction("R", kByAmount, kTenAndThirty)});
    ASSERT_EQ(bill.outDetail.size(), 2u);
    // The smaller line is worked out first: 10 times 50 over 150 is 3.33 after rounding. The
    // larger line then takes the remaining 6.67, so the shares add up to exactly 10.
    EXPECT_EQ(runkit::entryOf(bill.outDetail[1], Preferential::billPromotion), runkit::num("3.33"));
    EXPECT_EQ(runkit::entryOf(bill.outDetail[0], Preferential::billPromotion), runkit::num("6.67"));
    EXPECT_EQ(bill.outDetail[0].promotedTotal, runkit::num("93.33"));
    EXPECT_EQ(bill.outDetail[0].preferentialHelp.find(Preferential::billPromotion)->typeId, "R");
    // A rerun undoes the last one first: the same shares again.
    reprice({orderReduction("R", kByAmount, kTenAndThirty)});
    EXPECT_EQ(bill.outDetail[0].promotedTotal, runkit::num("93.33"));
    // Had the first run not been undone, the lines would now carry more than 10.
    EXPECT_EQ(reductionOf(bill), runkit::num("10"));
}

TEST_F(OrderReductionTest, ANegativeLineCountsPiecesOnlyAndIsConsumed)
{
    // Priced at -5 for one piece. It lifts the count to the 2 pieces both promotions ask for, but
    // gets no share of the reduction.
    GoodsDetailDto back = runkit::line("p3", "-5", "1");
    bill.outDetail = {runkit::line("p1", "10", "1"), back};
    auto first = orderReduction("first", kByPieces,
                                R"({"type":0,"conditionList":[{"conditionTotal":2,"preferential":4}]})", 5);
    // Were any line left, the second would hint at it.
    auto second = orderReduction("second", kByPieces,
                                 R"({"type":0,"conditionList":[{"conditionTotal":2,"preferential":1}]})", 1);
    // Passed in reverse, so the priority and not the list order has to put first (5) ahead of
    // second (1).
    reprice({second, first});
    // The full 4 lands on the positive line. The negative one reads as -1 below, not as a share of
    // 0, and its total stays at -5.
    EXPECT_EQ(runkit::entryOf(bill.outDetail[0], Preferential::billPromotion), runkit::num("4"));
    EXPECT_EQ(runkit::entryOf(bill.outDetail[1], Preferential::billPromotion), Decimal(-1));
    EXPECT_EQ(bill.outDetail[1].promotedTotal, runkit::num("-5"));
    // A leftover line would be one piece, short of the 2 that second needs, and would bring up a
    // hint. None appears, so the negative line was used up too.
    EXPECT_FALSE(bill.promotionHints && !bill.promotionHints->empty());
}

TEST_F(OrderReductionTest, PointsFollowTheGoodsPromotion)
{
    auto special = runkit::promotion(
        "S", 0, {runkit::strategy(0, R"({"type":1})"), runkit::strategy(1, R"({"type":0})")});
    special->ptypeList = {runkit::entry("p1", "90")};
    // Goods under this promotion earn no points, and the order promotion must not turn that back
    // on for them.
    special->calIntegral = false;
    for (const bool orderPoints : {true, false}) {
        bill = {};
        bill.outDetail = {runkit::line("p1", "100", "1"), runkit::line("p2", "100", "1")};
        auto order = orderReduction("R", kByAmount, kTenAndThirty);
        order->calIntegral = orderPoints;
        reprice({special, order});
        EXPECT_FALSE(bill.outDetail[0].calIntegral) << orderPoints;
        // p2 has no goods promotion, so the order promotion's own setting decides for it.
        EXPECT_EQ(bill.outDetail[1].calIntegral, orderPoints) << orderPoints;
        // The goods promotion brings p1 to 90 first, so 190 is judged and 10 comes off. At the
        // full 200 it would have been 30.
        EXPECT_EQ(reductionOf(bill), runkit::num("10")) << orderPoints;
    }
}

TEST_F(OrderReductionTest, LinesThatMayNotJoinAnOrderPromotion)
{
    auto noOrder = runkit::promotion("S", 0, {runkit::strategy(0, R"({"type":1})"), runkit::strategy(1, R"({"type":0})")});
    noOrder->ptypeList = {runkit::entry("p1", "90")};
    // Bars the lines this promotion prices from any order promotion, which keeps p1 out below.
    noOrder->joinOrder = false;
    GoodsDetailDto manual = runkit::line("p2", "100", "1");
    manual.manualPrice = true;
    GoodsDetailDto gift = runkit::line("p3", "100", "1");
    gift.gift = true;
    bill.outDetail = {runkit::line("p1", "100", "1"), manual, gift, runkit::line("p4", "100", "1")};
    reprice({noOrder, orderReduction("R", kByAmount, kTenAndThirty)});
    EXPECT_EQ(runkit::entryOf(bill.outDetail[0], Preferential::billPromotion), Decimal(-1));
    EXPECT_EQ(runkit::entryOf(bill.outDetail[1], Preferential::billPromotion), Decimal(-1));
    EXPECT_EQ(runkit::entryOf(bill.outDetail[2], Preferential::billPromotion), Decimal(-1));
    // Only p4 counts, so its 100 reaches the first step and it takes the whole 10. If the manual
    // line or the gift counted as well, the total would reach 200 and the reduction would be 30.
    EXPECT_EQ(runkit::entryOf(bill.outDetail[3], Preferential::billPromotion), runkit::num("10"));
}
