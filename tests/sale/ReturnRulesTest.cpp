// Return lines and their shares, the member give-back of returns and
// exchanges, the return checks, the exchange's total button and the
// return-source picker's refusals.
#include "pricing/DecimalDisplayHelper.h"
#include "pricing/lines/LineKinds.h"
#include "sale/ReturnLines.h"
#include "sale/ReturnRules.h"
#include "sale/SaleBillToSaleBackBillDialog.h"

#include <gtest/gtest.h>

using core::Decimal;
using model::GoodsBillDto;
using model::GoodsDetailDto;
using sale::BackBillUtil;
using sale::VipGiveBack;

namespace {

Decimal returnDec(const char* text) { return Decimal::parseOr0(text); }

} // namespace

class ReturnTest : public ::testing::Test {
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

    // A sold plain line: `qty` at `price`, paid `paid` after preferentials,
    // of which `gift` was gift stored value.
    static GoodsDetailDto sold(const char* qty, const char* price, const char* paid, const char* gift,
                               const QString& detailId = QStringLiteral("9001"))
    {
        GoodsDetailDto l;
        l.ptypeId = QStringLiteral("500001");
        l.detailId = detailId;
        l.unitQty = returnDec(qty);
        l.currencyPrice = returnDec(price);
        l.currencyTotal = returnDec(qty) * returnDec(price);
        l.currencyDisedTaxedTotal = returnDec(paid);
        l.currencyDisedTotal = returnDec(paid);
        l.givePreferentialTotal = l.currencyGivePreferentialTotal = returnDec(gift);
        l.posCurrencyDisedTaxedTotal = returnDec(paid) + returnDec(gift);
        l.currencyPreferentialTotal = l.currencyTotal - returnDec(paid);
        return l;
    }
    // An earlier return of a sold line.
    static model::BackGoodsBillListBean earlierReturn(const QString& detailId, const char* paid, const char* gift,
                                                      const QString& kind = QStringLiteral("SaleBackBill"))
    {
        GoodsDetailDto x;
        x.sourceDetailId = detailId;
        x.currencyDisedTaxedTotal = returnDec(paid);
        x.givePreferentialTotal = returnDec(gift);
        GoodsBillDto b;
        b.vchtype = kind;
        b.inDetail = {x};
        b.currencyGivePreferentialTotal = returnDec(gift);
        model::BackGoodsBillListBean e;
        e.goodsbill = b;
        return e;
    }
    static GoodsBillDto load(const model::BillSaleBillDetailDto& d)
    {
        GoodsBillDto bill;
        model::OrderBillItem row;
        row.vchcode = QStringLiteral("S1");
        row.businessType = QStringLiteral("SaleNormal");
        BackBillUtil::setSaleBackGoodsBill(bill, d, row);
        pricing::BillTool::reCalcStatistic(bill, model::BillType::SaleBackBill);
        return bill;
    }
    static model::BillSaleBillDetailDto saleOf(std::vector<GoodsDetailDto> lines)
    {
        model::BillSaleBillDetailDto d;
        GoodsBillDto s;
        s.outDetail = std::move(lines);
        d.billDetail = s;
        return d;
    }
};

TEST_F(ReturnTest, ALineOpensAtWhatIsLeftAndSharesFollowTheQuantity)
{
    // Sold 3 for 30.00 of which 3.00 gift stored value.
    auto d = saleOf({sold("3", "11", "30", "3")});
    GoodsBillDto bill = load(d);
    ASSERT_EQ(bill.inDetail.size(), 1u);
    GoodsDetailDto& l = bill.inDetail[0];
    EXPECT_EQ(l.unitQty, returnDec("3"));
    EXPECT_EQ(l.currencyDisedTaxedTotal, returnDec("30"));
    EXPECT_EQ(l.sourceDetailId, "9001");
    EXPECT_FALSE(l.detailId);
    EXPECT_EQ(l.sourceBusinessType, 201);
    EXPECT_TRUE(l.hasSource);

    ASSERT_TRUE(BackBillUtil::setReturnQty(bill.inDetail, 0, returnDec("1")));
    EXPECT_EQ(l.currencyDisedTaxedTotal, returnDec("10"));
    EXPECT_EQ(l.givePreferentialTotal, returnDec("1"));
    EXPECT_EQ(l.posCurrencyDisedTaxedTotal, returnDec("11"));
    // More than is left is held at what is left, and gives the sold values.
    ASSERT_TRUE(BackBillUtil::setReturnQty(bill.inDetail, 0, returnDec("7")));
    EXPECT_EQ(l.unitQty, returnDec("3"));
    EXPECT_EQ(l.currencyDisedTaxedTotal, returnDec("30"));
    EXPECT_EQ(l.posCurrencyDisedTaxedTotal, returnDec("33"));

    // After an earlier return of 1 (10.00) it opens at 2 with the rest.
    auto again = saleOf({sold("3", "11", "30", "3")});
    again.billDetail->outDetail[0].refundQty = returnDec("1");
    again.backGoodsBillList = {earlierReturn(QStringLiteral("9001"), "10", "1")};
    GoodsBillDto second = load(again);
    GoodsDetailDto& r = second.inDetail[0];
    EXPECT_EQ(r.unitQty, returnDec("2"));
    EXPECT_EQ(r.maxQty, returnDec("2"));
    EXPECT_EQ(r.currencyDisedTaxedTotal, returnDec("20"));
    EXPECT_EQ(r.givePreferentialTotal, returnDec("2"));
    ASSERT_TRUE(BackBillUtil::setReturnQty(second.inDetail, 0, returnDec("1")));
    EXPECT_EQ(r.currencyDisedTaxedTotal, returnDec("10"));
}

TEST_F(ReturnTest, ReturnsOneByOneAddUpToWhatWasSold)
{
    // 3 sold for 10.00, returned one at a time: the last takes the rest.
    struct Step {
        const char* refunded;               // quantity returned before
        std::vector<const char*> earlier;   // what those returns took
        const char* expected;
    };
    const Step steps[] = {
        {"0", {}, "3.33"},
        {"1", {"3.33"}, "3.33"},
        {"2", {"3.33", "3.33"}, "3.34"},
    };
    for (const Step& s : steps) {
        auto d = saleOf({sold("3", "3.34", "10", "0")});
        d.billDetail->outDetail[0].refundQty = returnDec(s.refunded);
        for (const char* paid : s.earlier)
            d.backGoodsBillList.push_back(earlierReturn(QStringLiteral("9001"), paid, "0"));
        GoodsBillDto bill = load(d);
        ASSERT_TRUE(BackBillUtil::setReturnQty(bill.inDetail, 0, returnDec("1")));
        EXPECT_EQ(bill.inDetail[0].currencyDisedTaxedTotal, returnDec(s.expected)) << "after " << s.refunded;
    }
}

TEST_F(ReturnTest, AComboSharesItsAmountsOverItsDetailsByScale)
{
    GoodsDetailDto header = sold("2", "50", "100", "0", QStringLiteral("9100"));
    header.comboRow = true;
    header.comboRowId = QStringLiteral("R1");
    header.comboId = QStringLiteral("C1");
    header.pcategory = Decimal(2);
    header.currencyTaxTotal = Decimal(0);
    const auto detail = [](const char* scale, const char* total, const char* tax, const QString& id) {
        GoodsDetailDto l = sold("2", "0", total, "0", id);
        l.currencyPrice = returnDec(total).divide(Decimal(2), 2);
        l.currencyTotal = returnDec(total);
        l.currencyPreferentialTotal = Decimal(0);
        l.comboRowParId = QStringLiteral("R1");
        l.comboId = QStringLiteral("C1");
        l.comboDetailId = id;
        l.comboShareScale = returnDec(scale);
        l.comboQtyRate = 1;
        l.currencyTaxTotal = returnDec(tax);
        return l;
    };
    // Listed with the larger share first: the smaller share is shared first.
    auto d = saleOf({header, detail("60", "60", "0.6", QStringLiteral("9102")),
                     detail("40", "40", "0.4", QStringLiteral("9101"))});
    GoodsBillDto bill = load(d);
    ASSERT_EQ(bill.inDetail.size(), 3u);
    // Whole and nothing returned before: exactly the sold values.
    EXPECT_EQ(bill.inDetail[1].currencyTotal, returnDec("60"));
    EXPECT_EQ(bill.inDetail[0].currencyTaxTotal, returnDec("1"));

    ASSERT_TRUE(BackBillUtil::setReturnQty(bill.inDetail, 0, returnDec("1")));
    EXPECT_EQ(bill.inDetail[0].posCurrencyDisedTaxedTotal, returnDec("50"));
    const GoodsDetailDto& sixty = bill.inDetail[1];
    const GoodsDetailDto& forty = bill.inDetail[2];
    EXPECT_EQ(forty.unitQty, returnDec("1"));
    EXPECT_EQ(forty.currencyTotal, returnDec("20"));
    EXPECT_EQ(sixty.currencyTotal, returnDec("30"));
    EXPECT_EQ(forty.posCurrencyDisedTaxedTotal, returnDec("20"));
    EXPECT_EQ(sixty.posCurrencyDisedTaxedTotal, returnDec("30"));
    // A detail is not set on its own.
    EXPECT_FALSE(BackBillUtil::setReturnQty(bill.inDetail, 1, returnDec("1")));
}

// ---- the give-back

namespace {

model::PaymentDto returnPayment(long long type, const char* amount, const char* way = "P3")
{
    model::PaymentDto p;
    p.paywayType = type;
    p.paywayId = QString::fromLatin1(way);
    p.currencyAtypeTotal = QString::fromLatin1(amount);
    return p;
}

std::vector<std::pair<QString, QString>> returnAssetLines(const VipGiveBack::Result& r, QString* memo = nullptr)
{
    std::vector<std::pair<QString, QString>> out;
    for (const auto& l : r.vipAssertsBill.assertsBillDetailDtoList) {
        out.emplace_back(l.typed.value_or(QString()), l.qty.value_or(QString()));
        if (memo && l.typed != QStringLiteral("3"))
            *memo = l.memo.value_or(QString());
    }
    return out;
}

} // namespace

TEST_F(ReturnTest, AWholeReturnGivesBackTheStoredValueAndGiftAndKeepsOtherAssetLines)
{
    auto d = saleOf({sold("1", "55", "50", "5")});
    d.billDetail->payment = {returnPayment(1, "0", "P1"), returnPayment(3, "50")};
    d.billDetail->currencyGivePreferentialTotal = returnDec("5");
    model::VipAssertsBillDtoBean asserts;
    asserts.assertsBillDetailDtoList = {{}, {}};
    asserts.assertsBillDetailDtoList[0].typed = QStringLiteral("3");
    asserts.assertsBillDetailDtoList[0].qty = QStringLiteral("10");
    asserts.assertsBillDetailDtoList[1].typed = QStringLiteral("1");
    asserts.assertsBillDetailDtoList[1].qty = QStringLiteral("-50");
    d.vipAssertsBillDto = asserts;
    GoodsBillDto bill = load(d);

    QString memo;
    const auto r = VipGiveBack::forReturn(bill, d, sale::returnStoredValueScale(*d.billDetail));
    EXPECT_TRUE(r.wholeReturn);
    EXPECT_TRUE(bill.lastSaleBackBill);
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("3"), QStringLiteral("10")},
        {QStringLiteral("1"), QStringLiteral("50")},
        {QStringLiteral("2"), QStringLiteral("-5")}};
    EXPECT_EQ(returnAssetLines(r, &memo), expected);
    EXPECT_EQ(memo, QStringLiteral("pos退货:全退"));
    const auto* entry = bill.inDetail[0].preferentialHelp.find(model::Preferential::giftStore);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->total, returnDec("5"));
    EXPECT_EQ(entry->type, 6);
}

TEST_F(ReturnTest, APartialReturnGivesBackItsShare)
{
    struct Case {
        const char* name;
        const char* scale;
        const char* paid; // the sold line of 2, after preferentials
        const char* gift; // of which gift stored value
        std::vector<std::pair<QString, QString>> lines;
        const char* lineGift;
    };
    const Case cases[] = {
        // Half the sale was member money: pos 20.00 with 2.00 gift.
        {"stored value", "0.5", "36", "4", {{QStringLiteral("1"), QStringLiteral("8")}, {QStringLiteral("2"), QStringLiteral("-2")}}, "2"},
        // No member money: no asset lines, the line's gift share is 0.
        {"none", "0", "40", "0", {}, "0"},
    };
    for (const Case& c : cases) {
        auto d = saleOf({sold("2", "22", c.paid, c.gift)});
        GoodsBillDto bill = load(d);
        ASSERT_TRUE(BackBillUtil::setReturnQty(bill.inDetail, 0, returnDec("1")));
        pricing::BillTool::reCalcStatistic(bill, model::BillType::SaleBackBill);
        QString memo;
        const auto r = VipGiveBack::forReturn(bill, d, returnDec(c.scale));
        EXPECT_FALSE(r.wholeReturn) << c.name;
        EXPECT_FALSE(bill.lastSaleBackBill) << c.name;
        EXPECT_EQ(returnAssetLines(r, &memo), c.lines) << c.name;
        if (!c.lines.empty()) {
            EXPECT_EQ(memo, QStringLiteral("pos退货:部分退"));
        }
        const auto* entry = bill.inDetail[0].preferentialHelp.find(model::Preferential::giftStore);
        ASSERT_TRUE(entry) << c.name;
        EXPECT_EQ(entry->total, returnDec(c.lineGift)) << c.name;
    }
}

TEST_F(ReturnTest, AnExchangeRefundGivesBackByTheSaleShareAndACustomerPaymentGivesNothing)
{
    // A sale of 90.00 that took 40.00 stored value and 10.00 gift.
    auto d = saleOf({sold("2", "50", "90", "10")});
    d.billDetail->currencyBillTotal = QStringLiteral("90");
    d.billDetail->currencyAdvanceTotal = returnDec("40");
    d.billDetail->currencyGivePreferentialTotal = returnDec("10");
    d.billDetail->payment = {returnPayment(3, "40")};
    GoodsBillDto bill = load(d);
    ASSERT_TRUE(BackBillUtil::setReturnQty(bill.inDetail, 0, returnDec("1")));
    pricing::BillTool::reCalcStatistic(bill, model::BillType::SaleChangeBill);

    QString memo;
    const auto refund = VipGiveBack::forExchange(bill, d, Decimal(0), returnDec("-10"));
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("1"), QStringLiteral("4")}, {QStringLiteral("2"), QStringLiteral("-1")}};
    EXPECT_EQ(returnAssetLines(refund, &memo), expected);
    EXPECT_EQ(memo, QStringLiteral("pos换货:部分换"));
    // The returned gift share (5.00) less the 1.00 given back goes onto the
    // new goods.
    const auto* carried = bill.preferentialHelp.find(model::Preferential::giftStore);
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->total, returnDec("4"));

    GoodsBillDto paying = load(d);
    ASSERT_TRUE(BackBillUtil::setReturnQty(paying.inDetail, 0, returnDec("1")));
    pricing::BillTool::reCalcStatistic(paying, model::BillType::SaleChangeBill);
    const auto pays = VipGiveBack::forExchange(paying, d, Decimal(0), returnDec("15"));
    EXPECT_TRUE(pays.vipAssertsBill.assertsBillDetailDtoList.empty());
    const auto* all = paying.preferentialHelp.find(model::Preferential::giftStore);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->total, returnDec("5"));
}

TEST_F(ReturnTest, TheLastExchangeGivesBackWhatEarlierBillsLeft)
{
    struct Case {
        const char* name;
        std::vector<model::BackGoodsBillListBean> earlier;
        const char* salePaywayId;
        const char* stored;
        const char* gift;
    };
    const auto withStored = [](model::BackGoodsBillListBean e, const char* amount, const char* way = "P3") {
        e.goodsbill->payment = {returnPayment(3, amount, way)};
        return e;
    };
    const Case cases[] = {
        {"one earlier return", {withStored(earlierReturn("9001", "18", "2"), "20")}, "P3", "30", "3"},
        {"an amount that is no number counts 0", {withStored(earlierReturn("9001", "18", "2"), "abc")}, "P3", "50", "3"},
        // An earlier exchange already settled the rest: the amounts stay.
        {"stops at an earlier exchange",
         {withStored(earlierReturn("9001", "9", "1", QStringLiteral("2200")), "10"),
          withStored(earlierReturn("9001", "18", "2"), "20")},
         "P3", "7", "7"},
        {"a sale without stored value", {withStored(earlierReturn("9001", "18", "2"), "20")}, "", "0", "0"},
    };
    for (const Case& c : cases) {
        model::BillSaleBillDetailDto d = saleOf({});
        d.billDetail->payment = {returnPayment(3, "50", c.salePaywayId)};
        d.backGoodsBillList = c.earlier;
        GoodsBillDto bill;
        bill.originalCurrencyGivePreferentialTotal = returnDec("5");
        Decimal stored(7), gift(7);
        VipGiveBack::handleLastBack(bill, d, stored, gift);
        EXPECT_EQ(stored, returnDec(c.stored)) << c.name;
        EXPECT_EQ(gift, returnDec(c.gift)) << c.name;
    }
}

// ---- the screens' rules

TEST_F(ReturnTest, TheReturnChecksRefuseInOrder)
{
    struct Case {
        const char* name;
        std::function<void(GoodsBillDto&)> change;
        std::optional<QString> refusal;
        bool alert;
    };
    const Case cases[] = {
        {"returnable", [](GoodsBillDto&) {}, std::nullopt, false},
        {"nothing ticked", [](GoodsBillDto& b) { BackBillUtil::setReturnQty(b.inDetail, 0, Decimal(0)); },
         sale::kNothingToReturn, false},
        {"refund below 0", [](GoodsBillDto& b) { b.currencyBillTotal = QStringLiteral("-1"); },
         sale::kRefundBelowZero, false},
        {"negative line", [](GoodsBillDto& b) { b.inDetail[0].currencyDisedTotal = returnDec("-1"); },
         QStringLiteral("有商品价格为负"), false},
        // A reduction below the subtotal of the lines it came from passes.
        {"reduction below the subtotal",
         [](GoodsBillDto& b) {
             b.currencyOrderPreferentialAllotTotal = returnDec("5");
             b.inDetail[0].currencyOrderPreferentialAllotTotal = returnDec("5");
         },
         std::nullopt, false},
        {"reduction reaching the subtotal",
         [](GoodsBillDto& b) {
             b.currencyOrderPreferentialAllotTotal = returnDec("40");
             b.inDetail[0].currencyOrderPreferentialAllotTotal = returnDec("40");
         },
         sale::kFullReductionAlert, true},
    };
    for (const Case& c : cases) {
        auto d = saleOf({sold("3", "11", "30", "3")});
        GoodsBillDto bill = load(d);
        c.change(bill);
        bool alert = false;
        EXPECT_EQ(sale::checkReturnNextStep(bill, &alert), c.refusal) << c.name;
        EXPECT_EQ(alert, c.alert) << c.name;
        if (c.alert) {
            EXPECT_TRUE(bill.currencyOrderPreferentialAllotTotal.isZero());
        }
    }
}

TEST_F(ReturnTest, TheCheckoutGetsOnlyTheLinesReturnedAndTheSourcePaymentsWithTheGift)
{
    auto d = saleOf({sold("1", "10", "10", "0", "9001"), sold("1", "20", "20", "0", "9002")});
    d.billDetail->payment = {returnPayment(1, "10", "P1"), returnPayment(3, "20")};
    d.billDetail->payment[1].paywayFullname = QStringLiteral("储值");
    GoodsBillDto bill = load(d);
    ASSERT_TRUE(BackBillUtil::setReturnQty(bill.inDetail, 0, Decimal(0)));
    const GoodsBillDto copy = sale::returnSubmitCopy(bill);
    ASSERT_EQ(copy.inDetail.size(), 1u);
    EXPECT_EQ(copy.inDetail[0].sourceDetailId, "9002");
    EXPECT_EQ(bill.inDetail.size(), 2u);

    const auto shown = sale::returnSourcePayments(*d.billDetail, returnDec("5"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].posCurrencyAtypeTotal, "10");
    EXPECT_EQ(sale::sourcePaymentText(shown[1]), QStringLiteral("储值:25"));
}

TEST_F(ReturnTest, TheExchangeButtonRefundsOrCollectsTheDifference)
{
    struct Case {
        const char* total;
        const char* title;
        const char* amount;
    };
    const Case cases[] = {{"-30", "退款", "¥30"}, {"12.5", "收银", "¥12.5"}, {"0", "收银", "¥0"}};
    for (const Case& c : cases) {
        const auto b = sale::exchangeTotalButton(returnDec(c.total));
        EXPECT_EQ(b.title, QString::fromUtf8(c.title)) << c.total;
        EXPECT_EQ(b.amount, QString::fromUtf8(c.amount)) << c.total;
    }
}

TEST_F(ReturnTest, AnExchangeMergesTheStoredValueLinesWhenTheSaleHadAGift)
{
    const sale::StoredMoneyAccount account{QStringLiteral("A9"), QStringLiteral("储值账户")};
    const auto paid = [](const char* atype, const char* amount) {
        model::PaymentDto p = returnPayment(1, amount, "P1");
        p.atypeId = QString::fromLatin1(atype);
        p.posCurrencyAtypeTotal = QStringLiteral("7"); // as the sale stored it: never carried over
        return p;
    };
    const auto giftRecord = [](const char* total, bool withId) {
        model::PreferentialBillsBean g;
        g.preferentialType = 6;
        g.preferentialTotal = returnDec(total);
        if (withId)
            g.id = QStringLiteral("G1");
        return g;
    };
    struct Case {
        const char* name;
        std::vector<model::PreferentialBillsBean> gifts;
        std::vector<std::pair<QString, QString>> lines; // atypeId, amount
    };
    const Case cases[] = {
        {"no gift record: every line as paid", {}, {{"A9", "20"}, {"A1", "10"}, {"A9", "30"}}},
        {"a gift of 0: every line as paid", {giftRecord("0", true)}, {{"A9", "20"}, {"A1", "10"}, {"A9", "30"}}},
        {"a gift: the stored value paid plus the gift, last", {giftRecord("5", true)}, {{"A1", "10"}, {"A9", "55"}}},
        {"a gift without id: the stored value paid alone", {giftRecord("5", false)}, {{"A1", "10"}, {"A9", "50"}}},
    };
    for (const Case& c : cases) {
        auto d = saleOf({sold("1", "60", "60", "0")});
        d.billDetail->currencyAdvanceTotal = returnDec("50");
        d.billDetail->payment = {paid("A9", "20"), paid("A1", "10"), paid("A9", "30")};
        d.preferentialBills = c.gifts;
        const auto out = sale::exchangeSourcePayments(d, account);
        std::vector<std::pair<QString, QString>> got;
        for (const auto& p : out) {
            got.emplace_back(p.atypeId.value_or(QString()), p.currencyAtypeTotal);
            EXPECT_EQ(p.posCurrencyAtypeTotal, "0") << c.name;
        }
        EXPECT_EQ(got, c.lines) << c.name;
        if (got.size() == 2) {
            EXPECT_EQ(out.back().atypeFullName, QStringLiteral("储值账户")) << c.name;
        }
    }

    // Nothing paid from stored value and no gift left over: no line of 0.
    auto d = saleOf({sold("1", "10", "10", "0")});
    d.billDetail->payment = {paid("A1", "10")};
    d.preferentialBills = {giftRecord("5", false)};
    const auto out = sale::exchangeSourcePayments(d, account);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].atypeId, QStringLiteral("A1"));
    // A sale paid by the gift alone still gets its stored-value line.
    d.preferentialBills = {giftRecord("5", true)};
    const auto gifted = sale::exchangeSourcePayments(d, account);
    ASSERT_EQ(gifted.size(), 2u);
    EXPECT_EQ(gifted[1].atypeId, QStringLiteral("A9"));
    EXPECT_EQ(gifted[1].currencyAtypeTotal, QStringLiteral("5"));
}

// ---- the picker

TEST(ReturnPicker, RefusesPointsExchangeAndGiftCouponBillsAndNoChoice)
{
    const auto row = [](const char* memo, std::optional<model::BillMarkEnum> mark = std::nullopt) {
        model::OrderBillItem r;
        r.memo = QString::fromUtf8(memo);
        if (mark) {
            model::OrderBillMark m;
            m.baseOrderMarkEnum = mark;
            r.marks.push_back(m);
        }
        return r;
    };
    struct Case {
        std::optional<model::OrderBillItem> row;
        model::BillType kind;
        std::optional<QString> refusal;
    };
    using K = model::BillType;
    const Case cases[] = {
        {std::nullopt, K::SaleBackBill, QStringLiteral("没有选中单据!")},
        {row("积分兑换"), K::SaleBackBill, QStringLiteral("积分兑换单据不支持退货!")},
        {row("", model::BillMarkEnum::INTEGRAL_EXCHANGE), K::SaleChangeBill, QStringLiteral("积分兑换单据不支持换货!")},
        {row("礼品券"), K::SaleChangeBill, QStringLiteral("仅礼品券单据不支持换货!")},
        {row("礼品券;积分兑换"), K::SaleBackBill, QStringLiteral("积分兑换单据不支持退货!")},
        {row("", model::BillMarkEnum::RECHARGE_GIFTS), K::SaleBackBill, std::nullopt},
        {row("顾客要发票"), K::SaleChangeBill, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sale::pickerRefusal(c.row ? &*c.row : nullptr, c.kind), c.refusal)
            << (c.row ? c.row->memo.value_or(QString()).toStdString() : "none");

    using B = sale::PickerBadge;
    EXPECT_EQ(sale::pickerBadges(row("", model::BillMarkEnum::RECHARGE_GIFTS)),
              (std::vector<B>{{QStringLiteral("充值赠品"), QStringLiteral("#EC808D")}}));
    EXPECT_EQ(sale::pickerBadges(row("礼品券", model::BillMarkEnum::NORMAL_BILL)),
              (std::vector<B>{{QStringLiteral("礼品券"), QStringLiteral("#F59A23")}}));

    const auto w = sale::pickerWindow(QDate(2026, 12, 15));
    EXPECT_EQ(w.start.toString(sale::kPickerTimeFormat), QStringLiteral("2026-12-08 00:00:00"));
    EXPECT_EQ(w.end.toString(sale::kPickerTimeFormat), QStringLiteral("2026-12-15 23:59:59"));
}

TEST(ReturnPicker, RowTimesShowInLocalTime)
{
    // The tests run in Asia/Shanghai (UTC+8).
    const std::pair<std::optional<QString>, QString> cases[] = {
        {QStringLiteral("2026-12-15T12:25:43.120+00:00"), QStringLiteral("2026-12-15 20:25:43")}, // a till's sale
        {QStringLiteral("2026-12-15T17:25:43Z"), QStringLiteral("2026-12-16 01:25:43")},
        {QStringLiteral("2026-12-10 09:12:00"), QStringLiteral("2026-12-10 09:12:00")}, // the back end's own
        {QStringLiteral("昨天"), QStringLiteral("昨天")},
        {std::nullopt, QString()},
    };
    for (const auto& [date, shown] : cases)
        EXPECT_EQ(sale::pickerDateText(date), shown) << date.value_or(QStringLiteral("none")).toStdString();
}

TEST(ReturnPicker, PagesSearchesAndTheOneSelectedRow)
{
    sale::ReturnPickerRules rules(model::BillType::SaleBackBill, QDate(2026, 12, 15));
    EXPECT_EQ(rules.startText(), QStringLiteral("2026-12-08 00:00:00"));
    const auto first = rules.nextQuery(QStringLiteral("300001"));
    EXPECT_EQ(first.pageIndex, 1);
    EXPECT_EQ(first.pageSize, 50);
    EXPECT_EQ(first.queryParams.vchtypes, std::vector<long long>{2000});

    const auto rows = [](std::size_t n) {
        std::vector<model::OrderBillItem> out(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i].vchcode = QString::number(i);
        return out;
    };
    const auto page = [&](std::size_t n) {
        const auto request = rules.startLoad(QString());
        return request && rules.takePage(*request, rows(n));
    };
    ASSERT_TRUE(page(50)); // a full page: there may be more
    EXPECT_TRUE(rules.hasMore());
    ASSERT_TRUE(page(0));
    EXPECT_FALSE(rules.hasMore());
    EXPECT_FALSE(rules.startLoad(QString())) << "asked past the last page";
    EXPECT_EQ(rules.rows().size(), 50u);
    EXPECT_EQ(rules.pageIndex(), 3);

    EXPECT_EQ(rules.submit().refusal, QStringLiteral("没有选中单据!"));
    rules.select(3);
    rules.select(7);
    ASSERT_TRUE(rules.submit().row);
    EXPECT_EQ(rules.submit().row->vchcode, "7");

    rules.restart();
    EXPECT_TRUE(rules.rows().empty());
    EXPECT_FALSE(rules.selected());
    EXPECT_EQ(rules.nextQuery(QString()).pageIndex, 1);

    // One page of a search on its way at a time; a failed one may be asked again.
    auto asked = rules.startLoad(QString());
    ASSERT_TRUE(asked);
    EXPECT_TRUE(rules.loading());
    EXPECT_FALSE(rules.startLoad(QString()));
    rules.loadFailed(*asked);
    EXPECT_FALSE(rules.loading());
    EXPECT_EQ(rules.pageIndex(), 1);

    // A search while a page is on its way asks at once; the earlier search's
    // page is dropped whenever it comes, before or after the new one.
    const auto old = rules.startLoad(QString());
    ASSERT_TRUE(old);
    rules.billNumber = QStringLiteral("XSD-2");
    rules.restart();
    const auto fresh = rules.startLoad(QString());
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->query.queryParams.billNumber, QStringLiteral("XSD-2"));
    EXPECT_EQ(fresh->query.pageIndex, 1);
    EXPECT_TRUE(rules.takePage(*fresh, rows(2)));
    EXPECT_TRUE(rules.loading()) << "the earlier page is still on its way";
    EXPECT_FALSE(rules.takePage(*old, rows(50)));
    EXPECT_FALSE(rules.loading());
    EXPECT_EQ(rules.rows().size(), 2u);
    EXPECT_FALSE(rules.hasMore());
    EXPECT_EQ(rules.pageIndex(), 2);
    rules.restart();

    // The start never after the end, the end never before the start.
    EXPECT_EQ(rules.pickStart(QDateTime(QDate(2026, 12, 16), QTime(0, 0))),
              QStringLiteral("开始时间不可以大于结束时间，请重新选择!"));
    EXPECT_EQ(rules.pickEnd(QDateTime(QDate(2026, 12, 7), QTime(0, 0))),
              QStringLiteral("结束时间不可以小于开始时间，请重新选择!"));
    EXPECT_FALSE(rules.pickStart(QDateTime(QDate(2026, 12, 10), QTime(8, 0))));
    EXPECT_EQ(rules.startText(), QStringLiteral("2026-12-10 08:00:00"));
    EXPECT_EQ(rules.earliestStartDay(), QDate(2026, 11, 15));
}

TEST(ReturnPicker, TheChosenGoodsAndMemberFilterTheList)
{
    struct Case {
        const char* record;
        const char* goodsId;
        const char* text;
    };
    const Case cases[] = {
        // A combo filters by its combo id, shown by the combo's name.
        {R"({"id":"C1","fullname":"早餐套餐","comboId":"C1","comboRow":true})", "C1", "早餐套餐"},
        // Plain goods filter by the SKU id.
        {R"({"id":"P1","fullname":"毛巾","sku":{"id":"S7"}})", "S7", "毛巾"},
    };
    for (const Case& c : cases) {
        sale::ReturnPickerRules rules(model::BillType::SaleChangeBill, QDate(2026, 12, 15));
        ASSERT_TRUE(rules.chooseGoods(model::PtypeListModel::fromMap(core::Json::parse(c.record)))) << c.record;
        EXPECT_EQ(rules.goodsText(), QString::fromUtf8(c.text));
        EXPECT_EQ(rules.nextQuery(QString()).queryParams.goodsId, core::Json(c.goodsId)) << c.record;
    }

    sale::ReturnPickerRules rules(model::BillType::SaleBackBill, QDate(2026, 12, 15));
    EXPECT_EQ(rules.nextQuery(QString()).queryParams.goodsId, core::Json(""));
    EXPECT_EQ(rules.nextQuery(QString()).queryParams.phone, QString());
    rules.member = sale::ReturnPickerRules::Member{QStringLiteral("李雷"), QStringLiteral("13800000001")};
    EXPECT_EQ(rules.memberText(), QStringLiteral("李雷 13800000001"));
    EXPECT_EQ(rules.nextQuery(QString()).queryParams.phone, QStringLiteral("13800000001"));
}
