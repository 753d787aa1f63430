// A member recharge paid in cash, with the till killed (SIGKILL) while the
// recharge was on its way to the back end: the record written before the
// post is found at the next start. A recharge the back end booked is told
// and ends saved; one that never arrived stays listed in "未完成的支付"
// until the cashier gives it up. Nothing is posted again at the start.
#include "DemoStore.h"
#include "ScanPayScreens.h"
#include "TillWiring.h"

#include "backendsim/Store.h"
#include "checkout/MemberPaymentPage.h"
#include "checkout/PaymentPanel.h"
#include "checkout/SettlementKeypad.h"
#include "localdb/PaymentsInFlight.h"
#include "member/VipModel.h"
#include "member/VipRechargePage.h"
#include "sale/OpenPaymentsDialog.h"
#include "settings/SpCustomUtil.h"
#include "shell/home/SaleBodies.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

using namespace tillwiring;
using localdb::FlightState;
using localdb::PaymentInFlight;

namespace {

const char* const kMemberKillChildVar = "TILL_MEMBER_PAYMENT_KILL_CHILD";
const char* const kRechargeRoute = "/sale/member/vipRecharge/recharge";

class MemberKillQuietClip : public devices::ClipPlayer {
public:
    void play() override {}
};

void clickMemberKillButton(QWidget* b)
{
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    QApplication::processEvents();
}

} // namespace

class MemberPaymentKillTest : public TillWiringTest {
protected:
    shell::HomeFrame* nextStart()
    {
        while (window->navigator()->depth() > 1)
            window->navigator()->pop();
        settle();
        return openHome();
    }
    std::vector<PaymentInFlight> openFlights()
    {
        auto open = localdb::PaymentsInFlight::openRecords();
        EXPECT_TRUE(open.ok());
        return open.ok() ? open.value() : std::vector<PaymentInFlight>{};
    }
    std::optional<PaymentInFlight> flight(qint64 id)
    {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database();
        auto r = localdb::PaymentsInFlight::byId(db, id);
        return r.ok() ? r.value() : std::nullopt;
    }
    long long bookedRecharges()
    {
        long long n = 0;
        sim().withStore([&n](backendsim::Store& store) {
            store.run("CREATE TABLE IF NOT EXISTS sim_recharge(profile_id TEXT NOT NULL, id TEXT NOT NULL, "
                      "create_time TEXT NOT NULL, record TEXT NOT NULL, detail TEXT NOT NULL, "
                      "PRIMARY KEY(profile_id, id))");
            n = store.queryOne("SELECT COUNT(*) AS n FROM sim_recharge")->at("n").template get<long long>();
        });
        return n;
    }
    size_t posted() { return sim().requestsTo(kRechargeRoute).size(); }
    QAbstractButton* buttonShown(const QString& text) { return testsupport::buttonShown(window.get(), text); }

    // Runs the till as a child that recharges 100 in cash, waits until the
    // simulator has the recharge, then kills the child.
    void killWhileRecharging()
    {
        settings::SpCustomUtil::flush();
        QProcess till;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kMemberKillChildVar), QStringLiteral("cash"));
        till.setProcessEnvironment(env);
        till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        till.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=MemberPaymentKillTill.DISABLED_RechargesInCashUntilKilled"),
                    QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(till.waitForStarted(10000));
        const bool arrived = waitUntil([&] { return posted() == 1 || till.state() != QProcess::Running; }, 60000);
        ASSERT_TRUE(arrived && till.state() == QProcess::Running)
            << "the till did not get as far as the recharge: " << till.readAllStandardOutput().constData();
        till.kill(); // SIGKILL: no chance to finish anything
        ASSERT_TRUE(till.waitForFinished(10000));
        EXPECT_EQ(till.exitStatus(), QProcess::CrashExit);
        sim().clearFaults();
    }
};

// Run only as the child of the kill tests: the till on the parent's data
// folder and simulator, logged in as the parent left it; recharges 100 for
// 王芳 on the real recharge and payment pages, in cash, then waits until it
// is killed.
TEST(MemberPaymentKillTill, DISABLED_RechargesInCashUntilKilled)
{
    ASSERT_FALSE(qEnvironmentVariable(kMemberKillChildVar).isEmpty());
    settings::SpCustomUtil::open();
    ASSERT_TRUE(QCoro::waitFor(settings::SpTool::loadCredentials()));
    backend::HttpUtil::getInstance();
    kit::HotkeyManager::resetForTests();
    kit::ScreenAdapter::setup(QSize(1920, 1080));
    kit::ZeltoScreenUtil::init(QSizeF(1920, 1080));
    checkout::installMemberOpeners();
    devices::NotifyVoicePlugin::setPlayerFactory([](const QString&) { return std::make_unique<MemberKillQuietClip>(); });
    auto window = std::make_unique<kit::MainWindow>();
    kit::Navigator::setGlobal(window->navigator());
    window->resize(1920, 1080);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->navigator()->push(new QLabel(QStringLiteral("home")));
    auto vip = QCoro::waitFor(member::VipModel::getVipWithLevelScoreRightsCardById(nullptr, QStringLiteral("950001"),
                                                                                   QStringLiteral("300001")));
    ASSERT_TRUE(vip.ok() && vip.value());
    member::recharge::RechargeDisplay quiet;
    auto* rechargePage = new member::recharge::VipRechargePage(*vip.value(), quiet);
    window->navigator()->push(rechargePage);
    rechargePage->ensureBuilt();
    ASSERT_TRUE(waitUntil([&] { return rechargePage->state().visible().size() == 4; }));
    clickMemberKillButton(rechargePage->quickKey(false, 0));
    clickMemberKillButton(testsupport::buttonShown(window.get(), QStringLiteral("确认充值")));
    checkout::MemberPaymentPage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        page = qobject_cast<checkout::MemberPaymentPage*>(window->navigator()->topPage());
        return page != nullptr;
    }));
    page->ensureBuilt();
    ASSERT_EQ(page->payment().lines().at(0).paywayName(), QStringLiteral("现金"));
    clickMemberKillButton(page->panel()->wayButton(0));
    ASSERT_TRUE(waitUntil([&] { return page->payment().lines()[0].isSelected; }));
    clickMemberKillButton(page->panel()->keypad()->key(QStringLiteral("确定")));
    std::printf("asked\n");
    std::fflush(stdout);
    // Bounded, in case the parent goes away without killing it.
    waitUntil([] { return false; }, 60000);
}

// Killed while the recharge was on its way, the back end having booked it:
// the next start finds it among the member's recharges, tells the cashier
// and ends the record; no second recharge.
TEST_F(MemberPaymentKillTest, KilledDuringACashRechargeTheNextStartTellsItWasBooked)
{
    sim().setFault(kRechargeRoute, testsupport::lateAnswer(30000));
    killWhileRecharging();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(openFlights().size(), 1u) << "the cash recharge was not on record before it went";
    const PaymentInFlight left = openFlights()[0];
    EXPECT_EQ(left.code, QStringLiteral("recharge:950001"));
    EXPECT_EQ(left.amount, core::Decimal(100));
    ASSERT_TRUE(waitUntil([&] { return bookedRecharges() == 1; }, 10000));

    nextStart();
    tap(buttonShown(QStringLiteral("知道了")));
    ASSERT_TRUE(waitUntil([&] { return flight(left.id)->state == FlightState::Saved; }));
    EXPECT_EQ(waitFor<sale::OpenPaymentsDialog>(500), nullptr);
    EXPECT_EQ(posted(), 1u);
    EXPECT_EQ(bookedRecharges(), 1);
}

// Killed before the recharge reached the back end: the next start does not
// find it and posts nothing; it is listed until the cashier gives it up
// (confirmed, and kept with who did it).
TEST_F(MemberPaymentKillTest, KilledBeforeACashRechargeArrivedItWaitsForTheCashier)
{
    sim().setFault(kRechargeRoute, {504, "", 30000, -1});
    killWhileRecharging();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(openFlights().size(), 1u) << "the cash recharge was not on record before it went";
    const PaymentInFlight left = openFlights()[0];

    nextStart();
    auto* list = waitFor<sale::OpenPaymentsDialog>();
    ASSERT_NE(list, nullptr) << "the open cash recharge was not listed at the start";
    EXPECT_TRUE(flight(left.id)->open());
    tap(list->choiceButton(left.id, sale::PaymentsInFlightUi::FlightChoice::GiveUp));
    tap(buttonShown(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([&] { return flight(left.id)->state == FlightState::Cancelled; }));
    EXPECT_TRUE(flight(left.id)->resolution.contains(QStringLiteral("zhangsan"))) << flight(left.id)->resolution.toStdString();
    EXPECT_EQ(posted(), 1u);
    EXPECT_EQ(bookedRecharges(), 0);
}
