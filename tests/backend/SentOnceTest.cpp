// A call that changes something on the back end goes out once. When the
// connection closes after the back end did the work and before it answered,
// the call is neither sent again nor taken as done or refused: it fails as a
// lost answer and the cashier is told the outcome is not known. A read
// (GET) may still be sent again.
#include "SimFixture.h"

#include "backend/HttpUtil.h"
#include "backend/ReplyReader.h"

using namespace backend;

using testsupport::answerDropped;

class SentOnceTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }
};

TEST_F(SentOnceTest, ACallWhoseAnswerIsDroppedGoesOutOnceAndIsToldAsUnknown)
{
    // Every kind of call that moves money or changes the back end's records;
    // the body is the route's business, the transport does not look at it.
    struct Case {
        const char* name;
        const char* path;
        std::optional<core::Json> body;
    };
    const core::Json some = core::Json{{"vchcode", "900001"}, {"total", "100"}};
    const Case cases[] = {
        {"bill save", "shopsale/bill/submitGoodsBill", some},
        {"scan pay and save", "shopsale/bill/payOrderAndSaveBill", some},
        {"scan refund and save", "shopsale/bill/payRefundAndSaveBill", some},
        {"pay state", "shopsale/bill/updateBillPayState", some},
        {"recharge", "member/vipRecharge/recharge", some},
        {"recharge voided", "member/vipRecharge/invalidateRechargeRecord", some},
        {"renewal", "member/vip/renewOrUpgradeSVIP", some},
        {"paid member", "member/vip/addOrEditVip", some},
        {"member assets", "member/vip/vipAssertsChange", some},
        {"cards given", "member/cardTemplate/giveCardToVip", some},
        {"points exchange", "shopsale/promotion/exchangeCreditsGoods", some},
        {"offline upload", "shopsale/bill/submitGoodsBillList", core::Json::array({some})},
        {"stocktaking", "shopsale/analysiscloud/insertCheckDetail", core::Json::array({some})},
        {"requisition", "shopsale/orderbill/submitBill", some},
        {"transfer in", "shopsale/bill/goodsTrans/in", some},
        {"cash box", "shopsale/cashbox/insertPayment", some},
        {"shift", "shopsale/shiftchanges/insertShiftChangesRecord", some},
        {"a bare id", "shopsale/bill/logicalDeleteBill", core::Json("900001")},
        {"no body at all", "shopsale/bill/writePrintCount", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string route = std::string("/sale/") + c.path;
        sim().clearFaults();
        sim().setFault(route, answerDropped());
        ui_.ui.toasts.clear();

        auto r = run(HttpUtil::request(nullptr, QString::fromUtf8(c.path), NetMethod::POST, c.body));
        EXPECT_EQ(sim().requestsTo(route).size(), 1u) << "sent again after the connection closed";
        // A row that went wrong is told and the table goes on: every route
        // meets its dropped connection, not only those before the first
        // failure.
        if (r.ok()) {
            ADD_FAILURE() << "a dropped answer read as success";
            continue;
        }
        EXPECT_TRUE(r.error().isAnswerLost()) << r.error().toString().toStdString();
        EXPECT_FALSE(r.error().reply);
        EXPECT_TRUE(r.error().reported);
        EXPECT_EQ(ui_.ui.toasts, QStringList{QString::fromUtf8(kAnswerLostMessage)});
    }
    sim().clearFaults();
}

// The answer cut off after its headers is lost as well: the code that would
// tell done from refused never came.
TEST_F(SentOnceTest, AnAnswerCutOffOnTheWayIsLostToo)
{
    backendsim::Fault cut;
    cut.status = 200;
    cut.body = R"({"code":200,"message":"成功","data":{"resultType":"SUCCESS"}})";
    cut.cutAfterBytes = 20;
    cut.times = 1;
    sim().setFault("/sale/shopsale/bill/submitGoodsBill", cut);
    auto r = run(HttpUtil::request(nullptr, QStringLiteral("shopsale/bill/submitGoodsBill"), NetMethod::POST,
                                   core::Json::object()));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().isAnswerLost()) << r.error().toString().toStdString();
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size(), 1u);
    EXPECT_EQ(ui_.ui.toasts, QStringList{QString::fromUtf8(kAnswerLostMessage)});
}

// A read changes nothing: Qt may ask again on a new connection, and the
// cashier gets the answer.
TEST_F(SentOnceTest, AReadWhoseAnswerIsDroppedMayBeAskedAgain)
{
    const std::string route = "/sale/shopsale/systemConfig/getModelSwitchAndVersion";
    sim().setFault(route, answerDropped());
    auto r = run(HttpUtil::request(nullptr, QStringLiteral("shopsale/systemConfig/getModelSwitchAndVersion"),
                                   NetMethod::GET));
    EXPECT_TRUE(r.ok()) << r.error().toString().toStdString();
    EXPECT_EQ(sim().requestsTo(route).size(), 2u);
    EXPECT_TRUE(ui_.ui.toasts.isEmpty());
}

// With the network gone as well, the cashier still reads that the outcome
// is not known, not a plain "no network, try again".
TEST_F(SentOnceTest, ALostAnswerKeepsItsMessageWithoutNetwork)
{
    connectivity_.current = Connectivity::State::None;
    sim().setFault("/sale/member/vipRecharge/recharge", answerDropped());
    auto r = run(HttpUtil::request(nullptr, QStringLiteral("member/vipRecharge/recharge"), NetMethod::POST,
                                   core::Json::object()));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().isAnswerLost());
    EXPECT_EQ(r.error().message, QString::fromUtf8(kAnswerLostMessage));
}

// A caller that finds out what became of a request and tells the cashier
// itself (a member payment's post, a scan payment) asks the request layer to
// keep quiet about a lost answer only: the failure comes back untold with
// its message, while every other failure is shown as usual.
TEST_F(SentOnceTest, ACallerThatTellsALostAnswerItselfGetsItUntold)
{
    struct Case {
        const char* name;
        backendsim::Fault fault;
        bool lost;
    };
    const Case cases[] = {
        {"answer dropped", answerDropped(), true},
        {"refused", {200, R"({"code":500,"message":"会员不存在"})", 0, 1}, false},
    };
    const std::string route = "/sale/member/vipRecharge/recharge";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim().setFault(route, c.fault);
        ui_.ui.toasts.clear();
        HttpUtil::Options o;
        o.data = core::Json::object();
        o.callerTellsLostAnswer = true;
        auto r = run(HttpUtil::request(nullptr, QStringLiteral("member/vipRecharge/recharge"), std::move(o)));
        if (r.ok()) {
            ADD_FAILURE() << "read as success";
            continue;
        }
        EXPECT_EQ(r.error().isAnswerLost(), c.lost);
        EXPECT_EQ(r.error().reported, !c.lost);
        if (c.lost) {
            EXPECT_EQ(r.error().message, QString::fromUtf8(kAnswerLostMessage));
            EXPECT_TRUE(ui_.ui.toasts.isEmpty()) << ui_.ui.toasts.join(QLatin1Char('|')).toStdString();
        } else {
            EXPECT_EQ(ui_.ui.toasts, QStringList{QStringLiteral("会员不存在")});
        }
        sim().clearFaults();
    }
}
