// The transfer bill screen's goods field as a scanner uses it: in both
// modes, with the till's own loading dialogs over the screen and, for a
// transfer, the question about where to ask first, a code goes into the
// field with no tap and adds its goods; the field keeps the keyboard for the
// next code.
#include "KeysAtPace.h"
#include "LoadingDialogsWindow.h"
#include "TransferFixture.h"
#include "backend/RequestUi.h"
#include "kit/dialogs/KitRequestUi.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"
#include "transfer/TenderBillPage.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using core::Decimal;
using namespace transfer;

class TransferScanFieldTest : public transfertest::TransferSimTest {
protected:
    void TearDown() override
    {
        backend::setRequestUi(&ui_.ui);
        TransferSimTest::TearDown();
    }
};

TEST_F(TransferScanFieldTest, ACodeGoesIntoTheGoodsFieldWithNoTapFirst)
{
    struct Case {
        const char* name;
        TenderBillType mode;
        const char* askedWith; // the answer tapped first, when the screen asks
    };
    const Case cases[] = {
        {"requisition", TenderBillType::StockBillApply, nullptr},
        {"transfer, asked where to ask", TenderBillType::TenderBillApply, "向门店要货"},
    };
    grant({"recordsheetGoodsTransOrderBillcreate", "recordsheetGoodsTransStockBillcreate"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LoadingDialogsWindow shown;
        ASSERT_NO_FATAL_FAILURE(shown.open("home"));
        kit::MainWindow& window = shown.window;

        auto* page = new TenderBillPage(c.mode);
        kit::NavigateUtil::navigateTo(static_cast<const QWidget*>(&window), page).then([](const QVariant&) {});
        const auto settled = [&] { return page->isBuilt() && window.navigator()->top() == page; };
        if (c.askedWith) {
            QPushButton* answer = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                for (auto* b : window.findChildren<QPushButton*>())
                    if (b->text() == QString::fromUtf8(c.askedWith) && b->isVisible())
                        answer = b;
                return answer != nullptr;
            }));
            QTest::mouseClick(answer, Qt::LeftButton);
        }
        ASSERT_TRUE(waitUntil(settled));
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), page->goodsField()) << "the screen opened without the keyboard in its field";

        testsupport::KeysAtPace keys(&window);
        for (int i = 1; i <= 2; ++i) {
            keys.scan(QStringLiteral("6900000000028")); // 雪碧: no batch to choose
            // A code the field took is being looked up at once, under the
            // loading dialog; one that went nowhere left nothing to wait for.
            ASSERT_TRUE(!settled() || page->session().total() == Decimal(i)) << "scan " << i << " went nowhere";
            ASSERT_TRUE(waitUntil([&] { return settled() && page->session().total() == Decimal(i); }))
                << "scan " << i << " on top: " << window.navigator()->top()->metaObject()->className() << " "
                << ui_.ui.toasts.join(" | ").toStdString();
            EXPECT_EQ(QApplication::focusWidget(), page->goodsField()) << "after scan " << i;
        }
        EXPECT_EQ(page->session().lines().size(), 1u);
        backend::setRequestUi(&ui_.ui);
    }
}
