/*
 * Runs the bill calls of BillModel against a simulator inside the test process and checks what
 * they return, what bodies they send, and what the cashier sees or hears. The fixture opens a
 * temporary data home, starts the simulator and saves the user, cashier and store that point the
 * calls to it, so this must be done before the first call. Small builders make the goods lines,
 * payments and bills. Two recording doubles collect toasts and speech, and results are confirmed
 * by loading a bill back or by reading the simulator's requests and tables.
 */
#include "SentRequests.h"

#include "backend/HttpClientManager.h"
#include "backend/HttpUtil.h"
#include "backend/OfflineMode.h"
#include "backend/RequestUi.h"
#include "backendsim/Simulator.h"
#include "model/calls/BillModel.h"
#include "backendsim/Store.h"
#include "model/calls/PaymentVoice.h"
#include "settings/SpCustomUtil.h"
#include "settings/SpTool.h"
#include "TestSupport.h"
#include "JsonKeys.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

using core::Json;
using model::BillModel;
using model::GoodsBillDto;
using model::PaySaveBillEnum;

namespace {

// Records toasts instead of showing them. The loading count only goes up, since closing is
// ignored, so a test compares it before and after a call. A login prompt ends at once and cannot
// hold up a test.
class Toasts : public backend::RequestUi {
public:
    void showToast(const QString& m) override { toasts << m; }
    int showLoading(const QString&) override { return ++loadings; }
    void closeLoading(int) override {}
    QCoro::Task<void> showReLogin(const QString&) override { co_return; }
    void showLoginScreen() override {}
    QStringList toasts;
    int loadings = 0;
};

// Keeps the texts in the order spoken, so that a test can check both the wording and that nothing
// was said twice.
class Voice : public model::PaymentVoice {
public:
    void speak(const QString& text) override { spoken << text; }
    QStringList spoken;
};

using testsupport::keysOf;

// Builds a line without a discount: price and discounted price are equal, and so are the totals,
// for example 3 × 2.5 = 7.5. The texts must be valid decimals, because the parse results are used
// unchecked. The cost of 0 by default keeps a line from being sold below cost.
model::GoodsDetailDto line(const char* ptypeId, const char* name, const char* qty, const char* price, const char* cost = "0")
{
    model::GoodsDetailDto l;
    l.ptypeId = ptypeId;
    l.pFullName = QString::fromUtf8(name);
    l.skuId = "0";
    l.unitId = "1";
    l.unitRate = core::Decimal(1);
    l.unitQty = *core::Decimal::parse(qty);
    l.currencyPrice = *core::Decimal::parse(price);
    l.currencyDisedPrice = l.currencyPrice;
    l.currencyTotal = l.unitQty * l.currencyPrice;
    l.currencyDisedTotal = l.currencyTotal;
    l.costPrice = *core::Decimal::parse(cost);
    // Stays "SaleBill" even when sale() is asked for a bill of another kind.
    l.vchtype = "SaleBill";
    return l;
}

// The amount stays text, unlike the decimals of a line, and may be negative, as the refund test
// needs. The tests pass type 0 for cash, 2 for a scan payment and 3 for stored value.
model::PaymentDto payment(const char* paywayId, long long type, const char* amount)
{
    model::PaymentDto p;
    p.paywayId = paywayId;
    p.paywayType = type;
    p.currencyAtypeTotal = amount;
    return p;
}

// A sale of two goods, 12.5 in all.
GoodsBillDto sale(const char* vchtype = "SaleBill")
{
    GoodsBillDto b;
    b.vchtype = vchtype;
    b.businessType = "SaleNormal";
    b.otypeId = "300001";
    // Written by hand and not summed from the lines: 3 × 2.5 + 1 × 5 = 12.5. Whoever changes a
    // line below must change this text too.
    b.currencyBillTotal = "12.5";
    b.outDetail.push_back(line("500001", "矿泉水", "3", "2.5"));
    b.outDetail.push_back(line("500002", "面包", "1", "5"));
    return b;
}

// The request screen, the voice and the offline switch are process-wide, while the doubles live in
// the fixture. TearDown therefore unhooks them before the members are destroyed, or the next call
// would reach a dead object.
class BillCallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, so that the settings opened on the next line live in the temporary home.
        home_.emplace();
        settings::SpCustomUtil::open();
        backend::HttpUtil::getInstance();
        backend::setRequestUi(&ui_);
        model::setPaymentVoice(&voice_);
        // Must run before the login is saved, because the user's address is taken from the running
        // simulator.
        port_ = sim_.start();

        settings::LoginUserModel user;
        user.profileId = "100001";
        user.employeeId = "200001";
        user.requestUrl = QString::fromStdString(sim_.baseUrl());
        // The token is issued for the same company and employee as the saved user, so that the two
        // agree.
        user.authorization = QString::fromStdString(sim_.issueToken("100001", "200001"));
        testsupport::waitFor(settings::SpTool::saveLoginUser(user));
        settings::StoreCashier cashier;
        cashier.id = "400001";
        testsupport::waitFor(settings::SpTool::saveCashierInfo(cashier));
        settings::StoreInfo store;
        store.otypeId = "300001";
        // Bills are expected to carry this id as storeManagerId, although no test sets it on a
        // bill.
        store.ownerId = "200009";
        testsupport::waitFor(settings::SpTool::saveStoreInfo(store));
    }
    void TearDown() override
    {
        // An idle kept-alive connection would hold the stop until the server
        // times it out.
        backend::HttpClientManager::instance().network().clearConnectionCache();
        sim_.stop();
        model::setPaymentVoice(nullptr);
        backend::setRequestUi(nullptr);
        // Some tests end while still offline; without this line the calls of the next test would
        // be refused.
        backend::OfflineMode::setOffline(false);
        // The settings are closed before the home they live in is removed.
        settings::SpCustomUtil::close();
        home_.reset();
    }

    // Takes the path without its "/sale/" start. If nothing was sent it gives a null Json, because
    // back() on an empty list is undefined.
    Json lastBody(const std::string& path)
    {
        auto sent = sim_.requestsTo("/sale/" + path);
        return sent.empty() ? Json() : sent.back().json();
    }

    // Waits for a call with the common time limit. The default argument is evaluated where run is
    // called, so the location passed on is the test's own line and not this helper.
    template <typename T>
    static auto run(QCoro::Task<T> task, std::source_location where = std::source_location::current())
    {
        return testsupport::waitFor(std::move(task), testsupport::kAwaitMs, where);
    }

    // Optional, so that SetUp and TearDown decide when the folder comes and goes, rather than the
    // order of the members.
    std::optional<testsupport::TempDataHome> home_;
    backendsim::Simulator sim_;
    int port_ = 0;
    Toasts ui_;
    Voice voice_;
};

} // namespace

TEST_F(BillCallsTest, ValidationAnswersSuccessErrorOrConfirmAndSendsTheBodyInOrder)
{
    Json billMap = sale().toJson();
    auto ok = run(BillModel::validaGoodsBill(nullptr, billMap, {"C1"}, "12.5", 10, QString("V1")));
    ASSERT_TRUE(ok.ok()) << ok.error().toString().toStdString();
    EXPECT_EQ(ok.value().resultType, model::BillSaveResultType::SUCCESS);
    EXPECT_EQ(billMap["sourceTag"], "POS"); // the caller's map is marked

    const Json body = lastBody("shopsale/bill/validationGoodsBill");
    // Compares the names in their order within the body as well as the names themselves, so moving
    // a field in the call fails here.
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"storedValue", "giveStoredValue", "VipAsserts", "cashierId", "vipId",
                                                       "scoreDiscount", "payMoney", "giveScoreMoney", "cardDetailIds",
                                                       "goodsBill"}));
    EXPECT_EQ(body["giveScoreMoney"], 0);
    EXPECT_EQ(body["cashierId"], "400001");
    EXPECT_EQ(body["payMoney"], "12.5");
    // The score goes out as a number, while the money above stays the text it was given as.
    EXPECT_EQ(body["scoreDiscount"], 10);
    EXPECT_EQ(body["cardDetailIds"], Json::array({"C1"}));
    EXPECT_EQ(body["goodsBill"]["sourceTag"], "POS");

    // The sale takes 3 of this item and the new row leaves it 2. The same bill passed a moment
    // ago, before there was a stock row for the item.
    sim_.exec("INSERT INTO sim_stock(profile_id, ptype_id, sku_id, qty) VALUES('100001', '500001', '0', 2)");
    Json shortMap = sale().toJson();
    auto shortStock = run(BillModel::validaGoodsBill(nullptr, shortMap, {}, "12.5", 0, std::nullopt));
    // A bill that may not be sold is still a successful call: the verdict is in resultType, and a
    // caller that looks at ok() alone would miss it.
    ASSERT_TRUE(shortStock.ok());
    EXPECT_EQ(shortStock.value().resultType, model::BillSaveResultType::ERROR);
    ASSERT_TRUE(shortStock.value().exceptionInfo.has_value());
    EXPECT_EQ(shortStock.value().failureMessage(), "商品库存不足");

    GoodsBillDto belowCost;
    belowCost.vchtype = "SaleBill";
    // Sold at 3 with a cost of 4. Selling below cost does not block the bill, it asks the cashier
    // to confirm.
    belowCost.outDetail.push_back(line("500003", "牛奶", "1", "3", "4"));
    Json costMap = belowCost.toJson();
    auto confirm = run(BillModel::validaGoodsBill(nullptr, costMap, {}, "3", 0, std::nullopt));
    ASSERT_TRUE(confirm.ok());
    EXPECT_EQ(confirm.value().resultType, model::BillSaveResultType::CONFIRM);
}

TEST_F(BillCallsTest, ACashSaleIsSavedAndLoadedBackWithItsLinesAndTotals)
{
    GoodsBillDto bill = sale();
    bill.payment.push_back(payment("9000011", 0, "12.5"));
    BillModel::SaveExtras extras;
    extras.printTimes = 1;
    auto saved = run(BillModel::saveGoodsBill(nullptr, bill, PaySaveBillEnum::COMMON, extras));
    ASSERT_TRUE(saved.ok()) << saved.error().toString().toStdString();
    ASSERT_TRUE(saved.value().resultDTO.has_value());
    // A plain save has no pay status; the scan saves in the tests below do.
    EXPECT_FALSE(saved.value().status.has_value());
    const model::BillSaveResultDto& result = *saved.value().resultDTO;
    EXPECT_EQ(result.resultType, model::BillSaveResultType::SUCCESS);
    ASSERT_TRUE(result.vchcode.has_value());

    const Json body = lastBody("shopsale/bill/submitGoodsBill");
    // Unlike the validation body, this one has neither vipId nor payMoney. payInfo and
    // giftCouponList are sent even though the extras set neither.
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"storedValue", "giveStoredValue", "VipAsserts", "cashierId",
                                                       "scoreDiscount", "giveScoreMoney", "cardDetailIds", "goodsBill",
                                                       "giftCouponList", "payInfo", "printTimes"}));
    EXPECT_EQ(body["goodsBill"]["sourceTag"], "POS");
    // Filled in from the store saved in SetUp; the bill itself was built without it.
    EXPECT_EQ(body["goodsBill"]["storeManagerId"], "200009");
    EXPECT_EQ(body["giftCouponList"], Json::array());
    EXPECT_EQ(body["printTimes"], 1);

    auto loaded = run(BillModel::getGoodsBill(nullptr, *result.vchcode, "SaleBill", "SaleNormal"));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->vchcode, result.vchcode);
    EXPECT_EQ(loaded->currencyBillTotal, "12.5");
    ASSERT_EQ(loaded->outDetail.size(), 2u);
    EXPECT_EQ(loaded->outDetail[0].ptypeId, "500001");
    // Quantities and totals are compared as decimals, so "3" and "3.0" would be equal; the bill
    // total above is compared as text.
    EXPECT_EQ(loaded->outDetail[0].unitQty, core::Decimal(3));
    EXPECT_EQ(loaded->outDetail[0].currencyTotal, *core::Decimal::parse("7.5"));
    EXPECT_EQ(loaded->outDetail[1].pFullName, "面包");
    ASSERT_EQ(loaded->payment.size(), 1u);
    EXPECT_EQ(loaded->payment[0].currencyAtypeTotal, "12.5");
    EXPECT_EQ(loaded->businessType, "SaleNormal");

    const Json getBody = lastBody("shopsale/bill/getGoodsBill");
    EXPECT_EQ(keysOf(getBody), (std::vector<std::string>{"vchcode", "businessType", "vchtype", "orderSaleMode", "customType"}));
    // The test passes no such value: the call adds it to the body by itself.
    EXPECT_EQ(getBody["orderSaleMode"], 6);
}

TEST_F(BillCallsTest, ScanPaymentPaidCancelledAndWaitingThenPaid)
{
    // The simulator decides the outcome by the end of the payment code: here 1 is paid, 4
    // cancelled and 9 waiting. outNo is sent as null, yet the waiting answer brings one, which the
    // status query needs.
    auto scan = [&](const char* authCode, const char* vchtype = "SaleBill") {
        GoodsBillDto bill = sale(vchtype);
        bill.payment.push_back(payment("9000012", 2, "12.5"));
        BillModel::SaveExtras extras;
        extras.payInfo = Json{{"paywayId", "9000012"}, {"tradeAmount", "12.5"}, {"authCode", authCode}, {"outNo", nullptr}};
        return run(BillModel::saveGoodsBill(nullptr, bill, PaySaveBillEnum::SCANPAY, extras));
    };

    auto paid = scan("134567890121");
    ASSERT_TRUE(paid.ok()) << paid.error().toString().toStdString();
    EXPECT_EQ(paid.value().status, "1");
    ASSERT_TRUE(paid.value().resultDTO && paid.value().resultDTO->vchcode);
    ASSERT_TRUE(paid.value().tradeResult.has_value());
    EXPECT_EQ(voice_.spoken, QStringList{"扫码支付成功收款12.5元"});
    // A paid scan saves the bill in the same call, so it can be loaded at once by the key from the
    // result.
    EXPECT_TRUE(run(BillModel::getGoodsBill(nullptr, *paid.value().resultDTO->vchcode, "SaleBill", "")).has_value());

    // Emptied so that the checks for silence below cannot be confused by the first payment's text.
    voice_.spoken.clear();
    auto cancelled = scan("134567890124");
    // A payment the customer cancels is a completed call with status "4", not an error; the reason
    // is in tradeResult.
    ASSERT_TRUE(cancelled.ok());
    EXPECT_EQ(cancelled.value().status, "4");
    EXPECT_EQ(cancelled.value().tradeResult->error_msg, "用户取消支付");
    EXPECT_TRUE(voice_.spoken.isEmpty());

    auto waiting = scan("134567890129");
    ASSERT_TRUE(waiting.ok());
    EXPECT_EQ(waiting.value().status, "9");
    ASSERT_TRUE(waiting.value().outNo.has_value());
    EXPECT_TRUE(voice_.spoken.isEmpty());

    // The bill travels with the status query, under requestParams.goodsBill, so the caller has to
    // keep it while the payment waits.
    GoodsBillDto held = sale();
    held.payment.push_back(payment("9000012", 2, "12.5"));
    auto status = run(BillModel::queryPayStatus(nullptr, *waiting.value().outNo, "9000012", held.toJson()));
    ASSERT_TRUE(status.ok()) << status.error().toString().toStdString();
    EXPECT_EQ(status.value().status, "1");
    ASSERT_TRUE(status.value().tradeResult.has_value());
    EXPECT_EQ(status.value().tradeResult->status, "1");
    // The save was silent because nothing was paid yet; the announcement comes from the query that
    // first finds the payment done.
    EXPECT_EQ(voice_.spoken, QStringList{"扫码支付成功收款12.5元"});
    const Json q = lastBody("shopsale/bill/queryPayStatus");
    EXPECT_EQ(keysOf(q), (std::vector<std::string>{"paywayId", "outNo", "requestParams"}));
    EXPECT_TRUE(q["requestParams"]["goodsBill"].is_object());
}

// A code ending in 79 answers "waiting" to two questions and is paid at the
// third; a scan refund is kept under its own number, answers for it, and
// sent again under that number refunds nothing more.
TEST_F(BillCallsTest, AWaitOfThreeQuestionsAndARefundKeptUnderItsOwnNumber)
{
    GoodsBillDto bill = sale();
    bill.payment.push_back(payment("9000012", 2, "12.5"));
    BillModel::SaveExtras extras;
    // The caller gives the number here, so the later questions and the refund can name T79 without
    // reading it from a reply.
    extras.payInfo = Json{{"paywayId", "9000012"}, {"tradeAmount", "12.5"}, {"authCode", "134567890179"}, {"outNo", "T79"}};
    auto waiting = run(BillModel::saveGoodsBill(nullptr, bill, PaySaveBillEnum::SCANPAY, extras));
    ASSERT_TRUE(waiting.ok());
    EXPECT_EQ(waiting.value().status, "9");
    QStringList answers;
    for (int i = 0; i < 3; ++i)
        answers << run(BillModel::queryPayStatus(nullptr, "T79", "9000012", bill.toJson())).value().status;
    EXPECT_EQ(answers, (QStringList{"9", "9", "1"}));

    GoodsBillDto back = sale("SaleBackBill");
    // On a return the goods come in, so the lines move from outDetail to inDetail and do not stand
    // on both sides.
    back.inDetail = back.outDetail;
    back.outDetail.clear();
    // The refund is negative on the bill but positive as refundAmount in the payInfo below.
    back.payment.push_back(payment("9000012", 2, "-12.5"));
    // outNo names the payment being refunded, refundOutNo the refund itself. The second is what
    // makes sending it again harmless.
    extras.payInfo = Json{{"refundAmount", "12.5"}, {"outNo", "T79"}, {"paywayId", "9000012"}, {"refundOutNo", "R79"}};
    EXPECT_FALSE(run(BillModel::queryPayStatus(nullptr, "R79", "9000012", back.toJson(), true)).ok())
        << "a refund not yet asked is unknown";
    // Plays a retry: the same refund goes out twice and both answers must look alike, status "1"
    // under R79.
    for (int i = 0; i < 2; ++i) {
        auto refunded = run(BillModel::saveGoodsBill(nullptr, back, PaySaveBillEnum::SCANREFUND, extras));
        ASSERT_TRUE(refunded.ok());
        EXPECT_EQ(refunded.value().status, "1");
        EXPECT_EQ(refunded.value().outNo, "R79");
    }
    EXPECT_EQ(run(BillModel::queryPayStatus(nullptr, "R79", "9000012", back.toJson())).value().status, "1");
    size_t refunds = 0, backBills = 0;
    // Equal replies could hide a double booking, so the tables are read directly: after two sends
    // there must be one refund and one return bill.
    sim_.withStore([&](backendsim::Store& s) {
        refunds = s.query("SELECT out_no FROM sim_scan_pay WHERE out_no = 'R79'", {}).size();
        backBills = s.query("SELECT vchcode FROM sim_bill WHERE vchtype = 'SaleBackBill'", {}).size();
    });
    EXPECT_EQ(refunds, 1u);
    EXPECT_EQ(backBills, 1u);
}

TEST_F(BillCallsTest, ScanPaymentOnAReturnIsNotSpokenButItsStatusQueryIs)
{
    GoodsBillDto back = sale("SaleBackBill");
    back.inDetail = back.outDetail;
    back.outDetail.clear();
    // 2 in cash and 10.5 by scan make 12.5. Three different amounts show which one is spoken.
    back.payment.push_back(payment("9000011", 0, "2"));
    back.payment.push_back(payment("9000012", 2, "10.5"));
    BillModel::SaveExtras extras;
    extras.payInfo = Json{{"paywayId", "9000012"}, {"tradeAmount", "10.5"}, {"authCode", "28000009"}, {"outNo", nullptr}};
    // This first scan waits; it is made only to get an outNo for the status query further down.
    auto waiting = run(BillModel::saveGoodsBill(nullptr, back, PaySaveBillEnum::SCANPAY, extras));
    ASSERT_TRUE(waiting.ok());
    extras.payInfo = Json{{"paywayId", "9000012"}, {"tradeAmount", "10.5"}, {"authCode", "28000001"}, {"outNo", nullptr}};
    auto paid = run(BillModel::saveGoodsBill(nullptr, back, PaySaveBillEnum::SCANPAY, extras));
    ASSERT_TRUE(paid.ok());
    EXPECT_EQ(paid.value().status, "1");
    // The payment went through, but saving a return stays silent; the status query below does
    // speak for the same kind of bill.
    EXPECT_TRUE(voice_.spoken.isEmpty());

    auto status = run(BillModel::queryPayStatus(nullptr, *waiting.value().outNo, "9000012", back.toJson()));
    ASSERT_TRUE(status.ok());
    // The scan payment's amount, not the bill's total.
    EXPECT_EQ(voice_.spoken, QStringList{"扫码支付成功收款10.5元"});

    settings::SettingDto quiet = settings::SpTool::getSetting();
    // Speech is switched off in the saved settings. The payment that follows is on an ordinary
    // sale and is paid, which would otherwise be announced, so the silence can come only from this
    // switch.
    quiet.openTTS = false;
    testsupport::waitFor(settings::SpTool::saveSetting(quiet));
    voice_.spoken.clear();
    extras.payInfo = Json{{"paywayId", "9000012"}, {"tradeAmount", "12.5"}, {"authCode", "1"}, {"outNo", nullptr}};
    GoodsBillDto s = sale();
    s.payment.push_back(payment("9000012", 2, "12.5"));
    ASSERT_TRUE(run(BillModel::saveGoodsBill(nullptr, s, PaySaveBillEnum::SCANPAY, extras)).ok());
    EXPECT_TRUE(voice_.spoken.isEmpty());
}

TEST_F(BillCallsTest, LogicalDeleteSendsTheBareKeyAndTheBillIsGone)
{
    auto saved = run(BillModel::saveGoodsBill(nullptr, sale(), PaySaveBillEnum::COMMON));
    ASSERT_TRUE(saved.ok());
    // The key comes inside an optional within an optional; both are read unchecked, which relies
    // on the plain save having given a full result.
    const QString key = *saved.value().resultDTO->vchcode;

    auto removed = run(BillModel::logicalDeleteBill(nullptr, key));
    ASSERT_TRUE(removed.ok());
    const auto sent = sim_.requestsTo("/sale/shopsale/bill/logicalDeleteBill");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, key.toStdString()); // digits alone, no quotes

    ui_.toasts.clear();
    EXPECT_FALSE(run(BillModel::getGoodsBill(nullptr, key, "SaleBill", "")).has_value());
    // Loading tells the cashier that the bill is gone; findGoodsBill, tested next, answers the
    // same question without a toast.
    EXPECT_EQ(ui_.toasts, QStringList{"未获取到单据信息"});
}

// Whether a bill reached the back end: found, known absent (refusal 500, a
// deleted bill too), or not known (no answer, another company's, offline);
// quietly, with nothing shown.
TEST_F(BillCallsTest, FindingABillTellsAbsentFromNotKnown)
{
    auto saved = run(BillModel::saveGoodsBill(nullptr, sale(), PaySaveBillEnum::COMMON));
    ASSERT_TRUE(saved.ok());
    const QString key = *saved.value().resultDTO->vchcode;
    // Emptied so that the check for no toasts further down covers the finds and the delete and not
    // the save.
    ui_.toasts.clear();

    auto found = run(BillModel::findGoodsBill(nullptr, key, "SaleBill", "SaleNormal"));
    ASSERT_TRUE(found.ok() && found.value().has_value());
    EXPECT_EQ(found.value()->vchcode, key);
    // The value is compared letter for letter, so its spelling must stay as it is.
    EXPECT_EQ(found.value()->payState, "Paied");
    auto never = run(BillModel::findGoodsBill(nullptr, "90909090", "SaleBill", "SaleNormal"));
    // Absent is a success with an empty value. A caller has to look at ok() first and only then at
    // has_value(), or it would take "not known" for "not there".
    ASSERT_TRUE(never.ok());
    EXPECT_FALSE(never.value().has_value());
    ASSERT_TRUE(run(BillModel::logicalDeleteBill(nullptr, key)).ok());
    auto gone = run(BillModel::findGoodsBill(nullptr, key, "SaleBill", "SaleNormal"));
    ASSERT_TRUE(gone.ok());
    EXPECT_FALSE(gone.value().has_value());

    // Code 202 within an HTTP 200 and a bare 502 both leave open whether the bill exists, so both
    // must be errors and not an empty value.
    sim_.setFault("/sale/shopsale/bill/getGoodsBill", {200, R"({"code":"202","message":"没有权限","data":null})", 0, 1});
    EXPECT_FALSE(run(BillModel::findGoodsBill(nullptr, key, "SaleBill", "SaleNormal")).ok());
    sim_.setFault("/sale/shopsale/bill/getGoodsBill", {502, "", 0, 1});
    EXPECT_FALSE(run(BillModel::findGoodsBill(nullptr, key, "SaleBill", "SaleNormal")).ok());
    EXPECT_TRUE(ui_.toasts.isEmpty());
    backend::OfflineMode::setOffline(true);
    EXPECT_TRUE(run(BillModel::findGoodsBill(nullptr, key, "SaleBill", "SaleNormal")).isOfflineRefusal());
    backend::OfflineMode::setOffline(false);
}

TEST_F(BillCallsTest, LoadingABillNeverFails)
{
    // An empty kind asks nothing and gives a new bill.
    for (const char* kind : {"", "null", "   "}) {
        // The word "null" and plain blanks count as an empty kind too. The key "1" is then ignored
        // and a new bill is given without a request.
        auto fresh = run(BillModel::getGoodsBill(nullptr, "1", kind, ""));
        ASSERT_TRUE(fresh.has_value());
        EXPECT_EQ(fresh->preferentialTotal, core::Decimal(0));
    }
    EXPECT_TRUE(sim_.requestsTo("/sale/shopsale/bill/getGoodsBill").empty());

    // An empty key asks for a new bill of the kind; the business type is forced.
    auto blank = run(BillModel::getGoodsBill(nullptr, "", "SaleBill", "SaleNormal"));
    ASSERT_TRUE(blank.has_value());
    // The new bill already has a key although none was passed.
    EXPECT_FALSE(blank->vchcode.value_or("").isEmpty());
    EXPECT_EQ(blank->businessType, "SaleNormal");

    ui_.toasts.clear();
    sim_.setFault("/sale/shopsale/bill/getGoodsBill", {200, R"({"code":"202","message":"没有权限","data":null})"});
    EXPECT_FALSE(run(BillModel::getGoodsBill(nullptr, "77", "SaleBill", "")).has_value());
    sim_.setFault("/sale/shopsale/bill/getGoodsBill", {200, R"({"code":400,"message":"参数错误","data":null})"});
    EXPECT_FALSE(run(BillModel::getGoodsBill(nullptr, "77", "SaleBill", "")).has_value());
    // Here the envelope is good but the bill does not read, since vchtype is a number where text
    // is expected. That too ends as no bill and not as an exception.
    sim_.setFault("/sale/shopsale/bill/getGoodsBill", {200, R"({"code":200,"message":"","data":{"vchtype":9999}})"});
    EXPECT_FALSE(run(BillModel::getGoodsBill(nullptr, "77", "SaleBill", "")).has_value());
    // One toast for three failures: only the missing right is shown, and in the client's own
    // words, not the "没有权限" of the reply.
    EXPECT_EQ(ui_.toasts, QStringList{"没有权限访问"}); // nothing automatic for the others
}

TEST_F(BillCallsTest, RepliesWithoutDataOrOfTheWrongShape)
{
    // A success without data still gives a plain save a result, but an empty one. Neither key nor
    // resultType is set, so ok() alone does not prove that the bill was saved.
    sim_.setFault("/sale/shopsale/bill/submitGoodsBill", {200, R"({"code":200,"message":"成功","data":null})"});
    auto common = run(BillModel::saveGoodsBill(nullptr, sale(), PaySaveBillEnum::COMMON));
    ASSERT_TRUE(common.ok());
    ASSERT_TRUE(common.value().resultDTO.has_value());
    EXPECT_FALSE(common.value().resultDTO->vchcode.has_value());
    EXPECT_FALSE(common.value().resultDTO->resultType.has_value());
    EXPECT_EQ(common.value().resultDTO->billDate, "");
    // Without details of a failure the message falls back to the general text.
    EXPECT_EQ(common.value().resultDTO->failureMessage(), model::kSaveFailedMessage);

    sim_.setFault("/sale/shopsale/bill/payOrderAndSaveBill", {200, R"({"code":200,"message":"成功","data":null})"});
    auto scan = run(BillModel::saveGoodsBill(nullptr, sale(), PaySaveBillEnum::SCANPAY));
    ASSERT_FALSE(scan.ok());
    // The same empty reply is an error for a scan payment, because without data there is no pay
    // status to go by.
    EXPECT_EQ(scan.error().kind, backend::RequestError::Kind::Format);

    // A refused save reaches the caller with the envelope's message and no toast.
    ui_.toasts.clear();
    sim_.setFault("/sale/shopsale/bill/submitGoodsBill", {200, R"({"code":500,"message":"单据已过账","data":null})"});
    auto refused = run(BillModel::saveGoodsBill(nullptr, sale(), PaySaveBillEnum::COMMON));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "单据已过账");
    EXPECT_TRUE(ui_.toasts.isEmpty());

    // Offline: nothing is sent, the plain save gives the empty save result.
    sim_.clearFaults();
    // Drops the requests made so far, so that the check at the end sees only what the offline
    // calls sent.
    sim_.clearRequests();
    backend::OfflineMode::setOffline(true);
    auto offline = run(BillModel::saveGoodsBill(nullptr, sale(), PaySaveBillEnum::COMMON));
    ASSERT_TRUE(offline.ok());
    // Offline looks the same as a reply without data: a result is there, but its resultType is
    // unset. A caller must treat the missing type as not saved.
    EXPECT_FALSE(offline.value().resultDTO->resultType.has_value());
    Json map = sale().toJson();
    auto validated = run(BillModel::validaGoodsBill(nullptr, map, {}, "1", 0, std::nullopt));
    ASSERT_TRUE(validated.ok());
    EXPECT_FALSE(validated.value().resultType.has_value());
    EXPECT_TRUE(run(BillModel::getGoodsBill(nullptr, "1", "SaleBill", "")) == std::nullopt);
    EXPECT_TRUE(sim_.requests().empty());
}

// Offline nothing is sent and only the request entry's notice is shown. The
// calls with an outcome for a reply without data give it; a scan payment,
// its status, the pay state marked by hand and the upload of the bills kept
// offline fail with the refusal.
TEST_F(BillCallsTest, OfflineCallsGiveTheirEmptyOutcomeOrTheRefusal)
{
    sim_.clearRequests();
    backend::OfflineMode::setOffline(true);

    auto paid = run(BillModel::payOrder(nullptr, Json::object()));
    // No refusal but also no answer: the empty value is the only sign that no payment was made.
    EXPECT_TRUE(paid.ok() && !paid.value().has_value());
    // A bill marked paid by hand is never taken as posted while nothing went.
    EXPECT_TRUE(run(BillModel::updateBillPayState(nullptr, sale())).isOfflineRefusal());
    auto dropped = run(BillModel::logicalDeleteBill(nullptr, "1"));
    // True although nothing was sent, so offline this value does not mean that the bill is gone.
    EXPECT_TRUE(dropped.ok() && dropped.value());
    EXPECT_TRUE(run(BillModel::deleteBill(nullptr, model::DeleteBillRequest())).ok());
    auto printed = run(BillModel::writeBatchPrintCount(nullptr, QStringLiteral("1"), "SaleBill", 1));
    EXPECT_TRUE(printed.ok() && !printed.value().has_value());
    auto stored = run(BillModel::getVipBillStoreByVchcode(nullptr, "1"));
    // The neutral value depends on the return type: 0 for an amount, an empty object for the
    // figures, an unset resultType for the transfer below.
    EXPECT_TRUE(stored.ok() && stored.value() == core::Decimal(0));
    auto figures = run(BillModel::getBillVipScoreInfo(nullptr, "1", std::nullopt));
    EXPECT_TRUE(figures.ok() && figures.value() == Json::object());
    auto jxc = run(BillModel::jxcSaveGoodsBill(nullptr, sale("TransferOrder")));
    ASSERT_TRUE(jxc.ok());
    EXPECT_FALSE(jxc.value().resultType.has_value());

    EXPECT_TRUE(run(BillModel::saveGoodsBill(nullptr, sale(), PaySaveBillEnum::SCANPAY)).isOfflineRefusal());
    EXPECT_TRUE(run(BillModel::saveGoodsBill(nullptr, sale(), PaySaveBillEnum::SCANREFUND)).isOfflineRefusal());
    EXPECT_TRUE(run(BillModel::queryPayStatus(nullptr, "O1", "P1", sale().toJson())).isOfflineRefusal());
    EXPECT_TRUE(run(BillModel::saveGoodsBillList(nullptr, Json::array())).isOfflineRefusal());

    EXPECT_TRUE(sim_.requests().empty());
    // One notice for each of the twelve calls above, eight with an empty outcome and four or fewer
    // refused in a row after them; the number must follow when a call is added or removed.
    EXPECT_EQ(ui_.toasts, QStringList(12, QString::fromUtf8(backend::kOfflineMessage)));
}

TEST_F(BillCallsTest, PrintCountsMemberFiguresDeletesAndUploads)
{
    BillModel::SaveExtras extras;
    // The stored value goes into the extras as well as into the payment of 12.5, and it is what
    // getVipBillStoreByVchcode is expected to return further down.
    extras.storedValue = "12.5";
    GoodsBillDto bill = sale();
    bill.payment.push_back(payment("9000013", 3, "12.5"));
    auto saved = run(BillModel::saveGoodsBill(nullptr, bill, PaySaveBillEnum::COMMON, extras));
    ASSERT_TRUE(saved.ok());
    const QString key = *saved.value().resultDTO->vchcode;

    // Without a key there is nothing to count, so the call ends well with an empty value and sends
    // nothing.
    auto none = run(BillModel::writeBatchPrintCount(nullptr, std::nullopt, "SaleBill", 1));
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value().has_value());
    EXPECT_TRUE(sim_.requestsTo("/sale/shopsale/bill/writePrintCount").empty());
    auto counted = run(BillModel::writeBatchPrintCount(nullptr, key, "SaleBill", 2));
    ASSERT_TRUE(counted.ok());
    // Compares the whole text, which fixes the order of the fields and shows that the key is sent
    // in quotes and the count as a number.
    EXPECT_EQ(lastBody("shopsale/bill/writePrintCount").dump(),
              R"({"clientParams":{"vchcode":")" + key.toStdString() + R"(","vchtype":"SaleBill"},"printTimes":2})");
    EXPECT_EQ(run(BillModel::getGoodsBill(nullptr, key, "SaleBill", ""))->printCount, 2);

    auto store = run(BillModel::getVipBillStoreByVchcode(nullptr, key));
    ASSERT_TRUE(store.ok());
    EXPECT_EQ(store.value(), *core::Decimal::parse("12.5"));
    EXPECT_EQ(testsupport::lastRequestTo(sim_, "/sale/shopsale/bill/getVipBillByVchcode").body, key.toStdString());
    // A reply whose data lacks the amount counts as 0 and not as an error.
    sim_.setFault("/sale/shopsale/bill/getVipBillByVchcode", {200, R"({"code":200,"data":{}})"});
    EXPECT_EQ(run(BillModel::getVipBillStoreByVchcode(nullptr, key)).value(), core::Decimal(0));
    sim_.clearFaults();

    auto figures = run(BillModel::getBillVipScoreInfo(nullptr, key, QString("V1")));
    ASSERT_TRUE(figures.ok());
    EXPECT_EQ(figures.value()["saleScore"], 12);
    // The same bill without a member gives an empty object, so a caller must not expect saleScore
    // to be there.
    EXPECT_EQ(run(BillModel::getBillVipScoreInfo(nullptr, key, std::nullopt)).value(), Json::object());

    model::DeleteBillRequest del;
    del.vchcode = key;
    // The delete request names the kind "Sale", unlike the "SaleBill" used by the other calls on
    // this bill.
    del.vchtype = "Sale";
    del.billPostState = 0;
    del.billDate = "2026-12-14";
    auto first = run(BillModel::deleteBill(nullptr, del));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.value().success, true);
    auto again = run(BillModel::deleteBill(nullptr, del));
    ASSERT_TRUE(again.ok());
    // Deleting twice is again a successful call with a negative verdict: ok() holds, success is
    // false and the reason is in errorMessages.
    EXPECT_EQ(again.value().success, false);
    EXPECT_EQ(again.value().errorMessages(), QStringList{"单据不存在或已删除"});

    Json offlineBills = Json::array();
    for (int i = 0; i < 2; ++i) {
        Json goodsBill = sale().toJson();
        // A single save puts this mark on the bill itself; for the upload the test sets it by hand
        // on each bill.
        goodsBill["sourceTag"] = "POS";
        offlineBills.push_back(Json{{"cashierId", "400001"}, {"goodsBill", goodsBill}, {"printTimes", 0}});
    }
    auto uploaded = run(BillModel::saveGoodsBillList(nullptr, offlineBills));
    ASSERT_TRUE(uploaded.ok());
    ASSERT_EQ(uploaded.value().size(), 2);
    // The upload answers with one key per bill, and the second key loads a bill, so the list was
    // saved beyond its first entry.
    EXPECT_TRUE(run(BillModel::getGoodsBill(nullptr, uploaded.value()[1], "SaleBill", "")).has_value());

    GoodsBillDto transfer = sale("GoodsTrans");
    auto jxc = run(BillModel::jxcSaveGoodsBill(nullptr, transfer));
    ASSERT_TRUE(jxc.ok());
    EXPECT_EQ(jxc.value().resultType, model::BillSaveResultType::SUCCESS);
    // Sales are marked as coming from the till, but a stock transfer goes out without the mark.
    EXPECT_FALSE(lastBody("shopsale/bill/jxcSubmitGoodsBill").contains("sourceTag"));
}

TEST_F(BillCallsTest, MemberOrderPaymentByScan)
{
    auto paid = run(BillModel::payOrder(nullptr, Json{{"tradeAmount", "100"}, {"authCode", "13000001"}, {"polling", true}}));
    ASSERT_TRUE(paid.ok());
    ASSERT_TRUE(paid.value().has_value());
    // payOrder hands back plain Json and no typed result, so the status is looked up by name and
    // compared as text.
    EXPECT_EQ((*paid.value())["status"], "1");
    auto cancelled = run(BillModel::payOrder(nullptr, Json{{"tradeAmount", "100"}, {"authCode", "13000004"}, {"polling", true}}));
    EXPECT_EQ((*cancelled.value())["status"], "4");

    ui_.toasts.clear();
    auto refused = run(BillModel::payOrder(nullptr, Json{{"tradeAmount", "100"}, {"authCode", ""}, {"polling", true}}));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(ui_.toasts, QStringList{"付款码不能为空"}); // the automatic path shows it
}

TEST_F(BillCallsTest, AFailedScanPaymentConfirmedByTheCashierIsPosted)
{
    GoodsBillDto bill = sale();
    // A key fixed in advance lets the test look for the same bill before and after it is posted.
    bill.vchcode = "7100000001";
    bill.payment.push_back(payment("9000012", 2, "12.5"));
    BillModel::SaveExtras extras;
    extras.payInfo = Json{{"paywayId", "9000012"}, {"tradeAmount", "12.5"}, {"authCode", "9"}, {"outNo", nullptr}};
    auto waiting = run(BillModel::saveGoodsBill(nullptr, bill, PaySaveBillEnum::SCANPAY, extras));
    ASSERT_TRUE(waiting.ok());
    EXPECT_EQ(waiting.value().status, "9");
    // While the payment waits no bill can be loaded under its key, so finding one later is the
    // work of updateBillPayState.
    EXPECT_FALSE(run(BillModel::getGoodsBill(nullptr, "7100000001", "SaleBill", "")).has_value());

    // The cashier's confirmation is carried by this flag, and the check on the body below makes
    // sure it is really sent.
    bill.whetherPost = true;
    auto posted = run(BillModel::updateBillPayState(nullptr, bill));
    ASSERT_TRUE(posted.ok());
    EXPECT_EQ(lastBody("shopsale/bill/updateBillPayState")["whetherPost"], true);
    auto loaded = run(BillModel::getGoodsBill(nullptr, "7100000001", "SaleBill", ""));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->payState, "Paied");
    EXPECT_EQ(loaded->outDetail.size(), 2u);
}

TEST_F(BillCallsTest, ThePaidStatusIsComparedTrimmedAndPrintCountsShowNoLoading)
{
    // The status comes with blanks around it and must still count as paid. The announcement is the
    // proof, since it is made only for a paid status.
    sim_.setFault("/sale/shopsale/bill/payOrderAndSaveBill",
                  {200, R"({"code":200,"message":"成功","data":{"status":" 1 ","outNo":"T1","resultDTO":null}})"});
    GoodsBillDto bill = sale();
    bill.payment.push_back(payment("9000011", 0, "2.5"));
    bill.payment.push_back(payment("9000012", 2, "10"));
    auto paid = run(BillModel::saveGoodsBill(nullptr, bill, PaySaveBillEnum::SCANPAY));
    ASSERT_TRUE(paid.ok());
    // Of 2.5 in cash and 10 by scan only the scan part is spoken, and the whole number is read
    // without decimal places.
    EXPECT_EQ(voice_.spoken, QStringList{"扫码支付成功收款10元"});

    // The count never goes down, so the number of loadings a call opened is the difference to this
    // value.
    const int before = ui_.loadings;
    ASSERT_TRUE(run(BillModel::writeBatchPrintCount(nullptr, QString("1"), "SaleBill", 1)).ok());
    EXPECT_EQ(ui_.loadings, before);
    run(BillModel::getBillVipScoreInfo(nullptr, "1", std::nullopt));
    EXPECT_EQ(ui_.loadings, before + 1); // the other calls show it
}
