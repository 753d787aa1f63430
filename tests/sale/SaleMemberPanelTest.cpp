// The member panel on the running normal sale screen, against the simulator:
// choosing a demo member reprices the bill with member prices, and the clear
// button takes the member off and prices the bill as before.
#include <QAbstractButton>

#include "SimFixture.h"
#include "core/Json.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "member/VipPanel.h"
#include "member/VipSearchDialogs.h"
#include "sale/BillEditSaleNormalPage.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

// Starts each test with a logged-in till and a shown window. The store and the permission are
// saved before a test builds its page, so the page finds them when it starts.
class SaleMemberPanelTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        settings::StoreInfo store;
        store.otypeId = QStringLiteral("300001");
        store.ktypeId = QStringLiteral("600001");
        store.btypeId = QStringLiteral("100");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(store)));
        ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json{{"recordsheetSaleBillcreate", true}})));
        window.resize(1600, 1000);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    void TearDown() override
    {
        // Dialogs still open close now; the screen ends before the store closes.
        while (window.navigator()->depth() > 1 && window.navigator()->pop()) {
        }
        // The page must go before SimTest::TearDown, which ends what it works on. The QPointer is
        // null if the page was already destroyed, and deleting null does nothing. The events
        // processed next let deferred deletions finish while the fixture still stands.
        delete page;
        QApplication::processEvents();
        SimTest::TearDown();
    }

    static QString shown(QWidget* panel, const char* name)
    {
        auto* label = panel->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    kit::MainWindow window;
    QPointer<sale::BillEditSaleNormalPage> page;
};

TEST_F(SaleMemberPanelTest, ChoosingADemoMemberRepricesTheBillWithMemberPrices)
{
    page = new sale::BillEditSaleNormalPage;
    window.navigator()->push(page);
    // Starting is asynchronous; the panel and the scan field are used only once the page reports
    // it has started.
    ASSERT_TRUE(waitUntil([&] { return page->started(); }));
    auto* panel = qobject_cast<member::VipPanel*>(page->memberPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(shown(panel, "vipPlaceholder"), "点击选择会员");

    // A bottle of lemonade: 3 at the store; the member pays the store's
    // member price 2.80 under his rights card's 0.95, 2.66.
    page->scanField()->setText("6900000000028");
    QTest::keyClick(page->scanField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->business().goodsList().size() == 1; }));
    // The line appears before its price is settled, so the total gets its own wait.
    ASSERT_TRUE(waitUntil([&] { return page->business().sumPosTotal == "3"; })) << page->business().sumPosTotal.toStdString();

    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rect().center());
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<member::SearchVipDialog*>(window.navigator()->top()); }));
    auto* dialog = qobject_cast<member::SearchVipDialog*>(window.navigator()->top());
    dialog->phoneField()->setText("13800000002");
    QTest::keyClick(dialog->phoneField(), Qt::Key_Return);

    ASSERT_TRUE(waitUntil([&] { return page->business().vip.has_value(); }));
    EXPECT_EQ(page->business().vip->vip->id, "950002");
    // The member is set on the bill first and the new total follows, hence a second wait: 2.80 ×
    // 0.95 = 2.66.
    ASSERT_TRUE(waitUntil([&] { return page->business().sumPosTotal == "2.66"; }))
        << page->business().sumPosTotal.toStdString();
    EXPECT_EQ(page->totalLabel()->text(), "¥2.66");
    EXPECT_EQ(shown(panel, "vipName"), "李强");
    EXPECT_EQ(shown(panel, "balance"), "¥100.0");
    EXPECT_EQ(shown(panel, "points"), "80");

    // The clear button lies inside the panel, and a click on the panel opens the member search.
    // The depth check at the end proves that this click did not also reach the panel.
    QTest::mouseClick(panel->clearButton(), Qt::LeftButton, {}, panel->clearButton()->rect().center());
    ASSERT_TRUE(waitUntil([&] { return page->business().sumPosTotal == "3"; })) << page->business().sumPosTotal.toStdString();
    EXPECT_FALSE(page->business().vip);
    EXPECT_EQ(shown(panel, "vipPlaceholder"), "点击选择会员");
    EXPECT_EQ(window.navigator()->depth(), 1) << "the clear button opens nothing";
}
