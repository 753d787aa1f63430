// The program's wiring checks itself: the install steps main() runs fill
// every seam of the list with the till's own implementer, emptying them
// leaves every one empty, and building the screens fills none. Every case of
// this program starts and ends with the seams empty, so no case passes by
// what an earlier one left behind.
#include "LoginSimFixture.h"

#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "localdb/DatabaseHelper.h"
#include "sale/BillEditSaleBackPage.h"
#include "sale/BillEditSaleChangePage.h"
#include "sale/BillEditSaleFreshPage.h"
#include "sale/BillEditSaleNormalPage.h"
#include "settings/SpTool.h"
#include "shell/TillSeams.h"
#include "shell/home/HomeFrame.h"

#include <QApplication>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every case of the shell's test program starts and ends without seams.
class EmptySeamsAroundEachCase : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { shell::clearTillSeams(); }
    void OnTestEnd(const ::testing::TestInfo&) override { shell::clearTillSeams(); }
};
const bool seamsEmptiedAroundEachCase = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EmptySeamsAroundEachCase);
    return true;
}();

QStringList seamsHolding(bool held)
{
    QStringList out;
    for (const shell::Seam& s : shell::tillSeams())
        if (s.holdsTill() == held)
            out << s.slot;
    return out;
}

} // namespace

TEST(TillSeamsTest, TheProgramsWiringFillsEverySeamWithTheTillsImplementer)
{
    ASSERT_TRUE(seamsEmptiedAroundEachCase);
    ASSERT_FALSE(shell::tillSeams().empty());
    QSet<QString> names;
    for (const shell::Seam& s : shell::tillSeams()) {
        EXPECT_TRUE(s.install && s.holdsTill && s.clear) << s.slot.toStdString();
        EXPECT_FALSE(names.contains(s.slot)) << "listed twice: " << s.slot.toStdString();
        names.insert(s.slot);
    }
    EXPECT_EQ(seamsHolding(true), QStringList()) << "filled before the wiring ran";

    // What main() runs.
    shell::installAppScreens();
    shell::installCustomerDisplay();
    EXPECT_EQ(seamsHolding(false), QStringList()) << "left empty by the program's wiring";
    // Running it again fills the same seams again.
    shell::installAppScreens();
    EXPECT_EQ(seamsHolding(false), QStringList());

    shell::clearTillSeams();
    EXPECT_EQ(seamsHolding(true), QStringList()) << "not emptied";
}

// The screens use what the wiring put in; they put nothing in themselves.
class ScreensFillNoSeamTest : public logintest::SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        chooseDemoStore();
        ASSERT_TRUE(QCoro::waitFor(settings::SpTool::savePermission(
            core::Json{{"recordsheetSaleBillcreate", true}, {"recordsheetSaleBackBillcreate", true}})));
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window.resize(1920, 1080);
        kit::Navigator::setGlobal(window.navigator());
    }
    void TearDown() override
    {
        while (window.navigator()->depth() > 0 && window.navigator()->pop()) {
        }
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        kit::Navigator::setGlobal(nullptr);
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }
    kit::MainWindow window;
};

TEST_F(ScreensFillNoSeamTest, BuildingTheScreensFillsNoSeam)
{
    model::OrderBillItem sold;
    sold.vchcode = QStringLiteral("870002");
    window.navigator()->push(new shell::HomeFrame);
    window.navigator()->push(new sale::BillEditSaleNormalPage);
    window.navigator()->push(new sale::BillEditSaleFreshPage);
    window.navigator()->push(new sale::BillEditSaleBackPage(sold));
    window.navigator()->push(new sale::BillEditSaleChangePage(sold));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(seamsHolding(true), QStringList());
}
