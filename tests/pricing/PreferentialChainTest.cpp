// The whole preferential chain and its collection: what a valid and an
// invalid member get, how line entries are summed into the bill, and that
// nothing stale stays on the bill once no line carries it.
#include "PreferentialChainKit.h"

#include "model/goodsbill/PreferentialHelper.h"
#include "pricing/ManualPriceUtil.h"

using core::Decimal;
using model::Preferential;
using pricing::PreferentialUtil;

namespace {

// Null means the bill has no entry of that kind. The pointer leads into the bill, so look the
// entry up again after a run instead of keeping it.
const model::PreferentialDto* pcBillEntry(const model::GoodsBillDto& bill, Preferential kind)
{
    return bill.preferentialHelp.find(kind);
}

} // namespace

class PreferentialChain : public chainkit::ChainTest {};

// The member price, rights card, coupons and points need a valid member, while the goods
// promotion, manual amount and erase zero apply to both. The bill total is compared with the lines
// as well, so a stage that changes one without the other shows up.
TEST_F(PreferentialChain, MemberValidityDecidesTheMemberStages)
{
    struct Case {
        Preferential kind;
        bool validMember;   // whether a valid member gets it
        bool invalidMember; // whether a member that is not valid gets it
    };
    const Case cases[] = {
        {Preferential::vipPrice, true, false},        {Preferential::discountRightsCard, true, false},
        {Preferential::discountCoupon, true, false},  {Preferential::moneyCoupon, true, false},
        {Preferential::scoreDiscount, true, false},   {Preferential::goodsPromotion, true, true},
        {Preferential::billPreferential, true, true}, {Preferential::eraseZero, true, true},
    };
    for (bool valid : {true, false}) {
        SCOPED_TRACE(valid ? "valid member" : "member not valid");
        // Starts from an empty bill, so entries of the valid round cannot be mistaken for results
        // of the second.
        bill = {};
        // p1 has the special price of 8, p2 a member price of 18 below its 20.37, and p3 neither.
        bill.outDetail = {chainkit::line("p1", "10", "1"), chainkit::line("p2", "20.37", "1", "18"),
                          chainkit::line("p3", "7", "2")};
        const Decimal before = Decimal(10) + chainkit::num("20.37") + Decimal(14);
        std::vector<const model::card::SsCardDto*> dropped;
        auto r = request(valid);
        r.couponNotUsed = [&](const model::card::SsCardDto* c) { dropped.push_back(c); };
        PreferentialUtil::startAtDiscount(bill, r);
        for (const auto& c : cases)
            EXPECT_EQ(pcBillEntry(bill, c.kind) != nullptr, valid ? c.validMember : c.invalidMember)
                << wireText(c.kind).toStdString();
        // Both coupons are reported unusable to a member that is not valid.
        EXPECT_EQ(dropped.size(), valid ? 0u : 2u);
        // Whatever applied, the bill total is what the lines pay.
        Decimal lines;
        // There is no combo here, so a plain sum counts nothing twice. With one, the row and its
        // details would both be in the list.
        for (const auto& l : bill.outDetail)
            lines += l.posCurrencyDisedTaxedTotal;
        EXPECT_EQ(Decimal::parseOr0(bill.currencyBillTotal), lines);
        EXPECT_LT(lines, before);
    }
}

TEST_F(PreferentialChain, CollectionSumsLineEntries)
{
    bill.outDetail = {chainkit::line("p1", "10", "1"), chainkit::line("p2", "10", "1"), chainkit::line("p3", "10", "1")};
    // This records an entry but leaves the line's total at 10. That is why the bill total at the
    // end is 30 and not 30 - 3.5 - 0.3 = 26.2.
    model::PreferentialHelper::setGoodsPreferential(bill.outDetail[0], Preferential::discountCoupon, Decimal(1),
                                                    QStringLiteral("dc1"));
    model::PreferentialHelper::setGoodsPreferential(bill.outDetail[1], Preferential::discountCoupon, Decimal(2),
                                                    QStringLiteral("dc1"));
    model::PreferentialHelper::setGoodsPreferential(bill.outDetail[2], Preferential::vipPrice, chainkit::num("0.5"));
    // A bill-level entry is the bill-level stages' own and stays.
    model::PreferentialHelper::setBillPreferential(bill, Preferential::eraseZero, chainkit::num("0.3"));

    // Entries of one kind are added up across lines, here 1 + 2 = 3 under the shared id. Erase
    // zero is on no line, yet it must survive the collection.
    PreferentialUtil::collectBill(bill, model::BillType::SaleBill);
    const auto* coupon = pcBillEntry(bill, Preferential::discountCoupon);
    ASSERT_TRUE(coupon);
    EXPECT_EQ(coupon->total, Decimal(3));
    EXPECT_EQ(coupon->typeId, "dc1");
    EXPECT_EQ(coupon->type, model::preferentialTypeNumber(Preferential::discountCoupon));
    const auto* vip = pcBillEntry(bill, Preferential::vipPrice);
    ASSERT_TRUE(vip);
    EXPECT_EQ(vip->typeId, "0") << "only coupons carry an id";
    EXPECT_EQ(vip->total, chainkit::num("0.5"));
    ASSERT_TRUE(pcBillEntry(bill, Preferential::eraseZero));
    EXPECT_EQ(bill.currencyBillTotal, "30");
}

TEST_F(PreferentialChain, UndoneManualPriceLeavesNoBillEntry)
{
    bill.outDetail = {chainkit::line("p2", "20", "1"), chainkit::line("p3", "10", "1")};
    // 20 at a rate of 0.9 is 18, so the manual entry on the bill has to be 2.
    pricing::ManualPriceUtil::onDiscountChange(bill.outDetail[0], chainkit::num("0.9"));
    PreferentialUtil::startAtDiscount(bill, request(true));
    ASSERT_TRUE(pcBillEntry(bill, Preferential::manualPrice));
    EXPECT_EQ(pcBillEntry(bill, Preferential::manualPrice)->total, Decimal(2));

    // The bill still holds the entry from the run before. Once the rate is 1 no line carries a
    // manual price, and the next run has to drop it.
    pricing::ManualPriceUtil::onDiscountChange(bill.outDetail[0], Decimal(1));
    PreferentialUtil::startAtDiscount(bill, request(true));
    EXPECT_FALSE(pcBillEntry(bill, Preferential::manualPrice)) << "the rate went back to 1";

    // The manual price is put back first, so that the deletion starts from a bill that does carry
    // the entry.
    pricing::ManualPriceUtil::onDiscountChange(bill.outDetail[0], chainkit::num("0.9"));
    PreferentialUtil::startAtDiscount(bill, request(true));
    bill.outDetail.erase(bill.outDetail.begin());
    PreferentialUtil::startAtDiscount(bill, request(true));
    EXPECT_FALSE(pcBillEntry(bill, Preferential::manualPrice)) << "the manual line was deleted";
}

TEST_F(PreferentialChain, ComboRowTaxIsItsDetailsTax)
{
    // Index 0 is the combo row and 1 and 2 are its details, whose taxes add up to 0.13 + 0.26 =
    // 0.39.
    chainkit::addCombo(bill.outDetail, QStringLiteral("r1"), "30", "1");
    bill.outDetail[1].currencyTaxTotal = chainkit::num("0.13");
    bill.outDetail[2].currencyTaxTotal = chainkit::num("0.26");
    model::GoodsDetailDto lonely = chainkit::line("combo", "5", "1");
    lonely.comboRow = true;
    lonely.comboRowId = QStringLiteral("r2");
    // A tax set beforehand shows that a row without details is overwritten with 0 and not skipped.
    lonely.currencyTaxTotal = Decimal(9);
    bill.outDetail.push_back(lonely);

    pricing::TaxUtil::handleComboTaxByGoodsList(bill.outDetail);
    EXPECT_EQ(bill.outDetail[0].currencyTaxTotal, chainkit::num("0.39"));
    EXPECT_EQ(bill.outDetail[3].currencyTaxTotal, Decimal(0)) << "a row without details";
}

TEST_F(PreferentialChain, ExchangeShortChainKeepsOnlyManualAndEraseZero)
{
    bill.outDetail = {chainkit::line("p2", "20.37", "1", "18")};
    bill.inDetail = {chainkit::line("p3", "5", "1")};
    // The full chain runs first to fill the bill with member and points entries. Without them,
    // their absence after the short chain would prove nothing.
    PreferentialUtil::startAtDiscount(bill, request(true));
    ASSERT_TRUE(pcBillEntry(bill, Preferential::vipPrice));

    // The short chain starts again from the price of 20.37. Had the member price of 18 stayed, the
    // result would be 18 - 1 - 5 = 12.
    PreferentialUtil::startChangeBillPreferential(bill, Decimal(1));
    EXPECT_FALSE(pcBillEntry(bill, Preferential::vipPrice));
    EXPECT_FALSE(pcBillEntry(bill, Preferential::scoreDiscount));
    EXPECT_TRUE(pcBillEntry(bill, Preferential::billPreferential));
    // 20.37 - 1 - 5 = 14.37, erased to 14.3 on the out line.
    EXPECT_EQ(bill.currencyBillTotal, "14.3");
}
