// A transfer saved while the back end answers with a reply the till cannot
// trust (every row of the bad-reply table): the cashier reads one message
// and the bill keeps its lines; once the back end answers properly the same
// lines go through, once.
#include "BadReplies.h"
#include "TransferFixture.h"
#include "localdb/DatabaseHelper.h"

#include <gtest/gtest.h>

using transfertest::goodsLine;

class TransferBadReplyTest : public transfertest::TransferSimTest {
protected:
    void TearDown() override
    {
        localdb::DatabaseHelper::instance().close(); // the saved transfer lowers the local stock
        TransferSimTest::TearDown();
    }
    transfertest::ScriptedBillUi ui;
};

TEST_F(TransferBadReplyTest, AFailedSaveTellsWhyAndKeepsTheLines)
{
    grant({"recordsheetTransGoodsBillcreate", "recordsheetTransGoodsBillsaveBill"});
    transfer::TenderBillSession s(transfer::TenderBillType::StockBillApply, ui);
    run(s.loadStores());
    for (std::size_t i = 0; i < s.stores().size(); ++i)
        if (s.stores()[i].ktypeId == QStringLiteral("600002"))
            s.chooseStore(i);
    ASSERT_TRUE(s.addLines({goodsLine("500003", "510003", "2")}));

    for (const testsupport::BadReply& c : testsupport::badReplies()) {
        SCOPED_TRACE(c.name);
        ui_.ui.toasts.clear();
        sim().setFault("/sale/shopsale/bill/jxcSubmitGoodsBill", c.fault);
        run(s.submit());
        ASSERT_EQ(ui_.ui.toasts.size(), 1) << ui_.ui.toasts.join(" | ").left(400).toStdString();
        if (c.toastIsPrefix)
            EXPECT_TRUE(ui_.ui.toasts[0].startsWith(c.toast)) << ui_.ui.toasts[0].toStdString();
        else
            EXPECT_EQ(ui_.ui.toasts[0].toStdString(), c.toast.toStdString());
        EXPECT_TRUE(ui_.ui.openLoadings.empty());
        // No second word from the screen, above all no success.
        EXPECT_TRUE(ui.toasts.isEmpty()) << ui.toasts.join(" | ").toStdString();
        EXPECT_EQ(ui.alerts + ui.questions, 0);
        // Nothing lost: the lines as they were.
        ASSERT_EQ(s.lines().size(), 1u);
        EXPECT_EQ(s.lines()[0].unitQty, core::Decimal(2));
    }

    sim().clearFaults();
    run(s.submit());
    EXPECT_EQ(ui.toasts, QStringList{"success:调拨成功"});
    EXPECT_TRUE(s.lines().empty());
    // Of the demo's 300 only this save took any.
    EXPECT_EQ(simStock("600001", "500003", "510003"), 300.0 - 2);
}
