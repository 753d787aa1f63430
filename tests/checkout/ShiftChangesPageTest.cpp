// The handover screen, its dialogs and the goods sales report on screen,
// over the simulator's demo shift.
#include "SimFixture.h"
#include "TestSupport.h"
#include "checkout/ShiftChangesPage.h"
#include "checkout/ShiftViews.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/widgets/ZeltoButton.h"
#include "pricing/DecimalDisplayHelper.h"
#include "settings/SpTool.h"
#include "settings/SystemConfigDto.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QTableWidget>
#include <QTest>

using checkout::ShiftChangesPage;
using core::Json;

// Drives the handover page as a cashier would: it pushes the page onto a main window, waits for
// its loads through the simulator, clicks its buttons and reads what the widgets then show. The
// fixture stores a cashier, a shop and two rights before a page is built, and replaces slip,
// drawer and logout with stubs, while the dialog after the handover stays the real one. The last
// test treats the goods sales report the same way, where sorting must leave requests and totals
// alone.
class ShiftChangesPageTest : public SimTest {
protected:
    // Login comes first, then the settings. No print right is granted, which is what keeps the
    // reprint button disabled after a handover. The two-decimal setting is static state, so
    // TearDown has to reset it for the tests that follow.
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
        run(settings::SpTool::savePermission(Json::object({{"shopsaleshiftchangesout", true},
                                                           {"shopsaleshiftchangessaledetail", true}})));
        settings::SystemConfigDto config;
        config.sysDigitalTotal = 2;
        pricing::DecimalDisplayHelper::setConfig(config);
        window.navigator()->push(new QLabel("home"));
        window.resize(1400, 900);
        window.show();
    }
    void TearDown() override
    {
        pricing::DecimalDisplayHelper::reset();
        SimTest::TearDown();
    }

    // The real showDoneDialog is kept because a test clicks its buttons. The other steps do
    // nothing, except showLogin, whose count shows that the handover ran through to the login
    // screen.
    checkout::ShiftHandoverServices services()
    {
        checkout::ShiftHandoverServices s;
        s.printSlip = [](QObject*, devices::ShiftSlipData) {};
        s.updateLoginRecord = [](QObject*) -> QCoro::Task<void> { co_return; };
        s.openDrawer = [](QObject*) {};
        s.showDone = &ShiftChangesPage::showDoneDialog;
        s.logout = []() -> QCoro::Task<void> { co_return; };
        s.showLogin = [this](QObject*) { ++loginScreens; };
        return s;
    }

    // Runs pending events first so that a dialog opened a moment ago is found. The search covers
    // the whole tree under the window and takes the last match; null means there is none, which
    // lets waitUntil poll with it.
    template <class T>
    T* topDialog()
    {
        QApplication::processEvents();
        const auto found = window.findChildren<T*>();
        return found.isEmpty() ? nullptr : found.back();
    }

    kit::MainWindow window;
    int loginScreens = 0;
};

TEST_F(ShiftChangesPageTest, TheHandoverIsOfferedOnlyOnceBothLoadsArrived)
{
    backendsim::Fault slow;
    slow.status = 200;
    // The delay holds back the second load, so the button can be seen disabled while that load is
    // outstanding. The empty data list then makes the shift one without bills.
    slow.delayMs = 300;
    slow.body = R"({"code":200,"data":[]})";
    sim().setFault("/sale/shopsale/shiftchanges/getPostTimeAndVchtypeList", slow);
    auto* page = new ShiftChangesPage(services(), [] { return QDateTime::currentDateTime(); });
    window.navigator()->push(page);
    page->ensureBuilt();
    EXPECT_FALSE(page->handOverButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return page->handover().loaded(); }));
    EXPECT_TRUE(page->handOverButton()->isEnabled());
    // An empty shift: one grey ring in each chart.
    ASSERT_EQ(page->salesChart()->series()->count(), 1);
    EXPECT_EQ(page->salesChart()->series()->slices()[0]->color(), QColor("#E5E5E5"));
}

// A failed load leaves "交接班" disabled but offers "重新加载"; its tap asks
// again and, once both loads arrived, the handover is offered.
TEST_F(ShiftChangesPageTest, AFailedLoadOffersARetry)
{
    const char* paths[] = {"/sale/shopsale/shiftchanges/getShiftChangeStatistics",
                           "/sale/shopsale/shiftchanges/getPostTimeAndVchtypeList"};
    for (const char* failing : paths) {
        SCOPED_TRACE(failing);
        backendsim::Fault down;
        down.status = 500;
        down.body = R"({"message":"服务异常"})";
        // Fails once, so the retry gets the simulator's normal answer without the fault being
        // removed.
        down.times = 1;
        sim().setFault(failing, down);
        auto* page = new ShiftChangesPage(services(), [] { return QDateTime::currentDateTime(); });
        window.navigator()->push(page);
        page->ensureBuilt();
        ASSERT_TRUE(waitUntil([&] { return page->handover().loadFailed(); }));
        EXPECT_FALSE(page->handOverButton()->isEnabled());
        ASSERT_TRUE(page->retryButton()->isVisible());
        if (failing == paths[0]) {
            window.resize(1920, 1080);
            QApplication::processEvents();
            EXPECT_TRUE(window.grab().save(QDir(testsupport::artefactDir()).filePath(QStringLiteral("shift-load-failed-1920x1080.png"))));
        }

        // Counted before the click, since requests from the first round are still in the log. The
        // retry asks for the statistics again even when the bill list was what failed, hence one
        // more in both rounds.
        const auto statistics = sim().requestsTo(paths[0]).size();
        QTest::mouseClick(page->retryButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return page->handover().loaded(); }));
        EXPECT_EQ(sim().requestsTo(paths[0]).size(), statistics + 1);
        EXPECT_TRUE(page->handOverButton()->isEnabled());
        EXPECT_FALSE(page->retryButton()->isVisible());
        window.navigator()->pop();
    }
}

TEST_F(ShiftChangesPageTest, FiguresChartsAndTheReceiptsDialog)
{
    auto* page = new ShiftChangesPage(services(), [] { return QDateTime::currentDateTime(); });
    window.navigator()->push(page);
    page->ensureBuilt();
    ASSERT_TRUE(waitUntil([&] { return page->handover().loaded(); }));
    // The 4 is two paid sales, a return and an exchange; 89.5 is 47 + 30 + 12.5, the three
    // accounts of the legend below.
    EXPECT_EQ(page->headerFigures(), (QStringList{"4", "¥89.5", "¥0"}));
    // Cash, scan pay and stored value; the return's cash line joins cash.
    EXPECT_EQ(page->salesChart()->legendTexts(),
              (QStringList{"现金 47.0", "银行存款 30.0", "会员储值 12.5"}));
    EXPECT_EQ(page->countChart()->series()->count(), 5);

    // The task is held rather than run to its end, so that the dialog can be read while it is
    // still open; closeDialog() below closes it.
    QCoro::Task<void> shown = page->showDetail();
    auto* detail = topDialog<checkout::ProceedsAccountDetial>();
    ASSERT_NE(detail, nullptr);
    // Five payment lines stand against three legend entries: the dialog does not merge by account,
    // so the sale's cash of 50 and the return's -6 keep their own rows.
    ASSERT_EQ(detail->rowTexts().size(), 5u);
    EXPECT_EQ(detail->rowTexts()[0], (QStringList{"现金", "50.0", "XSD-20261214-0001"}));
    EXPECT_EQ(detail->rowTexts()[3][1], QStringLiteral("-6.0"));
    detail->closeDialog();
}

TEST_F(ShiftChangesPageTest, AfterTheHandoverEveryWayOutOfTheDialogLogsOut)
{
    for (const bool byCloseButton : {false, true}) {
        SCOPED_TRACE(byCloseButton);
        loginScreens = 0;
        auto* page = new ShiftChangesPage(services(), [] { return QDateTime::currentDateTime(); });
        window.navigator()->push(page);
        page->ensureBuilt();
        ASSERT_TRUE(waitUntil([&] { return page->handover().loaded(); }));
        page->handOverButton()->click();
        ASSERT_TRUE(waitUntil([&] { return topDialog<checkout::LoginOutDialog>() != nullptr; }));
        auto* done = topDialog<checkout::LoginOutDialog>();
        EXPECT_FALSE(done->reprintButton()->isEnabled()); // no print right
        EXPECT_EQ(loginScreens, 0);
        if (byCloseButton)
            done->handleBack();
        else
            done->exitButton()->click();
        ASSERT_TRUE(waitUntil([&] { return loginScreens == 1; }));
        window.navigator()->pop();
        // Deferred deletes are flushed by hand before the next round. Otherwise topDialog() could
        // still find the closed dialog, and the wait for the second one would end at once on the
        // wrong object.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed dialog goes
    }
}

TEST_F(ShiftChangesPageTest, TheGoodsSalesReport)
{
    checkout::ShiftWindow w = checkout::ShiftWindow::of(QDateTime::currentDateTime().addSecs(-3600),
                                                        QDateTime::currentDateTime());
    auto* page = new checkout::ShiftSalesRecordPage(w);
    window.navigator()->push(page);
    page->ensureBuilt();
    auto* totals = page->totals();
    EXPECT_EQ(totals->item(0, 3)->text(), QStringLiteral("0.00"));
    EXPECT_EQ(totals->item(0, 4)->text(), QStringLiteral("¥0.00"));
    ASSERT_TRUE(waitUntil([&] { return page->report().loaded(); }));
    EXPECT_EQ(page->table()->rowCount(), 3);
    EXPECT_EQ(page->table()->item(0, 7)->text(), QStringLiteral("12.50%"));
    EXPECT_EQ(totals->item(0, 4)->text(), QStringLiteral("¥55.00"));

    const std::size_t asked = sim().requestsTo("/sale/shopsale/shiftchanges/getShiftChangesSaleRecord").size();
    run(page->tapHeader(4));
    EXPECT_EQ(page->table()->item(0, 0)->text(), QStringLiteral("可乐 500ml"));
    EXPECT_EQ(page->table()->item(0, 4)->text(), QStringLiteral("¥28.0"));
    // Just the start is compared, which leaves open what a sorted header carries after its title.
    EXPECT_TRUE(page->table()->horizontalHeaderItem(4)->text().startsWith(QStringLiteral("销售金额")));
    // Sorting asks nothing and adds nothing to the totals.
    EXPECT_EQ(sim().requestsTo("/sale/shopsale/shiftchanges/getShiftChangesSaleRecord").size(), asked);
    EXPECT_EQ(totals->item(0, 4)->text(), QStringLiteral("¥55.00"));
}
