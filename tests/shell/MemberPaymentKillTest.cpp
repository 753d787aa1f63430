// A member payment paid in cash (a recharge, a renewal, a paid
// registration), with the till killed (SIGKILL) while its post was on the
// way to the back end: the record written before the post is found at the
// next start. One the back end booked is told and completes as an answered
// one: its cash recorded in the cash box once (the drawer stays shut, no page
// is open for it), the recharge's slip on request; a second start books
// nothing more. One that never arrived stays listed in "未完成的支付" until the
// cashier gives it up. Nothing is posted again at the start.
#include "DemoStore.h"
#include "EscPosDecoder.h"
#include "KilledTill.h"
#include "MemberRecharge.h"
#include "ScanPayScreens.h"
#include "TestSupport.h"
#include "TillWiring.h"

#include "backendsim/Store.h"
#include "checkout/MemberPaymentPage.h"
#include "checkout/PaymentPanel.h"
#include "checkout/SettlementKeypad.h"
#include "localdb/PaymentsInFlight.h"
#include "member/SVipLevelSelectPage.h"
#include "member/VipModel.h"
#include "member/VipRechargePage.h"
#include "sale/OpenPaymentsDialog.h"
#include "settings/PreferenceKeys.h"
#include "settings/SpCustomUtil.h"
#include "shell/home/SaleBodies.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tillwiring;
using localdb::FlightState;
using localdb::PaymentInFlight;

namespace {

const char* const kMemberKillChildVar = "TILL_MEMBER_PAYMENT_KILL_CHILD";
const char* const kRechargeRoute = "/sale/member/vipRecharge/recharge";

// A member payment the child makes: its mode, its post and its record.
struct KilledPayment {
    const char* mode;
    const char* route;
    QString code; // the record's code ("" for a registration: its own number)
    std::string booked;
};

const KilledPayment kRecharge{"recharge", kRechargeRoute, QStringLiteral("recharge:950001"),
                              "SELECT 1 FROM sim_recharge"};
const KilledPayment kRenewal{"renewal", "/sale/member/vip/renewOrUpgradeSVIP", QStringLiteral("renewal:950001"),
                             "SELECT 1 FROM sim_vip_fee WHERE vip_id = '950001'"};
const KilledPayment kRegistration{"registration", "/sale/member/vip/addOrEditVip", QString(),
                                  "SELECT 1 FROM sim_setting WHERE key LIKE 'member_id_%'"};

} // namespace

class MemberPaymentKillTest : public TillWiringTest {
protected:
    void SetUp() override
    {
        TillWiringTest::SetUp();
        ASSERT_TRUE(printerDir.isValid());
        sinkPath = printerDir.filePath(QStringLiteral("printer.bin"));
        ASSERT_TRUE(testsupport::waitFor(settings::prefs::save(settings::keys::printerFileSink, sinkPath)));
    }

    shell::HomeFrame* nextStart()
    {
        while (window->navigator()->depth() > 1 && window->navigator()->pop()) {
        }
        settle();
        return openHome();
    }
    std::optional<PaymentInFlight> flight(qint64 id)
    {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database();
        auto r = localdb::PaymentsInFlight::byId(db, id);
        return r.ok() ? r.value() : std::nullopt;
    }
    long long count(const std::string& sql) { return testsupport::countBooked(sim(), sql); }
    double cashBooked()
    {
        double sum = 0;
        for (double amount : testsupport::cashTaken(sim()))
            sum += amount;
        return sum;
    }
    testsupport::VirtualPaper printed() const
    {
        QFile f(sinkPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return testsupport::decodeEscPos(f.readAll());
    }
    int drawerPulses() const
    {
        int n = 0;
        for (const auto& line : printed().lines)
            n += line.kind == testsupport::PaperLine::Kind::drawer;
        return n;
    }
    size_t posted(const char* route) { return sim().requestsTo(route).size(); }
    QAbstractButton* buttonShown(const QString& text) { return testsupport::buttonShown(window.get(), text); }

    // Runs the till as a child that pays `what` in cash, waits until the
    // simulator has its post, then kills the child.
    void killWhilePaying(const KilledPayment& what)
    {
        const size_t before = posted(what.route);
        testsupport::killChildTillWhen(kMemberKillChildVar, QString::fromLatin1(what.mode),
                                       QStringLiteral("MemberPaymentKillTill.DISABLED_PaysInCashUntilKilled"),
                                       [&] { return posted(what.route) == before + 1; }, what.mode);
        if (!HasFatalFailure())
            sim().clearFaults();
    }

    QTemporaryDir printerDir;
    QString sinkPath;
};

// Run only as the child of the kill tests: the till on the parent's data
// folder and simulator, logged in as the parent left it; takes the payment
// of its mode (a recharge of 100 for 王芳, her renewal, a new paid member) on
// the real member pages, in cash, then waits until it is killed.
TEST(MemberPaymentKillTill, DISABLED_PaysInCashUntilKilled)
{
    const QString mode = qEnvironmentVariable(kMemberKillChildVar);
    ASSERT_FALSE(mode.isEmpty());
    testsupport::ChildTill till;
    ASSERT_NO_FATAL_FAILURE(till.start(checkout::installMemberOpeners));
    kit::Navigator* navigator = till.window->navigator();
    navigator->push(new QLabel(QStringLiteral("home")));
    std::optional<QCoro::Task<void>> renewal;
    std::optional<QCoro::Task<std::optional<QString>>> registration;
    if (mode == QLatin1String(kRecharge.mode)) {
        member::recharge::VipRechargePage* rechargePage = nullptr;
        ASSERT_NO_FATAL_FAILURE(testsupport::rechargeHundred(till.window.get(), navigator, rechargePage));
    } else if (mode == QLatin1String(kRenewal.mode)) {
        renewal = member::SVipLevelSelectPage::open(navigator->top(), QStringLiteral("950001"));
        member::SVipLevelSelectPage* levels = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (levels = qobject_cast<member::SVipLevelSelectPage*>(navigator->topPage())); }));
        levels->ensureBuilt();
        ASSERT_TRUE(waitUntil([&] { return levels->selectedLevel().has_value() && !levels->rightsShown().isEmpty(); }));
        levels->selectRule(0);
        testsupport::press(testsupport::buttonShown(till.window.get(), QStringLiteral("收银")));
    } else {
        ASSERT_NE(testsupport::registerPaidMember(navigator, QStringLiteral("13600000201"), registration), nullptr);
    }
    checkout::MemberPaymentPage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = qobject_cast<checkout::MemberPaymentPage*>(navigator->topPage())); }));
    page->ensureBuilt();
    ASSERT_EQ(page->payment().lines().at(0).paywayName(), QStringLiteral("现金"));
    testsupport::press(page->panel()->wayButton(0));
    ASSERT_TRUE(waitUntil([&] { return page->payment().lines()[0].isSelected; }));
    testsupport::press(page->panel()->keypad()->key(QStringLiteral("确定")));
    testsupport::ChildTill::waitToBeKilled();
}

// Killed while the post was on its way, the back end having booked it: the
// next start finds it among the member's records, books its cash once and
// tells the cashier (a recharge's slip on request); no second booking, and a
// second start books nothing more.
TEST_F(MemberPaymentKillTest, KilledDuringACashPaymentTheNextStartCompletesItOnce)
{
    // The start's check lists what stays unanswered after a short limit;
    // a found payment's notice is left up past it.
    ASSERT_TRUE(testsupport::waitFor(settings::prefs::save(settings::keys::flightCheckLimitMs, 300)));
    const KilledPayment* kinds[] = {&kRecharge, &kRenewal, &kRegistration};
    double taken = 0;
    for (const KilledPayment* what : kinds) {
        SCOPED_TRACE(what->mode);
        const long long before = count(what->booked);
        const long long cashRows = count("SELECT 1 FROM sim_cashbox");
        sim().setFault(what->route, testsupport::lateAnswer(30000));
        killWhilePaying(*what);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(openFlights().size(), 1u) << "the cash payment was not on record before it went";
        const PaymentInFlight left = openFlights()[0];
        if (!what->code.isEmpty()) {
            EXPECT_EQ(left.code, what->code);
        }
        ASSERT_TRUE(waitUntil([&] { return count(what->booked) == before + 1; }, 10000));
        EXPECT_EQ(count("SELECT 1 FROM sim_cashbox"), cashRows) << "cash booked before the payment was known";

        // The found payment's cash box record is answered after the start's
        // limit: the payment is known booked all the same.
        sim().setFault("/sale/shopsale/cashbox/insertPayment", testsupport::lateAnswer(1000));
        const testsupport::CapturedLog checkLog(QStringLiteral("till.sale.flightcheck"));
        // The found payment is told and closed by its own question; a check
        // that goes before that question ends leaves it untold and open for
        // good, and says so.
        const auto checkLeftQuestions = [&] {
            return !checkLog.linesWith(QStringLiteral("still out")).isEmpty();
        };
        const auto checkLines = [&] { return checkLog.lines().join(QLatin1Char('\n')).toStdString(); };
        nextStart();
        const bool recharge = what == &kRecharge;
        const QString noticeButton = recharge ? QStringLiteral("打印小票") : QStringLiteral("知道了");
        QAbstractButton* answer = nullptr;
        waitUntil([&] {
            for (auto* b : window->findChildren<QAbstractButton*>())
                if (b->text() == noticeButton && b->isVisible() && b->isEnabled())
                    answer = b;
            return answer != nullptr || checkLeftQuestions();
        }, 5000);
        ASSERT_FALSE(checkLeftQuestions()) << checkLines();
        ASSERT_NE(answer, nullptr) << "no notice of the found payment";
        // The notice is read slowly: the payment it tells of is never listed
        // beside it as of unknown outcome. The start's check either lists
        // it or goes through without listing it, whatever the machine's pace.
        const auto checkThrough = [&] {
            return !checkLog.linesWith(QStringLiteral("the start's check of payments in flight is through")).isEmpty();
        };
        ASSERT_TRUE(waitUntil([&] { return checkThrough() || shown<sale::OpenPaymentsDialog>() != nullptr; }, 60000))
            << "the start's check never went through";
        EXPECT_EQ(shown<sale::OpenPaymentsDialog>(), nullptr) << "a booked payment listed as unknown";
        // A recharge's slip is offered with the notice; the cashier takes it.
        tap(answer);
        ASSERT_TRUE(waitUntil([&] { return flight(left.id)->state == FlightState::Saved || checkLeftQuestions(); }));
        ASSERT_FALSE(checkLeftQuestions()) << checkLines();
        EXPECT_EQ(waitFor<sale::OpenPaymentsDialog>(500), nullptr);
        EXPECT_EQ(posted(what->route), 1u);
        EXPECT_EQ(count(what->booked), before + 1);
        taken += left.amount.toDouble();
        EXPECT_EQ(count("SELECT 1 FROM sim_cashbox"), cashRows + 1)
            << "the found payment's cash never reached the cash box";
        EXPECT_DOUBLE_EQ(cashBooked(), taken);
        EXPECT_EQ(drawerPulses(), 0) << "the drawer opened with no page open for the payment";
        if (recharge) {
            EXPECT_TRUE(waitUntil([&] { return printed().texts().join(QLatin1Char('\n')).contains(QStringLiteral("王芳")); }))
                << printed().dump().toStdString();
        }

        // The next start again: nothing open, nothing booked.
        nextStart();
        settle();
        EXPECT_EQ(buttonShown(QStringLiteral("知道了")), nullptr);
        EXPECT_EQ(count("SELECT 1 FROM sim_cashbox"), cashRows + 1);
        EXPECT_EQ(posted(what->route), 1u);
        sim().clearRequests();
    }
}

// Killed before the recharge reached the back end: the next start does not
// find it and posts nothing; it is listed until the cashier gives it up
// (confirmed, and kept with who did it). No cash is booked for it.
TEST_F(MemberPaymentKillTest, KilledBeforeACashRechargeArrivedItWaitsForTheCashier)
{
    sim().setFault(kRechargeRoute, {504, "", 30000, -1});
    killWhilePaying(kRecharge);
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
    EXPECT_EQ(posted(kRechargeRoute), 1u);
    EXPECT_EQ(testsupport::bookedRecharges(sim()), 0);
    EXPECT_EQ(count("SELECT 1 FROM sim_cashbox"), 0);
}
