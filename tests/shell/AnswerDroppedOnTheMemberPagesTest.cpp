// A member payment taken in cash (a recharge of ¥100 from the recharge
// page's "确认充值", a renewal from "收银") whose post the back end booked but
// whose answer the connection dropped, on the real member payment page
// against the simulator. The post goes out once, its record stays unknown,
// the page tells the cashier, and the cashier's next "确定" finds the booking
// instead of posting again: one booking for one payment.
#include "MemberPagesFixture.h"

#include "DemoStore.h"
#include "ScanPayScreens.h"
#include "backendsim/Store.h"
#include "checkout/MemberPaymentPage.h"
#include "checkout/PaymentPanel.h"
#include "checkout/SettlementKeypad.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "localdb/DatabaseHelper.h"
#include "localdb/PaymentsInFlight.h"
#include "member/MemberPageOpeners.h"
#include "member/MemberPaymentOpener.h"
#include "member/MemberPosts.h"
#include "member/SVipLevelSelectPage.h"
#include "member/VipModel.h"
#include "member/VipRechargePage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class AnswerDroppedOnTheMemberPagesTest : public MemberPagesTest {
protected:
    void press(QAbstractButton* b)
    {
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        QApplication::processEvents();
    }
    QStringList toasts()
    {
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    // ¥100 for 王芳 on the recharge page, then "确认充值": the page under the
    // payment page.
    QWidget* openRecharge()
    {
        auto r = run(member::VipModel::getVipWithLevelScoreRightsCardById(nullptr, QStringLiteral("950001"),
                                                                          QStringLiteral("300001")));
        EXPECT_TRUE(r.ok() && r.value());
        if (!r.ok() || !r.value())
            return nullptr;
        auto* page = new member::recharge::VipRechargePage(*r.value(), quiet);
        window.navigator()->push(page);
        page->ensureBuilt();
        EXPECT_TRUE(waitUntil([&] { return page->state().visible().size() == 4; }));
        press(page->quickKey(false, 0));
        press(testsupport::buttonShown(&window, QStringLiteral("确认充值")));
        return page;
    }
    // The renewal of 王芳 on its first rule, then "收银".
    QWidget* openRenewal()
    {
        member::SVipLevelSelectPage* levels = MemberPagesTest::openRenewal();
        if (!levels)
            return nullptr;
        press(testsupport::buttonShown(&window, QStringLiteral("收银")));
        return levels;
    }
    // Cash for the whole amount, then the keypad's "确定".
    void payCash()
    {
        QWidget* cash = paymentPage()->panel()->wayButton(0);
        ASSERT_NE(cash, nullptr);
        QTest::mouseClick(cash, Qt::LeftButton, {}, cash->rect().center());
        QApplication::processEvents();
        ASSERT_TRUE(waitUntil([&] { return paymentPage()->payment().lines()[0].isSelected; }));
        confirm();
    }
    void confirm() { press(paymentPage()->panel()->keypad()->key(QStringLiteral("确定"))); }
    long long booked(const char* table, const char* schema)
    {
        long long n = 0;
        sim().withStore([&](backendsim::Store& store) {
            store.run(std::string("CREATE TABLE IF NOT EXISTS ") + table + schema);
            n = store.queryOne(std::string("SELECT COUNT(*) AS n FROM ") + table)->at("n").template get<long long>();
        });
        return n;
    }

    member::recharge::RechargeDisplay quiet;
};

TEST_F(AnswerDroppedOnTheMemberPagesTest, ACashPaymentIsBookedOnceAndFoundByTheNextConfirm)
{
    struct Case {
        const char* what;
        std::string route;
        QString record; // the record of the member payment in flight
        std::function<QWidget*()> open;
        const char* table; // the simulator's bookings
        const char* schema;
    };
    const Case cases[] = {
        {"recharge", "/sale/member/vipRecharge/recharge", QStringLiteral("recharge:950001"),
         [this] { return openRecharge(); }, "sim_recharge",
         "(profile_id TEXT NOT NULL, id TEXT NOT NULL, create_time TEXT NOT NULL, record TEXT NOT NULL, "
         "detail TEXT NOT NULL, PRIMARY KEY(profile_id, id))"},
        {"renewal", "/sale/member/vip/renewOrUpgradeSVIP", QStringLiteral("renewal:950001"),
         [this] { return openRenewal(); }, "sim_vip_fee",
         "(profile_id TEXT NOT NULL, vip_id TEXT NOT NULL, record TEXT NOT NULL)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long long before = booked(c.table, c.schema);
        backendsim::Fault dropped;
        dropped.dropAnswer = true;
        dropped.times = 1;
        sim().setFault(c.route, dropped);
        QWidget* under = c.open();
        ASSERT_NE(under, nullptr);
        ASSERT_TRUE(waitUntil([&] { return paymentPage() != nullptr; }));
        checkout::MemberPaymentPage* page = paymentPage();
        page->ensureBuilt();
        payCash();
        ASSERT_TRUE(waitUntil([&] { return !sim().requestsTo(c.route).empty() && !page->payment().busy(); }));
        EXPECT_TRUE(waitUntil([&] { return toasts().contains(member::PostOnce::noAnswer); }))
            << toasts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(sim().requestsTo(c.route).size(), 1u) << "posted again after the connection closed";
        EXPECT_EQ(booked(c.table, c.schema), before + 1);
        EXPECT_EQ(paymentPage(), page) << "the page closed as if the payment were done";
        auto open = localdb::PaymentsInFlight::openFor(localdb::FlightKind::Member, c.record);
        ASSERT_TRUE(open && open.value()) << "the cash payment had no record";
        EXPECT_EQ(open.value()->state, localdb::FlightState::Unknown);

        // The cashier presses "确定" again: the booking is found, nothing is
        // posted, and the payment page gives way.
        confirm();
        ASSERT_TRUE(waitUntil([&] { return paymentPage() == nullptr; }))
            << toasts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(sim().requestsTo(c.route).size(), 1u);
        EXPECT_EQ(booked(c.table, c.schema), before + 1);
        open = localdb::PaymentsInFlight::openFor(localdb::FlightKind::Member, c.record);
        ASSERT_TRUE(open);
        EXPECT_FALSE(open.value());
        while (window.navigator()->depth() > 1)
            window.navigator()->pop();
        QApplication::processEvents();
    }
}
