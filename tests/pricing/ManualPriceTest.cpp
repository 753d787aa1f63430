// Hand-set prices and rates: which lines become manual or gifts, what entry
// they keep, how a combo row passes its amounts to its details, and which
// lines the whole-bill rate leaves alone.
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/ManualPriceUtil.h"

#include "model/goodsbill/GoodsBillDto.h"
#include "model/goodsbill/PreferentialHelper.h"

#include <gtest/gtest.h>

using core::Decimal;
using model::GoodsDetailDto;
using model::Preferential;
using pricing::DecimalDisplayHelper;
using pricing::ManualPriceUtil;

namespace {

Decimal mpNum(const char* text) { return *Decimal::parse(text); }

GoodsDetailDto mpLine(const char* price, const char* qty)
{
    GoodsDetailDto line;
    line.ptypeId = QStringLiteral("p1");
    line.unitId = QStringLiteral("u1");
    line.currencyPrice = mpNum(price);
    pricing::GoodsQtyUtil::onQtyChange(line, mpNum(qty));
    return line;
}

std::optional<Decimal> mpEntry(const GoodsDetailDto& line, Preferential kind)
{
    const auto* e = line.preferentialHelp.find(kind);
    return e ? std::optional(e->total) : std::nullopt;
}

} // namespace

class ManualPrice : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalDisplayHelper::setConfig(settings::SystemConfigDto{});
        DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
    }
    void TearDown() override { DecimalDisplayHelper::reset(); }
};

TEST_F(ManualPrice, RateDecidesManualGiftAndEntry)
{
    struct Case {
        const char* rate;
        bool manual;
        bool gift;
        std::optional<const char*> entry;
    };
    const Case cases[] = {
        {"0.8", true, false, "4"},    // 20 at 0.8 takes 4 off
        {"1", false, false, {}},      // back to the full price: no entry is left
        {"0", true, true, "20"},      // free: a gift whose entry is the whole total
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        // Each starts from a line that was manual at another rate and had
        // earlier member and promotion entries.
        GoodsDetailDto line = mpLine("10", "2");
        ManualPriceUtil::onDiscountChange(line, mpNum("0.5"));
        model::PreferentialHelper::setGoodsPreferential(line, Preferential::vipPrice, Decimal(1));
        line.promotionId = QStringLiteral("pr1");
        line.promotionType = 0;
        line.preferentialHelp.set(Preferential::goodsPromotion, model::PreferentialDto{});

        ManualPriceUtil::onDiscountChange(line, mpNum(c.rate));
        EXPECT_EQ(line.manualPrice, c.manual);
        EXPECT_EQ(line.gift, c.gift);
        EXPECT_EQ(mpEntry(line, Preferential::manualPrice), c.entry ? std::optional(mpNum(*c.entry)) : std::nullopt);
        if (c.manual) {
            // A manual line keeps nothing but its own entry and leaves its promotion.
            EXPECT_EQ(line.preferentialHelp.size(), 1u);
            EXPECT_EQ(line.promotionType, -1);
        } else {
            EXPECT_TRUE(mpEntry(line, Preferential::vipPrice).has_value()) << "other entries stay";
        }
    }
}

TEST_F(ManualPrice, PriceAndQuantityEdits)
{
    // A new discounted price keeps the flags the line had; the entry follows
    // the flag it already had.
    GoodsDetailDto plain = mpLine("10", "2");
    ManualPriceUtil::onPriceChange(plain, mpNum("8"));
    EXPECT_FALSE(plain.manualPrice);
    EXPECT_FALSE(mpEntry(plain, Preferential::manualPrice));
    EXPECT_EQ(plain.discountTotal, Decimal(16));

    GoodsDetailDto manual = mpLine("10", "2");
    ManualPriceUtil::onDiscountChange(manual, mpNum("0.9"));
    ManualPriceUtil::onPriceChange(manual, mpNum("7"));
    EXPECT_TRUE(manual.manualPrice);
    EXPECT_EQ(mpEntry(manual, Preferential::manualPrice), Decimal(6));

    // A quantity edit keeps the rate the price gave (0.7) and the entry
    // follows the new total.
    ManualPriceUtil::onQtyChange(manual, Decimal(3));
    EXPECT_TRUE(manual.manualPrice);
    EXPECT_EQ(manual.discountTotal, Decimal(21));
    EXPECT_EQ(mpEntry(manual, Preferential::manualPrice), Decimal(9));
}

TEST_F(ManualPrice, FullPromotionGiftStaysAGift)
{
    for (long long type : {3LL, 5LL}) {
        GoodsDetailDto gift = mpLine("10", "1");
        gift.gift = true;
        gift.promotionGift = true;
        gift.promotionType = type;
        ManualPriceUtil::onDiscountChange(gift, mpNum("0.5"));
        EXPECT_TRUE(gift.gift);
        EXPECT_FALSE(gift.manualPrice);
        EXPECT_FALSE(mpEntry(gift, Preferential::manualPrice));
    }
}

TEST_F(ManualPrice, ComboRowPassesAmountsToItsDetails)
{
    GoodsDetailDto row = mpLine("30", "1");
    row.comboRow = true;
    row.comboRowId = QStringLiteral("r1");
    model::PreferentialHelper::setGoodsPreferential(row, Preferential::vipPrice, Decimal(1));
    std::vector<GoodsDetailDto> details;
    for (const char* scale : {"40", "60"}) {
        GoodsDetailDto d = mpLine("1", "1");
        d.comboRowParId = QStringLiteral("r1");
        d.comboShareScale = mpNum(scale);
        d.comboQtyRate = 1;
        details.push_back(d);
    }
    pricing::Lines ptrs{&details[0], &details[1]};

    ManualPriceUtil::onDiscountChange(row, mpNum("0.5"), ptrs);
    EXPECT_TRUE(row.manualPrice);
    EXPECT_TRUE(row.preferentialHelp.isEmpty()) << "a combo row's entries live on its details";
    const char* totals[][3] = {{"12", "6", "6"}, {"18", "9", "9"}}; // currency, discount, entry
    for (size_t i = 0; i < details.size(); ++i) {
        EXPECT_EQ(details[i].currencyTotal, mpNum(totals[i][0]));
        EXPECT_EQ(details[i].discountTotal, mpNum(totals[i][1]));
        EXPECT_TRUE(details[i].manualPrice);
        EXPECT_EQ(mpEntry(details[i], Preferential::manualPrice), mpNum(totals[i][2]));
    }

    // Back to the full price: the details lose their entries with the row.
    ManualPriceUtil::onDiscountChange(row, Decimal(1), ptrs);
    for (const auto& d : details) {
        EXPECT_FALSE(d.manualPrice);
        EXPECT_FALSE(mpEntry(d, Preferential::manualPrice));
    }
}

TEST_F(ManualPrice, BillRateSkipsCouponAndPromotionGifts)
{
    model::GoodsBillDto bill;
    bill.outDetail.push_back(mpLine("10", "1")); // plain
    GoodsDetailDto couponGift = mpLine("5", "1");
    couponGift.gift = true;
    model::PreferentialHelper::setGoodsPreferential(couponGift, Preferential::giftCoupon, Decimal(5));
    bill.outDetail.push_back(couponGift);
    GoodsDetailDto countGift = mpLine("5", "1");
    countGift.gift = true;
    countGift.promotionGift = true;
    countGift.promotionType = 3;
    bill.outDetail.push_back(countGift);
    GoodsDetailDto halfPrice = mpLine("8", "1");
    halfPrice.promotionGift = true;
    halfPrice.promotionType = 2;
    bill.outDetail.push_back(halfPrice);

    ManualPriceUtil::setBillDiscount(bill, mpNum("0.9"));
    const char* expected[] = {"9", "5", "5", "7.2"};
    for (size_t i = 0; i < bill.outDetail.size(); ++i)
        EXPECT_EQ(bill.outDetail[i].discountTotal, mpNum(expected[i])) << i;
    EXPECT_TRUE(bill.outDetail[0].manualPrice);
    EXPECT_TRUE(bill.outDetail[3].manualPrice);
    EXPECT_TRUE(mpEntry(bill.outDetail[1], Preferential::giftCoupon)) << "the coupon gift keeps its entry";
}
