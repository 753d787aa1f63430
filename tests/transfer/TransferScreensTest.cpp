// The transfer screens offscreen over the simulator: the transfer
// management list and its detail, the receipt dialog, the column drawers and
// the bill screen.
#include "TransferFixture.h"
#include "model/calls/BillModel.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "transfer/TenderBillPage.h"
#include "transfer/TransferScreens.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using core::Decimal;
using core::Json;
using namespace transfer;

// Runs each test in a real main window with a plain home page at the bottom of the navigator, so
// that screens are pushed over something as in the till.
class TransferScreensTest : public transfertest::TransferSimTest {
protected:
    void SetUp() override
    {
        TransferSimTest::SetUp();
        window.navigator()->push(new QLabel("home"));
        window.resize(1920, 1080);
        // isVisible() is false for a child as long as its window is hidden, so the checks on
        // buttons and boxes need the window shown.
        window.show();
    }
    template <class Page>
    Page* push(Page* page)
    {
        kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(&window), page).then([](const QVariant&) {});
        // The tests reach for the page's boxes and fields right after push, so it waits for them
        // to be built.
        waitUntil([&] { return page->isBuilt(); });
        return page;
    }
    QStringList toasts() const
    {
        // Reads the toast views that exist in the window at this moment; one already gone is not
        // listed, so ask soon after the step that raises it.
        QStringList out;
        for (auto* t : window.findChildren<kit::ZeltoToastView*>())
            out << t->spec().message;
        return out;
    }
    kit::MainWindow window;
};

TEST_F(TransferScreensTest, ManagementListsByDirectionAndShowsTheReceivableBill)
{
    grant({"shopsaletenderManageconfirm", "shopsaletenderManageprint"});
    // The fixed clock keeps the queried range near the demo bills, one of them dated 2026-12-08,
    // on whatever day the test runs.
    auto* page = push(new TenderManagePages([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); }));
    const std::string path = "shopsale/orderbill/getAllBillList";
    // The count rises when the request arrives, the rows fill only once its answer is handled, so
    // both are waited for.
    ASSERT_TRUE(waitUntil([&] { return sentTo(path) == 1 && !page->rows().empty(); }));
    EXPECT_EQ(page->rows().front().vchcode, "890502"); // out of this store
    ASSERT_TRUE(waitUntil([&] { return !page->detailPages()->detail().isEmpty(); }));
    // The right to confirm was granted, so it is the bill's direction that hides the button: goods
    // leaving this store are not received here.
    EXPECT_FALSE(page->detailPages()->receiveButton()->isVisible());
    EXPECT_TRUE(page->detailPages()->printButton()->isVisible());

    // Changing the box sends the second query by itself, without a call to query().
    page->typeBox()->setCurrentText(kIn);
    ASSERT_TRUE(waitUntil([&] { return sentTo(path) == 2 && page->rows().size() == 2; }));
    EXPECT_EQ(lastBody(path)["queryParams"]["postStateList"], Json::array({500, 550, 600, 800}));
    EXPECT_EQ(page->stateBox()->currentText(), "全部");
    ASSERT_TRUE(waitUntil([&] { return page->detailPages()->detail().bill().vchcode == "890501"; }));
    EXPECT_TRUE(page->detailPages()->receiveButton()->isVisible());
    EXPECT_EQ(page->detailPages()->countLabel()->text(), "总数量:10");
    EXPECT_EQ(page->detailPages()->dateLabel()->text(), "单据日期：2026-12-08");

    page->query(); // nothing changed
    // Lets pending events run before the count is compared, so that a request started by them
    // would be seen.
    QApplication::processEvents();
    EXPECT_EQ(sentTo(path), 2u);
}

TEST_F(TransferScreensTest, ReceiptDialogCorrectsAndClosesWithTheRequest)
{
    grant({"shopsaletenderManageautoPrint"});
    auto bill = run(model::BillModel::getGoodsBill(nullptr, QStringLiteral("890501"), QStringLiteral("GoodsTrans"),
                                                   QStringLiteral("GoodsTrans")));
    ASSERT_TRUE(bill.has_value());
    auto* dialog = new TenderConfirmDialog(*bill, {});
    QVariant result;
    bool closed = false;
    // The callback writes to result and closed by reference when the dialog closes, so both have
    // to live until the wait for closed is over.
    dialog->show(&window).then([&](const QVariant& v) {
        result = v;
        closed = true;
    });
    ASSERT_TRUE(waitUntil([&] { return dialog->quantityField(0) != nullptr; }));
    // Only the auto print right is granted: its box exists further down, while the column settings
    // button is never created.
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("columnSettings")), nullptr);
    // The typed quantity lands above the pending 3, so the field goes back to 3.0 with a toast.
    // The request at the end must carry the corrected 3.0 too, not what was typed.
    QTest::keyClicks(dialog->quantityField(0), "4");
    EXPECT_EQ(dialog->quantityField(0)->text(), "3.0");
    EXPECT_TRUE(toasts().contains(kAbovePending));

    ASSERT_NE(dialog->autoPrintBox(), nullptr);
    dialog->autoPrintBox()->setChecked(true);
    // The tick is stored as soon as it is set, before the receipt is confirmed.
    ASSERT_TRUE(waitUntil([] { return TenderManageConfig::stored().autoPrint; }));

    dialog->confirm();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    const auto request = TenderConfirmDialog::resultOf(result);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ((*request)["details"].size(), 1u);
    EXPECT_EQ((*request)["details"][0]["qty"].get<double>(), 3.0);
}

TEST_F(TransferScreensTest, ColumnDrawersListTheirColumnsAndStoreASwitchAtOnce)
{
    ColumnConfigDrawer receipt(Type::receive);
    EXPECT_EQ(receipt.rowCount(), 11);
    EXPECT_EQ(receipt.switchOf(QStringLiteral("2")), nullptr); // fixed
    ASSERT_NE(receipt.switchOf(QStringLiteral("7")), nullptr);
    receipt.switchOf(QStringLiteral("7"))->setChecked(true);
    ASSERT_TRUE(waitUntil([] { return TenderManageConfig::stored().flag(QStringLiteral("7")) == true; }));
    // The receipt's columns have a store of their own; a switch there must leave the transfer
    // config untouched.
    EXPECT_TRUE(settings::SpTool::getTransferConfig().is_null() || settings::SpTool::getTransferConfig().empty());

    ColumnConfigDrawer ship(Type::send);
    EXPECT_EQ(ship.rowCount(), 9);
    int fixed = 0;
    for (const char* k : {"0", "1", "2", "11", "6", "10", "7", "8", "9"})
        fixed += ship.switchOf(QString::fromLatin1(k)) == nullptr;
    EXPECT_EQ(fixed, 3);
}

TEST_F(TransferScreensTest, RequisitionScreenAsksHeadOfficeAndMergesScans)
{
    grant({"recordsheetGoodsTransOrderBillcreate"});
    auto* page = push(new TenderBillPage(TenderBillType::TenderBillApply));
    page->answerHeadOffice(std::nullopt); // dismissed: head office
    QApplication::processEvents();
    EXPECT_FALSE(page->storeBox()->isVisible());
    EXPECT_EQ(page->saveButton(), nullptr); // no button rights
    EXPECT_EQ(page->submitButton(), nullptr);
    EXPECT_EQ(page->salesmanBox()->text(), "业务员: 无"); // no salesman by default in the demo company

    // The same barcode goes in twice, each time waiting for the total, so the second look-up
    // starts after the first goods have landed. The total goes 1, 2 while the session keeps one
    // line.
    for (int i = 0; i < 2; ++i) {
        page->goodsField()->setText(QStringLiteral("6900000000035"));
        QTest::keyClick(page->goodsField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return page->session().total() == Decimal(i + 1); }));
    }
    EXPECT_EQ(page->session().lines().size(), 1u);
    // The label is waited for on its own, as it may follow the session's total a little later.
    ASSERT_TRUE(waitUntil([&] { return page->totalLabel()->text() == "2"; }));

    // The answer can be given again with goods already on the bill: false means asking a store,
    // which brings the store box back.
    page->answerHeadOffice(false);
    EXPECT_TRUE(page->storeBox()->isVisible());
}
