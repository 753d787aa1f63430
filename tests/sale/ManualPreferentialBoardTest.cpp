// "总额优惠" on the normal sale screen against the simulator, with keys and
// taps as the window system delivers them: the amount typed on the keyboard
// reaches the board's field; a tap on "收银" behind the open board neither
// closes it nor opens the checkout; once confirmed, the checkout asks the
// bill less the amount, and the simulator books that.
#include "BookedBill.h"
#include "SaleScreenFixture.h"
#include "WindowInput.h"

#include "checkout/AmountDialog.h"
#include "kit/hotkeys/ScanDetector.h"
#include "sale/BillActions.h"

#include <gtest/gtest.h>

using core::Decimal;

namespace {

const QString kBoardShirt = QStringLiteral("6900000000059"); // 纯棉T恤, 59.00

} // namespace

class ManualPreferentialBoardTest : public SaleScreenTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SaleScreenTest::SetUp());
        ASSERT_TRUE(run(settings::SpTool::savePermission(core::Json{
            {"recordsheetSaleBillcreate", true}, {"shopsalesalesettingeditOrderPreferential", true}})));
    }
    checkout::InputBoardPage* board() const
    {
        return qobject_cast<checkout::InputBoardPage*>(window->navigator()->top());
    }
    // Keys as the keyboard sends them, to whatever holds the focus.
    void typeKeys(const char* keys)
    {
        for (const char* k = keys; *k; ++k)
            QTest::keyClick(window->windowHandle(), *k);
        QApplication::processEvents();
        // Keys this fast could begin a scanner's code, which the amount
        // refuses: they are held until they cannot, one key gap at most.
        EXPECT_TRUE(QTest::qWaitFor([] { return kit::ScanDetector::heldKeys() == 0; }, 2000));
    }
};

TEST_F(ManualPreferentialBoardTest, TheKeyboardTypesTheAmountAndATapOnTheCheckoutBehindTheBoardKeepsIt)
{
    scan(kBoardShirt);
    ASSERT_FALSE(HasFatalFailure());
    // The screen was rebuilt for its first line: its buttons now.
    ASSERT_TRUE(waitUntil([&] { return page->manualPreferentialButton() && page->manualPreferentialButton()->isVisible(); }));
    testsupport::ClickSequence(page->manualPreferentialButton()).click();
    ASSERT_TRUE(waitUntil([&] { return board() != nullptr; })) << "no board";
    QPointer<checkout::InputBoardPage> open = board();
    EXPECT_EQ(open->field()->text(), QStringLiteral("0"));

    typeKeys("2");
    EXPECT_EQ(open->field()->text(), QStringLiteral("2")) << "the keyboard did not reach the amount";

    // "收银" behind the board: the tap reaches neither the checkout nor the
    // board's closing; what was typed stays.
    const size_t saves = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size();
    testsupport::ClickSequence(page->totalButton()).click();
    QTest::qWait(100);
    QApplication::processEvents();
    ASSERT_TRUE(open) << "the tap closed the board";
    EXPECT_EQ(window->navigator()->top(), open.data());
    EXPECT_EQ(open->field()->text(), QStringLiteral("2"));
    EXPECT_TRUE(window->findChildren<checkout::CheckoutDialog*>().isEmpty()) << "the checkout opened under the board";
    EXPECT_EQ(page->billActions().manualPreferentialText(), QStringLiteral("0"));

    // More keys go on where the cashier left off.
    typeKeys(".5");
    EXPECT_EQ(open->field()->text(), QStringLiteral("2.5"));

    testsupport::ClickSequence(open->confirmButton()).click();
    ASSERT_TRUE(waitUntil([&] { return window->navigator()->top() == page; }));
    EXPECT_EQ(page->billActions().manualPreferentialText(), QStringLiteral("2.5"));

    testsupport::ClickSequence(page->totalButton()).click();
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    payCash(dialog, "56.5");
    ASSERT_TRUE(waitUntil([&] { return sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size() == saves + 1; }));
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the save";
    const testsupport::BookedBill booked = testsupport::lastBookedBill(sim());
    EXPECT_EQ(booked.total, Decimal::parseOr0("56.5"));
    EXPECT_EQ(booked.paid(), Decimal::parseOr0("56.5"));
    EXPECT_EQ(booked.quantityOf(QStringLiteral("500005")), Decimal(1)) << "the shirt, once";
}
