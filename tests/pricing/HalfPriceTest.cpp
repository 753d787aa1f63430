/*
 * Runs the half-price handler on small bills and checks which single piece is halved, how it is
 * split off and what happens on a rerun. The fixture's reprice takes a bill through the discount
 * stage, collects the lines and last run's half-price pieces, clears the old marks and then calls
 * the handler. Its result is the number of lines left for later promotions. The changed bill stays
 * in the fixture, so calling reprice again tests that a second run gives the same outcome.
 */
#include "pricing/promotion/HalfPricePromotionHandler.h"

#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"

#include <gtest/gtest.h>

using core::Decimal;
using model::BillPromotionInfoDto;
using model::GoodsDetailDto;
using model::Preferential;
using pricing::HalfPricePromotionHandler;
using pricing::PromotionLines;

namespace {

Decimal halfNum(const char* text) { return *Decimal::parse(text); }

// Returns the line's own price, so member prices have no effect and the expected values can be
// worked out from the price given: 10 halves to 5.
Decimal halfMemberPrice(const GoodsDetailDto& line, bool) { return line.currencyPrice; }

// Type 2 is what reprice looks for when it collects the half-price pieces of the run before. A
// scope is the sole strategy here: no conditions are needed, as the second piece at half price is
// the whole rule.
std::shared_ptr<BillPromotionInfoDto> halfPromotion(const char* id, long long priority = 0, const char* scope = R"({"type":0})")
{
    auto p = std::make_shared<BillPromotionInfoDto>();
    p->id = QString::fromLatin1(id);
    p->promotionType = 2;
    p->priority = priority;
    model::StrategyBean s;
    s.strategyType = 0;
    s.rule = QString::fromLatin1(scope);
    p->strategy = {s};
    return p;
}

// The price has to be set before onQtyChange, which works out the totals from it. All lines share
// the unit u1, and a promotion that lists its goods must name the same unit.
GoodsDetailDto halfLine(const char* ptype, const char* price, const char* qty)
{
    GoodsDetailDto l;
    l.ptypeId = QString::fromLatin1(ptype);
    l.unitId = QStringLiteral("u1");
    l.currencyPrice = halfNum(price);
    pricing::GoodsQtyUtil::onQtyChange(l, halfNum(qty));
    return l;
}

} // namespace

class HalfPriceTest : public ::testing::Test {
protected:
    // The display configuration and its setting source are static, so they are set to defaults
    // before each test and reset afterwards, or they would leak into other tests.
    void SetUp() override
    {
        pricing::DecimalDisplayHelper::setConfig(settings::SystemConfigDto{});
        pricing::DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
    }
    void TearDown() override { pricing::DecimalDisplayHelper::reset(); }

    // One repricing as the goods pass makes it: the discount stage, last
    // run's half-price lines noted and every line's promotion marks cleared,
    // then the half-price promotions. The candidates left.
    size_t reprice(std::vector<pricing::PromotionRef> promotions = {halfPromotion("H")})
    {
        stage.startDiscount(bill, nullptr, false, {}, nullptr);
        // The three collections below hold pointers to the lines in here, so they are of use just
        // within one call and are built anew on each run.
        PromotionLines lines(bill);
        pricing::LineList existed, candidates;
        pricing::ComboDetailMap details;
        for (auto& l : lines.goods) {
            const bool detail = pricing::GoodsTool::isComboDetail(l);
            // Combo details are filed under the id of their row and never become candidates: they
            // follow what happens to the row.
            if (detail)
                details[l.comboRowParId].push_back(&l);
            else if (l.promotionGift && l.promotionType == 2)
                existed.push_back(&l);
            // Must come after the check above, which reads the promotion type and the gift mark
            // that this clears. In the other order no half-price piece of the last run would be
            // found.
            pricing::PromotionUtil::cleanGoodsPromotion(l);
            if (!detail)
                candidates.push_back(&l);
        }
        HalfPricePromotionHandler handler(std::move(promotions), lines, false, details, halfMemberPrice, existed);
        return handler.handle(candidates).size();
    }

    // Gives -1 when there is no entry, so a missing entry cannot pass for an entry of 0.
    static Decimal entryOf(const GoodsDetailDto& l)
    {
        const auto* e = l.preferentialHelp.find(Preferential::goodsPromotion);
        return e ? e->total : Decimal(-1);
    }

    model::GoodsBillDto bill;
    pricing::DiscountUtil stage{halfMemberPrice};
};

// Two pieces at 10 become a line of one at 10 and a line of one at 5.00. The second pass of the
// loop looks at the bill after a rerun, which must neither halve another piece nor add a line.
TEST_F(HalfPriceTest, OnePieceIsSplitOffAndARerunKeepsIt)
{
    bill.outDetail = {halfLine("p1", "10.00", "2"), halfLine("p2", "3", "1")};
    EXPECT_EQ(reprice(), 1u); // the goods of one piece stays a candidate
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(bill.outDetail.size(), 3u) << run;
        const auto& source = bill.outDetail[0];
        const auto& half = bill.outDetail[1];
        EXPECT_EQ(source.unitQty, Decimal(1)) << run;
        EXPECT_EQ(source.currencyTotal, Decimal(10)) << run;
        EXPECT_EQ(source.promotionId, "H") << run;
        EXPECT_FALSE(source.promotionGift) << run;
        EXPECT_EQ(half.unitQty, Decimal(1)) << run;
        // The piece is marked as the promotion's but not as a gift, since it is still paid for.
        // Code that looks for gifts has to test both marks.
        EXPECT_TRUE(half.promotionGift && !half.gift) << run;
        EXPECT_EQ(half.promotionType, 2) << run;
        EXPECT_EQ(half.promotedTotal, halfNum("5.00")) << run;
        EXPECT_EQ(entryOf(half), halfNum("5.00")) << run;
        EXPECT_EQ(bill.outDetail[2].ptypeId, "p2") << run;
        reprice();
    }
}

// One piece per goods is halved, however many there are: the cheapest, and among equal prices the
// later line. A line of one piece is halved in place, while a longer line is split: 8 x 2 beside
// 10 x 1 gives three lines, with the halved piece at index 1.
TEST_F(HalfPriceTest, WhichPieceIsHalved)
{
    const struct {
        const char* name;
        std::vector<GoodsDetailDto> lines;
        size_t halfAt;         // the half-price line after the run
        size_t count;          // lines after the run
        const char* promoted;  // its promoted total
    } cases[] = {
        {"quantity 5: still one piece", {halfLine("p1", "10", "5")}, 1, 2, "5.00"},
        {"the cheaper line, no split", {halfLine("p1", "10", "1"), halfLine("p1", "8", "1")}, 1, 2, "4.00"},
        {"equal prices: the later line", {halfLine("p1", "10", "1"), halfLine("p1", "10", "1")}, 1, 2, "5.00"},
        {"cheaper line of two pieces", {halfLine("p1", "8", "2"), halfLine("p1", "10", "1")}, 1, 3, "4.00"},
    };
    for (const auto& c : cases) {
        bill.outDetail = c.lines;
        // No candidates remain: the lines sold at full price are used up by the promotion as well
        // and carry its id.
        EXPECT_EQ(reprice(), 0u) << c.name;
        ASSERT_EQ(bill.outDetail.size(), c.count) << c.name;
        for (size_t i = 0; i < bill.outDetail.size(); ++i) {
            const auto& l = bill.outDetail[i];
            EXPECT_EQ(l.promotionGift, i == c.halfAt) << c.name << i;
            EXPECT_EQ(l.promotionId, "H") << c.name << i;
            if (i == c.halfAt) {
                EXPECT_EQ(l.promotedTotal, halfNum(c.promoted)) << c.name;
                EXPECT_EQ(l.unitQty, Decimal(1)) << c.name;
            }
        }
    }
}

// Goods below two pieces get no half price and all their lines stay candidates. The hint appears
// for exactly one piece; a total of 1.5, on one line or as 1 + 0.5, gets none.
TEST_F(HalfPriceTest, ShortAndFractionalGoods)
{
    const struct {
        const char* name;
        std::vector<GoodsDetailDto> lines;
        bool hinted;
    } cases[] = {
        {"a single piece", {halfLine("p1", "10", "1")}, true},
        {"quantity 1.5", {halfLine("p1", "10", "1.5")}, false},
        {"1 and 0.5", {halfLine("p1", "10", "1"), halfLine("p1", "10", "0.5")}, false},
    };
    for (const auto& c : cases) {
        bill.outDetail = c.lines;
        EXPECT_EQ(reprice(), c.lines.size()) << c.name;
        for (const auto& l : bill.outDetail) {
            EXPECT_FALSE(l.promotionGift) << c.name;
            EXPECT_EQ(l.promotedTotal, l.discountTotal) << c.name;
            ASSERT_EQ(l.promotionHints.has_value() && !l.promotionHints->empty(), c.hinted) << c.name;
            if (c.hinted) {
                const auto& h = l.promotionHints->front();
                EXPECT_EQ(h.hints, "该商品第二件可享受半价");
                EXPECT_EQ(h.typeName, "半价");
                EXPECT_EQ(h.promotionId, "H");
                EXPECT_FALSE(h.showDetail);
            }
        }
    }

    // Two promotions on goods bought once: the higher one's hint only.
    bill.outDetail = {halfLine("p1", "10", "1")};
    // The lower priority is passed in first, so the expected result comes from the priority and
    // not from the order of the list.
    reprice({halfPromotion("low", 1), halfPromotion("high", 5)});
    ASSERT_EQ(bill.outDetail[0].promotionHints->size(), 1u);
    EXPECT_EQ(bill.outDetail[0].promotionHints->front().promotionId, "high");
}

TEST_F(HalfPriceTest, AHalvedPieceWhoseGoodsFallShortReturnsToItsPrice)
{
    bill.outDetail = {halfLine("p1", "10", "2")};
    reprice();
    ASSERT_EQ(bill.outDetail.size(), 2u);
    // What is left is the halved piece alone, quantity 1, which no longer earns the half price.
    // The handler knows it from the list of last run's pieces and has to undo the old price, not
    // just the marks.
    bill.outDetail.erase(bill.outDetail.begin()); // the source line is deleted
    reprice();
    ASSERT_EQ(bill.outDetail.size(), 1u);
    const auto& piece = bill.outDetail[0];
    EXPECT_FALSE(piece.promotionGift);
    // A type of -1 stands for a line without a promotion.
    EXPECT_EQ(piece.promotionType, -1);
    EXPECT_EQ(piece.promotedTotal, Decimal(10));
    EXPECT_EQ(piece.promotedPrice, Decimal(10));
    EXPECT_FALSE(piece.preferentialHelp.find(Preferential::goodsPromotion));
}

// Serial numbers are divided along with the quantity, so each line keeps as many as it has pieces.
// The split takes from the end: S2 goes with the halved piece and S1 stays.
TEST_F(HalfPriceTest, TheSplitPieceTakesTheLastSerialNumber)
{
    auto l = halfLine("p1", "10", "2");
    l.snenabled = 1;
    for (const char* sn : {"S1", "S2"}) {
        model::PtypeSerialNoDto s;
        s.snno = QString::fromLatin1(sn);
        l.serialNoList.push_back(s);
    }
    bill.outDetail = {l};
    reprice();
    ASSERT_EQ(bill.outDetail.size(), 2u);
    ASSERT_EQ(bill.outDetail[0].serialNoList.size(), 1u);
    EXPECT_EQ(bill.outDetail[0].serialNoList[0].snno, "S1");
    ASSERT_EQ(bill.outDetail[1].serialNoList.size(), 1u);
    EXPECT_EQ(bill.outDetail[1].serialNoList[0].snno, "S2");
}

TEST_F(HalfPriceTest, ListedGoodsOnly)
{
    auto p = halfPromotion("H", 0, R"({"type":1})");
    model::PromotionPtype e;
    e.ptypeId = QStringLiteral("p2");
    // Goods and unit both match the lines built by halfLine.
    e.unitId = QStringLiteral("u1");
    p->ptypeList = {e};
    bill.outDetail = {halfLine("p1", "10", "2"), halfLine("p2", "6", "2")};
    // p1 lies outside the scope and is the one candidate left. p2 is split into two lines, which
    // puts the halved piece at index 2 with 6 / 2 = 3.00.
    EXPECT_EQ(reprice({p}), 1u);
    ASSERT_EQ(bill.outDetail.size(), 3u);
    EXPECT_EQ(bill.outDetail[0].promotionType, -1);
    EXPECT_EQ(bill.outDetail[2].promotedTotal, halfNum("3.00"));
}

TEST_F(HalfPriceTest, ResetKeepsHintsAndFallsBackToTheDiscountedPrice)
{
    auto l = halfLine("p1", "10", "1");
    auto p = halfPromotion("H");
    // Puts the line by hand into the state a run leaves behind: total 5 with a promotion entry.
    // The reset then has to bring back 10 and remove the entry, yet leave the hints in place.
    pricing::PromotionUtil::setTotalAndSetPreferential(l, *p, halfNum("5"), {});
    l.promotionGift = true;
    l.promotionHints = std::vector<model::PromotionHints>{HalfPricePromotionHandler::hintOf(*p)};
    HalfPricePromotionHandler::resetToDiscountPriceAndCleanPromotion(l, {});
    EXPECT_FALSE(l.promotionGift);
    EXPECT_EQ(l.promotionType, -1);
    EXPECT_EQ(l.promotedTotal, Decimal(10));
    EXPECT_FALSE(l.preferentialHelp.find(Preferential::goodsPromotion));
    EXPECT_EQ(l.promotionHints->size(), 1u);
}

// A rerun finds the piece as a one-piece combo and halves it again: the
// details of the half-price row are marked as the promotion's piece on both
// runs, the source row's details never.
TEST_F(HalfPriceTest, AComboPieceIsSplitWithItsOwnDetailsAndARerunKeepsIt)
{
    auto row = halfLine("combo", "20", "2");
    row.comboRow = true;
    row.comboId = QStringLiteral("C");
    row.comboRowId = QStringLiteral("R");
    bill.outDetail = {row};
    for (const char* scale : {"40", "60"}) {
        auto d = halfLine(scale, "0", "2");
        d.comboId = QStringLiteral("C");
        d.comboRowParId = QStringLiteral("R");
        d.comboShareScale = halfNum(scale);
        d.comboQtyRate = 1;
        // The row is worth 20 x 2 = 40, so the shares are 40 percent = 16 and 60 percent = 24.
        pricing::GoodsTotalUtil::onCurrencyTotalChange(d, halfNum(scale) * Decimal(40) * halfNum("0.01"));
        bill.outDetail.push_back(d);
    }
    bill.outDetail.push_back(halfLine("after", "1", "1"));
    reprice();
    QString halfRowId;
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(bill.outDetail.size(), 7u) << run;
        const auto& source = bill.outDetail[0];
        const auto& half = bill.outDetail[3];
        EXPECT_EQ(source.unitQty, Decimal(1)) << run;
        EXPECT_FALSE(source.promotionGift) << run;
        // After the split each row holds one combo of 20, and the source's details go down from 16
        // and 24 to 8.00 and 12.00.
        EXPECT_EQ(bill.outDetail[1].currencyTotal, halfNum("8.00")) << run;
        EXPECT_EQ(bill.outDetail[2].currencyTotal, halfNum("12.00")) << run;
        EXPECT_TRUE(half.comboRow && half.promotionGift) << run;
        // The split row needs its own id, because the details find their row by it.
        EXPECT_NE(half.comboRowId, "R") << run;
        if (run == 0)
            halfRowId = half.comboRowId;
        EXPECT_EQ(half.comboRowId, halfRowId) << run; // not split again
        EXPECT_EQ(half.promotedTotal, halfNum("10.00")) << run;
        // Walks the details of both rows: 1 and 2 belong to the source, 4 and 5 to the half-price
        // row, which itself stands at 3 and is skipped.
        for (size_t i = 1; i < 6; ++i) {
            if (i == 3)
                continue;
            const auto& d = bill.outDetail[i];
            const bool ofHalf = i > 3;
            EXPECT_EQ(d.comboRowParId, ofHalf ? half.comboRowId : QStringLiteral("R")) << run << i;
            EXPECT_EQ(d.unitQty, Decimal(1)) << run << i;
            EXPECT_EQ(d.promotionGift, ofHalf) << run << i;
            EXPECT_FALSE(d.gift) << run << i;
            EXPECT_EQ(d.promotionId, "H") << run << i;
        }
        // The row's 10.00 is shared out in the same proportion: 8 becomes 4.00 and 12 becomes
        // 6.00, and the amount taken off each detail is recorded on it.
        EXPECT_EQ(bill.outDetail[4].promotedTotal, halfNum("4.00")) << run;
        EXPECT_EQ(bill.outDetail[5].promotedTotal, halfNum("6.00")) << run;
        EXPECT_EQ(entryOf(bill.outDetail[5]), halfNum("6.00")) << run;
        EXPECT_EQ(bill.outDetail[6].ptypeId, "after") << run;
        reprice();
    }
}
