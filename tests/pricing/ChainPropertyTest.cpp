// The chain keeps no state of its own: whatever the bill, running it again
// on its own result changes nothing. Checked over generated bills mixing
// plain, member-priced, promoted, weighed, combo, manually priced and
// gift-coupon lines, with and without a valid member, coupons and points.
// The bills of the first run must also stay what they were when the
// digests in ChainGoldenTables.h were recorded.
#include "ChainGolden.h"
#include "ChainGoldenTables.h"
#include "PreferentialChainKit.h"

#include "model/goodsbill/PreferentialHelper.h"
#include "pricing/ManualPriceUtil.h"

#include <random>
#include <set>

using core::Decimal;

namespace {

} // namespace

class ChainProperty : public chainkit::ChainTest {
protected:
    // A bill of 1 to 12 lines drawn from the generator.
    void generate(std::mt19937& rng)
    {
        const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        const char* prices[] = {"10", "20.37", "3.5", "99.99", "0.01"};
        const char* qtys[] = {"1", "2", "0.537", "3", "0"};
        const int count = 1 + pick(12);
        for (int i = 0; i < count; ++i) {
            switch (pick(6)) {
            case 0: bill.outDetail.push_back(chainkit::line("p1", prices[pick(5)], qtys[pick(5)])); break;
            case 1: bill.outDetail.push_back(chainkit::line("p2", prices[pick(5)], qtys[pick(4)], "8.88")); break;
            case 2:
                chainkit::addCombo(bill.outDetail, QStringLiteral("r%1").arg(i), prices[pick(5)], qtys[pick(2)]);
                break;
            case 3: {
                auto l = chainkit::line("p3", prices[pick(5)], qtys[pick(4)]);
                const char* rates[] = {"0", "0.85", "1"};
                pricing::ManualPriceUtil::onDiscountChange(l, chainkit::num(rates[pick(3)]));
                bill.outDetail.push_back(l);
                break;
            }
            case 4: {
                auto g = chainkit::line("p4", prices[pick(5)], "1");
                g.gift = true;
                model::PreferentialHelper::setGoodsPreferential(g, model::Preferential::giftCoupon, g.currencyTotal,
                                                                QStringLiteral("gc1"));
                bill.outDetail.push_back(g);
                break;
            }
            default: bill.outDetail.push_back(chainkit::line("p5", prices[pick(5)], qtys[pick(5)])); break;
            }
        }
        req = request(pick(3) != 0);
        req.pointsOn = pick(2) == 0;
        req.requestedPoints = pick(3) * 150;
        req.useMostPoints = pick(4) == 0;
        const char* manual[] = {"0", "1", "2.5", "1000"};
        req.manualAmount = chainkit::num(manual[pick(4)]);
        if (pick(3) == 0)
            req.chosenCards = nullptr;
        if (pick(3) == 0)
            req.rightsCards = nullptr;
        // Results other than the bill are not the point here.
        req.couponNotUsed = {};
        req.manualAmountUsed = {};
        req.pointsUsed = {};
    }

    pricing::PreferentialChainRequest req;
};

TEST_F(ChainProperty, RunningTwiceChangesNothing)
{
    promotions = chainkit::everyKind();
    // Promotions seen on some line, and a combo's half-price piece, so the
    // property is not vacuous.
    std::set<QString> applied;
    chaingolden::GoldenTable golden("propertyBills", chaingolden::propertyBills);
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        bill = {};
        generate(rng);
        pricing::PreferentialUtil::startAtDiscount(bill, req);
        const core::Json once = bill.toJson();
        pricing::PreferentialUtil::startAtDiscount(bill, req);
        const core::Json twice = bill.toJson();
        // The texts, so that the order of keys counts too; the patch names
        // what changed.
        ASSERT_EQ(once.dump(), twice.dump()) << core::Json::diff(once, twice).dump(1);
        golden.check(seed - 1, once);
        for (const auto& l : bill.outDetail) {
            if (l.preferentialHelp.contains(wireText(model::Preferential::goodsPromotion)))
                applied.insert(l.promotionId);
            if (l.comboRow && l.promotionGift && l.promotionType == 2)
                applied.insert(QStringLiteral("half-price combo"));
        }
        if (bill.preferentialHelp.find(model::Preferential::billPromotion))
            applied.insert(QStringLiteral("order reduction"));
    }
    EXPECT_EQ(applied, (std::set<QString>{"sp1", "hp1", "fc1", "fa1", "order reduction", "half-price combo"}));
}

// A goods line of two pieces under half price is split into a full-price
// piece and a half-price piece; the next run finds two lines of one piece.
// The full-price piece keeps its entry of 0 either way (the entry decides
// whether the line earns points).
TEST_F(ChainProperty, HalfPriceSplitRunsTwiceTheSame)
{
    promotions = {chainkit::promotionOf("hp1", 2, {R"({"type":0})"})};
    bill.outDetail = {chainkit::line("p2", "10", "2")};
    const auto r = request(false);
    pricing::PreferentialUtil::startAtDiscount(bill, r);
    const core::Json once = bill.toJson();
    pricing::PreferentialUtil::startAtDiscount(bill, r);
    const core::Json twice = bill.toJson();
    EXPECT_EQ(once.dump(), twice.dump()) << core::Json::diff(once, twice).dump(1);
}

// A combo of two under half price is split into a full-price combo and a
// half-price one with details of its own; the next run finds two combos of
// one piece and halves the second again. Its details carry the same marks
// on both runs.
TEST_F(ChainProperty, HalfPriceComboSplitRunsTwiceTheSame)
{
    promotions = {chainkit::promotionOf("hp1", 2, {R"({"type":0})"})};
    chainkit::addCombo(bill.outDetail, QStringLiteral("r1"), "10", "2");
    const auto r = request(false);
    pricing::PreferentialUtil::startAtDiscount(bill, r);
    const core::Json once = bill.toJson();
    pricing::PreferentialUtil::startAtDiscount(bill, r);
    const core::Json twice = bill.toJson();
    EXPECT_EQ(once.dump(), twice.dump()) << core::Json::diff(once, twice).dump(1);
}
