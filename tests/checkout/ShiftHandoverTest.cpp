// The shift handover through the simulator: the two loads and their bodies,
// the refusals, the stored record and the steps after it, and the goods
// sales report's request.
#include "SimFixture.h"
#include "JsonKeys.h"
#include "checkout/ShiftChangesModel.h"
#include "checkout/ShiftHandover.h"
#include "model/calls/BillModelOther.h"
#include "core/Json.h"
#include "settings/SpTool.h"

#include <QObject>

using checkout::ShiftHandover;
using checkout::ShiftHandoverServices;
using core::Decimal;
using core::Json;

namespace {

// Runs ShiftHandover against the simulator with a fixed shift start and clock, so that request
// bodies can be compared to the second. The fixture stores the login data that the loads and the
// record are built from, and its service doubles write their names into a shared list, which
// proves both the order of the steps and that a refused or failed handover reaches none of them. A
// handover needs a successful load first, then the right to hand over and a connection, and it
// stores its record before it runs a step.
const QDateTime kShiftStart(QDate(2026, 12, 14), QTime(8, 0, 0));
// The record's changeTime is this very moment, while the load window ends an hour later, at
// 18:45:10.
const QDateTime kNow(QDate(2026, 12, 14), QTime(17, 45, 10));

} // namespace

class ShiftHandoverTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreCashier cashier;
        cashier.id = "400001";
        run(settings::SpTool::saveCashierInfo(cashier));
        settings::StoreInfo store;
        store.otypeId = "300001";
        run(settings::SpTool::saveStoreInfo(store));
        run(settings::SpTool::saveLoginTime(kShiftStart.toMSecsSinceEpoch()));
        // Auto login and a promotion are stored so that the logout has something to clear; without
        // them the checks after the handover would hold even if no logout ran.
        run(settings::SpTool::saveAutoLogin(true));
        run(settings::SpTool::savePromotionList({Json::object({{"id", "1"}})}));
    }

    // Doubles for the devices, the dialog and the logout, recording the order.
    ShiftHandoverServices services()
    {
        ShiftHandoverServices s;
        s.printSlip = [this](QObject*, devices::ShiftSlipData data) {
            steps << "print";
            printed.push_back(std::move(data));
        };
        // The doubles finish without suspending, so a step is noted at the moment the handover
        // reaches it.
        s.updateLoginRecord = [this](QObject*) -> QCoro::Task<void> {
            steps << "loginRecord";
            co_return;
        };
        s.openDrawer = [this](QObject*) { steps << "drawer"; };
        // Stands in for a cashier who presses reprint whenever it is offered. That puts a second
        // "print" after "done+reprint" and a second slip into printed.
        s.showDone = [this](QObject*, std::function<void()> reprint, bool canReprint) -> QCoro::Task<void> {
            steps << (canReprint ? "done+reprint" : "done");
            if (canReprint)
                reprint();
            co_return;
        };
        // The real logout, so that its effect on the stored settings can be checked. It leaves no
        // entry in steps, which is why the expected order goes from the dialog straight to
        // "login".
        s.logout = ShiftHandoverServices::standard().logout;
        s.showLogin = [this](QObject*) { steps << "login"; };
        return s;
    }

    // Without an argument both the handover and the print right are granted. An empty object is
    // not the same: it is stored as it is and means that no right is set. The rights are saved
    // before the handover is built.
    std::unique_ptr<ShiftHandover> handover(std::optional<Json> permissions = {})
    {
        Json rights = Json::object({{"shopsaleshiftchangesout", true}, {"shopsaleshiftchangesprint", true}});
        run(settings::SpTool::savePermission(permissions.value_or(rights)));
        return std::make_unique<ShiftHandover>(nullptr, services(), [] { return kNow; });
    }

    // Gives the body of the latest request, or a null value when nothing was sent to that path.
    Json lastBody(const std::string& path)
    {
        const auto sent = sim().requestsTo("/sale/shopsale/shiftchanges/" + path);
        return sent.empty() ? Json() : sent.back().json();
    }
    std::size_t sentTo(const std::string& path) { return sim().requestsTo("/sale/shopsale/shiftchanges/" + path).size(); }

    QStringList steps;
    std::vector<devices::ShiftSlipData> printed;
};

TEST_F(ShiftHandoverTest, LoadsStatisticsThenTheBillRowsOverTheShiftWindow)
{
    auto h = handover();
    ASSERT_TRUE(run(h->load()));

    const Json statistics = lastBody("getShiftChangeStatistics");
    // Compared as text, which also fixes the order of the keys. The end is 17:45:10 plus one hour.
    EXPECT_EQ(statistics.dump(), R"({"startTime":"2026-12-14 08:00:00","endTime":"2026-12-14 18:45:10",)"
                                 R"("otypeId":"300001","cashierId":"400001"})");
    const Json list = lastBody("getPostTimeAndVchtypeList");
    EXPECT_EQ(testsupport::keysOf(list),
              (std::vector<std::string>{"postBeginTime", "postEndTime", "otypeId", "createEtypeId", "vchtypes"}));
    // The three bill kinds: 2100 is a return, 2000 a sale and 2200 an exchange.
    EXPECT_EQ(list["vchtypes"].dump(), "[2100,2000,2200]");
    EXPECT_EQ(list["createEtypeId"], "200001");

    // The demo shift: a sale on two accounts, a stored-value sale, an
    // unpaid sale, a return and an exchange.
    const auto& s = h->statistics();
    EXPECT_EQ(s.shopOrderCount, Decimal::parseOr0("2"));
    EXPECT_EQ(s.shopUnPayOrderCount, Decimal::parseOr0("1"));
    EXPECT_EQ(s.returnOrderCount, Decimal::parseOr0("1"));
    EXPECT_EQ(s.exchangeOrderCount, Decimal::parseOr0("1"));
    EXPECT_EQ(s.cashAtype.total, Decimal::parseOr0("47")); // 50 - 6 + 3
    // 47 in cash, 30 by scan and 12.5 of stored value. The unpaid 15.5 stays out of it and is held
    // in unPayAmount.
    EXPECT_EQ(s.saleAmount(), Decimal::parseOr0("89.5"));
    EXPECT_EQ(*s.unPayAmount, Decimal::parseOr0("15.5"));
    EXPECT_TRUE(h->loaded());
}

TEST_F(ShiftHandoverTest, AFailedStatisticsLoadStopsTheChainAndTheHandover)
{
    backendsim::Fault f;
    f.status = 200;
    // The HTTP status is 200, so the failure has to be taken from the code in the body.
    f.body = R"({"code":500,"message":"统计失败","data":null})";
    sim().setFault("/sale/shopsale/shiftchanges/getShiftChangeStatistics", f);
    auto h = handover();
    EXPECT_FALSE(run(h->load()));
    EXPECT_EQ(sentTo("getPostTimeAndVchtypeList"), 0u);
    // With no statistics loaded the handover refuses before it sends anything, so a record of
    // zeros cannot be stored.
    EXPECT_FALSE(run(h->handOver()));
    EXPECT_EQ(sentTo("insertShiftChangesRecord"), 0u);
}

TEST_F(ShiftHandoverTest, RefusalsLeaveEverythingAsItIs)
{
    struct Case {
        const char* what;
        bool offline;
        Json permissions;
        QString toast;
    };
    const std::vector<Case> cases = {
        {"offline", true, Json::object({{"shopsaleshiftchangesout", true}}), ShiftHandover::kOffline},
        {"right refused", false, Json::object({{"shopsaleshiftchangesout", false}}), ShiftHandover::kNoOutRight},
        {"right unset", false, Json::object(), ShiftHandover::kNoOutRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = handover(c.permissions);
        // Loaded while still online, so that the refusal below comes from the case under test and
        // not from missing statistics.
        ASSERT_TRUE(run(h->load()));
        backend::OfflineMode::setOffline(c.offline);
        // Clears what the load may have shown, so that the list holds the refusal's toast alone.
        ui_.ui.toasts.clear();
        EXPECT_FALSE(run(h->handOver()));
        // Offline mode is static state and is put back right after the call, before the next case
        // loads its statistics.
        backend::OfflineMode::setOffline(false);
        EXPECT_EQ(ui_.ui.toasts, QStringList{c.toast});
        EXPECT_EQ(sentTo("insertShiftChangesRecord"), 0u);
        EXPECT_TRUE(steps.isEmpty());
        EXPECT_TRUE(settings::SpTool::getAutoLogin());
    }
}

TEST_F(ShiftHandoverTest, TheHandoverStoresTheRecordThenRunsItsStepsInOrder)
{
    // The slip needs this switch as well as the print right that handover() grants by default.
    run(settings::SpTool::savePrintShiftChanges(true));
    auto h = handover();
    ASSERT_TRUE(run(h->load()));
    ASSERT_TRUE(run(h->handOver()));

    const Json record = lastBody("insertShiftChangesRecord");
    EXPECT_EQ(record.size(), 18u);
    EXPECT_EQ(record["changeTime"], "2026-12-14 17:45:10");
    EXPECT_EQ(record["startTime"], "2026-12-14 08:00:00");
    // A count of paid sales, not an amount; the unpaid sale is counted in unPayTotal. The return's
    // 6 goes into the record as a positive number, although it lowers the cash sum.
    EXPECT_EQ(record["saleTotal"], 2);
    EXPECT_EQ(record["unPayTotal"], 1);
    EXPECT_EQ(record["returnAmount"].dump(), "6");

    EXPECT_EQ(steps, (QStringList{"print", "loginRecord", "drawer", "done+reprint", "print", "login"}));
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].changeTime, QStringLiteral("2026-12-14 17:45:10"));
    // The logout steps: secrets blanked, the login's working data cleared.
    EXPECT_FALSE(settings::SpTool::getAutoLogin());
    EXPECT_TRUE(settings::SpTool::getPromotionList().empty());
    EXPECT_TRUE(settings::SpTool::getLoginUser().authorization.value_or(QString()).isEmpty());
}

TEST_F(ShiftHandoverTest, WithoutThePrintRightNoSlipAndTheSwitchStays)
{
    auto h = handover(Json::object({{"shopsaleshiftchangesout", true}}));
    EXPECT_FALSE(run(h->setPrintOnHandover(true)));
    EXPECT_EQ(ui_.ui.toasts, QStringList{ShiftHandover::kNoPrintRight});
    EXPECT_FALSE(settings::SpTool::getPrintShiftChanges());
    EXPECT_FALSE(h->mayShowDetail());
    // Searched for rather than compared, since the toast of the refused print switch is still in
    // the list.
    EXPECT_TRUE(ui_.ui.toasts.contains(ShiftHandover::kNoDetailRight));

    ASSERT_TRUE(run(h->load()));
    ASSERT_TRUE(run(h->handOver()));
    EXPECT_EQ(steps, (QStringList{"loginRecord", "drawer", "done", "login"}));
}

TEST_F(ShiftHandoverTest, AFailedSaveKeepsTheCashierLoggedIn)
{
    auto h = handover();
    ASSERT_TRUE(run(h->load()));
    backendsim::Fault f;
    f.status = 200;
    f.body = R"({"code":500,"message":"保存失败","data":null})";
    // Fails once, so the second attempt reaches the simulator. It needs no new load: a failed save
    // leaves the loaded statistics usable.
    f.times = 1;
    sim().setFault("/sale/shopsale/shiftchanges/insertShiftChangesRecord", f);
    EXPECT_FALSE(run(h->handOver()));
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(settings::SpTool::getAutoLogin());
    // A second try goes through.
    EXPECT_TRUE(run(h->handOver()));
}

TEST_F(ShiftHandoverTest, TheGoodsSalesReportRequest)
{
    const auto window = checkout::ShiftWindow::of(kShiftStart, kNow);
    const Json body = checkout::ShiftBodies::saleRecord(window, checkout::ShiftOwner::current());
    auto rows = run(checkout::ShiftChangesModel::getShiftChangesSaleRecord(nullptr, body));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().size(), 3u);
    // The rate is held as a percentage, so 12.5 here is what the report shows as 12.50%.
    EXPECT_EQ(rows.value()[0].returnRate, Decimal::parseOr0("12.5"));
    EXPECT_EQ(testsupport::keysOf(lastBody("getShiftChangesSaleRecord")),
              (std::vector<std::string>{"startTime", "endTime", "otypeId", "createEtypeId"}));
    EXPECT_EQ(lastBody("getShiftChangesSaleRecord")["endTime"], "2026-12-14 18:45:10");

    // One unreadable row fails the whole load.
    backendsim::Fault f;
    f.status = 200;
    // The reply reports success, so the failure comes from reading the row: saleNum is a string
    // and the other numbers are absent.
    f.body = R"({"code":200,"data":[{"fullname":"A","saleNum":"1"}]})";
    sim().setFault("/sale/shopsale/shiftchanges/getShiftChangesSaleRecord", f);
    EXPECT_FALSE(run(checkout::ShiftChangesModel::getShiftChangesSaleRecord(nullptr, body)).ok());
}

TEST_F(ShiftHandoverTest, TheDrawerMovementsOfTheShiftReachTheStatistics)
{
    // Amounts are passed in as positive numbers; the type decides the direction. A failed
    // ASSERT_TRUE leaves this lambda, not the test.
    const auto book = [this](double amount, long long type) {
        model::CashBoxPaymentRequestDto p;
        p.amount = amount;
        p.paymentType = type;
        p.cashierId = QStringLiteral("400001");
        p.etypeId = QStringLiteral("200001");
        p.otypeId = QStringLiteral("300001");
        ASSERT_TRUE(run(model::BillModelOther::uploadCashBoxPayment(nullptr, p)));
    };
    book(100, 0);  // put in
    book(20, 1);   // taken out: sent and kept negative
    book(35.5, 2); // taken for bills
    book(6, 3);    // paid out for a return, negative too
    // The movements are booked during the run, so the shift start moves to ten minutes before the
    // real time, and the handover below is built without the fixed clock.
    run(settings::SpTool::saveLoginTime(QDateTime::currentDateTime().addSecs(-600).toMSecsSinceEpoch()));
    run(settings::SpTool::savePermission(Json::object({{"shopsaleshiftchangesout", true}})));
    ShiftHandover h(nullptr, services());
    ASSERT_TRUE(run(h.load()));
    const auto& s = h.statistics();
    EXPECT_EQ(s.depositAmount, Decimal::parseOr0("100"));
    EXPECT_EQ(s.cashboxTakeout, Decimal::parseOr0("20"));
    EXPECT_EQ(s.recAmount, Decimal::parseOr0("35.5"));
    // 35.5 + 100 - 20 - 6. The takeout counts as a positive 20 here and in the record, although it
    // was sent as a negative amount.
    EXPECT_EQ(s.drawerBalance(), Decimal::parseOr0("109.5"));
    ASSERT_TRUE(run(h.handOver()));
    EXPECT_EQ(lastBody("insertShiftChangesRecord")["cashboxTakeout"].dump(), "20");
}
