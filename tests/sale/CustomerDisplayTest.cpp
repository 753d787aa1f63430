// What the four bill screens tell the customer display, driven through their
// own controls against the simulator: the normal and weighed-goods screens
// send the bill's rows and totals after every change, every screen sends an
// empty bill when it starts one, and the return and exchange screens send
// nothing else.
#include "RecordingDisplay.h"
#include "SimFixture.h"

#include "goods/BillGoodsAndKeyboardWidget.h"
#include "kit/hotkeys/HotkeyManager.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "kit/theme/ZeltoScreenUtil.h"
#include "localdb/DatabaseHelper.h"
#include "model/order/OrderBillList.h"
#include "sale/BillEditSaleBackPage.h"
#include "sale/BillEditSaleChangePage.h"
#include "sale/BillEditSaleFreshPage.h"
#include "sale/BillEditSaleNormalPage.h"
#include "sale/BillEditSaleTableSelect.h"
#include "settings/SpTool.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using core::Decimal;
using core::Json;

namespace {

const QString kDisplaySprite = QStringLiteral("6900000000028"); // 雪碧 500ml, 3.00
const std::string kDisplaySoldBill = "870002"; // a posted sale of the demo data

// A missing goods list counts as empty, but the total has to be there as the text "0": its default
// is null, which does not equal "0".
bool isEmptyBill(const Json& sent)
{
    return sent.value("goods", Json::array()) == Json::array() && sent.value("total", Json()) == "0";
}

// Joins name, count and total into one text, so a single comparison covers all three and a failure
// shows the whole row. Count and total must be sent as texts; a number would make value() throw.
std::string rowSummary(const Json& row)
{
    return row.value("name", std::string()) + " x" + row.value("count", std::string()) + " ￥"
         + row.value("total", std::string());
}

// Gives each test a logged-in till with a store, the permissions for the bill screens and a fresh
// main window. The tests differ only in the page they push and the controls they use.
class CustomerDisplayTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
        chooseDemoStore();
        ASSERT_TRUE(run(settings::SpTool::savePermission(Json{{"recordsheetSaleBillcreate", true},
                                                               {"recordsheetSaleBillview", true},
                                                               {"recordsheetSaleBackBillcreate", true},
                                                               {"recordsheetSaleChangeBillcreate", true}})));
        kit::HotkeyManager::resetForTests();
        // The screen size is set before the window and its pages are built, and matches the size
        // the window gets.
        kit::ScreenAdapter::setup(QSize(1920, 1080));
        window = std::make_unique<kit::MainWindow>();
        kit::Navigator::setGlobal(window->navigator());
        window->resize(1920, 1080);
    }
    void TearDown() override
    {
        // The window goes first and takes the remaining pages with it, while the navigator,
        // hotkeys and database they may use are still in place. Those shared pieces are then reset
        // for the next test.
        window.reset();
        kit::Navigator::setGlobal(nullptr);
        kit::HotkeyManager::resetForTests();
        localdb::DatabaseHelper::instance().close();
        SimTest::TearDown();
    }

    void show(QWidget* page)
    {
        // The page's result is of no interest here, so the continuation is empty. The window is
        // activated afterwards because the tests type into its fields.
        window->navigator()->push(page).then([](const QVariant&) {});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QApplication::processEvents();
    }

    // A code typed into a field as a keyboard-wedge scanner would.
    static void typeCode(QWidget* field, const QString& code)
    {
        field->setFocus();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Carries just enough to identify the sale; the return and exchange screens load its lines
    // themselves, which is why the tests wait for inDetail to fill.
    static model::OrderBillItem soldBill()
    {
        model::OrderBillItem row;
        row.vchcode = QString::fromStdString(kDisplaySoldBill);
        row.vchtype = "SaleBill";
        row.businessType = QStringLiteral("SaleNormal");
        row.otypeId = QStringLiteral("300001");
        return row;
    }

    std::unique_ptr<kit::MainWindow> window;
};

} // namespace

TEST_F(CustomerDisplayTest, TheSaleScreensShowTheBillAfterEveryChange)
{
    struct Case {
        const char* screen;
        std::function<sale::SaleBusinessPage*()> make;
        // Puts the sprite on the bill through the screen's own field.
        std::function<void(sale::SaleBusinessPage*)> addSprite;
    };
    const Case cases[] = {
        {"normal", [] { return new sale::BillEditSaleNormalPage; },
         [](sale::SaleBusinessPage* p) { typeCode(static_cast<sale::BillEditSaleNormalPage*>(p)->scanField(), kDisplaySprite); }},
        {"weighed", [] { return new sale::BillEditSaleFreshPage; },
         [](sale::SaleBusinessPage* p) {
             typeCode(static_cast<sale::BillEditSaleFreshPage*>(p)->goodsPanel()->searchField(), kDisplaySprite);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // Created before the page, so that it catches the empty bill sent at the start, and anew
        // for each screen, so that no messages carry over.
        testsupport::ScopedRecordingDisplay display;
        sale::SaleBusinessPage* page = c.make();
        show(page);
        ASSERT_TRUE(waitUntil([&] { return !display->sent("showGoodsList").empty(); }));
        EXPECT_TRUE(isEmptyBill(display->sent("showGoodsList").front())) << display->sent("showGoodsList").front().dump();

        auto& lines = page->business().goodsBillDto.outDetail;
        // Scanning the same code twice raises the quantity of the one row instead of adding a
        // second: at 3.00 each, the display gets x1 with 3, then x2 with 6.
        for (int count = 1; count <= 2; ++count) {
            c.addSprite(page);
            // The scan is handled asynchronously, so the test waits for the bill to reach the
            // count before it reads the latest message.
            ASSERT_TRUE(waitUntil([&] { return !lines.empty() && lines[0].unitQty == Decimal(count); }));
            const Json last = display->sent("showGoodsList").back();
            ASSERT_EQ(last["goods"].size(), 1u) << last.dump();
            // The two spaces before the x are intended: one ends the goods name as sent, the other
            // comes from rowSummary.
            EXPECT_EQ(rowSummary(last["goods"][0]), "雪碧 500ml  x" + std::to_string(count) + " ￥" + std::to_string(3 * count));
            EXPECT_EQ(last["goods"][0]["index"], 1);
            // The total must be the very text the bill holds; the next check compares its value,
            // so a bill that is itself wrong does not pass.
            EXPECT_EQ(last["total"], page->business().goodsBillDto.currencyBillTotal.toStdString());
            EXPECT_EQ(Decimal::parseOr0(QString::fromStdString(last["total"].get<std::string>())), Decimal(3 * count));
        }
        window->navigator()->pop();
        QApplication::processEvents();
    }
}

TEST_F(CustomerDisplayTest, TheReturnAndExchangeScreensOnlyClearTheDisplay)
{
    {
        testsupport::ScopedRecordingDisplay display;
        auto* back = new sale::BillEditSaleBackPage(soldBill());
        show(back);
        auto& lines = back->business().goodsBillDto.inDetail;
        ASSERT_TRUE(waitUntil([&] { return !lines.empty(); }));
        // The cashier keeps the first line back: the bill changes, the display does not.
        const Decimal before = lines[0].unitQty;
        back->billTable()->selectRules().selectItem(0);
        QApplication::processEvents();
        // Proves that the selection did change the bill. Without a change, the single message
        // counted below would say nothing about the display staying silent.
        ASSERT_NE(lines[0].unitQty, before);
        const auto sent = display->sent("showGoodsList");
        // Exactly one message: the empty bill from the start. Neither the loaded lines nor the new
        // quantity added another.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(isEmptyBill(sent[0])) << sent[0].dump();
        window->navigator()->pop();
        QApplication::processEvents();
    }
    {
        testsupport::ScopedRecordingDisplay display;
        auto* change = new sale::BillEditSaleChangePage(soldBill());
        show(change);
        auto& bill = change->business().goodsBillDto;
        ASSERT_TRUE(waitUntil([&] { return !bill.inDetail.empty(); }));
        // On the exchange screen a scanned code goes to outDetail, the goods handed out, while
        // inDetail holds those of the old sale. Waiting for outDetail makes sure the change has
        // happened before the messages are counted.
        typeCode(change->scanField(), kDisplaySprite);
        ASSERT_TRUE(waitUntil([&] { return !bill.outDetail.empty(); }));
        const auto sent = display->sent("showGoodsList");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(isEmptyBill(sent[0])) << sent[0].dump();
        window->navigator()->pop();
        QApplication::processEvents();
    }
}
