/*
 * Checks the behaviour promotion handlers share: deciding whether a goods line belongs to a
 * promotion, keeping its hints, and running promotions by priority while lines remain. A recording
 * subclass takes the place of a real promotion rule, so the run order can be observed directly.
 * Further tests cover how a promoted total is spread over combo details and how PromotionLines
 * takes the lines out of a bill and returns them when it is destroyed. Handlers made by the
 * fixture work on one PromotionLines, which is created on first use.
 */
#include "pricing/promotion/PromotionHandler.h"

#include "model/goodsbill/GoodsBillDto.h"
#include "model/goodsbill/PreferentialHelper.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"

#include <gtest/gtest.h>

using core::Decimal;
using model::BillPromotionInfoDto;
using model::GoodsDetailDto;
using model::Preferential;
using model::PromotionHints;
using model::PromotionPtype;
using pricing::PromotionHandler;
using pricing::PromotionLines;
using pricing::PromotionType;

namespace {

Decimal baseNum(const char* text) { return *Decimal::parse(text); }

GoodsDetailDto goods(const char* ptype, const char* unit, const char* sku, const char* price = "10", const char* qty = "1")
{
    GoodsDetailDto l;
    l.ptypeId = QString::fromLatin1(ptype);
    l.unitId = QString::fromLatin1(unit);
    l.skuId = QString::fromLatin1(sku);
    l.currencyPrice = baseNum(price);
    // Set through onQtyChange after the price, so that the totals match: a price of 10 and a
    // quantity of 3 give 30, which the price test further down relies on.
    pricing::GoodsQtyUtil::onQtyChange(l, baseNum(qty));
    return l;
}

// Leaving out the SKU keeps skuId unset, which differs from passing "0"; the matching test covers
// both.
PromotionPtype listed(const char* ptype, const char* unit, std::optional<const char*> sku = std::nullopt)
{
    PromotionPtype e;
    e.ptypeId = QString::fromLatin1(ptype);
    e.unitId = QString::fromLatin1(unit);
    if (sku)
        e.skuId = QString::fromLatin1(*sku);
    return e;
}

std::shared_ptr<BillPromotionInfoDto> promotion(const char* id, long long kind, long long priority = 0)
{
    auto p = std::make_shared<BillPromotionInfoDto>();
    p->id = QString::fromLatin1(id);
    p->promotionType = kind;
    p->priority = priority;
    return p;
}

PromotionHints hint(const char* promotionId, long long kind, bool showDetail = false)
{
    PromotionHints h;
    h.promotionId = QString::fromLatin1(promotionId);
    h.promotionType = kind;
    h.showDetail = showDetail;
    h.hints = QStringLiteral("h") + h.promotionId;
    return h;
}

// Records the promotions it is given and consumes one line each.
class RecordingHandler : public PromotionHandler {
public:
    using PromotionHandler::PromotionHandler;
    // Taking a line out of the list is how a promotion uses it up for those that follow. The list
    // must not be empty here, which holds because promotions run only while candidates remain.
    void handlePromotion(pricing::LineList& lines, const BillPromotionInfoDto& p) override
    {
        seen << p.id;
        lines.erase(lines.begin());
    }
    QStringList seen;
};

} // namespace

class PromotionHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pricing::DecimalDisplayHelper::setConfig(settings::SystemConfigDto{});
        pricing::DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
    }
    void TearDown() override { pricing::DecimalDisplayHelper::reset(); }

    // Creates the shared lines on the first call, so a test has to fill the bill beforehand. Later
    // calls reuse them; a test that wants a new run resets lines first.
    std::unique_ptr<RecordingHandler> handler(PromotionType type, std::vector<pricing::PromotionRef> promotions = {},
                                              bool validVip = false)
    {
        if (!lines)
            lines.emplace(bill);
        return std::make_unique<RecordingHandler>(type, std::move(promotions), *lines, validVip, pricing::ComboDetailMap{},
                                                  [](const GoodsDetailDto& l, bool) { return l.currencyPrice; });
    }

    model::GoodsBillDto bill;
    // Declared after the bill so that it is destroyed first: its destructor writes the lines back
    // into the bill, which must still exist then.
    std::optional<PromotionLines> lines;
};

TEST_F(PromotionHandlerTest, ListedGoodsMatchByGoodsUnitSkuAndBatch)
{
    // Unit and SKU differ from those of the entry it is checked against, so the match can only
    // come from the goods id.
    auto comboRow = goods("c1", "u9", "s9");
    comboRow.comboRow = true;
    auto batched = [](const char* batch) {
        auto l = goods("p1", "u1", "s1");
        l.batchNo = QString::fromLatin1(batch);
        return l;
    };
    // Batch checking is enabled on the entry even when the number is blank, which separates an
    // entry without a batch from one whose batch differs.
    auto batchEntry = [](const char* batch) {
        auto e = listed("p1", "u1");
        e.batchEnabled = true;
        e.batchNo = QString::fromLatin1(batch);
        return e;
    };
    const struct Case {
        const char* name;
        PromotionPtype entry;
        GoodsDetailDto line;
        bool validateBatch;
        bool matches;
    } cases[] = {
        {"no SKU: any SKU", listed("p1", "u1"), goods("p1", "u1", "s7"), false, true},
        {"SKU 0 counts as none", listed("p1", "u1", "0"), goods("p1", "u1", "s7"), false, true},
        {"named SKU", listed("p1", "u1", "s1"), goods("p1", "u1", "s7"), false, false},
        {"named SKU, same", listed("p1", "u1", "s1"), goods("p1", "u1", "s1"), false, true},
        {"other unit", listed("p1", "u1"), goods("p1", "u2", "s1"), false, false},
        {"other goods", listed("p2", "u1"), goods("p1", "u1", "s1"), false, false},
        {"blanks around the id", listed(" p1 ", "u1"), goods("p1", "u1", "s1"), false, true},
        {"combo row by goods alone", listed("c1", "u1", "s1"), comboRow, false, true},
        {"other batch", batchEntry("B1"), batched("B2"), true, false},
        {"same batch", batchEntry("B1"), batched("B1"), true, true},
        {"batch not checked", batchEntry("B1"), batched("B2"), false, true},
        {"entry without batch", batchEntry(""), batched("B2"), true, true},
    };
    // A batch decides only if the caller asks for the check and the entry names one. B1 against B2
    // therefore fails with the check, passes without it, and a blank entry accepts B2.
    for (const auto& c : cases)
        EXPECT_EQ(PromotionHandler::matchesPromotionGoods(c.entry, c.line, c.validateBatch), c.matches) << c.name;
}

// Scope 0 takes all goods, 1 the listed ones and 3 all but the listed ones. Scope 2 and an unset
// scope take none, even when the goods are listed.
TEST_F(PromotionHandlerTest, GoodsScopes)
{
    auto h = handler(PromotionType::specialPrice);
    auto p = promotion("1", 0);
    p->ptypeList = {listed("p1", "u1")};
    auto in = goods("p1", "u1", "s1");
    auto out = goods("p2", "u1", "s1");
    const struct {
        std::optional<long long> scope;
        bool listedIn, otherIn;
    } cases[] = {{0, true, true}, {1, true, false}, {3, false, true}, {2, false, false}, {std::nullopt, false, false}};
    for (const auto& c : cases) {
        int calls = 0;
        // Runs for a matching list entry. Over the two lines checked it is called once in scopes 1
        // and 3, where the list is consulted, and not at all in the others.
        const auto count = [&](const PromotionPtype& e, GoodsDetailDto&, long long) {
            EXPECT_EQ(e.ptypeId, "p1");
            ++calls;
        };
        // Serves only as a number for the failure message and the count check; -1 stands for the
        // unset scope and equals none of the real ones.
        const long long s = c.scope.value_or(-1);
        EXPECT_EQ(h->isGoodsInPromotion(in, c.scope, *p, count), c.listedIn) << s;
        EXPECT_EQ(h->isGoodsInPromotion(out, c.scope, *p, count), c.otherIn) << s;
        EXPECT_EQ(calls, s == 1 || s == 3 ? 1 : 0) << s;
    }
}

TEST_F(PromotionHandlerTest, RightsCardLinesJoinGiftPromotionsOnlyWithMemberRights)
{
    auto line = goods("p1", "u1", "s1");
    model::PreferentialHelper::setGoodsPreferential(line, Preferential::discountRightsCard, Decimal(1));
    // The line is kept out only when three things coincide: a gift kind such as 3 or 5, a valid
    // member, and a promotion without member rights. Changing one of them, as each of the last
    // three cases does, lets the line in.
    const struct {
        long long kind;
        bool vipRights, validVip, in;
    } cases[] = {
        {3, false, true, false}, {5, false, true, false}, {3, true, true, true},
        {3, false, false, true}, {0, false, true, true},
    };
    for (const auto& c : cases) {
        lines.reset();
        auto h = handler(PromotionType::fullCountGift, {}, c.validVip);
        auto p = promotion("1", c.kind);
        p->vipRights = c.vipRights;
        // Scope 0 would accept any goods, so the outcome depends on the member rights alone.
        EXPECT_EQ(h->isGoodsInPromotion(line, 0, *p), c.in) << c.kind << c.vipRights << c.validVip;
    }
}

TEST_F(PromotionHandlerTest, HintsOfAKind)
{
    // Half price: the first unmet hint of the kind stays; a met one clears them.
    auto half = handler(PromotionType::halfPrice);
    auto line = goods("p1", "u1", "s1");
    half->addGoodsHint(false, line, hint("A", 2));
    half->addGoodsHint(false, line, hint("B", 2));
    // A hint of another kind is added so that the clearing below can be seen to spare it.
    line.promotionHints->push_back(hint("X", 3));
    ASSERT_EQ(line.promotionHints->size(), 2u);
    EXPECT_EQ((*line.promotionHints)[0].promotionId, "A");
    // Meeting the promotion removes A, leaves X and appends C, so the list reads X, C. B was never
    // added, because A already held the place of the unmet hint.
    half->addGoodsHint(true, line, hint("C", 2));
    ASSERT_EQ(line.promotionHints->size(), 2u);
    EXPECT_EQ((*line.promotionHints)[0].promotionId, "X");
    EXPECT_EQ((*line.promotionHints)[1].promotionId, "C");

    // Gift kinds: a met hint removes only earlier hints of its scope without
    // a promotion id; each scope keeps its own unmet hint.
    lines.reset();
    auto gift = handler(PromotionType::fullCountGift);
    auto g = goods("p1", "u1", "s1");
    // Three hints of one kind: two in the detail scope, with and without a promotion id, and one
    // outside it. The met hint Q removes just the first, leaving P, the blank one of the other
    // scope, and Q.
    g.promotionHints = std::vector<PromotionHints>{hint("", 3, true), hint("P", 3, true), hint("", 3, false)};
    gift->addGoodsHint(true, g, hint("Q", 3, true), false);
    ASSERT_EQ(g.promotionHints->size(), 3u);
    EXPECT_EQ((*g.promotionHints)[0].promotionId, "P");
    EXPECT_EQ((*g.promotionHints)[1].promotionId, "");
    EXPECT_EQ((*g.promotionHints)[2].promotionId, "Q");
    gift->addGoodsHint(false, g, hint("R", 3, false), true); // the same-goods scope has one
    // P and Q already fill this scope, so S is dropped just as R was, and the size stays at 3.
    gift->addGoodsHint(false, g, hint("S", 3, true), false);
    EXPECT_EQ(g.promotionHints->size(), 3u);

    std::optional<std::vector<PromotionHints>> list = std::vector<PromotionHints>{hint("P", 3, true), hint("Q", 3, true)};
    // Within the kind, removal can be narrowed to one promotion id, so Q stays although it has the
    // same kind and scope.
    gift->removeCurrentPromotionTypeHintFromHintList(list, QStringLiteral("P"));
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().promotionId, "Q");

    std::vector<GoodsDetailDto> two{goods("p1", "u1", "s1"), goods("p1", "u1", "s1")};
    // Without a hint the call leaves the lines as they are, and promotionHints is not even
    // created. With one, the hint is added to the lines in the list.
    half->addGoodsListHint(false, {&two[0], &two[1]}, std::nullopt);
    EXPECT_FALSE(two[0].promotionHints);
    half->addGoodsListHint(false, {&two[0], &two[1]}, hint("A", 2));
    EXPECT_EQ(two[1].promotionHints->size(), 1u);
}

TEST_F(PromotionHandlerTest, ComboRowSharesItsPromotedTotalOverItsDetails)
{
    auto row = goods("c1", "u1", "s1", "12");
    row.comboRow = true;
    row.comboRowId = QStringLiteral("r1");
    std::vector<GoodsDetailDto> details;
    for (const char* scale : {"70", "30"}) {
        auto d = goods("d", "u", "s", "0");
        d.comboRowParId = QStringLiteral("r1");
        d.comboShareScale = baseNum(scale);
        d.comboQtyRate = 1;
        // The details have a price of 0, so their totals are set directly as shares of the row's
        // 12: 70 x 0.12 = 8.40 and 30 x 0.12 = 3.60.
        pricing::GoodsTotalUtil::onCurrencyTotalChange(d, baseNum(scale) * baseNum("0.12"));
        details.push_back(d);
    }
    auto p = promotion("9", 0);
    // The 10 is split 70 to 30 into 7.00 and 3.00. The savings are 8.40 - 7.00 = 1.40 and 3.60 -
    // 3.00 = 0.60, together the 2 taken off the row.
    pricing::PromotionUtil::setTotalAndSetPreferential(row, *p, Decimal(10), {&details[0], &details[1]});
    EXPECT_EQ(row.promotedTotal, Decimal(10));
    // The saving is recorded on the details alone; recording it on the row too would count it
    // twice.
    EXPECT_FALSE(row.preferentialHelp.find(Preferential::goodsPromotion));
    EXPECT_EQ(row.promotionId, "9");
    EXPECT_EQ(details[0].promotedTotal, baseNum("7.00"));
    EXPECT_EQ(details[1].promotedTotal, baseNum("3.00"));
    EXPECT_EQ(details[0].preferentialHelp.find(Preferential::goodsPromotion)->total, baseNum("1.40"));
    EXPECT_EQ(details[1].preferentialHelp.find(Preferential::goodsPromotion)->total, baseNum("0.60"));
    EXPECT_EQ(details[1].preferentialHelp.find(Preferential::goodsPromotion)->typeId, "9");

    auto plain = goods("p1", "u1", "s1", "10", "3");
    // A line without details keeps the saving itself: 3 x 8 = 24 is the new total, and 30 - 24 = 6
    // the preference.
    pricing::PromotionUtil::setPriceAndSetPreferential(plain, *p, Decimal(8), {});
    EXPECT_EQ(plain.promotedTotal, Decimal(24));
    EXPECT_EQ(plain.preferentialHelp.find(Preferential::goodsPromotion)->total, Decimal(6));

    // Cleaning removes the promotion's id, type and preference but does not reprice, so the line
    // still shows 24 until its totals are worked out again.
    pricing::PromotionUtil::cleanGoodsPromotion(plain);
    EXPECT_EQ(plain.promotionType, -1);
    EXPECT_TRUE(plain.promotionId.isEmpty());
    EXPECT_FALSE(plain.preferentialHelp.find(Preferential::goodsPromotion));
    EXPECT_EQ(plain.promotedTotal, Decimal(24)); // totals stay
}

TEST_F(PromotionHandlerTest, PromotionsRunByPriorityWhileCandidatesRemain)
{
    bill.outDetail = {goods("p1", "u1", "s1"), goods("p2", "u1", "s1")};
    // Two candidates, each promotion using one, leave room for two runs. The priorities of 5 go
    // first, and the tie keeps list order; by the time low would run no line is left.
    auto h = handler(PromotionType::specialPrice, {promotion("low", 0, 1), promotion("high", 0, 5),
                                                   promotion("high2", 0, 5), promotion("none", 0, 0)});
    // Valid only after handler() has been called, since that call creates lines.
    auto candidates = lines->all();
    h->handle(candidates);
    EXPECT_EQ(h->seen, (QStringList{"high", "high2"}));
    EXPECT_TRUE(candidates.empty());
}

TEST_F(PromotionHandlerTest, RunLinesGoBackToTheBillInOrder)
{
    bill.outDetail = {goods("p1", "u1", "s1"), goods("p2", "u1", "s1")};
    bill.giftCouponList.resize(1);
    {
        PromotionLines run(bill);
        // Opening the run moves the lines out, so the bill must not be read for goods until the
        // run has ended.
        EXPECT_TRUE(bill.outDetail.empty());
        GoodsDetailDto* first = &run.goods.front();
        // Inserting between existing lines leaves their addresses alone, which is what lets
        // handlers hold plain pointers to lines while gifts are added; find() turns such a pointer
        // back into a position.
        run.goods.insert(std::next(run.goods.begin()), goods("gift", "u1", "s1"));
        EXPECT_EQ(&run.goods.front(), first); // nothing moved
        EXPECT_EQ(run.find(first), run.goods.begin());
        EXPECT_EQ(run.coupons.size(), 1u);
    }
    // The end of the block has returned the lines, the inserted gift in second place, and the
    // coupon with them.
    ASSERT_EQ(bill.outDetail.size(), 3u);
    EXPECT_EQ(bill.outDetail[1].ptypeId, "gift");
    EXPECT_EQ(bill.giftCouponList.size(), 1u);
}
