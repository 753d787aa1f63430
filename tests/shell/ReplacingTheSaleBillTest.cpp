// What replaces the bill on the home's sale screen without settling it: the
// app bar's manual sync (the sale screens start over with what was loaded)
// and the settings that rebuild the sale screen. A bill whose scan payment
// is still unknown passes the same gate as "清空" first: "未完成的支付"
// shows, and put off, the bill stays where it is, so the next sale cannot
// take a second payment for it. On the real home frame against the
// simulator; the simulator's code ending in 99 stays pending for good.
#include "ScanPayScreens.h"
#include "TillWiring.h"

#include "backendsim/Store.h"
#include "kit/widgets/ZeltoButton.h"
#include "localdb/PaymentsInFlight.h"
#include "login/sync/InfoSyncDialog.h"
#include "sale/BillEditSaleNormalPage.h"
#include "sale/OpenPaymentsDialog.h"
#include "sale/ScanPay.h"
#include "shell/home/HomeAppBar.h"
#include "settings/PreferenceKeys.h"
#include "shell/settings/NormalSettingPage.h"
#include "shell/sync/SyncInfoDialog.h"

using namespace tillwiring;
using localdb::FlightState;
using localdb::PaymentInFlight;

class ReplacingTheSaleBillTest : public TillWiringTest {
protected:
    void SetUp() override
    {
        TillWiringTest::SetUp();
        grant(core::Json{{"recordsheetSaleBillcreate", true}});
        // The pending payment's questions, on the till's own pause, shortened.
        ASSERT_TRUE(testsupport::waitFor(settings::prefs::save(settings::keys::payQueryIntervalMs, 40)));
        ASSERT_TRUE(testsupport::waitFor(settings::prefs::save(settings::keys::payQueryLimitMs, 200)));
    }

    sale::BillEditSaleNormalPage* salePage() const
    {
        return home ? qobject_cast<sale::BillEditSaleNormalPage*>(home->body()) : nullptr;
    }
    size_t sent(const std::string& path) { return sim().requestsTo("/sale/shopsale/bill/" + path).size(); }

    // Two sprites on the home's sale screen, paid by quick scan pay with a
    // code that stays pending; the cashier closes "交易失败" with "取消".
    void leaveQuickScanPayUnknown()
    {
        sale::BillEditSaleNormalPage* page = salePage();
        ASSERT_NE(page, nullptr);
        for (int i = 1; i <= 2; ++i) {
            page->scanField()->setFocus();
            typeCode(page->scanField(), QStringLiteral("6900000000028"));
            ASSERT_TRUE(waitUntil([&] {
                const auto& lines = page->business().goodsBillDto.outDetail;
                return !lines.empty() && lines[0].unitQty == core::Decimal(i);
            }));
        }
        tap(page->scanPayButton());
        ASSERT_TRUE(testsupport::scanPaymentCode(window.get(), QStringLiteral("13456789099")));
        QAbstractButton* cancel = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (cancel = testsupport::buttonShown(window.get(), QStringLiteral("取消"))); },
                              10000));
        tap(cancel);
        ASSERT_TRUE(waitUntil([&] { return !page->scanPay().running(); }));
    }

    shell::HomeFrame* home = nullptr;
};

TEST_F(ReplacingTheSaleBillTest, WhatReplacesTheBillPassesTheGateOfItsPaymentInFlight)
{
    home = openHome();
    leaveQuickScanPayUnknown();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(openFlights().size(), 1u);
    const PaymentInFlight unknown = openFlights()[0];
    ASSERT_EQ(unknown.state, FlightState::Unknown);
    sale::BillEditSaleNormalPage* page = salePage();
    const QString code = page->business().goodsBillDto.vchcode.value_or(QString());
    ASSERT_EQ(code, unknown.code);

    struct Case {
        const char* name;
        std::function<void()> replace;
    };
    const Case cases[] = {
        {"the app bar's sync of the goods",
         [&] {
             tap(home->appBar()->syncButton());
             auto* manual = waitFor<shell::SyncInfoDialog>();
             ASSERT_NE(manual, nullptr);
             tap(manual->row(0));
             ASSERT_EQ(manual->choice().steps().front(), login::SyncInfoType::pType);
             manual->syncButton()->click();
         }},
        {"a setting that rebuilds the sale screen",
         [&] { ASSERT_TRUE(shell::storeTillSetting([](settings::SettingDto& s) { s.searchByPtype = !s.searchByPtype; })); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.replace();
        auto* list = waitFor<sale::OpenPaymentsDialog>();
        ASSERT_NE(list, nullptr) << "the bill was replaced without the gate";
        tap(list->laterButton());
        ASSERT_TRUE(waitUntil([&] { return !shown<sale::OpenPaymentsDialog>(); }));
        settle();
        // Put off: the same screen, the same bill, nothing loaded.
        EXPECT_EQ(salePage(), page);
        EXPECT_EQ(page->business().goodsBillDto.vchcode.value_or(QString()), code);
        EXPECT_EQ(page->business().goodsBillDto.outDetail.size(), 1u);
        EXPECT_EQ(shown<login::InfoSyncDialog>(), nullptr);
        if (auto* manual = shown<shell::SyncInfoDialog>())
            tap(manual->cancelButton());
        settle();
    }

    // The customer's money lands: the next rebuild finds the bill paid, says
    // so, and only then starts the screen over.
    sim().exec("UPDATE sim_scan_pay SET status = '9' WHERE out_no = '" + unknown.outNo.toStdString() + "'");
    ASSERT_TRUE(shell::storeTillSetting([](settings::SettingDto& s) { s.searchByPtype = !s.searchByPtype; }));
    tap(testsupport::buttonShown(window.get(), QStringLiteral("知道了")));
    ASSERT_TRUE(waitUntil([&] { return salePage() && salePage() != page; })) << "the screen was not rebuilt";
    EXPECT_TRUE(salePage()->business().goodsBillDto.outDetail.empty());
    EXPECT_TRUE(openFlights().empty());
    EXPECT_EQ(sent("payOrderAndSaveBill"), 1u);
}

// A setting kept back while the bill's payment was unknown is not lost: once
// the payment is resolved (here found paid by "收银", which starts a new
// bill), the home makes the change by itself, on its own timer, and says so.
TEST_F(ReplacingTheSaleBillTest, AChangeKeptBackIsMadeOnceThePaymentIsResolved)
{
    home = openHome();
    leaveQuickScanPayUnknown();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(openFlights().size(), 1u);
    const PaymentInFlight unknown = openFlights()[0];
    sale::BillEditSaleNormalPage* page = salePage();
    const bool searchByPtype = settings::SpTool::getSetting().searchByPtype;

    ASSERT_TRUE(shell::storeTillSetting([](settings::SettingDto& s) { s.searchByPtype = !s.searchByPtype; }));
    auto* list = waitFor<sale::OpenPaymentsDialog>();
    ASSERT_NE(list, nullptr);
    tap(list->laterButton());
    ASSERT_TRUE(waitUntil([&] { return toasts().contains(shell::HomeFrame::kBodyKept); }));
    EXPECT_TRUE(home->bodyPending());
    // Still unresolved: the timer comes round and leaves the screen alone.
    QTest::qWait(shell::HomeFrame::kPendingBodyRetryMs * 2);
    EXPECT_EQ(salePage(), page);
    EXPECT_EQ(page->business().goodsBillDto.outDetail.size(), 1u);

    // The customer's money lands; "收银" finds the bill paid, the cashier
    // reads it, and a new bill starts.
    sim().exec("UPDATE sim_scan_pay SET status = '9' WHERE out_no = '" + unknown.outNo.toStdString() + "'");
    tap(page->totalButton());
    tap(testsupport::buttonShown(window.get(), QStringLiteral("知道了")));
    ASSERT_TRUE(waitUntil([&] { return salePage() && salePage() != page; }, 10000))
        << "the change kept back was never made";
    EXPECT_TRUE(toasts().contains(shell::HomeFrame::kBodyApplied));
    EXPECT_FALSE(home->bodyPending());
    EXPECT_NE(settings::SpTool::getSetting().searchByPtype, searchByPtype);
    EXPECT_TRUE(salePage()->business().goodsBillDto.outDetail.empty());
    EXPECT_TRUE(openFlights().empty());
    EXPECT_EQ(sent("payOrderAndSaveBill"), 1u);
}
