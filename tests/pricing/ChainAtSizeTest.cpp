// Repricing at size: bills of many lines of few goods against many
// promotions of every kind (goods listed, all goods, all but the listed;
// several of a kind at different priorities; same-goods, specified and
// coupon gifts). Each bill, after its first and its second run, must stay
// what it was when the digests in ChainGoldenTables.h were recorded; the
// second run also finds the gifts and split pieces of the first.
#include "ChainGolden.h"
#include "ChainGoldenTables.h"
#include "PreferentialChainKit.h"

#include "model/goodsbill/PreferentialHelper.h"
#include "pricing/ManualPriceUtil.h"

#include <random>
#include <set>

namespace {

using Rng = std::mt19937;

// Gives 0 to n - 1 from a single draw; n must be above 0, or the modulo divides by zero. Each call
// moves the shared generator on, so a call added, dropped or moved changes what is drawn after it
// and with it the recorded digests.
int sizePick(Rng& rng, int n) { return int(rng() % unsigned(n)); }

const char* sizeGoods[] = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"};

model::PromotionPtype sizeEntry(Rng& rng)
{
    model::PromotionPtype e;
    e.ptypeId = QString::fromLatin1(sizeGoods[sizePick(rng, 8)]);
    e.unitId = sizePick(rng, 5) ? QStringLiteral("u1") : QStringLiteral("u2");
    if (sizePick(rng, 3) == 0)
        e.skuId = QStringLiteral("s2");
    const char* prices[] = {"2.5", "5", "0", "100"};
    e.preferential = QString::fromLatin1(prices[sizePick(rng, 4)]);
    return e;
}

// A promotion of the kind with a random scope, priority and flags; the
// listed goods drawn from the bill's goods.
pricing::PromotionRef sizePromotion(Rng& rng, int n, long long type)
{
    const char* scopes[] = {R"({"type":0})", R"({"type":1})", R"({"type":3})"};
    const char* scope = scopes[sizePick(rng, 3)];
    std::vector<const char*> rules{scope};
    // The scope rule stays first and the rules of the kind follow it. Kind 2 has no case here and
    // goes through default with the scope alone.
    switch (type) {
    case 0: rules.push_back(sizePick(rng, 2) ? R"({"type":0})" : R"({"type":1,"discount":0.8})"); break;
    case 1:
        rules.push_back(sizePick(rng, 2) ? R"({"type":0})" : R"({"type":1})");
        rules.push_back(sizePick(rng, 2)
                            ? R"({"type":0,"conditionList":[{"conditionTotal":50,"preferential":5},{"conditionTotal":150,"preferential":20}]})"
                            : R"({"type":1,"conditionList":[{"conditionTotal":4,"preferential":0.9}]})");
        break;
    case 3:
    case 5: {
        rules.push_back(sizePick(rng, 3) ? R"({"type":1})" : R"({"type":6})");
        // Picked by position, so reordering these texts changes the bills as surely as editing
        // them. The last one has conditions under both keys, the others under one.
        const char* conditions[] = {
            R"({"0":{"typeWay":1,"conditionList":[{"conditionTotal":3,"preferential":1},{"conditionTotal":6,"preferential":2}]}})",
            R"({"0":{"typeWay":1,"doubleSend":true,"maxTotal":3,"conditionList":[{"conditionTotal":2,"preferential":1}]}})",
            R"({"1":{"typeWay":0,"conditionList":[{"conditionTotal":20,"preferential":1},{"conditionTotal":60,"preferential":2}]}})",
            R"({"0":{"typeWay":1,"conditionList":[{"conditionTotal":4,"preferential":1}]},"1":{"typeWay":1,"conditionList":[{"conditionTotal":30,"preferential":1}]}})",
        };
        rules.push_back(conditions[sizePick(rng, 4)]);
        break;
    }
    default: break;
    }
    auto p = chainkit::promotionOf(QStringLiteral("promo%1").arg(n).toLatin1().constData(), type, rules);
    // Priorities run from 0 to 3 while a bill has at least 10 promotions, so some must share one,
    // and the order the chain gives to equals can show in the digests.
    p->priority = sizePick(rng, 4);
    p->vipRights = sizePick(rng, 3) != 0;
    p->calIntegral = sizePick(rng, 4) != 0;
    p->joinOrder = sizePick(rng, 5) != 0;
    // Comparing pointers is enough, because scope was taken from this same array. The first scope
    // gets no list; the others get 1 to 4 entries, among which the same goods may come up twice.
    if (scope != scopes[0])
        for (int i = 1 + sizePick(rng, 4); i > 0; --i)
            p->ptypeList.push_back(sizeEntry(rng));
    p->giftPtypeList = {chainkit::giftEntry("g1", "3"), chainkit::giftEntry("g2", "4")};
    return p;
}

model::GoodsDetailDto sizeLine(Rng& rng)
{
    const char* prices[] = {"3.5", "12.8", "29.9", "7.25", "0.99"};
    const char* qtys[] = {"1", "1", "2", "3", "5", "0.5"};
    auto l = chainkit::line(sizeGoods[sizePick(rng, 8)], prices[sizePick(rng, 5)], qtys[sizePick(rng, 6)],
                            sizePick(rng, 4) ? nullptr : "2.2");
    if (sizePick(rng, 8) == 0)
        l.unitId = QStringLiteral("u2");
    if (sizePick(rng, 4) == 0)
        l.skuId = QStringLiteral("s2");
    return l;
}

class ChainAtSize : public chainkit::ChainTest {
protected:
    // Clears the promotions but only appends to the bill, so the caller must empty the bill first.
    // Promotions, lines and request are drawn in this order from one generator, so the lines
    // depend on how many draws the promotions took.
    void generate(Rng& rng)
    {
        promotions.clear();
        const long long kinds[] = {0, 1, 2, 3, 5};
        for (int n = 0, count = 10 + sizePick(rng, 20); n < count; ++n)
            promotions.push_back(sizePromotion(rng, n, kinds[sizePick(rng, 5)]));
        // The count is drawn once, in the loop's initialiser, and gives 40 to 159 rounds. Using i
        // in the combo row key keeps the combos of one bill apart.
        for (int i = 0, count = 40 + sizePick(rng, 120); i < count; ++i) {
            switch (sizePick(rng, 12)) {
            case 0: {
                const char* counts[] = {"1", "2", "3"};
                chainkit::addCombo(bill.outDetail, QStringLiteral("r%1").arg(i), "19.9", counts[sizePick(rng, 3)]);
                break;
            }
            case 1: {
                auto l = sizeLine(rng);
                pricing::ManualPriceUtil::onDiscountChange(l, chainkit::num("0.85"));
                bill.outDetail.push_back(l);
                break;
            }
            case 2: {
                // p9 is not among sizeGoods, so no promotion lists it by name. The coupon entry
                // takes the line's whole currencyTotal.
                auto g = chainkit::line("p9", "6", "1");
                g.gift = true;
                model::PreferentialHelper::setGoodsPreferential(g, model::Preferential::giftCoupon, g.currencyTotal,
                                                                QStringLiteral("gc1"));
                bill.outDetail.push_back(g);
                break;
            }
            default: bill.outDetail.push_back(sizeLine(rng)); break;
            }
        }
        req = request(sizePick(rng, 3) != 0);
        req.pointsOn = sizePick(rng, 2) == 0;
        req.requestedPoints = sizePick(rng, 3) * 150;
        const char* manual[] = {"0", "2.5", "40"};
        req.manualAmount = chainkit::num(manual[sizePick(rng, 3)]);
        req.couponNotUsed = {};
        req.manualAmountUsed = {};
        req.pointsUsed = {};
    }

    pricing::PreferentialChainRequest req;
};

TEST_F(ChainAtSize, BillsStayAsRecorded)
{
    // When recording, the digests are written as this object is destroyed, in the order of the
    // check calls and not by index. The calls below must therefore go through the indexes in
    // rising order without gaps.
    chaingolden::GoldenTable golden("sizeBills", chaingolden::sizeBills);
    // What took effect somewhere, so that the bills are not vacuous.
    std::set<std::string> seen;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        Rng rng(seed);
        bill = {};
        generate(rng);
        pricing::PreferentialUtil::startAtDiscount(bill, req);
        // Two digests to a seed, first run before second: seed 1 uses 0 and 1, seed 24 uses 46 and
        // 47.
        golden.check(2 * (seed - 1), bill.toJson());
        pricing::PreferentialUtil::startAtDiscount(bill, req);
        golden.check(2 * (seed - 1) + 1, bill.toJson());
        for (const auto& l : bill.outDetail) {
            if (l.preferentialHelp.contains(wireText(model::Preferential::goodsPromotion)))
                seen.insert("kind " + std::to_string(l.promotionType));
            // promotionGift alone marks a piece still sold, at half price; together with gift it
            // marks one given away, and isSameGoodsGift then tells the two sorts apart.
            if (l.promotionGift && !l.gift)
                seen.insert("half-price piece");
            if (l.promotionGift && l.gift)
                seen.insert(l.isSameGoodsGift ? "same-goods gift" : "chosen gift");
        }
        if (!bill.giftCouponList.empty())
            seen.insert("coupon gift");
        if (bill.preferentialHelp.find(model::Preferential::billPromotion))
            seen.insert("order reduction");
    }
    // Each name has to turn up in at least one of the 24 bills, not in each. Kind 1 would be noted
    // if a line carried it, but it is not asked for.
    for (const char* what : {"kind 0", "kind 2", "kind 3", "kind 5", "half-price piece", "same-goods gift", "chosen gift",
                             "coupon gift", "order reduction"})
        EXPECT_TRUE(seen.contains(what)) << what;
}

} // namespace
