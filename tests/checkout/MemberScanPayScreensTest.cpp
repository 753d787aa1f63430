// A stored-value recharge paid by scan on the real screens against the
// simulator: the recharge page's "确认充值" opens the member payment page,
// its confirm key the real payment-code dialog; a paid code records the
// recharge and closes the page, a pending one shows the real waiting dialog
// first, asked again after the till's own pause (paced through the
// installation setting the till reads). A payment whose outcome is not
// known is neither failed nor charged again: the next confirm asks about it,
// and only the cashier's logged choice ends it otherwise. The page stays
// while its payment runs; a recharge whose answer was lost is looked for
// before it is posted again. A payment that went through but whose recharge
// was refused is not lost by the back arrow: leaving asks, and the outside
// number is logged.
#include "MemberPagesFixture.h"

#include "DemoStore.h"
#include "MemberRecharge.h"
#include "backendsim/Store.h"
#include "ScanPayScreens.h"
#include "checkout/MemberPaymentPage.h"
#include "checkout/PayCodeDialog.h"
#include "checkout/PaymentPanel.h"
#include "checkout/ScanPayDialogs.h"
#include "checkout/SettlementKeypad.h"
#include "devices/voice/NotifyVoice.h"
#include "kit/dialogs/ZeltoDialog.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/dialogs/ZeltoToast.h"
#include "localdb/DatabaseHelper.h"
#include "model/pay/PayCode.h"
#include "localdb/PaymentsInFlight.h"
#include "member/MemberPageOpeners.h"
#include "member/MemberPaymentOpener.h"
#include "member/VipModel.h"
#include "member/SVipLevelSelectPage.h"
#include "member/VipAddForm.h"
#include "member/VipAddPage.h"
#include "member/VipRechargePage.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpTool.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using member::recharge::VipRechargePage;

namespace {

constexpr auto tapMemberPayButton = &testsupport::press;

// The lines the member payment logs.
QStringList& memberPaymentLog()
{
    static QStringList lines;
    return lines;
}

void keepMemberPaymentLog(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (context.category && QByteArray(context.category) == "till.checkout.memberpayment")
        memberPaymentLog() << text;
}

} // namespace

class MemberScanPayScreensTest : public MemberPagesTest {
protected:
    void SetUp() override
    {
        MemberPagesTest::SetUp();
        memberPaymentLog().clear();
        previousHandler = qInstallMessageHandler(keepMemberPaymentLog);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        MemberPagesTest::TearDown();
    }

    // The recharge of 100 for 王芳, confirmed on the recharge page.
    void rechargeHundred() { testsupport::rechargeHundred(&window, window.navigator(), rechargePage); }
    void confirmAndScan(const QString& code)
    {
        tapMemberPayButton(paymentPage()->panel()->keypad()->key(QStringLiteral("确定")));
        ASSERT_TRUE(testsupport::scanPaymentCode(&window, code)) << "no payment-code dialog";
    }
    QAbstractButton* buttonShown(const QString& text) { return testsupport::buttonShown(&window, text); }
    // A button of a dialog over the payment page (its keypad has a "确定"
    // too).
    QAbstractButton* dialogButton(const QString& text)
    {
        QAbstractButton* found = nullptr;
        waitUntil([&] {
            for (auto* b : window.findChildren<QAbstractButton*>())
                if (b->text() == text && b->isVisible() && b->isEnabled() && !paymentPage()->isAncestorOf(b))
                    found = b;
            return found != nullptr;
        });
        return found;
    }
    void confirm() { tapMemberPayButton(paymentPage()->panel()->keypad()->key(QStringLiteral("确定"))); }
    size_t recharges() { return sim().requestsTo("/sale/member/vipRecharge/recharge").size(); }
    // The recharges the simulator booked for 王芳.
    long long bookedRecharges() { return testsupport::bookedRecharges(sim()); }
    std::vector<backendsim::RecordedRequest> payOrders() { return sim().requestsTo("/sale/shopsale/bill/payOrder"); }
    size_t queries() { return sim().requestsTo("/sale/shopsale/bill/queryPayStatus").size(); }
    std::string tradeNo(std::size_t i = 0) { return payOrders().at(i).json()["outNo"].get<std::string>(); }
    // The provider's state of a payment: "9" is found paid at the next question.
    void setPayment(const std::string& outNo, const char* state)
    {
        sim().exec("UPDATE sim_scan_pay SET status = '" + std::string(state) + "' WHERE out_no = '" + outNo + "'");
    }
    std::string postedOutNo()
    {
        return testsupport::lastRequestTo(sim(), "/sale/member/vipRecharge/recharge").json()["payment"][0]["outNo"].get<std::string>();
    }
    std::optional<localdb::PaymentInFlight> openRecharge()
    {
        auto found = localdb::PaymentsInFlight::openFor(localdb::FlightKind::Member, QStringLiteral("recharge:950001"));
        return found ? found.value() : std::nullopt;
    }
    QStringList toasts()
    {
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    bool waiting() { return testsupport::paymentWaitingOpen(&window, window.navigator()); }
    // "停止等待" while the poller is in its pause after the first question;
    // `settles`: the page is idle then (no question to the cashier follows).
    void stopWaitingInAPause(size_t questionsBefore, bool settles = true)
    {
        ASSERT_TRUE(waitUntil([&] { return waiting() && queries() == questionsBefore + 1; }));
        QTest::qWait(50); // the poller is now in its pause
        tapMemberPayButton(buttonShown(QStringLiteral("停止等待")));
        // The pause is far longer than this wait: only the leave ends it.
        ASSERT_TRUE(waitUntil([&] { return !waiting() && (!settles || !paymentPage()->payment().busy()); }));
        EXPECT_EQ(queries(), questionsBefore + 1);
    }

    // A new payment page from the page under it ("确认充值", "收银"; none:
    // the registration form's "保存").
    void openPayment(const QString& key)
    {
        checkout::MemberPaymentPage* before = paymentPage();
        if (key.isEmpty()) {
            auto* form = qobject_cast<member::VipAddPage*>(window.navigator()->topPage());
            ASSERT_NE(form, nullptr);
            tapMemberPayButton(form->saveButton());
        } else {
            tapMemberPayButton(buttonShown(key));
        }
        ASSERT_TRUE(waitUntil([&] { return paymentPage() != nullptr && paymentPage() != before; }))
            << toasts().join(QLatin1Char('|')).toStdString();
        paymentPage()->ensureBuilt();
    }
    // Cash for the whole amount, then the confirm key.
    void payCash()
    {
        QWidget* cash = paymentPage()->panel()->wayButton(0);
        ASSERT_NE(cash, nullptr);
        QTest::mouseClick(cash, Qt::LeftButton, {}, cash->rect().center());
        QApplication::processEvents();
        ASSERT_TRUE(waitUntil([&] {
            const auto& lines = paymentPage()->payment().lines();
            return lines[0].isSelected && !lines[1].isSelected;
        }));
        confirm();
    }
    // The paid-membership fees the simulator booked for 王芳.
    long long bookedFees()
    {
        long long n = 0;
        sim().withStore([&n](backendsim::Store& store) {
            store.run("CREATE TABLE IF NOT EXISTS sim_vip_fee(profile_id TEXT NOT NULL, vip_id TEXT NOT NULL, "
                      "record TEXT NOT NULL)");
            n = store.queryOne("SELECT COUNT(*) AS n FROM sim_vip_fee WHERE vip_id = '950001'")
                    ->at("n")
                    .template get<long long>();
        });
        return n;
    }
    bool toastStarts(const QString& start)
    {
        const QStringList shown = toasts();
        return std::any_of(shown.begin(), shown.end(), [&](const QString& t) { return t.startsWith(start); });
    }

    VipRechargePage* rechargePage = nullptr;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(MemberScanPayScreensTest, ARechargePaidByScanIsRecordedAndThePageCloses)
{
    struct Case {
        const char* code;
        bool waits; // pending first: the waiting dialog shows while it is asked about
    };
    for (const Case c : {Case{"13456789011", false}, Case{"13456789019", true}}) {
        SCOPED_TRACE(c.code);
        const size_t before = recharges();
        if (c.waits)
            sim().setFault("/sale/shopsale/bill/queryPayStatus", testsupport::lateAnswer(1500));
        rechargeHundred();
        ASSERT_TRUE(paymentPage()->payment().lines()[1].isSelected); // the scan way carries the amount
        confirmAndScan(QString::fromLatin1(c.code));
        if (c.waits) {
            EXPECT_TRUE(waitUntil([&] { return testsupport::paymentWaitingOpen(&window, window.navigator()); }))
                << "no waiting dialog while the payment is asked about";
        }
        ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }))
            << "the payment page did not close";
        ASSERT_EQ(recharges(), before + 1);
        const core::Json posted = testsupport::lastRequestTo(sim(), "/sale/member/vipRecharge/recharge").json();
        EXPECT_EQ(posted["rechargeMoney"], 100);
        ASSERT_EQ(posted["payment"].size(), 1u);
        EXPECT_EQ(posted["payment"][0]["paywayType"], 2);
        EXPECT_TRUE(posted["payment"][0]["outNo"].is_string()); // the outside payment's number
        window.navigator()->pop();
        QApplication::processEvents();
    }
}

TEST_F(MemberScanPayScreensTest, LeavingAPaidButUnsavedScanAsksAndIsLogged)
{
    rechargeHundred();
    sim().setFault("/sale/member/vipRecharge/recharge", {500, R"({"code":500,"message":"充值失败","data":null})", 0, -1});
    confirmAndScan(QStringLiteral("13456789011"));
    ASSERT_TRUE(waitUntil([&] { return recharges() == 1 && !paymentPage()->payment().busy(); }));
    checkout::MemberPaymentPage* page = paymentPage();
    ASSERT_TRUE(page->payment().paidUnsaved());
    const QString outNo = page->payment().paidOutNo();
    ASSERT_FALSE(outNo.isEmpty());

    // "←", then "取消": the page stays with its paid line.
    tapMemberPayButton(page->backButton());
    tapMemberPayButton(buttonShown(QStringLiteral("取消")));
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->top() == page; }));
    EXPECT_EQ(paymentPage(), page);
    EXPECT_TRUE(memberPaymentLog().isEmpty());

    // "←", then "离开": the page goes, and the log says what was left behind.
    tapMemberPayButton(page->backButton());
    tapMemberPayButton(buttonShown(QStringLiteral("离开")));
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }));
    ASSERT_EQ(memberPaymentLog().size(), 1);
    EXPECT_TRUE(memberPaymentLog()[0].contains(outNo));
    EXPECT_TRUE(memberPaymentLog()[0].contains(QStringLiteral("zhangsan")));
    EXPECT_EQ(recharges(), 1u);
}

TEST_F(MemberScanPayScreensTest, AWaitingPaymentIsAskedAgainAfterTheTillsOwnPause)
{
    run(settings::prefs::save(settings::keys::payQueryIntervalMs, 100));
    rechargeHundred();
    confirmAndScan(QStringLiteral("13456789099")); // the customer has not confirmed yet
    ASSERT_TRUE(waitUntil([&] { return waiting(); }));
    // Two questions, so at least one real pause lay between them.
    ASSERT_TRUE(waitUntil([&] { return queries() >= 2; }));
    EXPECT_EQ(paymentPage()->payment().flightId() != 0, true);
    const auto asked = openRecharge();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->outNo.toStdString(), tradeNo()); // written before the request went out
    EXPECT_EQ(asked->amount, core::Decimal(100));
    setPayment(tradeNo(), "9"); // the customer confirms on the phone
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }));
    EXPECT_EQ(payOrders().size(), 1u);
    EXPECT_EQ(recharges(), 1u);
    EXPECT_EQ(postedOutNo(), tradeNo());
    EXPECT_FALSE(openRecharge()); // ended saved
}

// "停止等待" during a pause leaves the payment unknown, not failed; the
// customer pays meanwhile, and the next confirm asks about the same trade
// number instead of taking the money again.
TEST_F(MemberScanPayScreensTest, AWaitLeftDuringAPauseIsAskedAboutByTheNextConfirm)
{
    run(settings::prefs::save(settings::keys::payQueryIntervalMs, 50000));
    rechargeHundred();
    confirmAndScan(QStringLiteral("13456789099"));
    stopWaitingInAPause(0);
    EXPECT_TRUE(paymentPage()->payment().outcomeUnknown());
    EXPECT_TRUE(waitUntil([&] { return toasts().contains(checkout::MemberPayment::unknownMessage); }));
    EXPECT_FALSE(toasts().contains(QStringLiteral("支付失败")));
    const auto open = openRecharge();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->state, localdb::FlightState::Unknown);
    EXPECT_EQ(recharges(), 0u);

    setPayment(tradeNo(), "9");
    confirm();
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }));
    EXPECT_EQ(payOrders().size(), 1u); // not charged again
    EXPECT_EQ(queries(), 2u);
    EXPECT_EQ(recharges(), 1u);
    EXPECT_EQ(postedOutNo(), tradeNo());
    EXPECT_FALSE(openRecharge());
}

// A payment the provider cannot tell about ends only by the cashier's
// explicit, confirmed and logged choice: received (the recharge is posted
// with it), or not received (it is given up, and a new payment is taken
// under a new trade number).
TEST_F(MemberScanPayScreensTest, AnUnknownPaymentEndsOnlyByTheCashiersLoggedChoice)
{
    run(settings::prefs::save(settings::keys::payQueryIntervalMs, 50000));
    for (const bool received : {true, false}) {
        SCOPED_TRACE(received);
        memberPaymentLog().clear();
        const size_t ordersBefore = payOrders().size();
        const size_t rechargesBefore = recharges();
        rechargeHundred();
        confirmAndScan(QStringLiteral("13456789099"));
        stopWaitingInAPause(queries());
        const std::string first = tradeNo(ordersBefore);

        // The next confirm asks again; still not known, the cashier decides.
        confirm();
        stopWaitingInAPause(queries(), false);
        ASSERT_NE(buttonShown(QStringLiteral("稍后再查")), nullptr);
        if (received)
            window.grab().save(QDir(testsupport::artefactDir()).filePath(QStringLiteral("member-payment-unknown.png")));
        tapMemberPayButton(buttonShown(received ? QStringLiteral("已收到钱款") : QStringLiteral("未收到钱款")));
        tapMemberPayButton(dialogButton(QStringLiteral("确定")));
        if (received) {
            ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }));
            EXPECT_EQ(postedOutNo(), first);
        } else {
            // Given up, and the confirm goes on to take a new payment.
            ASSERT_TRUE(testsupport::scanPaymentCode(&window, QStringLiteral("13456789011")));
            ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }));
            ASSERT_EQ(payOrders().size(), ordersBefore + 2);
            EXPECT_NE(tradeNo(ordersBefore + 1), first);
            EXPECT_EQ(postedOutNo(), tradeNo(ordersBefore + 1));
        }
        EXPECT_EQ(recharges(), rechargesBefore + 1);
        ASSERT_FALSE(memberPaymentLog().isEmpty());
        EXPECT_TRUE(memberPaymentLog()[0].contains(received ? QStringLiteral("marked received by hand")
                                                            : QStringLiteral("marked not received by hand")));
        EXPECT_TRUE(memberPaymentLog()[0].contains(QString::fromStdString(first)));
        EXPECT_TRUE(memberPaymentLog()[0].contains(QStringLiteral("zhangsan")));
        window.navigator()->pop();
        QApplication::processEvents();
    }
}

// A payment request that times out may have charged the customer: it is
// asked about under its own trade number, never counted failed.
TEST_F(MemberScanPayScreensTest, ATimedOutPaymentRequestIsAskedAboutNotFailed)
{
    testsupport::ShortReceiveTimeout shortWait;
    sim().setFault("/sale/shopsale/bill/payOrder", testsupport::lateAnswer(testsupport::ShortReceiveTimeout::kLateMs));
    rechargeHundred();
    confirmAndScan(QStringLiteral("13456789011")); // paid at once; the answer comes too late
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }));
    EXPECT_FALSE(toasts().contains(QStringLiteral("支付失败")));
    EXPECT_EQ(payOrders().size(), 1u);
    EXPECT_GE(queries(), 1u);
    EXPECT_EQ(recharges(), 1u);
    EXPECT_EQ(postedOutNo(), tradeNo());
}

// Escape first closes the request's loading overlay; neither it nor the back
// arrow leaves the page while the payment runs, and the payment's answer is
// recorded.
TEST_F(MemberScanPayScreensTest, ThePageStaysWhileItsPaymentRuns)
{
    sim().setFault("/sale/shopsale/bill/payOrder", testsupport::lateAnswer(1500));
    rechargeHundred();
    checkout::MemberPaymentPage* page = paymentPage();
    confirmAndScan(QStringLiteral("13456789011"));
    ASSERT_TRUE(waitUntil([&] { return payOrders().size() == 1; }));
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&window, Qt::Key_Escape);
        QApplication::processEvents();
    }
    tapMemberPayButton(page->backButton());
    EXPECT_TRUE(window.navigator()->contains(page));
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }));
    EXPECT_EQ(recharges(), 1u);
    EXPECT_TRUE(memberPaymentLog().isEmpty());
}

// The recharge's answer is lost after the back end booked it. Tried as a new
// user would (back, "取消", confirm again), the till finds the booked
// recharge among the member's records and does not post it again, whether
// or not the back end would refuse a second recharge for the same payment.
TEST_F(MemberScanPayScreensTest, ARechargeWhoseAnswerIsLostIsPostedOnce)
{
    for (const bool backEndChecks : {true, false}) {
        SCOPED_TRACE(backEndChecks);
        sim().withStore([backEndChecks](backendsim::Store& store) {
            store.setSetting("member_trade_check", backEndChecks ? "on" : "off");
        });
        const size_t before = recharges();
        const long long bookedBefore = bookedRecharges();
        testsupport::ShortReceiveTimeout shortWait;
        sim().setFault("/sale/member/vipRecharge/recharge",
                       testsupport::lateAnswer(testsupport::ShortReceiveTimeout::kLateMs));
        rechargeHundred();
        checkout::MemberPaymentPage* page = paymentPage();
        confirmAndScan(QStringLiteral("13456789011"));
        ASSERT_TRUE(waitUntil([&] { return recharges() == before + 1 && !page->payment().busy(); }));
        EXPECT_TRUE(waitUntil([&] { return toasts().contains(member::PostOnce::noAnswer); }));
        EXPECT_EQ(paymentPage(), page);
        EXPECT_EQ(bookedRecharges(), bookedBefore + 1);

        tapMemberPayButton(page->backButton());
        tapMemberPayButton(buttonShown(QStringLiteral("取消")));
        confirm();
        ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }));
        EXPECT_EQ(recharges(), before + 1);
        EXPECT_EQ(bookedRecharges(), bookedBefore + 1);
        EXPECT_EQ(payOrders().size(), before + 1);
        EXPECT_FALSE(openRecharge());
        window.navigator()->pop();
        QApplication::processEvents();
    }
}

// A renewal's payment left unknown when its page was left is not forgotten:
// the next payment page for the same renewal asks about it first, and once
// it is known paid posts the renewal it paid for, once, instead of taking
// the money again.
TEST_F(MemberScanPayScreensTest, AnEarlierPagesOpenPaymentIsSettledBeforeAnotherIsTaken)
{
    run(settings::prefs::save(settings::keys::payQueryIntervalMs, 50000));
    const std::string renewals = "/sale/member/vip/renewOrUpgradeSVIP";
    auto closed = member::SVipLevelSelectPage::open(window.navigator()->top(), QStringLiteral("950001"));
    member::SVipLevelSelectPage* levels = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        levels = qobject_cast<member::SVipLevelSelectPage*>(window.navigator()->topPage());
        return levels != nullptr;
    }));
    levels->ensureBuilt();
    ASSERT_TRUE(waitUntil([&] { return levels->selectedLevel().has_value() && !levels->rightsShown().isEmpty(); }));
    levels->selectRule(0);
    tapMemberPayButton(buttonShown(QStringLiteral("收银")));
    ASSERT_TRUE(waitUntil([&] { return paymentPage() != nullptr; })) << toasts().join(QLatin1Char('|')).toStdString();
    paymentPage()->ensureBuilt();
    confirmAndScan(QStringLiteral("13456789099"));
    stopWaitingInAPause(0);
    const std::string first = tradeNo();

    // Left with its payment unknown: asked, logged, the record stays open.
    tapMemberPayButton(paymentPage()->backButton());
    tapMemberPayButton(buttonShown(QStringLiteral("离开")));
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == levels; }));
    ASSERT_EQ(memberPaymentLog().size(), 1);
    EXPECT_TRUE(memberPaymentLog()[0].contains(QString::fromStdString(first)));
    auto open = localdb::PaymentsInFlight::openFor(localdb::FlightKind::Member, QStringLiteral("renewal:950001"));
    ASSERT_TRUE(open && open.value());
    EXPECT_EQ(open.value()->state, localdb::FlightState::Unknown);

    setPayment(first, "9"); // the customer's payment went through after all
    tapMemberPayButton(buttonShown(QStringLiteral("收银")));
    ASSERT_TRUE(waitUntil([&] { return paymentPage() != nullptr; }));
    paymentPage()->ensureBuilt();
    confirm();
    // Posted once and completed: the page and the renewal page under it close.
    ASSERT_TRUE(waitUntil([&] { return sim().requestsTo(renewals).size() == 1 && paymentPage() == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return window.navigator()->depth() == 1; }));
    EXPECT_TRUE(waitUntil([&] {
        const QStringList shown = toasts();
        return std::any_of(shown.begin(), shown.end(),
                           [](const QString& t) { return t.startsWith(QStringLiteral("上一笔已收款的付费会员续费")); });
    }));
    EXPECT_EQ(testsupport::requestTo(sim(), renewals, 0).json()["payment"][0]["outNo"], first);
    EXPECT_EQ(payOrders().size(), 1u); // no second charge
    open = localdb::PaymentsInFlight::openFor(localdb::FlightKind::Member, QStringLiteral("renewal:950001"));
    ASSERT_TRUE(open);
    EXPECT_FALSE(open.value());
}

// Money taken by hand (cash) for a recharge or a renewal whose answer is lost
// after the back end booked it: the record is written before the post and
// stays open when the page is left (asked first, logged). A new page for the
// same member, paid in cash again, finds the booked one among the member's
// records and posts nothing: one booking for the cashier's one payment.
TEST_F(MemberScanPayScreensTest, ACashPaymentWhoseAnswerIsLostIsBookedOnceAcrossPages)
{
    struct Case {
        const char* what;
        std::string route;
        QString code;
        QString payKey; // the key of the page under the payment page
        QString title;
    };
    const Case cases[] = {
        {"recharge", "/sale/member/vipRecharge/recharge", QStringLiteral("recharge:950001"), QStringLiteral("确认充值"),
         QStringLiteral("会员充值")},
        {"renewal", "/sale/member/vip/renewOrUpgradeSVIP", QStringLiteral("renewal:950001"), QStringLiteral("收银"),
         QStringLiteral("付费会员续费")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memberPaymentLog().clear();
        const bool recharge = c.route.find("Recharge") != std::string::npos;
        const auto booked = [&] { return recharge ? bookedRecharges() : bookedFees(); };
        const long long bookedBefore = booked();
        QWidget* under = nullptr;
        {
            testsupport::ShortReceiveTimeout shortWait;
            sim().setFault(c.route, testsupport::lateAnswer(testsupport::ShortReceiveTimeout::kLateMs));
            if (recharge) {
                rechargeHundred();
                under = rechargePage;
            } else {
                under = openRenewal();
                ASSERT_NE(under, nullptr);
                openPayment(c.payKey);
            }
            payCash();
            ASSERT_TRUE(waitUntil([&] { return sim().requestsTo(c.route).size() == 1 && !paymentPage()->payment().busy(); },
                                  10000));
            EXPECT_TRUE(waitUntil([&] { return toasts().contains(member::PostOnce::noAnswer); }));
        }
        ASSERT_TRUE(waitUntil([&] { return booked() == bookedBefore + 1; }));
        auto open = localdb::PaymentsInFlight::openFor(localdb::FlightKind::Member, c.code);
        ASSERT_TRUE(open && open.value()) << "the cash payment had no record";
        EXPECT_EQ(open.value()->state, localdb::FlightState::Unknown);
        EXPECT_EQ(open.value()->amount, paymentPage()->payment().request().due);
        EXPECT_EQ(open.value()->wayName, QStringLiteral("现金"));

        // Left with its post unknown: asked, logged, the record stays open.
        tapMemberPayButton(paymentPage()->backButton());
        ASSERT_NE(buttonShown(QStringLiteral("离开")), nullptr) << "the page was left without a question";
        tapMemberPayButton(buttonShown(QStringLiteral("离开")));
        ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == under; }));
        ASSERT_EQ(memberPaymentLog().size(), 1);
        EXPECT_TRUE(memberPaymentLog()[0].contains(open.value()->outNo));
        EXPECT_TRUE(memberPaymentLog()[0].contains(QStringLiteral("zhangsan")));

        // The same again on a new page: found, told, nothing posted, and the
        // page closes as after an answered payment.
        openPayment(c.payKey);
        payCash();
        EXPECT_TRUE(waitUntil([&] { return toastStarts(QStringLiteral("上一笔已收款的") + c.title); }));
        ASSERT_TRUE(waitUntil([&] { return paymentPage() == nullptr; }));
        EXPECT_EQ(sim().requestsTo(c.route).size(), 1u);
        EXPECT_EQ(booked(), bookedBefore + 1);
        open = localdb::PaymentsInFlight::openFor(localdb::FlightKind::Member, c.code);
        ASSERT_TRUE(open);
        EXPECT_FALSE(open.value());
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        QApplication::processEvents();
    }
}

// A cash recharge whose post got no answer and did not land: a new page
// finds nothing and takes no money until the cashier gives the earlier one
// up ("稍后处理" leaves it; "作废上一笔", confirmed, is logged); then the
// recharge is posted, once, in the record of the same money, which ends
// booked: one record for the one payment.
TEST_F(MemberScanPayScreensTest, ACashPaymentNotFoundEndsOnlyByTheCashiersLoggedChoice)
{
    // A gateway's page in place of the answer: the recharge did not land.
    sim().setFault("/sale/member/vipRecharge/recharge", {504, "", 0, 1});
    rechargeHundred();
    payCash();
    ASSERT_TRUE(waitUntil([&] { return recharges() == 1 && !paymentPage()->payment().busy(); }));
    ASSERT_TRUE(paymentPage()->payment().postUnknown());
    const auto left = openRecharge();
    ASSERT_TRUE(left) << "the cash payment had no record";
    tapMemberPayButton(paymentPage()->backButton());
    ASSERT_NE(buttonShown(QStringLiteral("离开")), nullptr) << "the page was left without a question";
    tapMemberPayButton(buttonShown(QStringLiteral("离开")));
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }));
    memberPaymentLog().clear();

    openPayment(QStringLiteral("确认充值"));
    payCash();
    tapMemberPayButton(buttonShown(QStringLiteral("稍后处理")));
    ASSERT_TRUE(waitUntil([&] { return !paymentPage()->payment().busy(); }));
    EXPECT_EQ(recharges(), 1u);
    ASSERT_TRUE(openRecharge());
    EXPECT_EQ(openRecharge()->id, left->id);
    EXPECT_TRUE(memberPaymentLog().isEmpty());

    confirm();
    tapMemberPayButton(buttonShown(QStringLiteral("作废上一笔")));
    tapMemberPayButton(dialogButton(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }));
    EXPECT_EQ(recharges(), 2u);
    EXPECT_EQ(bookedRecharges(), 1);
    ASSERT_FALSE(memberPaymentLog().isEmpty());
    EXPECT_TRUE(memberPaymentLog()[0].contains(QStringLiteral("given up by hand")));
    EXPECT_TRUE(memberPaymentLog()[0].contains(left->outNo));
    EXPECT_TRUE(memberPaymentLog()[0].contains(QStringLiteral("zhangsan")));
    QSqlDatabase db = localdb::DatabaseHelper::instance().database();
    auto ended = localdb::PaymentsInFlight::byId(db, left->id);
    ASSERT_TRUE(ended.ok() && ended.value());
    EXPECT_EQ(ended.value()->state, localdb::FlightState::Saved) << ended.value()->resolution.toStdString();
    EXPECT_FALSE(ended.value()->resolution.contains(QStringLiteral("作废")));
    EXPECT_FALSE(openRecharge());
    auto after = localdb::PaymentsInFlight::byId(db, left->id + 1);
    ASSERT_TRUE(after.ok());
    EXPECT_FALSE(after.value()) << "a second record for the same money";
}

// A cash renewal the back end refused ("会员不存在") while the refusal was
// lost on its way: the page is left with its outcome unknown, a new page
// looks for it and finds nothing, the cashier gives it up ("作废上一笔") and
// the page posts again, refused this time with an answer. The record of the
// payment says what happened, once: refused, in the back end's words - not
// given up by the cashier and refused beside it. Only other money (another
// rule's amount) is a payment of its own, beside the one given up.
TEST_F(MemberScanPayScreensTest, ARenewalRefusedWhileItsRefusalWasLostEndsRefusedInOneRecord)
{
    const std::string route = "/sale/member/vip/renewOrUpgradeSVIP";
    const QString refused = QStringLiteral("提交未成功：会员不存在");
    struct Case {
        const char* name;
        int secondRule; // the rule chosen for the second page
        std::vector<std::pair<localdb::FlightState, QString>> records;
    };
    const Case cases[] = {
        {"the same money", 0, {{localdb::FlightState::Failed, refused}}},
        {"another rule's amount",
         1,
         {{localdb::FlightState::Cancelled, QStringLiteral("收银员作废（zhangsan）")},
          {localdb::FlightState::Failed, refused}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memberPaymentLog().clear();
        sim().clearRequests();
        QSqlDatabase db = localdb::DatabaseHelper::instance().database();
        qint64 before = 0;
        {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM payment_in_flight")) && q.next());
            before = q.value(0).toLongLong();
        }
        member::SVipLevelSelectPage* levels = openRenewal();
        ASSERT_NE(levels, nullptr);
        // A gateway's page in place of the back end's refusal: no answer.
        sim().setFault(route, {504, "", 0, 1});
        openPayment(QStringLiteral("收银"));
        payCash();
        ASSERT_TRUE(waitUntil([&] { return sim().requestsTo(route).size() == 1 && !paymentPage()->payment().busy(); }));
        ASSERT_TRUE(paymentPage()->payment().postUnknown());
        tapMemberPayButton(paymentPage()->backButton());
        tapMemberPayButton(buttonShown(QStringLiteral("离开")));
        ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == levels; }));

        // From now on the back end's refusal reaches the till.
        sim().setFault(route, {200, R"({"code":500,"message":"会员不存在","data":null})", 0, -1});
        levels->selectRule(c.secondRule);
        openPayment(QStringLiteral("收银"));
        payCash();
        tapMemberPayButton(buttonShown(QStringLiteral("作废上一笔")));
        tapMemberPayButton(dialogButton(QStringLiteral("确定")));
        ASSERT_TRUE(waitUntil([&] { return sim().requestsTo(route).size() == 2 && !(paymentPage() && paymentPage()->payment().busy()); }));
        ASSERT_NE(paymentPage(), nullptr) << "a refused renewal keeps its page";
        EXPECT_FALSE(paymentPage()->payment().postUnknown());
        EXPECT_EQ(bookedFees(), 0);

        std::vector<std::pair<localdb::FlightState, QString>> records;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT id FROM payment_in_flight WHERE id > ? AND code = 'renewal:950001' ORDER BY id"));
        q.addBindValue(before);
        ASSERT_TRUE(q.exec());
        while (q.next()) {
            auto r = localdb::PaymentsInFlight::byId(db, q.value(0).toLongLong());
            ASSERT_TRUE(r.ok() && r.value());
            records.emplace_back(r.value()->state, r.value()->resolution);
        }
        EXPECT_EQ(records, c.records);
        ASSERT_FALSE(memberPaymentLog().isEmpty());
        EXPECT_TRUE(memberPaymentLog().last().contains(QStringLiteral("given up by hand")));
        EXPECT_TRUE(memberPaymentLog().last().contains(QStringLiteral("zhangsan")));

        sim().clearFaults();
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        QApplication::processEvents();
    }
}

// A paid registration taken in cash whose answer was lost after the member
// was created. Its payment is keyed by the registration's own number, not
// the phone: the phone edited on the form afterwards does not open the way
// to a second registration and charge, the next payment page finds the
// member created by the first, and the form closes with that member.
TEST_F(MemberScanPayScreensTest, AnEditedPhoneDoesNotOpenTheWayToASecondRegistration)
{
    const std::string route = "/sale/member/vip/addOrEditVip";
    auto result = member::VipAddPage::open(window.navigator()->top(), std::nullopt, QStringLiteral("13600000002"));
    member::VipAddPage* form = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        form = qobject_cast<member::VipAddPage*>(window.navigator()->topPage());
        return form != nullptr;
    }));
    form->ensureBuilt();
    ASSERT_TRUE(waitUntil([&] { return form->form().level().has_value(); }));
    form->form().chooseType(member::VipAddForm::paidType);
    {
        testsupport::ShortReceiveTimeout shortWait;
        sim().setFault(route, testsupport::lateAnswer(testsupport::ShortReceiveTimeout::kLateMs));
        tapMemberPayButton(form->saveButton());
        ASSERT_TRUE(waitUntil([&] { return paymentPage() != nullptr; }));
        paymentPage()->ensureBuilt();
        payCash();
        ASSERT_TRUE(waitUntil([&] { return sim().requestsTo(route).size() == 1 && !paymentPage()->payment().busy(); },
                              10000));
        EXPECT_TRUE(paymentPage()->payment().postUnknown());
    }
    tapMemberPayButton(paymentPage()->backButton());
    ASSERT_NE(buttonShown(QStringLiteral("离开")), nullptr) << "the page was left without a question";
    tapMemberPayButton(buttonShown(QStringLiteral("离开")));
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == form; }));

    form->phoneField()->setFocus();
    form->phoneField()->selectAll();
    QTest::keyClicks(form->phoneField(), QStringLiteral("13600000003"));
    ASSERT_EQ(form->form().record().phone, QStringLiteral("13600000003"));
    openPayment(QString());
    payCash();
    EXPECT_TRUE(waitUntil([&] { return toastStarts(QStringLiteral("上一笔已收款的付费会员开卡")); }))
        << toasts().join(QLatin1Char('|')).toStdString();
    // The first registration is the form's: it closes with that member,
    // and no second one is posted.
    ASSERT_TRUE(waitUntil([&] { return result.isReady(); })) << toasts().join(QLatin1Char('|')).toStdString();
    const std::optional<QString> id = testsupport::waitFor(std::move(result));
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(sim().requestsTo(route).size(), 1u);
    EXPECT_EQ(testsupport::requestTo(sim(), route, 0).json()["phone"], "13600000002");
    auto found = run(member::VipModel::getVipWithLevelScoreRightsCardByCode(nullptr, QStringLiteral("13600000002"), false));
    ASSERT_TRUE(found.ok() && found.value() && !found.value()->empty());
    EXPECT_EQ(found.value()->front().vip->id, *id);
}

namespace {

// The sound device while it lives: the clip file names in order.
class PlayedClips {
public:
    PlayedClips()
    {
        devices::NotifyVoicePlugin::setPlayerFactory([this](const QString& path) {
            return std::make_unique<Clip>(QFileInfo(path).fileName(), played);
        });
    }
    ~PlayedClips() { devices::NotifyVoicePlugin::setPlayerFactory({}); }
    PlayedClips(const PlayedClips&) = delete;
    PlayedClips& operator=(const PlayedClips&) = delete;

    QStringList played;

private:
    class Clip : public devices::ClipPlayer {
    public:
        Clip(QString name, QStringList& played) : name_(std::move(name)), played_(played) {}
        void play() override { played_ << name_; }

    private:
        QString name_;
        QStringList& played_;
    };
};

} // namespace

// A cash recharge whose answer was lost after the back end booked it, on
// the same page: the cashier switches to 扫码 and confirms. No payment code
// is asked for and no money taken while the cash post is not looked for:
// the confirm is refused with the failure sound. Back on 现金, the confirm
// looks for the post first, finds it booked, and the page closes: one
// recharge, one payment.
TEST_F(MemberScanPayScreensTest, AScanWaitsForTheCashPostOfUnknownOutcomeOnTheSamePage)
{
    PlayedClips sounds;
    {
        testsupport::ShortReceiveTimeout shortWait;
        sim().setFault("/sale/member/vipRecharge/recharge",
                       testsupport::lateAnswer(testsupport::ShortReceiveTimeout::kLateMs));
        rechargeHundred();
        payCash();
        ASSERT_TRUE(waitUntil([&] { return recharges() == 1 && !paymentPage()->payment().busy(); }, 10000));
        ASSERT_TRUE(paymentPage()->payment().postUnknown());
    }
    ASSERT_TRUE(waitUntil([&] { return bookedRecharges() == 1; }));
    checkout::MemberPaymentPage* page = paymentPage();

    QWidget* scan = page->panel()->wayButton(1);
    ASSERT_NE(scan, nullptr);
    QTest::mouseClick(scan, Qt::LeftButton, {}, scan->rect().center());
    QApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] {
        const auto& lines = page->payment().lines();
        return lines[1].isSelected && !lines[0].isSelected;
    }));
    sounds.played.clear();
    confirm();
    const QString refused = checkout::MemberPayment::handPostOpenMessage.arg(QStringLiteral("现金"));
    EXPECT_TRUE(waitUntil([&] { return toasts().contains(refused); }, 10000))
        << toasts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sounds.played.contains(devices::NotifyVoicePlugin::kFailureClip)) << sounds.played.join(u'|').toStdString();
    for (auto* d : window.findChildren<checkout::ScannerDialog*>())
        EXPECT_FALSE(d->isVisible()) << "a payment code was asked for";
    EXPECT_TRUE(payOrders().empty());
    EXPECT_EQ(paymentPage(), page);
    ASSERT_TRUE(openRecharge());
    EXPECT_EQ(openRecharge()->id, page->payment().handFlightId());

    payCash();
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }));
    EXPECT_EQ(recharges(), 1u);
    EXPECT_EQ(bookedRecharges(), 1);
    EXPECT_TRUE(payOrders().empty());
    EXPECT_FALSE(openRecharge());
}

// The same cash recharge left with its post unknown, and a new page for the
// member paid by scan: the post is looked for first and found booked; no
// payment code is asked for, nothing is charged, and the page gives way to
// the recharge page as after an answered payment.
TEST_F(MemberScanPayScreensTest, ANewPagesScanWaitsForTheCashPostOfUnknownOutcome)
{
    {
        testsupport::ShortReceiveTimeout shortWait;
        sim().setFault("/sale/member/vipRecharge/recharge",
                       testsupport::lateAnswer(testsupport::ShortReceiveTimeout::kLateMs));
        rechargeHundred();
        payCash();
        ASSERT_TRUE(waitUntil([&] { return recharges() == 1 && !paymentPage()->payment().busy(); }, 10000));
        ASSERT_TRUE(paymentPage()->payment().postUnknown());
    }
    ASSERT_TRUE(waitUntil([&] { return bookedRecharges() == 1; }));
    tapMemberPayButton(paymentPage()->backButton());
    tapMemberPayButton(buttonShown(QStringLiteral("离开")));
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }));

    openPayment(QStringLiteral("确认充值"));
    ASSERT_TRUE(paymentPage()->payment().lines()[1].isSelected); // the scan way carries the amount
    confirm();
    EXPECT_TRUE(waitUntil([&] { return toastStarts(QStringLiteral("上一笔已收款的会员充值")); }))
        << toasts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(waitUntil([&] { return window.navigator()->topPage() == rechargePage; }));
    for (auto* d : window.findChildren<checkout::ScannerDialog*>())
        EXPECT_FALSE(d->isVisible()) << "a payment code was asked for";
    EXPECT_TRUE(payOrders().empty());
    EXPECT_EQ(recharges(), 1u);
    EXPECT_EQ(bookedRecharges(), 1);
    EXPECT_FALSE(openRecharge());
}

// What is no payment code never reaches the back end: the scan dialog says
// so and waits for the customer's code, and "取消" leaves the page as it was.
TEST_F(MemberScanPayScreensTest, ATextThatIsNoPaymentCodeIsNeverSent)
{
    rechargeHundred();
    confirmAndScan(QStringLiteral("'; DROP TABLE goods;--"));
    checkout::ScannerDialog* dialog = nullptr;
    for (auto* d : window.findChildren<checkout::ScannerDialog*>())
        if (d->isVisible() && !d->isClosed())
            dialog = d;
    ASSERT_NE(dialog, nullptr) << "the dialog closed on a text that is no payment code";
    QStringList toasts;
    for (auto* toast : window.findChildren<kit::ZeltoToastView*>())
        toasts << toast->spec().message;
    EXPECT_TRUE(toasts.contains(model::PayCode::kRefused));
    tapMemberPayButton(dialog->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return !paymentPage()->payment().busy(); }));
    EXPECT_TRUE(payOrders().empty());
    EXPECT_EQ(recharges(), 0u);
}
