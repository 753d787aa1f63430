// The serial-number dialog on screen: a scanned number becomes a row,
// "确定" gives the line with its numbers, and closing strict goods without
// numbers gives nothing.
#include "TestSupport.h"
#include "goods/GoodsBindSnPage.h"
#include "kit/dialogs/ZeltoToast.h"
#include "kit/fields/ZeltoSearch.h"
#include "kit/nav/MainWindow.h"
#include "kit/nav/Navigator.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A shown and active window with a home page beneath the dialog. Activating it matters because Qt
// gives keyboard focus to widgets of the active window.
struct SnPageHost {
    kit::MainWindow window;
    SnPageHost()
    {
        window.navigator()->push(new QLabel("home"));
        window.resize(1200, 900);
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

// Enters a number as a scanner does, by typing it and pressing Return. It does not clear the field
// first, so it relies on the page emptying the field after each number. On return the replaced
// rows are gone and the rows can be counted.
void scanInto(goods::GoodsBindSnPage* page, const QString& text)
{
    kit::ZeltoTextField* field = page->searchBox()->field();
    field->setFocus();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    // The rows of the previous list go with deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A line of quantity 1; snenabled 1 marks strict goods and 2 goods that may go without numbers.
model::GoodsDetailDto snLine(long long snenabled)
{
    model::GoodsDetailDto line;
    line.ptypeId = QStringLiteral("500001");
    line.pFullName = QStringLiteral("可乐");
    line.unitQty = 1;
    line.snenabled = snenabled;
    return line;
}

} // namespace

// Uses a return bill, whose numbers are added without asking the back end, so no simulator is
// needed here.
TEST(GoodsBindSnPageTest, ScannedNumbersAreConfirmedIntoTheLine)
{
    SnPageHost host;
    auto* page = new goods::GoodsBindSnPage(snLine(1), {}, model::BillType::SaleBackBill, false);
    auto result = page->show(&host.window);
    // The events are run twice because the search field may get its focus only from work queued
    // during the first round.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(page->searchFocusNode()->hasFocus());

    scanInto(page, QStringLiteral("R1"));
    scanInto(page, QStringLiteral("R2"));
    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("snRow")).size(), 2);
    // Without an emptied field the second scan would have read R1R2.
    EXPECT_TRUE(page->searchBox()->field()->text().isEmpty());

    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("confirm")), Qt::LeftButton);
    ASSERT_TRUE(result.isReady());
    const auto line = testsupport::waitFor(result).value<model::GoodsDetailDto>();
    ASSERT_EQ(line.serialNoList.size(), 2u);
    EXPECT_EQ(line.serialNoList[1].snno, QStringLiteral("R2"));
    // The line came in with quantity 1; confirming two numbers raises it to 2.
    EXPECT_EQ(line.unitQty, core::Decimal(2));
}

// Escape closes the page without confirming. An invalid QVariant stands for no line, which keeps
// strict goods without numbers from being taken over.
TEST(GoodsBindSnPageTest, ClosingGivesTheLineUnlessStrictGoodsHaveNoNumbers)
{
    struct Case {
        const char* name;
        long long snenabled;
        bool lineBack;
    } const cases[] = {{"strict", 1, false}, {"loose", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh window, so nothing of the previous dialog can take the key press.
        SnPageHost host;
        auto* page = new goods::GoodsBindSnPage(snLine(c.snenabled), {}, model::BillType::SaleBackBill, false);
        auto result = page->show(&host.window);
        QApplication::processEvents();
        QTest::keyClick(page, Qt::Key_Escape);
        ASSERT_TRUE(result.isReady());
        EXPECT_EQ(testsupport::waitFor(result).isValid(), c.lineBack);
    }
}
