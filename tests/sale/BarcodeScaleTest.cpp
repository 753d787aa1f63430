// Barcode-scale labels: reading a label in each layout and applying it to the
// weighed goods line.
#include "StoreFixture.h"

#include "pricing/DecimalDisplayHelper.h"
#include "sale/BarcodeScale.h"
#include "settings/SpTool.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using core::Decimal;
using sale::BarcodeScale;
using sale::ScaleExceptionType;

namespace {

// Layout 0 is weight then amount, 1 amount then weight, 2 weight alone and 3 amount alone. The
// mark is the number of characters before the goods code, and the other two values say how many
// decimal places the weight and amount fields hold.
settings::BarcodeScaleConfig format(long long layout, long long mark = 2, long long weight = 3, long long total = 2)
{
    settings::BarcodeScaleConfig c;
    c.outputFormatType = layout;
    c.markDigit = mark;
    c.weightDigit = weight;
    c.totalDigit = total;
    return c;
}

} // namespace

// The point is placed by counting from the right, with zeros filled in when the text is too short:
// "5" with three places becomes "0.005". With 0 places no point is added, and empty text stays
// empty instead of turning into a zero.
TEST(BarcodeScaleDigits, PlacesAreCutFromTheRight)
{
    struct Case {
        const char* text;
        long long places;
        const char* out;
    };
    for (const Case& c : {Case{"1234", 3, "1.234"}, Case{"5", 3, "0.005"}, Case{"123456", 2, "1234.56"},
                          Case{"123", 3, "0.123"}, Case{"1234", 0, "1234"}, Case{"", 3, ""}}) {
        EXPECT_EQ(BarcodeScale::handleDigital(QString::fromLatin1(c.text), c.places), c.out)
            << c.text << " " << c.places;
    }
}

// The literals are split by field: mark, goods code, one or two five-digit values and a last
// character that appears in none of the fields read. So "01230" with three places reads 1.230 and
// "01234" with two places reads 12.34.
TEST(BarcodeScaleLabel, EachLayoutReadsItsFields)
{
    struct Case {
        const char* what;
        settings::BarcodeScaleConfig config;
        const char* code;
        bool label;
        const char* normalised, *goods, *weight, *total;
    };
    // With a mark of 2, a two-field label has 2 + 5 + 5 + 5 + 1 = 18 characters and a one-field
    // label 2 + 5 + 5 + 1 = 13. One character fewer is made up with a leading 0, which moves the
    // fields into place. Leading zeros are dropped from the goods code, so "00045" reads as "45",
    // and a field of zeros gives empty text and not "0.000".
    const Case cases[] = {
        {"weight then amount", format(0), "20" "12345" "01230" "01234" "9", true, "201234501230012349", "12345",
         "1.230", "12.34"},
        {"amount then weight", format(1), "20" "12345" "01234" "01230" "9", true, "201234501234012309", "12345",
         "1.230", "12.34"},
        {"17 characters get a leading 0", format(0), "2" "12345" "01230" "01234" "9", true,
         "021234501230012349", "12345", "1.230", "12.34"},
        {"weight label of 12 characters", format(2), "2" "12345" "01230" "9", true, "0212345012309", "12345", "1.230",
         ""},
        {"amount label", format(3), "20" "12345" "01234" "9", true, "2012345012349", "12345", "", "12.34"},
        {"two-field layout with 13 characters is no label", format(0), "2012345012349", false, "2012345012349", "", "",
         ""},
        {"one-field layout with 18 characters is no label", format(2), "201234501230012349", false,
         "201234501230012349", "", "", ""},
        {"an unknown layout reads a weight", format(7), "20" "00045" "01500" "7", true, "2000045015007", "45", "1.500",
         ""},
        {"a weight of zeros is empty", format(2), "20" "12345" "00000" "9", true, "2012345000009", "12345", "", ""},
        {"a mark past the goods code is no label", format(2, 8), "2012345012309", false, "2012345012309", "", "", ""},
    };
    for (const Case& c : cases) {
        // parse() may lengthen the code it is given, so it works on a copy, and the result is
        // checked even when the code turns out to be no label.
        QString code = QString::fromLatin1(c.code);
        const auto scan = BarcodeScale::parse(code, c.config);
        ASSERT_EQ(scan.has_value(), c.label) << c.what;
        EXPECT_EQ(code, c.normalised) << c.what;
        if (!scan)
            continue;
        EXPECT_EQ(scan->pTypePosition, c.goods) << c.what;
        EXPECT_EQ(scan->weightPosition, c.weight) << c.what;
        EXPECT_EQ(scan->totalPosition, c.total) << c.what;
    }
}

// Uses the store fixture because the scale format and the switch are saved and read through
// SpTool.
class BarcodeScaleStore : public StoreTest {};

// The conditions are added one by one: a saved format alone is not enough, and the label is read
// once the setting is on as well.
TEST_F(BarcodeScaleStore, LabelsAreReadOnlyWithTheSettingAndAFormat)
{
    const QString label = QStringLiteral("201234501230012349");
    QString code = label;
    EXPECT_FALSE(BarcodeScale::pTypeBarCodeScale(code)); // no store, setting off

    settings::StoreInfo store;
    store.barcodeScaleConfig = format(0);
    // The save is asynchronous and has to finish before the next call, which would otherwise be
    // tested against the old store information.
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveStoreInfo(store)));
    EXPECT_FALSE(BarcodeScale::pTypeBarCodeScale(code)); // setting off

    // The current settings are loaded, changed and saved as a whole, so the other values are kept.
    settings::SettingDto setting = settings::SpTool::getSetting();
    setting.enableBarcodeScale = true;
    ASSERT_TRUE(testsupport::waitFor(settings::SpTool::saveSetting(setting)));
    const auto scan = BarcodeScale::pTypeBarCodeScale(code);
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->pTypePosition, "12345");
}

class WeighedLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The places matter to the expected figures: three for quantity keep a weight such as
        // 0.755 whole, and two for price round 10.0325 to 10.03.
        settings::SystemConfigDto config;
        config.sysDigitalPrice = 2;
        config.sysDigitalTotal = 2;
        config.sysDigitalQty = 3;
        pricing::DecimalDisplayHelper::setConfig(config);
        pricing::DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
    }
    void TearDown() override { pricing::DecimalDisplayHelper::reset(); }

    // Apples at 10.00 a kilogram, a unit weighing 1 kg.
    static model::GoodsDetailDto apples()
    {
        model::GoodsDetailDto l;
        l.ptypeId = QStringLiteral("500004");
        l.xcode = QStringLiteral("12345");
        // A unit weight of 1 makes the quantity equal to the weight on the label, and with all
        // prices at 10 the line starts without a discount.
        l.weight = Decimal(1);
        l.unitQty = Decimal(1);
        l.currencyPrice = Decimal(10);
        l.currencyTotal = Decimal(10);
        l.currencyDisedPrice = Decimal(10);
        l.currencyDisedTotal = Decimal(10);
        return l;
    }
    // An empty weight or total stands for a field that the layout lacks or that held only zeros,
    // just as parse() reports it.
    static model::BarcodeScaleScan scan(const char* weight, const char* total)
    {
        model::BarcodeScaleScan s;
        s.pTypePosition = QStringLiteral("12345");
        s.weightPosition = QString::fromLatin1(weight);
        s.totalPosition = QString::fromLatin1(total);
        return s;
    }
};

// A match needs exactly one found line whose xcode equals the label's goods code. Two lines are
// refused even when both fit, since the label could not tell which to take.
TEST_F(WeighedLine, OnlyASingleLineOfTheLabelsGoodsTakesIt)
{
    auto other = apples();
    other.xcode = QStringLiteral("99999");
    EXPECT_TRUE(BarcodeScale::matchesLabel({apples()}, scan("1.230", "")));
    EXPECT_FALSE(BarcodeScale::matchesLabel({other}, scan("1.230", "")));
    EXPECT_FALSE(BarcodeScale::matchesLabel({apples(), apples()}, scan("1.230", "")));
    // An empty goods code and a line without xcode must not count as equal, or a label with no
    // goods would be applied to such a line.
    auto noCode = scan("1.230", "");
    noCode.pTypePosition.clear();
    auto noXcode = apples();
    noXcode.xcode.reset();
    EXPECT_FALSE(BarcodeScale::matchesLabel({noXcode}, noCode));
}

// 12.34 / 1.230 is about 10.0325, kept as 10.03. Multiplying back gives 12.3369, which is 12.34 at
// two places, so the line shows the amount printed on the label.
TEST_F(WeighedLine, WeightAndAmountSetQuantityAndPrice)
{
    auto line = apples();
    const auto out = BarcodeScale::handleBarcodeScaleDetail(line, format(0), scan("1.230", "12.34"));
    ASSERT_TRUE(out.applied) << out.error.toStdString();
    EXPECT_EQ(line.unitQty, Decimal::parseOr0("1.23"));
    // 12.34 / 1.230 at two price places; the line then amounts to the label.
    EXPECT_EQ(line.discountPrice, Decimal::parseOr0("10.03"));
    EXPECT_EQ(line.discountTotal, Decimal::parseOr0("12.34"));
}

// 8.00 / 1.000 = 8 is below the line's 10, so the difference is recorded as a manual discount of 8
// / 10 = 0.8. The entry's total has to equal the line's preferentialDiscount, so that the recorded
// discount and the line agree.
TEST_F(WeighedLine, PriceBelowTheLinesIsMarkedAsChangedByHand)
{
    auto line = apples();
    const auto out = BarcodeScale::handleBarcodeScaleDetail(line, format(0), scan("1.000", "8.00"));
    ASSERT_TRUE(out.applied);
    EXPECT_EQ(line.unitQty, Decimal(1));
    EXPECT_EQ(line.discount, Decimal::parseOr0("0.8"));
    EXPECT_TRUE(line.manualPrice);
    ASSERT_EQ(line.preferentialHelp.size(), 1u);
    const auto* manual = line.preferentialHelp.find(QStringLiteral("manualGoods"));
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->type, 5);
    EXPECT_EQ(manual->typeId, "0");
    EXPECT_EQ(manual->discount, Decimal::parseOr0("0.8"));
    EXPECT_EQ(manual->total, line.preferentialDiscount);
    EXPECT_EQ(manual->value, Decimal(0));
}

// 12.30 / 1.230 is exactly 10, the line's own price, so there is no discount to record and the
// line is not marked as changed by hand.
TEST_F(WeighedLine, EqualPriceSetsOnlyTheQuantity)
{
    auto line = apples();
    const auto out = BarcodeScale::handleBarcodeScaleDetail(line, format(1), scan("1.230", "12.30"));
    ASSERT_TRUE(out.applied);
    EXPECT_EQ(line.unitQty, Decimal::parseOr0("1.23"));
    EXPECT_EQ(line.currencyPrice, Decimal(10));
    EXPECT_EQ(line.discount, Decimal(1));
    EXPECT_FALSE(line.manualPrice);
    EXPECT_TRUE(line.preferentialHelp.isEmpty());
}

// With a unit weight of 1, a weight of 0.755 gives quantity 0.755. With a price of 10, an amount
// of 25.00 gives 2.5.
TEST_F(WeighedLine, OneFieldLayoutsDivideByWeightOrPrice)
{
    struct Case {
        long long layout;
        const char *weight, *total, *qty;
    };
    // Layout 3 divides the amount by the price; 2 and unknown layouts the weight
    // by the unit weight.
    for (const Case& c : {Case{2, "0.755", "", "0.755"}, Case{3, "", "25.00", "2.5"}, Case{7, "1.5", "", "1.5"}}) {
        auto line = apples();
        const auto out = BarcodeScale::handleBarcodeScaleDetail(line, format(c.layout), scan(c.weight, c.total));
        ASSERT_TRUE(out.applied) << c.layout;
        EXPECT_EQ(line.unitQty, Decimal::parseOr0(c.qty)) << c.layout;
    }
}

// Each case would need a division by, or a quantity from, a value that is missing or 0. The types
// tell the sources apart: scaleWeightError and scaleTotalError blame the label, while weightError
// and priceError blame the goods' own data.
TEST_F(WeighedLine, UnreadableValuesAskBeforeAddingAsFound)
{
    auto noWeight = apples();
    noWeight.weight.reset();
    auto noPrice = apples();
    noPrice.currencyPrice = Decimal(0);
    struct Case {
        const char* what;
        model::GoodsDetailDto line;
        long long layout;
        model::BarcodeScaleScan label;
        ScaleExceptionType type;
    };
    const Case cases[] = {
        {"weight field of zeros", apples(), 0, scan("", "12.34"), ScaleExceptionType::scaleWeightError},
        {"weight of 0", apples(), 2, scan("0.000", ""), ScaleExceptionType::scaleWeightError},
        {"goods without weight", noWeight, 2, scan("1.000", ""), ScaleExceptionType::weightError},
        {"amount of zeros", apples(), 1, scan("1.000", ""), ScaleExceptionType::scaleTotalError},
        {"goods without price", noPrice, 3, scan("", "5.00"), ScaleExceptionType::priceError},
    };
    for (const Case& c : cases) {
        auto line = c.line;
        // The whole line is compared as JSON before and after, because a line that could not be
        // applied has to stay as found in case the user agrees to add it anyway.
        const std::string before = line.toJson().dump();
        const auto out = BarcodeScale::handleBarcodeScaleDetail(line, format(c.layout), c.label);
        EXPECT_FALSE(out.applied) << c.what;
        // This has to stop the test on failure, since the next check dereferences needsConfirm.
        ASSERT_TRUE(out.needsConfirm) << c.what;
        EXPECT_EQ(*out.needsConfirm, c.type) << c.what;
        EXPECT_EQ(line.toJson().dump(), before) << c.what;
    }
    // The text tells the user that the weight was read as 0 and that the goods will be added with
    // quantity 1, to be completed by hand.
    EXPECT_EQ(sale::scaleExceptionMessage(ScaleExceptionType::scaleWeightError),
              "重量解析为0，请确认条码称和后台配置是否一致。添加后数量为【1】需手动完善信息，请确认是否继续添加?");
}
