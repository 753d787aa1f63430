// The requisition management screen offscreen over the simulator: the
// opening query, the own requisition's delete and submit, and shipping
// another store's requisition through the ship dialog.
#include "TransferFixture.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "transfer/RequisitionScreens.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using core::Json;
using namespace transfer;

class RequisitionScreenTest : public transfertest::TransferSimTest {
protected:
    void SetUp() override
    {
        TransferSimTest::SetUp();
        window.navigator()->push(new QLabel("home"));
        window.resize(1920, 1080);
        window.show();
    }
    TransferRequestManagePage* open()
    {
        auto* page = new TransferRequestManagePage(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
        kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(&window), page).then([](const QVariant&) {});
        waitUntil([&] { return page->isBuilt() && !page->rows().empty(); });
        return page;
    }
    static bool visible(QPushButton* b) { return b && b->isVisible(); }
    kit::MainWindow window;
};

TEST_F(RequisitionScreenTest, OwnRequisitionIsSubmittedAndDeletedOnlyAfterTheQuestion)
{
    grant({"shopsaletransferOrderdelete", "shopsaletransferOrderconfirm", "shopsaletransferOrderprint"});
    auto* page = open();
    const Json q = lastBody("shopsale/orderbill/getTransferOrderList")["queryParams"];
    EXPECT_TRUE(q["ktypeId"].is_null());
    EXPECT_EQ(q["ktypeId2"], "600001");
    EXPECT_TRUE(q["deliveryState"].is_null());
    EXPECT_TRUE(q["postStateList"].is_null());
    EXPECT_EQ(q["startTime"], "2026-12-12 00:00:00");

    page->select(QStringLiteral("880001"));
    ASSERT_TRUE(waitUntil([&] { return page->detail().bill() && page->detail().bill()->vchcode == "880001"; }));
    QApplication::processEvents();
    EXPECT_TRUE(visible(page->button("删除")));
    EXPECT_TRUE(visible(page->button("提交")));
    EXPECT_FALSE(visible(page->button("发货")));

    bool answer = false;
    int asked = 0;
    page->detail().confirmDelete = [&]() -> QCoro::Task<bool> {
        ++asked;
        co_return answer;
    };
    run(page->detail().remove());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sentTo("shopsale/orderbill/delete"), 0u);

    run(page->detail().submit());
    EXPECT_EQ(lastBody("shopsale/orderbill/submitBill")["postState"], "PROCESS_COMPLETED");
    ASSERT_TRUE(waitUntil([&] { return page->detail().bill() && page->detail().bill()->postState == "PROCESS_COMPLETED"; }));
    QApplication::processEvents();
    EXPECT_FALSE(visible(page->button("删除")));

    answer = true;
    page->select(QStringLiteral("880001"));
    run(page->detail().remove()); // answered yes: the delete is sent
    EXPECT_EQ(sentTo("shopsale/orderbill/delete"), 1u);
}

TEST_F(RequisitionScreenTest, SupplierShipsThroughTheShipDialog)
{
    grant({"shopsaletransferOrdersend", "analysiscloudouterInventorytransOnwayview"});
    settings::StoreInfo supplier;
    supplier.otypeId = QStringLiteral("300002");
    supplier.ktypeId = QStringLiteral("600002");
    ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(supplier)));
    auto* page = open();
    page->roleBox()->setCurrentText(kSupplier);
    page->onSearch();
    ASSERT_TRUE(waitUntil([&] { return lastBody("shopsale/orderbill/getTransferOrderList")["queryParams"]["ktypeId"] == "600002"; }));
    page->select(QStringLiteral("880002"));
    ASSERT_TRUE(waitUntil([&] { return page->detail().bill() && page->detail().bill()->vchcode == "880002"; }));
    QApplication::processEvents();
    ASSERT_TRUE(visible(page->button("发货")));

    bool shipped = false;
    page->ship().then([&] { shipped = true; });
    TransferShipDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = window.findChild<TransferShipDialog*>();
        return dialog && dialog->bill().has_value();
    }));
    run(dialog->confirm());
    ASSERT_TRUE(waitUntil([&] { return shipped; }));
    EXPECT_EQ(lastBody("shopsale/bill/jxcSubmitGoodsBill")["postState"], "PROCESS_COMPLETED");
    EXPECT_EQ(simStock("600002", "500003", "510003"), 96.0 - 48);
    ASSERT_TRUE(waitUntil([&] { return page->detail().bill() && !page->detail().buttons().ship; }));
}
