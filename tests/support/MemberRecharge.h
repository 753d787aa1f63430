#pragma once

// Member payments on the real screens - a stored-value recharge of the demo
// store's member 王芳 (950001), a paid registration - and what the simulator
// booked of them (members, fees, the cash box): for the GUI test programs
// that link the member and checkout screens and the simulator.

#include "ScanPayScreens.h"
#include "SimTestBase.h"
#include "backendsim/Store.h"
#include "checkout/MemberPaymentPage.h"
#include "kit/nav/Navigator.h"
#include "member/VipAddForm.h"
#include "member/VipAddPage.h"
#include "member/VipModel.h"
#include "member/VipRechargePage.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The recharge of 100 for 王芳, confirmed on her recharge page pushed onto
// the navigator of `window`: `page` is that page, and the member payment
// page it opened is on top, built.
inline void rechargeHundred(QWidget* window, kit::Navigator* navigator, member::recharge::VipRechargePage*& page)
{
    auto vip = testsupport::waitFor(member::VipModel::getVipWithLevelScoreRightsCardById(nullptr, QStringLiteral("950001"),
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

// The rows `sql` selects from what the simulator booked, its member and
// cash box tables made first (for a run in which none was booked yet).
inline long long countBooked(backendsim::Simulator& sim, const std::string& sql)
{
    long long n = 0;
    sim.withStore([&](backendsim::Store& store) {
        store.run("CREATE TABLE IF NOT EXISTS sim_recharge(profile_id TEXT NOT NULL, id TEXT NOT NULL, "
                  "create_time TEXT NOT NULL, record TEXT NOT NULL, detail TEXT NOT NULL, "
                  "PRIMARY KEY(profile_id, id))");
        store.run("CREATE TABLE IF NOT EXISTS sim_vip_fee(profile_id TEXT NOT NULL, vip_id TEXT NOT NULL, "
                  "record TEXT NOT NULL)");
        store.run("CREATE TABLE IF NOT EXISTS sim_cashbox(id INTEGER PRIMARY KEY AUTOINCREMENT, profile_id TEXT "
                  "NOT NULL, amount REAL, payment_type INTEGER, cashier_id TEXT, etype_id TEXT, otype_id TEXT, "
                  "time TEXT)");
        n = store.queryOne("SELECT COUNT(*) AS n FROM (" + sql + ")")->at("n").template get<long long>();
    });
    return n;
}

// The recharges the simulator booked.
inline long long bookedRecharges(backendsim::Simulator& sim) { return countBooked(sim, "SELECT 1 FROM sim_recharge"); }

// The cash the simulator's cash box took for bills and member payments
// (payment type 2), row by row.
inline std::vector<double> cashTaken(backendsim::Simulator& sim)
{
    countBooked(sim, "SELECT 1 FROM sim_cashbox");
    std::vector<double> out;
    sim.withStore([&](backendsim::Store& store) {
        for (const core::Json& row : store.query("SELECT amount FROM sim_cashbox WHERE payment_type = 2 ORDER BY id", {}))
            out.push_back(row["amount"].get<double>());
    });
    return out;
}

// A new paid member with `phone` on the registration form pushed onto
// `navigator` (`closed` completes with the member's id when it closes),
// then "保存": the member payment page opens over it. The form, or null.
inline member::VipAddPage* registerPaidMember(kit::Navigator* navigator, const QString& phone,
                                              std::optional<QCoro::Task<std::optional<QString>>>& closed)
{
    closed = member::VipAddPage::open(navigator->top(), std::nullopt, phone);
    member::VipAddPage* form = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (form = qobject_cast<member::VipAddPage*>(navigator->topPage())) != nullptr; }, 30000));
    if (!form)
        return nullptr;
    form->ensureBuilt();
    EXPECT_TRUE(waitUntil([&] { return form->form().level().has_value(); }, 30000));
    form->form().chooseType(member::VipAddForm::paidType);
    press(form->saveButton());
    return form;
}

} // namespace testsupport
