// The member's give-back of an exchange that pays money back: the share of
// the refund that was member money (stored value and its gift) is worked out
// from the sale's own amounts, so an exchange taking everything back gives
// the member exactly what the sale took, and stored value, gift and cash add
// up to what the exchange books.
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/lines/LineKinds.h"
#include "sale/ReturnLines.h"
#include "sale/ReturnRules.h"

#include <gtest/gtest.h>

using core::Decimal;
using model::GoodsBillDto;
using sale::VipGiveBack;

namespace {

Decimal exDec(const char* text) { return Decimal::parseOr0(QString::fromLatin1(text)); }

struct GiveBackCase {
    const char* name;
    const char* booked;   // the sale's total after the gift
    const char* stored;   // stored value paid in
    const char* gift;     // its gift part
    const char* refunded; // the exchange's pos total (below 0)
    const char* storedBack;
    const char* giftBack;
};

class ExchangeGiveBack : public ::testing::TestWithParam<GiveBackCase> {
protected:
    void SetUp() override
    {
        settings::SystemConfigDto config;
        config.sysDigitalPrice = 2;
        config.sysDigitalTotal = 2;
        config.sysDigitalQty = 2;
        config.sysDigitalDiscount = 4;
        pricing::DecimalDisplayHelper::setConfig(config);
        pricing::DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
    }
    void TearDown() override { pricing::DecimalDisplayHelper::reset(); }
};

} // namespace

TEST_P(ExchangeGiveBack, GivesBackTheMembersShareOfTheRefund)
{
    const GiveBackCase& c = GetParam();
    model::GoodsDetailDto line;
    line.ptypeId = QStringLiteral("500005");
    line.detailId = QStringLiteral("9001");
    line.unitQty = Decimal(2);
    line.currencyDisedTaxedTotal = line.currencyDisedTotal = exDec(c.booked);
    line.givePreferentialTotal = line.currencyGivePreferentialTotal = exDec(c.gift);
    line.posCurrencyDisedTaxedTotal = exDec(c.booked) + exDec(c.gift);
    line.currencyPrice = line.posCurrencyDisedTaxedTotal.divide(Decimal(2), 2);
    line.currencyTotal = line.posCurrencyDisedTaxedTotal;
    model::BillSaleBillDetailDto sold;
    GoodsBillDto s;
    s.outDetail = {line};
    s.currencyBillTotal = QString::fromLatin1(c.booked);
    s.currencyAdvanceTotal = exDec(c.stored);
    s.currencyGivePreferentialTotal = exDec(c.gift);
    model::PaymentDto p;
    p.paywayId = QStringLiteral("900003");
    p.paywayType = 3;
    p.currencyAtypeTotal = QString::fromLatin1(c.stored);
    s.payment = {p};
    sold.billDetail = s;

    GoodsBillDto bill;
    model::OrderBillItem row;
    row.vchcode = QStringLiteral("S1");
    row.businessType = QStringLiteral("SaleNormal");
    sale::BackBillUtil::setSaleBackGoodsBill(bill, sold, row);
    pricing::BillTool::reCalcStatistic(bill, model::BillType::SaleChangeBill);

    const VipGiveBack::Result r = VipGiveBack::forExchange(bill, sold, Decimal(0), exDec(c.refunded));
    EXPECT_EQ(r.stored, exDec(c.storedBack));
    EXPECT_EQ(r.gift, exDec(c.giftBack));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExchangeGiveBack,
    ::testing::Values(
        // Everything back: 50 of the 102.3 was member money, 45.45 of it paid in.
        GiveBackCase{"TheWholeSaleBack", "97.75", "45.45", "4.55", "-102.3", "45.45", "4.55"},
        // 10 of it back: 10 × 50 / 102.3 = 4.89 member money, of which
        // 4.89 × 45.45 / 50 = 4.45 paid in.
        GiveBackCase{"PartOfItBack", "97.75", "45.45", "4.55", "-10", "4.45", "0.44"},
        // Amounts whose shares end within the places keep them.
        GiveBackCase{"EvenShares", "90", "40", "10", "-10", "4", "1"}),
    [](const auto& info) { return std::string(info.param.name); });
