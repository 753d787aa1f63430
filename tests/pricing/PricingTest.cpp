/*
 * Checks how numbers are rounded for display, how a goods line's figures follow from one changed
 * value, and how a saved shop configuration takes effect. Rounding and price tests share static
 * helper state, so their fixture injects the configuration and the till setting before a test and
 * resets them after it. Price tests build a line, create the compute helper and hand it a kind of
 * change with its new value as text. The helper has to be created after the tax switches are set,
 * because creation fails when their combination is not supported. The last test saves through the
 * store instead and expects the display helper to follow.
 */
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/GoodsLineRules.h"
#include "pricing/PriceCompute.h"

#include "core/FormatError.h"

#include <gtest/gtest.h>

using core::Decimal;
using pricing::DecimalDisplayHelper;
using Kind = model::PtypePopValueChangeType;


// Injects the company configuration and the till's rounding mode.
class PricingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        DecimalDisplayHelper::setConfig(config);
        // The callback reads the setting when it is called, so rounding() works without a new
        // injection. It captures this, so it must be reset before the fixture is gone.
        DecimalDisplayHelper::setSettingSource([this] { return setting; });
    }
    void TearDown() override { DecimalDisplayHelper::reset(); }
    // 0 turns the mode off, 1 rounds toward positive infinity and 2 toward negative infinity:
    // -1.234 becomes -1.23 or -1.24.
    void rounding(long long type)
    {
        setting.enableRounding = type != 0;
        setting.roundingType = type;
    }
    void configure(const std::function<void(settings::SystemConfigDto&)>& change)
    {
        change(config);
        DecimalDisplayHelper::setConfig(config);
    }

    settings::SystemConfigDto config;
    settings::SettingDto setting;
};

using DisplayRounding = PricingFixture;

// The text is padded to the wanted places, so empty input gives 0.00, while -1 places leaves 5 as
// it is. With the mode off, halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
TEST_F(DisplayRounding, FormatDecimalByRoundingType)
{
    struct Case {
        const char* text;
        int places;
        long long type; // 0: rounding off
        const char* expected;
    } cases[] = {
        {"12.345", 2, 0, "12.35"}, {"12.345", 2, 1, "12.35"}, {"12.345", 2, 2, "12.34"},
        {"-1.234", 2, 1, "-1.23"}, {"-1.234", 2, 2, "-1.24"}, {"", 2, 0, "0.00"},
        {"5", -1, 0, "5"},         {"2.5", 0, 0, "3"},        {"-2.5", 0, 0, "-3"},
        // Up and down work on the exact decimal, not on value × 100 in binary.
        {"1.1", 2, 1, "1.10"},     {"0.29", 2, 2, "0.29"},
        // Rounding off rounds the binary value: 1.005 is just below 1.005.
        {"1.005", 2, 0, "1.00"},
    };
    for (const auto& c : cases) {
        rounding(c.type);
        EXPECT_EQ(DecimalDisplayHelper::formatDecimal(QString::fromUtf8(c.text), c.places), QString::fromUtf8(c.expected))
            << c.text << " at " << c.places << " type " << c.type;
    }
}

TEST_F(DisplayRounding, GettersAndTrailingZeros)
{
    EXPECT_EQ(DecimalDisplayHelper::removeTrailingZero("12.500"), "12.5");
    EXPECT_EQ(DecimalDisplayHelper::removeTrailingZero("100.0"), "100");
    EXPECT_EQ(DecimalDisplayHelper::removeTrailingZero("100"), "100");
    EXPECT_EQ(DecimalDisplayHelper::getTotalFixed(QString("12.50")), "12.5");
    EXPECT_EQ(DecimalDisplayHelper::getQtyFixed(QString("3.000")), "3");
    // Unreadable text becomes 0 in this getter, whereas formatDecimal throws on it, as the end of
    // the test shows.
    EXPECT_EQ(DecimalDisplayHelper::getPriceFixed(QString("abc")), "0");
    configure([](auto& c) { c.sysDigitalPrice = 2; c.sysDigitalDiscount = 0; });
    EXPECT_EQ(DecimalDisplayHelper::getPriceFixed(QString("0.125")), "0.13");
    EXPECT_EQ(DecimalDisplayHelper::getPosDiscountFixed(QString("8.56")), "9");
    // The price getter ignores the till's rounding mode.
    rounding(2);
    // Rounding down would give 0.12.
    EXPECT_EQ(DecimalDisplayHelper::getPriceFixed(QString("0.125")), "0.13");
    EXPECT_THROW(DecimalDisplayHelper::formatDecimal("x1", 2), core::FormatError);
}

namespace {
model::GoodsDetailDto lineOf(const Decimal& price, const Decimal& qty)
{
    model::GoodsDetailDto line;
    // Three equal prices make a line without a discount. The quantity is set last because the
    // total is computed from it.
    line.currencyPrice = price;
    line.discountPrice = price;
    line.currencyDisedTaxedPrice = price;
    pricing::GoodsQtyUtil::onQtyChange(line, qty);
    return line;
}
} // namespace

using LinePrice = PricingFixture;

TEST_F(LinePrice, DiscountRateGiftAndShares)
{
    auto helper = pricing::BillPriceComputeHelper::create();
    ASSERT_TRUE(helper);

    auto line = lineOf(10, 3);
    EXPECT_EQ(line.currencyTotal, Decimal(30));
    // 30 × 0.9 = 27, which is 9 a piece, and the missing 3 is the preferential amount.
    helper->onValueChange(line, Kind::DISCOUNT, "0.9");
    EXPECT_EQ(line.discountTotal, Decimal(27));
    EXPECT_EQ(line.discountPrice, Decimal(9));
    EXPECT_EQ(line.currencyDisedTaxedTotal, Decimal(27));
    EXPECT_EQ(line.currencyDisedTaxedPrice, Decimal(9));
    EXPECT_EQ(line.preferentialDiscount, Decimal(3));
    EXPECT_EQ(line.currencyPreferentialTotal, Decimal(3));

    // A new price discards the earlier 0.9 and puts the rate back to 1.
    helper->onValueChange(line, Kind::PRICE, "12");
    EXPECT_EQ(line.discount, Decimal(1));
    EXPECT_EQ(line.discountPrice, Decimal(12));

    auto gift = lineOf(10, 3);
    // The value is not parsed for a gift, or this text would throw. The full 30 becomes the
    // preferential amount.
    helper->onValueChange(gift, Kind::Gift, "ignored");
    EXPECT_EQ(gift.currencyDisedTaxedTotal, Decimal(0));
    EXPECT_EQ(gift.currencyDisedTaxedPrice, Decimal(0));
    EXPECT_EQ(gift.discountTotal, Decimal(0));
    EXPECT_EQ(gift.currencyPreferentialTotal, Decimal(30));

    auto shared = lineOf(10, 3);
    // 28 / 3 is kept as 9.3333. Multiplied back it gives 27.9999, so the total cannot be derived
    // from the price.
    helper->onValueChange(shared, Kind::PREFERENTIAL_SHARE, "2");
    EXPECT_EQ(shared.currencyDisedTaxedTotal, Decimal(28));
    EXPECT_EQ(shared.posCurrencyDisedTaxedTotal, Decimal(28));
    EXPECT_EQ(shared.currencyDisedTaxedPrice, *Decimal::parse("9.3333"));

    auto giftStore = lineOf(10, 3);
    // Unlike a share, which lowers both totals, this takes 5 off currencyDisedTaxedTotal and
    // leaves the pos total at 30.
    helper->onValueChange(giftStore, Kind::giftTotal, "5");
    EXPECT_EQ(giftStore.currencyPreferentialTotal, Decimal(5));
    EXPECT_EQ(giftStore.currencyDisedTaxedTotal, Decimal(25));
    EXPECT_EQ(giftStore.posCurrencyDisedTaxedTotal, Decimal(30));

    auto kept = lineOf(10, 3);
    // Reaches discountTotal, 8 × 3 = 24, but leaves the final total at 30.
    helper->onValueChange(kept, Kind::DISCOUNT_PRICE, "8");
    EXPECT_EQ(kept.discountTotal, Decimal(24));
    EXPECT_EQ(kept.currencyDisedTaxedTotal, Decimal(30));
    // The text must be parsed before the line is touched, so a failed change leaves the quantity
    // at 3.
    EXPECT_THROW(helper->onValueChange(kept, Kind::Qty, "two"), core::FormatError);
    EXPECT_EQ(kept.unitQty, Decimal(3));
}

TEST_F(LinePrice, TaxSwitches)
{
    // Tax on with sale tax off is refused: create returns null and fills in the message, so a
    // caller has to test the result.
    configure([](auto& c) { c.sysGlobalEnabledTax = true; c.sysGlobalEnabledSaleTax = false; });
    QString error;
    EXPECT_FALSE(pricing::BillPriceComputeHelper::create(&error));
    EXPECT_EQ(error, "暂不支持的价格计算");

    configure([](auto& c) { c.sysGlobalEnabledSaleTax = true; });
    // The price includes tax: at 13 per cent, 113 / 1.13 = 100 and 13 is tax. At rate 0 the whole
    // 113 is untaxed.
    for (auto [rate, untaxed, tax] : {std::tuple{13, 100, 13}, std::tuple{0, 113, 0}}) {
        auto line = lineOf(113, 1);
        line.taxRate = rate;
        pricing::BillPriceComputeHelper::create()->onValueChange(line, Kind::Qty, "1");
        EXPECT_EQ(line.currencyDisedTotal, Decimal(untaxed)) << rate;
        EXPECT_EQ(line.currencyTaxTotal, Decimal(tax)) << rate;
    }
}

TEST_F(LinePrice, ReturnLineShareFollowsQuantity)
{
    // The share is split by quantity out of the 3 still returnable: 1 × 2 / 3 = 0.67. At 3 the
    // whole share goes, and at 4 it stays at 1 instead of growing to 1.33.
    for (auto [qty, share] : {std::pair{"2", "0.67"}, std::pair{"3", "1"}, std::pair{"4", "1"}}) {
        auto line = lineOf(10, 3);
        line.sourceDetailId = "9";
        line.remainUnitQty = "3";
        line.remainCurrencyPreferentialShare = "1";
        line.unitId = "u";
        line.orgUnitId = "u";
        pricing::BillPriceComputeHelper::create()->reCalculate(line, Kind::Qty, qty);
        EXPECT_EQ(line.currencyOrderPreferentialAllotTotal, *Decimal::parse(share)) << qty;
    }
}


#include "StoreFixture.h"
#include "backend/ShopConfigModel.h"
#include "model/support/TotalRounding.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroTask>


class ConfigHandOver : public StoreTest {
protected:
    // This replaces the base version, which runs only because it is called here.
    void TearDown() override
    {
        DecimalDisplayHelper::reset();
        StoreTest::TearDown();
    }
};

TEST_F(ConfigHandOver, SavedShopConfigurationReachesTheHelper)
{
    settings::LoginUserModel user;
    user.profileId = QStringLiteral("100001");
    user.employeeId = QStringLiteral("200001");
    testsupport::waitFor(settings::SpTool::saveLoginUser(user));

    // Two places before saving, so the 3 afterwards can only come from the saved configuration.
    EXPECT_EQ(DecimalDisplayHelper::totalPlaces(), 2);
    testsupport::waitFor(backend::ShopConfigModel::saveAllSystemConfig(core::Json::parse(R"({"sysDigitalTotal":3})")));
    EXPECT_EQ(DecimalDisplayHelper::totalPlaces(), 3);
    // At the earlier two places this would be 1.23.
    EXPECT_EQ(DecimalDisplayHelper::getTotalFixed(QString("1.2346")), "1.235");
    // The records' total rounding follows the same rule.
    EXPECT_EQ(model::TotalRounding::totalFixed(QStringLiteral("1.2346")), "1.235");
}

