// The amount of a bill that earns member points: which lines may earn, and
// how the points rules' goods list picks among them.
#include "pricing/lines/LineKinds.h"

#include "model/goodsbill/GoodsBillDto.h"
#include "model/goodsbill/PreferentialHelper.h"
#include "settings/ScoreConfiguration.h"

#include <gtest/gtest.h>

using core::Decimal;
using model::BillType;
using model::GoodsDetailDto;
using model::Preferential;
using pricing::BillTool;

namespace {

// The amount goes into posCurrencyDisedTaxedTotal alone, the field these tests sum for points. The
// sku is the same "s1" that stRules() lists, so goods and unit are what decide a match.
GoodsDetailDto stLine(const char* goods, const char* unit, int amount)
{
    GoodsDetailDto l;
    l.ptypeId = QString::fromLatin1(goods);
    l.skuId = QStringLiteral("s1");
    l.unitId = QString::fromLatin1(unit);
    l.unitQty = 1;
    l.posCurrencyDisedTaxedTotal = amount;
    return l;
}

// A nullopt accrual leaves scoreAccrualType unset. Listed goods get unit "u1", so a line in "u2"
// cannot match them.
settings::ScoreConfiguration stRules(std::optional<int> accrual, std::vector<const char*> listed = {})
{
    settings::ScoreConfiguration r;
    if (accrual)
        r.scoreAccrualType = Decimal(*accrual);
    std::vector<settings::SsVipScoreConfigurationPtype> goods;
    for (const char* g : listed) {
        settings::SsVipScoreConfigurationPtype p;
        p.ptypeId = QString::fromLatin1(g);
        p.skuId = QStringLiteral("s1");
        p.unitId = QStringLiteral("u1");
        goods.push_back(p);
    }
    r.ssVipScoreConfigurationPtype = goods;
    return r;
}

} // namespace

// The amounts 1, 2 and 4 give a different sum for each combination of lines, so the figure shows
// which ones earned: 6 is A in its other unit plus B.
TEST(PointsBase, RulesPickTheEarningLines)
{
    // A listed in its unit (1), A in another unit (2), B (4).
    model::GoodsBillDto bill;
    bill.outDetail = {stLine("A", "u1", 1), stLine("A", "u2", 2), stLine("B", "u1", 4)};
    struct Case {
        const char* name;
        std::optional<settings::ScoreConfiguration> rules;
        int earns;
    };
    const Case cases[] = {
        {"no rules: all", std::nullopt, 7},
        {"all goods", stRules(1, {"A"}), 7},
        {"listed only: unit must match too", stRules(2, {"A"}), 1},
        {"listed only, empty list", stRules(2), 0},
        {"all but listed", stRules(3, {"A"}), 6},
        {"all but listed, empty list", stRules(3), 7},
        {"unknown accrual", stRules(4, {"A"}), 0},
        {"no accrual", stRules(std::nullopt), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null pointer means there are no rules and all three lines earn, 7 in total. Rules that
        // exist but have no accrual type, or an unknown one, earn 0, so the two must not be
        // merged.
        const auto* rules = c.rules ? &*c.rules : nullptr;
        EXPECT_EQ(BillTool::getGiveScoreMoney(BillType::SaleBill, bill, rules), Decimal(c.earns));
    }
}

TEST(PointsBase, LinesThatMayEarn)
{
    GoodsDetailDto plain = stLine("A", "u1", 1);
    GoodsDetailDto gift = stLine("G", "u1", 2);
    gift.gift = true;
    GoodsDetailDto row = stLine("C", "u1", 40);
    row.comboRow = true;
    row.comboRowId = QStringLiteral("r1");
    GoodsDetailDto detail = stLine("D", "u1", 100);
    detail.comboRowParId = QStringLiteral("r1");
    detail.comboDetailId = QStringLiteral("cd1");
    // Turning calIntegral off stops this line because it also has a goods-promotion entry. The
    // next line has the same entry but keeps calIntegral at its default, and its 400 counts.
    GoodsDetailDto promoted = stLine("P", "u1", 200);
    promoted.calIntegral = false;
    model::PreferentialHelper::setGoodsPreferential(promoted, Preferential::goodsPromotion, Decimal(1));
    GoodsDetailDto promotedEarning = stLine("Q", "u1", 400);
    model::PreferentialHelper::setGoodsPreferential(promotedEarning, Preferential::goodsPromotion, Decimal(1));
    // Both order-share lines have calIntegral off and differ in the share itself. A share of 0
    // does not count as promoted, so the 800 earns; a share of 2 does, so the 1600 is left out.
    GoodsDetailDto orderShareNone = stLine("R", "u1", 800);
    orderShareNone.calIntegral = false;
    model::PreferentialHelper::setGoodsPreferential(orderShareNone, Preferential::billPromotion, Decimal(0));
    GoodsDetailDto orderShare = stLine("S", "u1", 1600);
    orderShare.calIntegral = false;
    model::PreferentialHelper::setGoodsPreferential(orderShare, Preferential::billPromotion, Decimal(2));

    model::GoodsBillDto bill;
    bill.outDetail = {plain, gift, row, detail, detail, promoted, promotedEarning, orderShareNone, orderShare};
    // plain 1 + combo once through its header 40 + promoted that may earn
    // 400 + a zero order share 800; never gifts, details, or promoted lines
    // that may not earn.
    EXPECT_EQ(BillTool::calSaleGiveScoreMoney(bill, nullptr), Decimal(1241));

    model::GoodsBillDto gifts;
    gifts.outDetail = {gift, gift};
    EXPECT_EQ(BillTool::calSaleGiveScoreMoney(gifts, nullptr), Decimal(0));
}

// An exchange takes its points base from the text of currencyBillTotal, sign included, and not
// from the lines: "-10.0" gives -10 although both sides hold a line of 5. Text that is not a
// number counts as 0. The return gives 0 even though it has an in line.
TEST(PointsBase, ByBillKind)
{
    model::GoodsBillDto bill;
    bill.outDetail = {stLine("A", "u1", 5)};
    bill.inDetail = {stLine("A", "u1", 5)};
    bill.currencyBillTotal = QStringLiteral("-10.0");
    EXPECT_EQ(BillTool::getGiveScoreMoney(BillType::SaleChangeBill, bill, nullptr), Decimal(-10));
    bill.currencyBillTotal = QStringLiteral("abc");
    EXPECT_EQ(BillTool::getGiveScoreMoney(BillType::SaleChangeBill, bill, nullptr), Decimal(0));
    EXPECT_EQ(BillTool::getGiveScoreMoney(BillType::SaleBackBill, bill, nullptr), Decimal(0));
}
