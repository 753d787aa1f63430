// What the simulator answers about scan payments, as the till's pending and
// time-out handling relies on it: a payment that waits and then fails, the
// state of a payment whose answer never reached the till, a second payment
// under a kept trade number, and a save answered only after the till gave up.
#include "SimFixture.h"

#include "DemoStore.h"
#include "backendsim/Store.h"
#include "model/calls/BillModel.h"

#include <gtest/gtest.h>

using core::Json;
using model::BillModel;
using model::GoodsBillDto;
using model::PaySaveBillEnum;

namespace {

GoodsBillDto scanSale(const std::string& vchcode)
{
    GoodsBillDto b;
    b.vchcode = QString::fromStdString(vchcode);
    b.vchtype = "SaleBill";
    b.businessType = "SaleNormal";
    b.otypeId = "300001";
    b.currencyBillTotal = "7";
    model::GoodsDetailDto l;
    l.ptypeId = "500001";
    l.skuId = "0";
    l.unitId = "1";
    l.unitRate = core::Decimal(1);
    l.unitQty = core::Decimal(2);
    l.currencyPrice = core::Decimal::parseOr0("3.5");
    l.currencyTotal = core::Decimal(7);
    b.outDetail.push_back(l);
    model::PaymentDto p;
    p.paywayId = "P2";
    p.paywayType = 2;
    p.currencyAtypeTotal = "7";
    p.outNo = QString::fromStdString(vchcode + "01");
    b.payment.push_back(p);
    return b;
}

} // namespace

class ScanPaySimTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }

    backend::Result<model::PayResult> pay(const std::string& vchcode, const char* authCode)
    {
        BillModel::SaveExtras extras;
        extras.payInfo = Json{{"paywayId", "P2"}, {"tradeAmount", "7"}, {"authCode", authCode}, {"outNo", vchcode + "01"}};
        return run(BillModel::saveGoodsBill(nullptr, scanSale(vchcode), PaySaveBillEnum::SCANPAY, extras));
    }
    backend::Result<model::PayResultDtoEntity> query(const std::string& vchcode)
    {
        return run(BillModel::queryPayStatus(nullptr, QString::fromStdString(vchcode + "01"), "P2",
                                             scanSale(vchcode).toJson(), true));
    }
    size_t billsStored(const std::string& vchcode)
    {
        size_t n = 0;
        sim().withStore([&](backendsim::Store& s) {
            n = s.query("SELECT vchcode FROM sim_bill WHERE vchcode = ? AND pay_state = 'Paied'", {vchcode}).size();
        });
        return n;
    }
};

TEST_F(ScanPaySimTest, AWaitingPaymentEndsAsItsCodeSays)
{
    struct Case {
        const char* code;
        const char* status;      // of the first status query
        const char* error;       // the provider's error in its trade result
        size_t stored;           // bills saved after it
    };
    const Case cases[] = {
        {"13456789019", "1", "", 1},
        {"13456789089", "4", "余额不足", 0},
        {"13456789099", "9", "", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string vchcode = "80000000000000000" + std::to_string(10 + n++);
        auto saved = pay(vchcode, c.code);
        ASSERT_TRUE(saved.ok()) << saved.error().toString().toStdString();
        EXPECT_EQ(saved.value().status, "9");
        auto asked = query(vchcode);
        ASSERT_TRUE(asked.ok()) << asked.error().toString().toStdString();
        EXPECT_EQ(asked.value().status, c.status);
        ASSERT_TRUE(asked.value().tradeResult.has_value());
        EXPECT_EQ(asked.value().tradeResult->error_msg, QString::fromUtf8(c.error));
        EXPECT_EQ(billsStored(vchcode), c.stored);
        // Asked again, the answer stays.
        EXPECT_EQ(query(vchcode).value().status, c.status);
    }
}

TEST_F(ScanPaySimTest, ASaveAnsweredTooLateIsStoredAndItsPaymentKnown)
{
    const std::string vchcode = "8000000000000000100";
    const auto lost = [&] {
        const testsupport::ShortReceiveTimeout giveUpSoon;
        sim().setFault("/sale/shopsale/bill/payOrderAndSaveBill",
                       testsupport::lateAnswer(testsupport::ShortReceiveTimeout::kLateMs));
        return pay(vchcode, "13456789011");
    }();
    ASSERT_FALSE(lost.ok());
    EXPECT_EQ(lost.error().kind, backend::RequestError::Kind::ReceiveTimeout);
    EXPECT_FALSE(lost.error().reply.has_value());
    // The back end did its part: the bill is saved and the payment known.
    EXPECT_TRUE(waitUntil([&] { return billsStored(vchcode) == 1; }));
    EXPECT_EQ(query(vchcode).value().status, "1");

    // The same trade number again takes no second payment and saves nothing new.
    auto again = pay(vchcode, "13456789021");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value().status, "1");
    EXPECT_EQ(billsStored(vchcode), 1u);
}

TEST_F(ScanPaySimTest, ATradeNumberPaidMeanwhileIsNotChargedAgain)
{
    // Waiting when the till gave up; paid by the time it tries again under
    // the same number.
    const std::string vchcode = "8000000000000000200";
    ASSERT_EQ(pay(vchcode, "13456789099").value().status, "9");
    sim().exec("UPDATE sim_scan_pay SET status = '9' WHERE out_no = '" + vchcode + "01'");
    auto again = pay(vchcode, "13456789011");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value().status, "1");
    EXPECT_EQ(billsStored(vchcode), 1u);
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/payOrderAndSaveBill").size(), 2u);
}
