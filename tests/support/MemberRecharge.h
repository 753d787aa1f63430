#pragma once

// A stored-value recharge of the demo store's member 王芳 (950001) on the
// real screens, and what the simulator booked of it: for the GUI test
// programs that link the member and checkout screens and the simulator.

#include "ScanPayScreens.h"
#include "SimTestBase.h"
#include "backendsim/Store.h"
#include "checkout/MemberPaymentPage.h"
#include "kit/nav/Navigator.h"
#include "member/VipModel.h"
#include "member/VipRechargePage.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

namespace testsupport {

// The recharge of 100 for 王芳, confirmed on her recharge page pushed onto
// the navigator of `window`: `page` is that page, and the member payment
// page it opened is on top, built.
inline void rechargeHundred(QWidget* window, kit::Navigator* navigator, member::recharge::VipRechargePage*& page)
{
    auto vip = QCoro::waitFor(member::VipModel::getVipWithLevelScoreRightsCardById(nullptr, QStringLiteral("950001"),
                                                                                   QStringLiteral("300001")));
    ASSERT_TRUE(vip.ok() && vip.value());
    member::recharge::RechargeDisplay quiet;
    page = new member::recharge::VipRechargePage(*vip.value(), quiet);
    navigator->push(page);
    page->ensureBuilt();
    ASSERT_TRUE(waitUntil([&] { return page->state().visible().size() == 4; }, 30000));
    press(page->quickKey(false, 0));
    press(buttonShown(window, QStringLiteral("确认充值")));
    checkout::MemberPaymentPage* payment = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            payment = qobject_cast<checkout::MemberPaymentPage*>(navigator->topPage());
            return payment != nullptr;
        },
        30000));
    payment->ensureBuilt();
}

// The recharges the simulator booked (its table made first, for a run in
// which none was booked yet).
inline long long bookedRecharges(backendsim::Simulator& sim)
{
    long long n = 0;
    sim.withStore([&n](backendsim::Store& store) {
        store.run("CREATE TABLE IF NOT EXISTS sim_recharge(profile_id TEXT NOT NULL, id TEXT NOT NULL, "
                  "create_time TEXT NOT NULL, record TEXT NOT NULL, detail TEXT NOT NULL, "
                  "PRIMARY KEY(profile_id, id))");
        n = store.queryOne("SELECT COUNT(*) AS n FROM sim_recharge")->at("n").template get<long long>();
    });
    return n;
}

} // namespace testsupport
