// The promotion run over the kept list: the demo store's promotions from
// the simulator, kept, then applied to a bill.
#include "SimFixture.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/promotion/PromotionList.h"
#include "pricing/promotion/PromotionRun.h"
#include "settings/SpTool.h"

using core::Decimal;
using model::GoodsDetailDto;

namespace {

// Only the last digit of the goods id is used: 500002 gives SKU 510002 and unit 520002. The
// quantity is text, so fractions can be given exactly.
GoodsDetailDto demoLine(const char* goods, const char* qty)
{
    // The demo goods 50000n have SKU 51000n and unit 52000n, all at 3.5.
    const QString n = QString::fromLatin1(goods).right(1);
    GoodsDetailDto l;
    l.ptypeId = QString::fromLatin1(goods);
    l.skuId = QStringLiteral("51000") + n;
    l.unitId = QStringLiteral("52000") + n;
    l.currencyPrice = *Decimal::parse("3.5");
    pricing::GoodsQtyUtil::onQtyChange(l, *Decimal::parse(qty));
    return l;
}

} // namespace

class PromotionRunStoreTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        // The download needs a login and a saved store id. The kept list and the decimal settings
        // are static, so they are put into a known state here and reset in TearDown.
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        run(settings::SpTool::saveStoreInfo(store));
        pricing::PromotionListCache::reset();
        pricing::DecimalDisplayHelper::setConfig(settings::SystemConfigDto{});
        pricing::DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
    }
    void TearDown() override
    {
        pricing::DecimalDisplayHelper::reset();
        pricing::PromotionListCache::reset();
        SimTest::TearDown();
    }
};

TEST_F(PromotionRunStoreTest, DemoPromotionsApplyToABill)
{
    auto r = run(pricing::PromotionModel::getFullPromotionList(nullptr, false));
    ASSERT_TRUE(r.ok() && r.value());
    auto list = *r.value();
    list.push_back(list.front()); // a repeated id: the first one counts
    // The changed priority marks the second copy, so the check below can tell which of the two was
    // kept.
    list.back().priority = -7;
    ASSERT_TRUE(run(pricing::PromotionListCache::savePromotionList(list)));

    const auto byId = pricing::PromotionUtil::groupByPromotionId();
    // Six entries with one repeated id leave five groups, in the order of the list.
    ASSERT_EQ(byId.size(), 5u);
    EXPECT_EQ(byId.front().first, "910000");
    EXPECT_EQ(byId.front().second->priority, list.front().priority);

    model::GoodsBillDto bill;
    bill.outDetail = {demoLine("500001", "2"), demoLine("500002", "2"), demoLine("500003", "4")};
    pricing::DiscountUtil stage([](const GoodsDetailDto& l, bool) { return l.currencyPrice; });
    // The discount stage goes over the lines first, with each line's own currency price as its
    // price; the promotions then run on the result.
    stage.startDiscount(bill, nullptr, false, {}, nullptr);
    pricing::NoCashierGiftChoice choice;
    pricing::PromotionUtil::startPromotion(bill, pricing::PromotionMember{}, choice);

    // special price, the half-price piece split off, the same-goods gift
    ASSERT_EQ(bill.outDetail.size(), 5u);
    EXPECT_EQ(bill.outDetail[0].promotionId, "910000");
    EXPECT_EQ(bill.outDetail[0].promotedTotal, *Decimal::parse("5.00"));
    EXPECT_EQ(bill.outDetail[2].promotionId, "910002");
    EXPECT_EQ(bill.outDetail[2].promotedTotal, *Decimal::parse("1.75"));
    EXPECT_EQ(bill.outDetail[4].promotionId, "910003");
    EXPECT_TRUE(bill.outDetail[4].gift && bill.outDetail[4].isSameGoodsGift);
    // 24.25 joins the order reduction of 100 -> 10, short of it
    ASSERT_TRUE(bill.promotionHints && bill.promotionHints->size() == 1);
    // The lines come to 5.00 + 3.50 + 1.75 + 14.00 = 24.25, and the gift adds nothing. 100 - 24.25
    // leaves the 75.75 named in the hint.
    EXPECT_EQ(bill.promotionHints->front().hints, "再买75.75元,可减10元");
}
