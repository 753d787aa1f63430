// The requisition management screen offscreen over the simulator: the
// opening query, the own requisition's delete and submit, shipping another
// store's requisition through the ship dialog, and its line editor.
#include "TransferFixture.h"
#include "kit/fields/PriceKeyBoard.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "transfer/RequisitionScreens.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using core::Json;
using namespace transfer;

// Fixture whose window has a home label at the bottom of its navigator. Tests open the screen
// above it as the requesting store, call shipAsSupplier(), which switches the store first and goes
// as far as a loaded ship dialog, or show a line editor on the window alone. Lists, bills and
// dialogs arrive asynchronously, so steps wait for the state they need.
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
        // A fixed clock makes the opening query's start predictable: midnight two days before the
        // day given here, which the first test checks.
        auto* page = new TransferRequestManagePage(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
        kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(&window), page).then([](const QVariant&) {});
        waitUntil([&] { return page->isBuilt() && !page->rows().empty(); });
        return page;
    }
    static bool visible(QPushButton* b) { return b && b->isVisible(); }
    static QPushButton* buttonIn(QWidget* w, const QString& text)
    {
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // The supplier's screen with requisition 880002 shown and "发货" pressed:
    // the ship dialog with its bill loaded; `shipped` turns true once the
    // ship action has ended.
    TransferShipDialog* shipAsSupplier(TransferRequestManagePage*& page)
    {
        grant({"shopsaletransferOrdersend", "analysiscloudouterInventorytransOnwayview"});
        settings::StoreInfo supplier;
        supplier.otypeId = QStringLiteral("300002");
        supplier.ktypeId = QStringLiteral("600002");
        // Saved before open(), as the screen is to query as the supplying store with warehouse
        // 600002.
        EXPECT_TRUE(run(settings::SpTool::saveStoreInfo(supplier)));
        page = open();
        page->roleBox()->setCurrentText(kSupplier);
        page->onSearch();
        // The opening query has already filled the rows, so the wait is for the supplier's own
        // request: its warehouse goes in ktypeId, while the requesting store sends its own in
        // ktypeId2.
        EXPECT_TRUE(waitUntil([&] {
            return lastBody("shopsale/orderbill/getTransferOrderList")["queryParams"]["ktypeId"] == "600002";
        }));
        page->select(QStringLiteral("880002"));
        // The code is compared, not just the bill's presence, because a bill shown earlier would
        // satisfy a weaker wait.
        EXPECT_TRUE(waitUntil([&] { return page->detail().bill() && page->detail().bill()->vchcode == "880002"; }));
        QApplication::processEvents();
        EXPECT_TRUE(visible(page->button("发货")));
        // Not awaited: the action stays open until the dialog is confirmed, which is left to the
        // caller, so waiting here would never end.
        page->ship().then([this] { shipped = true; });
        TransferShipDialog* dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            dialog = window.findChild<TransferShipDialog*>();
            return dialog && dialog->bill().has_value();
        }));
        // A gtest ASSERT cannot be used in a function that returns a value, so a dialog that did
        // not load ends in null, which callers must check.
        return dialog && dialog->bill() ? dialog : nullptr;
    }
    // A key of the editor's pad: 1-9 in three rows, then back, "0", "清空".
    static void pad(GoodsEditDialog* editor, int row, int column)
    {
        // Rows and columns count from 0, so a digit is row * 3 + column + 1: row 1, column 2 gives
        // 6. In row 3, column 0 is back, 1 is "0" and 2 clears.
        QWidget* key = editor->keyboard()->keyWidget(row, column);
        ASSERT_NE(key, nullptr);
        QTest::mouseClick(key, Qt::LeftButton);
    }
    bool shipped = false; // outlives the window, which may end a ship action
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
    // Replaces the question to the user and reads answer by reference, so changing the variable
    // later changes the reply.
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
    // remove() is called directly, as the delete button is now hidden; the count of 1 also shows
    // that the refused attempt sent nothing.
    page->select(QStringLiteral("880001"));
    run(page->detail().remove()); // answered yes: the delete is sent
    EXPECT_EQ(sentTo("shopsale/orderbill/delete"), 1u);
}

TEST_F(RequisitionScreenTest, SupplierShipsThroughTheShipDialog)
{
    TransferRequestManagePage* page = nullptr;
    TransferShipDialog* dialog = nullptr;
    ASSERT_NO_FATAL_FAILURE(dialog = shipAsSupplier(page));
    ASSERT_NE(dialog, nullptr);
    run(dialog->confirm());
    // Once the dialog is confirmed, the ship action started in shipAsSupplier() runs to its end
    // and sets the flag.
    ASSERT_TRUE(waitUntil([&] { return shipped; }));
    EXPECT_EQ(lastBody("shopsale/bill/jxcSubmitGoodsBill")["postState"], "PROCESS_COMPLETED");
    // The supplier's warehouse held 96 and the requisition takes 48, leaving 48.
    EXPECT_EQ(simStock("600002", "500003", "510003"), 96.0 - 48);
    ASSERT_TRUE(waitUntil([&] { return page->detail().bill() && !page->detail().buttons().ship; }));
}

// The line editor of the ship dialog: its number pad and the typed quantity
// both keep to the loaded quantity, and "确定" puts the quantity on the line.
TEST_F(RequisitionScreenTest, TheLineEditorsPadKeepsToTheLoadedQuantity)
{
    TransferRequestManagePage* page = nullptr;
    TransferShipDialog* dialog = nullptr;
    ASSERT_NO_FATAL_FAILURE(dialog = shipAsSupplier(page));
    ASSERT_NE(dialog, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(dialog->bill()->outDetail.at(0).unitQty, core::Decimal(48));

    auto* line = dialog->findChild<QPushButton*>(QStringLiteral("shipLine0"));
    ASSERT_NE(line, nullptr);
    QTest::mouseClick(line, Qt::LeftButton);
    GoodsEditDialog* editor = nullptr;
    // The keyboard is awaited too, because it may come later than the dialog and pad() reads it.
    ASSERT_TRUE(waitUntil([&] { return (editor = window.findChild<GoodsEditDialog*>()) && editor->keyboard(); }));
    pad(editor, 3, 2); // "清空"
    EXPECT_EQ(editor->quantityField()->text(), "0");
    EXPECT_EQ(editor->working().unitQty, core::Decimal(0));
    pad(editor, 1, 2); // "6"
    pad(editor, 3, 1); // "0": 60 is more than was loaded
    EXPECT_EQ(editor->quantityField()->text(), "48");
    EXPECT_EQ(editor->working().unitQty, core::Decimal(48));
    // Back removes the last digit of 48, leaving 4; the 5 then makes 45, which is within 48 and is
    // kept.
    pad(editor, 3, 0); // back
    EXPECT_EQ(editor->working().unitQty, core::Decimal(4));
    pad(editor, 1, 1); // "5"
    EXPECT_EQ(editor->quantityField()->text(), "45");
    QTest::mouseClick(buttonIn(editor, QStringLiteral("确定")), Qt::LeftButton);
    // The line is read from the ship dialog's bill, not the editor's working copy, so this proves
    // the quantity was handed over.
    ASSERT_TRUE(waitUntil([&] { return dialog->bill()->outDetail.at(0).unitQty == core::Decimal(45); }));
}

// A line loaded with 0 has nothing to ship: the pad, typing and the batch
// choice (which makes a quantity of 0 into 1) all leave it at 0.
TEST_F(RequisitionScreenTest, ALineLoadedWithNothingStaysAtNothing)
{
    auto line = transfertest::goodsLine("500001", "510001", "0");
    line.batchenabled = true;
    auto* editor = new GoodsEditDialog(core::Decimal(0), line, {line});
    auto result = editor->show(&window);
    ASSERT_TRUE(waitUntil([&] { return editor->keyboard() != nullptr; }));
    // 3 exceeds the loaded 0, so the field stays at 0.
    pad(editor, 0, 2); // "3"
    EXPECT_EQ(editor->quantityField()->text(), "0");
    QTest::keyClicks(editor->quantityField(), "7");
    EXPECT_EQ(editor->working().unitQty, core::Decimal(0));
    EXPECT_EQ(editor->quantityField()->text(), "0");

    QTest::mouseClick(buttonIn(editor, QStringLiteral("批次号")), Qt::LeftButton);
    QList<QWidget*> batches;
    ASSERT_TRUE(waitUntil([&] {
        batches = window.findChildren<QWidget*>(QStringLiteral("batchRow"));
        return !batches.isEmpty();
    }));
    QTest::mouseClick(batches.front(), Qt::LeftButton, {}, QPoint(5, 5));
    // A batch number on the working line shows that the choice has landed; checking the quantity
    // before that would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return !editor->working().batchNo.isEmpty(); }));
    EXPECT_EQ(editor->working().unitQty, core::Decimal(0));
    EXPECT_EQ(editor->quantityField()->text(), "0");
    editor->commit();
    // commit() ends the editor, which completes the result kept from show().
    ASSERT_TRUE(waitUntil([&] { return result.isReady(); }));
}
