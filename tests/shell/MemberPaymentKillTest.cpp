// A member recharge paid in cash, with the till killed (SIGKILL) while the
// recharge was on its way to the back end: the record written before the
// post is found at the next start. A recharge the back end booked is told
// and ends saved; one that never arrived stays listed in "未完成的支付"
// until the cashier gives it up. Nothing is posted again at the start.
#include "DemoStore.h"
#include "KilledTill.h"
#include "MemberRecharge.h"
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

#include <QLabel>
#include <QPushButton>

using namespace tillwiring;
using localdb::FlightState;
using localdb::PaymentInFlight;

namespace {

const char* const kMemberKillChildVar = "TILL_MEMBER_PAYMENT_KILL_CHILD";
const char* const kRechargeRoute = "/sale/member/vipRecharge/recharge";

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
    std::optional<PaymentInFlight> flight(qint64 id)
    {
        QSqlDatabase db = localdb::DatabaseHelper::instance().database();
        auto r = localdb::PaymentsInFlight::byId(db, id);
        return r.ok() ? r.value() : std::nullopt;
    }
    long long bookedRecharges() { return testsupport::bookedRecharges(sim()); }
    size_t posted() { return sim().requestsTo(kRechargeRoute).size(); }
    QAbstractButton* buttonShown(const QString& text) { return testsupport::buttonShown(window.get(), text); }

    // Runs the till as a child that recharges 100 in cash, waits until the
    // simulator has the recharge, then kills the child.
    void killWhileRecharging()
    {
        testsupport::killChildTillWhen(kMemberKillChildVar, QStringLiteral("cash"),
                                       QStringLiteral("MemberPaymentKillTill.DISABLED_RechargesInCashUntilKilled"),
                                       [this] { return posted() == 1; }, "the recharge");
        if (!HasFatalFailure())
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
    testsupport::ChildTill till;
    ASSERT_NO_FATAL_FAILURE(till.start(checkout::installMemberOpeners));
    kit::Navigator* navigator = till.window->navigator();
    navigator->push(new QLabel(QStringLiteral("home")));
    member::recharge::VipRechargePage* rechargePage = nullptr;
    ASSERT_NO_FATAL_FAILURE(testsupport::rechargeHundred(till.window.get(), navigator, rechargePage));
    auto* page = qobject_cast<checkout::MemberPaymentPage*>(navigator->topPage());
    ASSERT_EQ(page->payment().lines().at(0).paywayName(), QStringLiteral("现金"));
    testsupport::press(page->panel()->wayButton(0));
    ASSERT_TRUE(waitUntil([&] { return page->payment().lines()[0].isSelected; }));
    testsupport::press(page->panel()->keypad()->key(QStringLiteral("确定")));
    testsupport::ChildTill::waitToBeKilled();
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
