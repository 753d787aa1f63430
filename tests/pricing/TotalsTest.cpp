// Head totals of sale, return and exchange bills from their lines: which
// lines count in the quantity and which in the money, and the text forms
// each kind of bill writes.
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/lines/LineKinds.h"

#include "model/goodsbill/GoodsBillDto.h"

#include <gtest/gtest.h>

using core::Decimal;
using model::BillType;
using model::GoodsDetailDto;
using pricing::BillTool;

namespace {

Decimal ttNum(const char* text) { return *Decimal::parse(text); }

// A line whose money fields are all `amount` (the gift share `give`).
GoodsDetailDto ttLine(const char* qty, const char* amount, const char* give = "0")
{
    GoodsDetailDto l;
    l.unitQty = ttNum(qty);
    // One amount in all of these fields lets a single expected figure check all their sums. The
    // list mirrors the one in WhichLinesCount, so a money field added to the totals belongs in
    // both.
    for (Decimal* f : {&l.currencyTotal, &l.preferentialDiscount, &l.currencyPreferentialTotal,
                       &l.currencyDisedTaxedTotal, &l.posCurrencyDisedTaxedTotal,
                       &l.currencyOrderPreferentialAllotTotal, &l.currencyPtypePreferentialTotal})
        *f = ttNum(amount);
    l.givePreferentialTotal = ttNum(give);
    return l;
}

// The "r1" here must equal the comboRowParId set in ttComboDetail(), since that shared id is what
// ties details to their header.
GoodsDetailDto ttComboRow(const char* qty, const char* amount)
{
    GoodsDetailDto l = ttLine(qty, amount);
    l.comboRow = true;
    l.comboRowId = QStringLiteral("r1");
    return l;
}

GoodsDetailDto ttComboDetail(const char* qty, const char* amount)
{
    GoodsDetailDto l = ttLine(qty, amount);
    l.comboRowParId = QStringLiteral("r1");
    l.comboDetailId = QStringLiteral("cd");
    return l;
}

} // namespace

class BillTotals : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default configuration also fixes the rounding: the last test depends on it giving
        // two places for totals. The settings are static, so TearDown resets them.
        pricing::DecimalDisplayHelper::setConfig(settings::SystemConfigDto{});
        pricing::DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
    }
    void TearDown() override { pricing::DecimalDisplayHelper::reset(); }
};

// In the combo, the header gives quantity 2 and its 999 must not reach the money, which is 10 + 20
// = 30 from the details; their quantities 2 and 4 are not added. A line of quantity 0 loses its
// gift share along with its money, so the 3 disappears too. Gift shares of -2 and 3 make 5, where
// a signed sum would make 1.
TEST_F(BillTotals, WhichLinesCount)
{
    struct Case {
        const char* name;
        std::vector<GoodsDetailDto> lines;
        const char* qty;
        const char* money; // every money field
        const char* give;
    };
    const Case cases[] = {
        {"plain lines count in both", {ttLine("2", "10"), ttLine("1", "2.5")}, "3", "12.5", "0"},
        {"a combo: quantity by its header, money by its details",
         {ttComboRow("2", "999"), ttComboDetail("2", "10"), ttComboDetail("4", "20")}, "2", "30", "0"},
        {"quantity 0 counts nowhere", {ttLine("0", "10", "3"), ttComboRow("0", "5"), ttLine("1", "4")}, "1", "4", "0"},
        {"gift shares add up as absolute values", {ttLine("1", "5", "-2"), ttLine("1", "5", "3")}, "2", "10", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = BillTool::calculateBackSumAllTotal(c.lines);
        EXPECT_EQ(s.qty, ttNum(c.qty));
        // These sums are compared as text, so the written form counts as well as the value.
        for (const Decimal* f : {&s.currencyTotal, &s.preferentialDiscount, &s.currencyPreferentialTotal,
                                 &s.currencyDisedTaxedTotal, &s.posCurrencyDisedTaxedTotal,
                                 &s.currencyOrderPreferentialAllotTotal, &s.currencyPtypePreferentialTotal})
            EXPECT_EQ(f->toString(), std::string(c.money));
        EXPECT_EQ(s.givePreferentialTotal, ttNum(c.give));
    }
}

// The same bill is totalled twice, first as a sale from its out lines and then as a return from
// its in lines. The second call has to replace 12.5 with 7 and not add to it.
TEST_F(BillTotals, SaleAndReturnHeads)
{
    model::GoodsBillDto bill;
    bill.outDetail = {ttLine("1", "10.20", "1"), ttLine("1", "2.30")};
    bill.inDetail = {ttLine("1", "7")};

    BillTool::reCalcStatistic(bill, BillType::SaleBill);
    EXPECT_EQ(bill.currencyBillTotal, "12.5");
    EXPECT_EQ(bill.posCurrencyBillTotal, "12.5");
    EXPECT_EQ(bill.discountPreferential, "12.5");
    // The shares are numbers written as floating-point ones.
    const auto json = bill.toJson();
    EXPECT_EQ(json["currencyGivePreferentialTotal"].dump(), "1.0");
    EXPECT_EQ(json["currencyOrderPreferentialAllotTotal"].dump(), "12.5");

    BillTool::reCalcStatistic(bill, BillType::SaleBackBill);
    EXPECT_EQ(bill.currencyBillTotal, "7") << "a return sums its in lines";

    // With no line that counts, the heads must still be written as "0" and not be left empty.
    model::GoodsBillDto empty;
    empty.outDetail = {ttLine("0", "10")};
    BillTool::reCalcStatistic(empty, BillType::SaleBill);
    EXPECT_EQ(empty.currencyBillTotal, "0");
    EXPECT_EQ(empty.posCurrencyBillTotal, "0");
    EXPECT_EQ(empty.discountPreferential, "0");
    EXPECT_TRUE(empty.currencyOrderPreferentialAllotTotal.isZero());
}

// The two head totals differ in form and content. The bill total keeps at least one decimal, as in
// "-10.0", while the pos total is written "-10". Gift stored value enters the pos total alone: 20
// - 30 + 3 = -7 beside a bill total of "-10.0".
TEST_F(BillTotals, ExchangeIsOutMinusIn)
{
    struct Case {
        const char* name;
        const char* out;
        const char* outGive;
        const char* in;
        const char* billTotal;
        const char* posTotal;
    };
    const Case cases[] = {
        {"the store pays back", "20.00", "0", "30.00", "-10.0", "-10"},
        {"the customer pays", "30.50", "0", "20", "10.5", "10.5"},
        {"gift stored value counts in the pos total", "20", "3", "30", "-10.0", "-7"},
        {"even", "20", "0", "20", "0.0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::GoodsBillDto bill;
        bill.outDetail = {ttLine("1", c.out, c.outGive)};
        bill.inDetail = {ttLine("1", c.in)};
        // The call writes the heads into the bill and also returns the sums of each side under
        // "outDetail" and "inDetail". Both sides stay positive there; the sign appears in the
        // difference.
        const auto sums = BillTool::reCalcStatisticChangeBill(bill);
        EXPECT_EQ(bill.currencyBillTotal, c.billTotal);
        EXPECT_EQ(bill.posCurrencyBillTotal, c.posTotal);
        EXPECT_EQ(bill.discountPreferential, c.billTotal);
        EXPECT_EQ(bill.sumInDetailTotal, ttNum(c.in));
        EXPECT_EQ(sums.at("inDetail").currencyDisedTaxedTotal, ttNum(c.in));
        EXPECT_EQ(sums.at("outDetail").currencyDisedTaxedTotal, ttNum(c.out));
    }

    // Any kind but sale and return is totalled as an exchange.
    model::GoodsBillDto bill;
    bill.outDetail = {ttLine("1", "20")};
    bill.inDetail = {ttLine("1", "30")};
    BillTool::reCalcStatistic(bill, BillType::SaleChangeBill);
    EXPECT_EQ(bill.currencyBillTotal, "-10.0");
}

// 20.005 - 10 = 10.005, and the last 5 is rounded up to give 10.01; cutting off the third place
// would give 10.00.
TEST_F(BillTotals, ExchangeDifferencesAreRoundedToTotalPlaces)
{
    model::GoodsBillDto bill;
    bill.outDetail = {ttLine("1", "20.005")};
    bill.inDetail = {ttLine("1", "10")};
    BillTool::reCalcStatisticChangeBill(bill);
    EXPECT_EQ(bill.currencyBillTotal, "10.01");
}
