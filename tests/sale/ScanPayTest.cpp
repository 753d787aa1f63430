// Quick scan pay against the simulator: the refusals, a paid, cancelled and
// pending payment (on a test clock), the failure dialog's two ways out, a
// back-end error, a save whose answer never came, a payment whose outcome
// is unknown asked about before another try, and a second start while one
// runs.
#include "SubmitTestFixture.h"

#include "JsonKeys.h"

#include "DemoStore.h"
#include "backend/OfflineMode.h"
#include "localdb/PaymentsInFlight.h"
#include "sale/ScanPay.h"

#include <gtest/gtest.h>

using model::GoodsBillDto;
using sale::ScanPay;
using sale::SubmitUi;
using submittest::goodsLine;
using submittest::way;

namespace {

constexpr qint64 kScanPayStartMs = 1765700000000;

} // namespace

class ScanPayTest : public submittest::SubmitFixture {
protected:
    void SetUp() override
    {
        SubmitFixture::SetUp();
        sale::ScanPayServices services;
        services.speak = [this](const QString& text) { spoken << text; };
        services.sound = [this](bool success) { sounds.push_back(success); };
        services.print = [this](QObject*, GoodsBillDto bill, core::Decimal) -> QCoro::Task<void> {
            printed.push_back(bill);
            co_return;
        };
        services.nowMs = [this] { return now; };
        services.sleep = [this](QObject*, int ms) -> QCoro::Task<void> {
            sleeps.push_back(ms);
            now += ms;
            co_return;
        };
        services.log = [this](const QString& text) { logged << text; };
        scanPay_ = std::make_unique<ScanPay>(*submit_, services);
        scanPay_->setScanPaySuccess();
        setLines({goodsLine("500001", "2", "2.5"), goodsLine("500002", "1", "5")});
    }
    void TearDown() override
    {
        scanPay_.reset();
        SubmitFixture::TearDown();
    }

    // Starts quick scan pay with one scanned code.
    void payWith(const QString& code)
    {
        screen_.codes.push_back(code);
        run(scanPay_->quickScanPayBill());
        EXPECT_FALSE(scanPay_->running());
        EXPECT_FALSE(scanPay_->scanPaying);
    }

    void expectPageBillKept(const QString& code)
    {
        EXPECT_EQ(sale_->goodsBillDto.outDetail.size(), 2u);
        EXPECT_EQ(sale_->goodsBillDto.vchcode, code);
        EXPECT_TRUE(printed.empty());
    }

    void expectNewBill()
    {
        EXPECT_TRUE(sale_->goodsBillDto.outDetail.empty());
        EXPECT_FALSE(sale_->goodsBillDto.vchcode.has_value());
    }

    QString failureContent(const QString& message) const { return ScanPay::kFailedContent + message; }

    std::unique_ptr<ScanPay> scanPay_;
    QStringList spoken, logged;
    std::vector<bool> sounds;
    std::vector<GoodsBillDto> printed;
    std::vector<int> sleeps;
    qint64 now = kScanPayStartMs;
};

TEST_F(ScanPayTest, RefusedBeforeAnyPayment)
{
    struct Case {
        const char* what;
        bool offline;
        std::vector<settings::StorePayway> ways;
        const char* price;
        const char* toast;
        size_t validations;
    };
    const Case cases[] = {
        {"offline", true, {way("W2", "P2", 2)}, "2", "离线模式不可用", 0},
        {"two scan ways", false, {way("W2", "P2", 2), way("W4", "P4", 2)}, "2", "存在多个扫码支付方式，请使用收银功能在结算界面选择后扫码", 0},
        {"no scan way", false, {way("W1", "P1", 0)}, "2", "暂无可用的扫码支付", 0},
        {"nothing to pay", false, {way("W2", "P2", 2)}, "0", "金额为0，无需扫码支付", 1},
    };
    for (const auto& c : cases) {
        backend::OfflineMode::setOffline(c.offline);
        setWays(c.ways);
        sale_->loadData();
        setLines({goodsLine("500001", "1", c.price)});
        screen_.toasts.clear();
        const size_t validationsBefore = sent("validationGoodsBill");
        payWith(QStringLiteral("13456789011"));
        screen_.codes.clear();
        EXPECT_EQ(screen_.toasts, QStringList{QString::fromUtf8(c.toast)}) << c.what;
        EXPECT_EQ(sent("validationGoodsBill") - validationsBefore, c.validations) << c.what;
    }
    EXPECT_EQ(sent("payOrderAndSaveBill"), 0u);
}

TEST_F(ScanPayTest, APaidBillIsSavedPrintedAndMakesWayForANewOne)
{
    payWith(QStringLiteral("13456789011\n99"));

    const core::Json body = lastSent("payOrderAndSaveBill");
    const core::Json& info = body["payInfo"];
    EXPECT_EQ(testsupport::keysOf(info), (std::vector<std::string>{"paywayId", "tradeAmount", "authCode", "outNo"}));
    EXPECT_EQ(info["authCode"], "13456789011"); // cut at the line break
    EXPECT_EQ(info["paywayId"], "P2");
    EXPECT_EQ(info["tradeAmount"], "10");
    const std::string code = body["goodsBill"]["vchcode"].get<std::string>();
    ASSERT_EQ(code.size(), 19u);
    std::string outNo = code;
    outNo += std::to_string(kScanPayStartMs);
    EXPECT_EQ(info["outNo"], outNo);
    EXPECT_EQ(body["goodsBill"]["payment"][0]["payOutNo"], info["outNo"]);
    EXPECT_EQ(body["goodsBill"]["postState"], "PROCESS_COMPLETED");

    EXPECT_EQ(screen_.toasts, QStringList{"支付成功"});
    EXPECT_EQ(sounds, std::vector<bool>{true});
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].vchcode, QString::fromStdString(code));
    EXPECT_EQ(settings::SpTool::getLastVchCode(), QString::fromStdString(code));
    EXPECT_TRUE(screen_.failures.empty());
    expectNewBill();
}

TEST_F(ScanPayTest, CancelledByTheCustomerSpeaksAndCancelDropsTheSavedBill)
{
    payWith(QStringLiteral("13456789014"));
    EXPECT_EQ(spoken, QStringList{ScanPay::kCancelledSpeech});
    EXPECT_EQ(sounds, std::vector<bool>{false});
    ASSERT_EQ(screen_.failures.size(), 1u);
    EXPECT_EQ(screen_.failures[0].title, QStringLiteral("交易失败"));
    EXPECT_EQ(screen_.failures[0].content, failureContent(QStringLiteral("用户取消支付")));
    const QString code = QString::fromStdString(lastSent("payOrderAndSaveBill")["goodsBill"]["vchcode"].get<std::string>());
    ASSERT_EQ(sent("logicalDeleteBill"), 1u);
    EXPECT_EQ(testsupport::lastRequestTo(sim(), "/sale/shopsale/bill/logicalDeleteBill").body, code.toStdString());
    expectPageBillKept(code);
}

TEST_F(ScanPayTest, APendingPaymentIsAskedAboutUntilItIsKnown)
{
    payWith(QStringLiteral("13456789019"));
    EXPECT_EQ(sent("queryPayStatus"), 1u);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(screen_.waiting, (std::vector<bool>{true, false}));
    EXPECT_EQ(printed.size(), 1u);
    expectNewBill();
}

TEST_F(ScanPayTest, APaymentStillPendingAfterAMinuteFailsButItsBillIsKept)
{
    const QString code = [&] {
        payWith(QStringLiteral("13456789099"));
        return QString::fromStdString(lastSent("payOrderAndSaveBill")["goodsBill"]["vchcode"].get<std::string>());
    }();
    EXPECT_EQ(sent("queryPayStatus"), 21u); // at once, then every 3 s up to 60 s
    EXPECT_EQ(sleeps, std::vector<int>(20, checkout::PendingPaymentPoller::kIntervalMs));
    EXPECT_EQ(now - kScanPayStartMs, checkout::PendingPaymentPoller::kLimitMs);
    EXPECT_TRUE(spoken.isEmpty()) << "an outcome not known is not announced as a failure";
    ASSERT_EQ(screen_.failures.size(), 1u);
    // Not known is not "failed": the dialog says so, with no empty reason.
    EXPECT_EQ(screen_.failures[0].title, ScanPay::kUnknownTitle);
    EXPECT_EQ(screen_.failures[0].content, ScanPay::kUnknownContent);
    // "取消" on a payment whose outcome is unknown does not drop its bill.
    EXPECT_EQ(sent("logicalDeleteBill"), 0u);
    EXPECT_FALSE(logged.isEmpty());
    expectPageBillKept(code);
}

TEST_F(ScanPayTest, TheCashierMayLeaveTheWait)
{
    screen_.onWaiting = [this](bool shown) {
        if (shown)
            scanPay_->leaveWaiting();
    };
    payWith(QStringLiteral("13456789099"));
    // Left before the first question: none is sent, none is waited for.
    EXPECT_EQ(sent("queryPayStatus"), 0u);
    EXPECT_EQ(screen_.failures.size(), 1u);
    EXPECT_EQ(sent("logicalDeleteBill"), 0u);
}

TEST_F(ScanPayTest, MoneyReceivedByHandNeedsASecondYesAndIsLogged)
{
    using Answer = SubmitUi::FailedPayment;
    screen_.failureAnswers = {Answer::Received, Answer::Received};
    screen_.receivedAnswers = {false, true};
    payWith(QStringLiteral("13456789014"));

    EXPECT_EQ(screen_.failures.size(), 2u); // the first "no" went back to the dialog
    ASSERT_EQ(sent("updateBillPayState"), 1u);
    const core::Json posted = lastSent("updateBillPayState");
    EXPECT_EQ(posted["whetherPost"], true);
    const QString code = QString::fromStdString(posted["vchcode"].get<std::string>());
    EXPECT_EQ(settings::SpTool::getLastVchCode(), code);
    EXPECT_EQ(settings::SpTool::getEtypeId(), QString::fromStdString(posted.value("etypeId", std::string())));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(code));
    EXPECT_TRUE(logged[0].contains(QStringLiteral("200001"))); // the employee who said yes
    EXPECT_EQ(sounds, (std::vector<bool>{false, true}));
    EXPECT_EQ(sent("logicalDeleteBill"), 0u);
    EXPECT_EQ(printed.size(), 1u);
    expectNewBill();
}

TEST_F(ScanPayTest, ABackEndErrorShowsItsMessageOrTheUnknownError)
{
    struct Case {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"", "支付失败-未知错误"},
        {R"({"code":500,"message":"支付通道异常","data":null})", "支付通道异常"},
    };
    for (const auto& c : cases) {
        sim().setFault("/sale/shopsale/bill/payOrderAndSaveBill", {500, c.body, 0, 1});
        screen_.failures.clear();
        // The payment before may have gone through: the cashier gives it up.
        screen_.flightChoices = {sale::PaymentsInFlightUi::FlightChoice::GiveUp};
        screen_.flightConfirms = {true};
        payWith(QStringLiteral("13456789011"));
        ASSERT_EQ(screen_.failures.size(), 1u) << c.message;
        // The save may have gone through: not known, with the refusal's reason.
        EXPECT_EQ(screen_.failures[0].title, ScanPay::kUnknownTitle);
        EXPECT_TRUE(screen_.failures[0].content.endsWith(ScanPay::kErrorInfo + QString::fromUtf8(c.message)));
        EXPECT_EQ(sale_->goodsBillDto.outDetail.size(), 2u);
    }
    EXPECT_EQ(sent("logicalDeleteBill"), 0u); // the save may have gone through
}

TEST_F(ScanPayTest, ASecondStartWhileOneRunsDoesNothing)
{
    bool runningWhileScanning = false;
    screen_.onScan = [this, &runningWhileScanning] {
        runningWhileScanning = scanPay_->running();
        if (screen_.codes.size() == 1)
            run(scanPay_->quickScanPayBill());
    };
    payWith(QStringLiteral("13456789011"));
    EXPECT_TRUE(runningWhileScanning);
    EXPECT_EQ(sent("validationGoodsBill"), 1u);
    EXPECT_EQ(sent("payOrderAndSaveBill"), 1u);
}

TEST_F(ScanPayTest, APendingPaymentThatFailsIsAFinalFailure)
{
    payWith(QStringLiteral("13456789089")); // waits, then the provider says no
    EXPECT_EQ(sent("queryPayStatus"), 1u);
    EXPECT_EQ(spoken, QStringList{ScanPay::kCancelledSpeech});
    ASSERT_EQ(screen_.failures.size(), 1u);
    EXPECT_EQ(screen_.failures[0].content, failureContent(QStringLiteral("余额不足")));
    EXPECT_EQ(sent("logicalDeleteBill"), 1u); // "取消" after a known failure drops the saved bill
}

TEST_F(ScanPayTest, ASaveWithoutAnswerAsksAboutItsTradeNumberFirst)
{
    // The back end saves the bill and takes the money, but its answer comes
    // after the till has given up.
    {
        const testsupport::ShortReceiveTimeout giveUpSoon;
        sim().setFault("/sale/shopsale/bill/payOrderAndSaveBill",
                       testsupport::lateAnswer(testsupport::ShortReceiveTimeout::kLateMs));
        payWith(QStringLiteral("13456789011"));
    }

    ASSERT_EQ(sent("queryPayStatus"), 1u);
    EXPECT_EQ(lastSent("queryPayStatus")["outNo"], lastSent("payOrderAndSaveBill")["payInfo"]["outNo"]);
    EXPECT_TRUE(screen_.failures.empty());
    EXPECT_EQ(printed.size(), 1u);
    expectNewBill();
}

TEST_F(ScanPayTest, APaymentOfUnknownOutcomeIsAskedAboutBeforeAnyOtherTry)
{
    // The cashier stops waiting, so the outcome stays unknown.
    screen_.onWaiting = [this](bool shown) {
        if (shown)
            scanPay_->leaveWaiting();
    };
    auto tradeNumber = [this] { return lastSent("payOrderAndSaveBill")["payInfo"]["outNo"].get<std::string>(); };
    payWith(QStringLiteral("13456789099")); // waiting
    const std::string first = tradeNumber();
    const size_t queries = sent("queryPayStatus");

    // Another try asks about the first payment and, while it stays unknown,
    // shows it instead of paying again; put off, nothing else happens.
    now += 5000;
    payWith(QStringLiteral("13456789011"));
    EXPECT_EQ(sent("payOrderAndSaveBill"), 1u) << "a second payment while the first may still go through";
    EXPECT_EQ(sent("queryPayStatus"), queries + 1);
    ASSERT_EQ(screen_.openLists.size(), 1u);
    ASSERT_EQ(screen_.openLists[0].size(), 1u);
    EXPECT_EQ(screen_.openLists[0][0].outNo.toStdString(), first);
    EXPECT_EQ(screen_.openLists[0][0].state, localdb::FlightState::Unknown);
    expectPageBillKept(sale_->goodsBillDto.vchcode.value_or(QString()));

    // The provider then says the first payment failed: the record closes on
    // that answer and the next try is a payment of its own.
    sim().exec("UPDATE sim_scan_pay SET status = 'failed' WHERE out_no = '" + first + "'");
    now += 5000;
    payWith(QStringLiteral("13456789011"));
    EXPECT_EQ(sent("payOrderAndSaveBill"), 2u);
    EXPECT_NE(tradeNumber(), first);
    EXPECT_EQ(screen_.openLists.size(), 1u);
    expectNewBill();
    auto open = localdb::PaymentsInFlight::openRecords();
    ASSERT_TRUE(open.ok());
    EXPECT_TRUE(open.value().empty());
}

TEST_F(ScanPayTest, AFailedPayStatePostIsSaidAndTheChoiceStaysOpen)
{
    struct Case {
        const char* what;
        backendsim::Fault fault;
    };
    const Case cases[] = {
        {"refused", {500, R"({"code":500,"message":"系统繁忙","data":null})", 0, 1}},
        {"an answer that cannot be read", {200, "<html>", 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sale_->loadData();
        setLines({goodsLine("500001", "2", "2.5"), goodsLine("500002", "1", "5")});
        sim().setFault("/sale/shopsale/bill/updateBillPayState", c.fault);
        using Answer = SubmitUi::FailedPayment;
        screen_.failureAnswers = {Answer::Received, Answer::Received};
        screen_.receivedAnswers = {true, true};
        screen_.failures.clear();
        screen_.errorToasts.clear();
        const size_t posts = sent("updateBillPayState");
        now += 5000;
        payWith(QStringLiteral("13456789014"));
        EXPECT_EQ(screen_.failures.size(), 2u); // the dialog came again
        EXPECT_EQ(sent("updateBillPayState") - posts, 2u);
        // The request layer has told the cashier; the screen does not say it twice.
        EXPECT_TRUE(screen_.errorToasts.empty());
        expectNewBill();
    }
}

// What the dialog of a payment that did not end paid says. A final failure
// is "交易失败" with its reason; an outcome not known never says failed, and
// gives a reason only when there is one; a refund never speaks of money
// received.
TEST(FailedPaymentWordsTest, FitTheOutcomeAndTheWayTheMoneyGoes)
{
    struct Case {
        const char* what;
        bool finalFailure;
        bool refund;
        const char* message;
        QString title;
        QString received;
    };
    const Case cases[] = {
        {"a failed payment", true, false, "余额不足", ScanPay::kFailedTitle, ScanPay::kReceived},
        {"a failed refund", true, true, "余额不足", ScanPay::kFailedTitle, ScanPay::kRefunded},
        {"an unknown payment without reason", false, false, "", ScanPay::kUnknownTitle, ScanPay::kReceived},
        {"an unknown payment with a reason", false, false, "用户支付中", ScanPay::kUnknownTitle, ScanPay::kReceived},
        {"an unknown refund without reason", false, true, "", ScanPay::kRefundUnknownTitle, ScanPay::kRefunded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = QString::fromUtf8(c.message);
        const sale::FailedPaymentWords w =
            sale::FailedPaymentWords::of(sale::FailedScanPayment{message, false, c.finalFailure}, c.refund);
        EXPECT_EQ(w.title, c.title);
        EXPECT_EQ(w.received, c.received);
        if (message.isEmpty())
            EXPECT_FALSE(w.content.contains(ScanPay::kErrorInfo)) << w.content.toStdString();
        else
            EXPECT_TRUE(w.content.endsWith(ScanPay::kErrorInfo + message)) << w.content.toStdString();
        if (c.refund) {
            EXPECT_FALSE(w.content.contains(QStringLiteral("收到钱款"))) << w.content.toStdString();
            EXPECT_FALSE(w.confirm.contains(QStringLiteral("钱款"))) << w.confirm.toStdString();
        }
    }
}
