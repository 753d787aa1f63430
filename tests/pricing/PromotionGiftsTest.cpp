/*
 * Checks how promotion gifts are built from goods lines, priced, placed in the bill, merged as
 * coupons, picked at random and dropped when no longer earned. The tests that place lines fill a
 * bill, open PromotionLines on it in an inner block and work through pointers into that run.
 * Closing the block hands the lines back, so the order in the bill is read only afterwards. Random
 * choices are driven by a fixed script of numbers, which makes each pick traceable by hand.
 */
#include "pricing/promotion/PromotionGiftHandlers.h"
#include "pricing/promotion/PromotionUtil.h"

#include "model/goodsbill/GoodsBillDto.h"
#include "model/goodsbill/PreferentialHelper.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"

#include <deque>
#include <gtest/gtest.h>

using core::Decimal;
using model::BillPromotionInfoDto;
using model::CouponGift;
using model::GoodsDetailDto;
using model::Preferential;
using pricing::PromotionLines;
using pricing::PromotionUtil;
using pricing::RandomGiftUtil;

namespace {

// The parse result is dereferenced unchecked, so the text has to be a valid decimal literal.
Decimal giftNum(const char* text) { return *Decimal::parse(text); }

GoodsDetailDto giftSource(const char* ptype, const char* price = "10", const char* qty = "1")
{
    GoodsDetailDto l;
    l.ptypeId = QString::fromLatin1(ptype);
    l.unitId = QStringLiteral("u1");
    l.skuId = QStringLiteral("s1");
    l.currencyPrice = giftNum(price);
    // The quantity goes through onQtyChange instead of a plain assignment so that the line's
    // totals follow it. The price has to be set by then, because the totals are worked out from
    // it.
    pricing::GoodsQtyUtil::onQtyChange(l, giftNum(qty));
    return l;
}

CouponGift coupon(const char* promotionId, const char* pid, const char* qty)
{
    CouponGift c;
    c.promotionId = QString::fromLatin1(promotionId);
    c.pid = QString::fromLatin1(pid);
    c.unitQty = giftNum(qty);
    return c;
}

// Random numbers taken from a script, in order.
pricing::RandomBelow scripted(std::deque<long long> values)
{
    // Copies of the returned callable share this one queue, so the script keeps advancing however
    // often the callable is copied.
    auto queue = std::make_shared<std::deque<long long>>(std::move(values));
    return [queue](long long bound) {
        EXPECT_FALSE(queue->empty());
        // A script that runs out fails the test and yields 0, because calling front() on an empty
        // deque would be undefined behaviour.
        const long long v = queue->empty() ? 0 : queue->front();
        if (!queue->empty())
            queue->pop_front();
        // A scripted number must lie below the bound asked for, as a real draw would; a larger one
        // means the script no longer fits the order of draws.
        EXPECT_LT(v, bound);
        return v;
    };
}

model::PromotionPtype giftEntry(const char* ptype, const char* pid = "")
{
    model::PromotionPtype e;
    e.ptypeId = QString::fromLatin1(ptype);
    e.unitId = QStringLiteral("u1");
    e.skuId = QStringLiteral("s1");
    e.pid = QString::fromLatin1(pid);
    e.retailPrice = Decimal(5);
    return e;
}

// Confirms the earlier gifts of the promotions it runs whose goods it names.
class KeepingHandler : public pricing::PromotionCouponGiftHandler {
public:
    using PromotionCouponGiftHandler::PromotionCouponGiftHandler;
    // Confirming means putting the pointer into the executed set. Goods and coupons have separate
    // lists and sets, and the existing gifts themselves are left untouched here.
    void handlePromotion(pricing::LineList&, const BillPromotionInfoDto&) override
    {
        for (auto* g : *existedGoodsGiftList)
            if (keep.contains(g->ptypeId))
                executedGoodsGiftSet.insert(g);
        for (auto* c : existedCouponGiftList)
            if (keep.contains(c->pid))
                executedCouponGiftSet.insert(c);
    }
    // Compared with ptypeId for goods gifts and with pid for coupons, so one entry can keep a gift
    // of both sorts.
    QStringList keep;
};

} // namespace

class PromotionGiftsTest : public ::testing::Test {
protected:
    // The display configuration is set through static calls and so outlives a single fixture
    // object. It is put in place before each test and reset in TearDown, so no test depends on
    // what an earlier one left.
    void SetUp() override
    {
        pricing::DecimalDisplayHelper::setConfig(settings::SystemConfigDto{});
        pricing::DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
        promotion.id = QStringLiteral("P1");
        promotion.promotionType = 3;
        promotion.vipRights = true;
        promotion.calIntegral = false;
    }
    void TearDown() override { pricing::DecimalDisplayHelper::reset(); }

    model::GoodsBillDto bill;
    BillPromotionInfoDto promotion;
};

// The source carries a quantity, discount, batch, cost, detail id, hints and a preference of its
// own, so anything wrongly copied into the gift would show up.
TEST_F(PromotionGiftsTest, GiftFromGoodsIsAFreshMarkedCopy)
{
    auto source = giftSource("p1", "10", "3");
    source.discount = giftNum("0.9");
    source.batchNo = QStringLiteral("B1");
    source.costId = QStringLiteral("c1");
    source.detailId = QStringLiteral("d1");
    source.manualPrice = true;
    source.promotionHints = std::vector<model::PromotionHints>(1);
    model::PreferentialHelper::setGoodsPreferential(source, Preferential::vipPrice, Decimal(1));

    // Without options the gift is a single unit whatever the source quantity: 1 x 10 gives the
    // total of 10, not 3 x 10 and not the 0.9 discounted price.
    const auto gift = PromotionUtil::generateGiftFromGoods(source, promotion);
    EXPECT_EQ(gift.unitQty, Decimal(1));
    EXPECT_TRUE(gift.gift && gift.promotionGift);
    EXPECT_EQ(gift.discount, Decimal(1));
    EXPECT_EQ(gift.currencyTotal, Decimal(10));
    EXPECT_TRUE(gift.preferentialHelp.isEmpty());
    EXPECT_FALSE(gift.promotionHints || gift.detailId || gift.costId);
    EXPECT_FALSE(gift.manualPrice);
    EXPECT_TRUE(gift.batchNo.isEmpty());
    EXPECT_EQ(gift.promotionId, "P1");
    EXPECT_FALSE(gift.calIntegral);

    // The options switch off single defaults: the batch survives, the line is not marked as a
    // gift, and the total follows the requested quantity, 2 x 10 = 20.
    PromotionUtil::GiftOptions keepBatch;
    keepBatch.cleanBatchInfo = false;
    keepBatch.isGift = false;
    keepBatch.unitQty = Decimal(2);
    const auto piece = PromotionUtil::generateGiftFromGoods(source, promotion, keepBatch);
    EXPECT_EQ(piece.batchNo, "B1");
    EXPECT_FALSE(piece.gift);
    EXPECT_EQ(piece.currencyTotal, Decimal(20));
}

TEST_F(PromotionGiftsTest, ComboGiftDetailsAreKeyedAfterANewRowKeyAndShareItsTotal)
{
    auto row = giftSource("c1", "10", "2");
    row.comboRow = true;
    row.comboId = QStringLiteral("combo");
    row.comboRowId = QStringLiteral("old");
    std::vector<GoodsDetailDto> details;
    // The larger share comes first on purpose, so the result shows that the details are sorted by
    // share and not taken in input order.
    for (const char* scale : {"70", "30"}) {
        auto d = giftSource(scale, "0");
        d.comboShareScale = giftNum(scale);
        d.comboQtyRate = 2;
        d.comboRowParId = QStringLiteral("old");
        details.push_back(d);
    }
    std::vector<QString> rowKeys;
    // Two runs over the same source row make two gifts in quick succession, which is the case
    // where row keys could collide.
    for (int run = 0; run < 2; ++run) {
        auto gift = PromotionUtil::generateGiftFromGoods(row, promotion);
        const auto made = PromotionUtil::generateGiftComboDetailsFromGoods(gift, {&details[0], &details[1]}, promotion);
        // The key is read after the details are made, so it is the one they were keyed with. Each
        // detail id is that key plus its position after sorting, while comboRowParId holds the
        // bare key.
        rowKeys.push_back(gift.comboRowId);
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0].ptypeId, "30"); // smallest share first
        EXPECT_EQ(made[0].comboRowId, gift.comboRowId + "0");
        EXPECT_EQ(made[1].comboRowId, gift.comboRowId + "1");
        EXPECT_EQ(made[1].comboRowParId, gift.comboRowId);
        EXPECT_EQ(made[1].comboId, "combo");
        EXPECT_EQ(made[0].unitQty, Decimal(2)); // one combo, two pieces each
        // The gift is one combo at 10, so the shares of 30 and 70 percent come to 3.00 and 7.00
        // and add up to the row total again.
        EXPECT_EQ(made[0].currencyTotal, giftNum("3.00"));
        EXPECT_EQ(made[1].currencyTotal, giftNum("7.00"));
    }
    // Made within the same millisecond, the two gift rows still differ.
    EXPECT_NE(rowKeys[0], rowKeys[1]);
    EXPECT_NE(rowKeys[0], "old");
}

TEST_F(PromotionGiftsTest, GiftsArePricedAtZeroAndACutQuantityIsRepriced)
{
    auto gift = PromotionUtil::generateGiftFromGoods(giftSource("p1", "10"), promotion);
    // Only the quantity is assigned, which leaves the total at 10. The 30 expected below shows
    // that setGiftPreferential works the total out again from 3 x 10 before giving all of it away.
    gift.unitQty = Decimal(3);
    PromotionUtil::setGiftPreferential(promotion, gift, {});
    EXPECT_EQ(gift.promotedTotal, Decimal(0));
    EXPECT_EQ(gift.preferentialHelp.find(Preferential::goodsPromotion)->total, Decimal(30));

    // Cutting the quantity has to redo the total and the preference together; a preference left at
    // 30 against a total of 10 would give away more than the line is worth.
    PromotionUtil::setGiftQty(gift, Decimal(1), promotion, {});
    EXPECT_EQ(gift.unitQty, Decimal(1));
    EXPECT_EQ(gift.currencyTotal, Decimal(10));
    EXPECT_EQ(gift.preferentialHelp.find(Preferential::goodsPromotion)->total, Decimal(10));

    // Coupons go through the same call, and here the new quantity is what counts.
    auto c = coupon("P1", "k", "3");
    PromotionUtil::setGiftQty(c, Decimal(2), promotion, {});
    EXPECT_EQ(c.unitQty, Decimal(2));
}

TEST_F(PromotionGiftsTest, PlacingGiftsMovesRatherThanDoubles)
{
    bill.outDetail = {giftSource("a"), giftSource("gift"), giftSource("b")};
    {
        PromotionLines lines(bill);
        auto* a = &lines.goods.front();
        auto* existing = &*std::next(lines.goods.begin());
        // A staged line belongs to the run but has no place among the goods yet; inserting it
        // takes it out of stagedGoods.
        auto* staged = lines.stage(giftSource("new"));
        // After this call the order is a, gift, new, b. The next call takes the same gift from
        // there to the end, giving a, new, b, gift.
        PromotionUtil::insertGiftAfter({existing, staged}, a, lines);
        PromotionUtil::insertGiftAfter({existing}, &lines.goods.back(), lines);
        EXPECT_TRUE(lines.stagedGoods.empty());
        // The address is unchanged by both moves, so pointers to the line held elsewhere stay
        // usable.
        EXPECT_EQ(existing, &lines.goods.back()); // the same line, moved
    }
    QStringList order;
    for (const auto& l : bill.outDetail)
        order << l.ptypeId;
    EXPECT_EQ(order, (QStringList{"a", "new", "b", "gift"}));
}

TEST_F(PromotionGiftsTest, GiftsGoBehindThePromotionsLastGoodsLine)
{
    auto promoted = giftSource("x");
    promoted.promotionId = QStringLiteral("P1");
    // An earlier gift carries the same promotion id but is no goods line of the promotion. Were it
    // counted as one, the new gift would land behind it instead of directly behind the first x.
    auto oldGift = promoted;
    oldGift.gift = true;
    bill.outDetail = {promoted, giftSource("y"), oldGift, giftSource("z")};
    {
        PromotionLines lines(bill);
        auto* g = lines.stage(PromotionUtil::generateGiftFromGoods(giftSource("g"), promotion));
        PromotionUtil::addMultipleGoodsGift({}, {g}, lines, promotion);
        // Adding the gift also prices it at zero; generating it alone does not.
        EXPECT_EQ(g->promotedTotal, Decimal(0));
    }
    QStringList order;
    for (const auto& l : bill.outDetail)
        order << l.ptypeId;
    EXPECT_EQ(order, (QStringList{"x", "g", "y", "x", "z"}));
}

TEST_F(PromotionGiftsTest, ChosenCouponsAddUpIntoOne)
{
    // The bill already holds two rows for P1 and k, split by one for P2. Rows are matched on
    // promotion id and pid together, so the P2 row keeps its own quantity although its pid is the
    // same.
    bill.giftCouponList = {coupon("P1", "k", "1"), coupon("P2", "k", "5"), coupon("P1", "k", "2")};
    PromotionUtil::mergeCouponGift(bill, {coupon("P1", "k", "4"), coupon("P1", "other", "1"), coupon("P1", "k", "3")});
    ASSERT_EQ(bill.giftCouponList.size(), 3u);
    // The two rows in the bill collapse into the first as well, which is why three rows remain: P1
    // with k, P2 with k, and P1 with other.
    EXPECT_EQ(bill.giftCouponList[0].unitQty, Decimal(10)); // 1 + 2 + 4 + 3
    EXPECT_EQ(bill.giftCouponList[1].promotionId, "P2");
    EXPECT_EQ(bill.giftCouponList[2].pid, "other");

    model::GoodsBillDto empty;
    PromotionUtil::mergeCouponGift(empty, {coupon("P1", "k", "1"), coupon("P1", "k", "1")});
    EXPECT_EQ(empty.giftCouponList.size(), 2u); // an empty list takes them as they are
}

// The quantities of chosen gift lines and coupons are added up and compared with the limits in the
// records; choosing more is allowed only while the sum is strictly below the limit.
TEST_F(PromotionGiftsTest, MoreGiftsMayBeChosenBelowTheGiftsWon)
{
    auto specified = giftSource("g");
    specified.gift = specified.promotionGift = true;
    specified.promotionId = QStringLiteral("P1");
    // Its quantity of 5 is well above the limit of 2, so counting it by mistake would turn the
    // expected answer round.
    auto sameGoods = specified;
    sameGoods.isSameGoodsGift = true;
    sameGoods.unitQty = Decimal(5);
    const struct {
        const char* name;
        std::vector<model::PromotionGiftRecord> records;
        std::vector<GoodsDetailDto> lines;
        std::vector<CouponGift> coupons;
        std::optional<QString> promotionId;
        bool can;
    } cases[] = {
        {"no records", {}, {}, {}, std::nullopt, false},
        {"limit 0", {{"P1", 3, 1, Decimal(0)}}, {}, {}, std::nullopt, false},
        {"line and coupon reach 2", {{"P1", 3, 1, Decimal(2)}}, {specified}, {coupon("P1", "k", "1")}, std::nullopt, false},
        {"same-goods gifts do not count", {{"P1", 3, 1, Decimal(2)}}, {specified, sameGoods}, {}, std::nullopt, true},
        {"another promotion's record", {{"P1", 3, 1, Decimal(1)}, {"P2", 3, 1, Decimal(3)}}, {specified}, {},
         QStringLiteral("P1"), false},
        {"all records together", {{"P1", 3, 1, Decimal(1)}, {"P2", 3, 1, Decimal(3)}}, {specified}, {}, std::nullopt, true},
    };
    // With a promotion id only that promotion's record counts: 1 chosen against 1 leaves no room.
    // Without one the limits are added, 1 + 3 = 4, and the same single gift leaves room for more.
    for (const auto& c : cases) {
        model::GoodsBillDto b;
        if (!c.records.empty())
            b.promotionGiftRecord = c.records;
        b.outDetail = c.lines;
        b.giftCouponList = c.coupons;
        EXPECT_EQ(PromotionUtil::canSelectGift(b, c.promotionId), c.can) << c.name;
    }
}

// Each round draws an entry and then, if more than 1 is left, an amount. For 3 with the script 0,
// 0, 2, 1 entry 0 gets 0 + 1 = 1, and entry 2 gets 1 + 1 = 2. For 2.5 the first pick takes 2, and
// the remaining 0.5 needs only an entry draw.
TEST_F(PromotionGiftsTest, RandomSpreadSpendsTheCountExactly)
{
    const struct {
        const char* count;
        std::deque<long long> script; // entry, then amount - 1 when more than 1 is left
        std::vector<std::pair<size_t, QString>> picks;
    } cases[] = {
        {"3", {1, 2}, {{1, "3"}}},
        {"3", {0, 0, 2, 1}, {{0, "1"}, {2, "2"}}},
        {"2.5", {0, 1, 1}, {{0, "2"}, {1, "0.5"}}}, // a fraction ends as a pick of its own
        {"0.5", {2}, {{2, "0.5"}}},
        {"0", {}, {}},
        {"-1", {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<size_t, QString>> got;
        RandomGiftUtil::randomChooseGift(
            3, giftNum(c.count), [&](size_t i, const Decimal& amount) { got.emplace_back(i, amount.toQString()); },
            scripted(c.script));
        EXPECT_EQ(got, c.picks) << c.count;
    }
    // With nothing to choose from, neither the callback nor the random source may be used; both
    // would fail the test here.
    std::vector<int> none;
    RandomGiftUtil::randomChooseGift(none, Decimal(2), [](int, const Decimal&) { ADD_FAILURE(); }, scripted({}));
}

TEST_F(PromotionGiftsTest, RandomChoiceGrowsKeptGiftsAndMakesNewOnes)
{
    promotion.giftPtypeList = {giftEntry("g1", "k1"), giftEntry("g2", "k2")};
    auto kept = promotion.giftPtypeList[1].changeToGoodsDetailDto(promotion);
    kept.unitQty = Decimal(1);
    bill.outDetail = {kept};
    {
        PromotionLines lines(bill);
        pricing::ComboDetailMap details;
        GoodsDetailDto* keptLine = &lines.goods.front();
        // The map is keyed by the address of the entry inside giftPtypeList, so that list must not
        // be changed while the map is in use.
        const pricing::GiftsByEntry keptGifts{{&promotion.giftPtypeList[1], {keptLine}}};
        // entry 0 amount 1, then entry 0 again amount 1, then entry 1 the last 1
        const auto all = PromotionUtil::randomChooseGift(details, keptGifts, 1, Decimal(3), promotion, lines,
                                                         scripted({0, 0, 0, 0, 1}));
        ASSERT_EQ(all.size(), 2u);
        // The kept line comes first in the result although g1 was picked before it. It grows from
        // 1 to 2 in place, and no second line for g2 is made.
        EXPECT_EQ(all[0], keptLine);
        EXPECT_EQ(keptLine->unitQty, Decimal(2));
        EXPECT_EQ(all[1]->getPromotionGiftQty(), Decimal(2)); // picked twice: one gift
        EXPECT_EQ(lines.stagedGoods.size(), 1u);
        // A gift is traced back to its entry within a gift kind: the goods line is found under 1
        // but not under 6, the kind that produces coupons below.
        EXPECT_EQ(PromotionUtil::findGiftListBeanByGift(*all[1], promotion, 1), &promotion.giftPtypeList[0]);
        EXPECT_EQ(PromotionUtil::findGiftListBeanByGift(*all[1], promotion, 6), nullptr);

        // A count of 1 needs no amount draw, so the script holds just the entry index.
        const auto coupons = PromotionUtil::randomChooseGift(details, {}, 6, Decimal(1), promotion, lines, scripted({1}));
        ASSERT_EQ(coupons.size(), 1u);
        EXPECT_EQ(dynamic_cast<CouponGift*>(coupons[0])->pid, "k2");
        EXPECT_EQ(coupons[0]->getPromotionGiftQty(), Decimal(1));
        EXPECT_TRUE(PromotionUtil::randomChooseGift(details, {}, 2, Decimal(1), promotion, lines, scripted({0})).empty());
    }
}

TEST_F(PromotionGiftsTest, EarlierGiftsStayOnlyWhenConfirmed)
{
    auto gift = [&](const char* ptype) {
        auto g = PromotionUtil::generateGiftFromGoods(giftSource(ptype), promotion);
        return g;
    };
    // The combo gift and its detail are tied by the key R. Neither is named in keep, so the detail
    // has to leave the bill together with its row.
    auto comboGift = gift("combo");
    comboGift.comboRow = true;
    comboGift.comboRowId = QStringLiteral("R");
    auto detail = gift("part");
    detail.comboRowParId = QStringLiteral("R");
    detail.comboId = QStringLiteral("C");
    bill.outDetail = {giftSource("a"), gift("keep"), comboGift, detail, gift("drop")};
    // The promotion type marks the coupon as belonging to the kind this handler runs; the P9
    // coupon below is left without it.
    auto withKind = [&](const char* pid) {
        auto c = coupon("P1", pid, "1");
        c.promotionType = 3;
        return c;
    };
    bill.giftCouponList = {withKind("keep"), withKind("drop"), coupon("P9", "other", "1")};
    {
        PromotionLines lines(bill);
        auto all = std::make_shared<BillPromotionInfoDto>(promotion);
        KeepingHandler h(pricing::PromotionType::fullCountGift, {all}, lines, false, {},
                         [](const GoodsDetailDto& l, bool) { return l.currencyPrice; });
        h.keep = {"keep"};
        // The ordinary line is the only candidate, and it gives the promotion something to run on.
        // Earlier gifts reach the handler through its own lists, not through the candidates.
        auto candidates = pricing::LineList{&lines.goods.front()};
        h.handle(candidates);
    }
    QStringList order;
    for (const auto& l : bill.outDetail)
        order << l.ptypeId;
    EXPECT_EQ(order, (QStringList{"a", "keep"}));
    ASSERT_EQ(bill.giftCouponList.size(), 2u);
    EXPECT_EQ(bill.giftCouponList[0].pid, "keep");
    EXPECT_EQ(bill.giftCouponList[1].pid, "other"); // another kind's coupon is not this handler's
}
