// Codes as they reach the real sale screen against the simulator: goods codes
// typed through an input method in full-width mode, and texts that are no
// customer's payment code shown to the payment-code dialog of quick scan pay
// and of the checkout's aggregated way.
#include "SaleScreensFixture.h"

#include "checkout/PayCodeDialog.h"
#include "model/pay/PayCode.h"

class TypedCodesTest : public SaleScreensFixture {
protected:
    // Typed key by key into what holds the keyboard, each key with the text
    // the input method gave it, then Enter.
    static void typeKeys(QWidget* into, const QString& text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, into, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(into, Qt::Key_Return);
        QApplication::processEvents();
    }
    checkout::ScannerDialog* openPayCodeDialog()
    {
        for (auto* d : window->findChildren<checkout::ScannerDialog*>())
            if (d->isVisible() && !d->isClosed())
                return d;
        return nullptr;
    }
    // The text shown to the open payment-code dialog is refused there: the
    // dialog stays, says so, and "取消" ends the wait with nothing sent.
    void refusedAtTheDialog(const QString& text)
    {
        ASSERT_TRUE(waitUntil([&] { return openPayCodeDialog() != nullptr; })) << "no payment-code dialog";
        checkout::ScannerDialog* dialog = openPayCodeDialog();
        QTest::keyClicks(dialog->monitor(), text);
        QTest::keyClick(dialog->monitor(), Qt::Key_Return);
        EXPECT_TRUE(toastShown(model::PayCode::kRefused));
        EXPECT_FALSE(dialog->isClosed());
        tap(dialog->cancelButton());
        EXPECT_TRUE(waitUntil([&] { return !openPayCodeDialog(); }));
        EXPECT_EQ(sent("payOrderAndSaveBill"), 0u);
        EXPECT_EQ(paidBills(), 0u);
        EXPECT_EQ(page->business().goodsBillDto.currencyBillTotal, "6"); // the bill as it was
    }
};

TEST_F(TypedCodesTest, FullWidthDigitsInTheScanFieldAreTheGoodsCode)
{
    openNormal();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == normal->scanField(); }));
    typeKeys(normal->scanField(), QStringLiteral("６９０００００００００２８"));
    ASSERT_TRUE(waitUntil([&] { return !lines().empty(); })) << "the full-width code found nothing";
    EXPECT_EQ(lines()[0].fullbarcode, kSprite);
}

TEST_F(TypedCodesTest, QuickScanPaySendsNothingForATextThatIsNoPaymentCode)
{
    openNormal();
    ringUp();
    altKey(Qt::Key_F);
    refusedAtTheDialog(QStringLiteral("'; DROP TABLE goods;--"));
}

TEST_F(TypedCodesTest, TheCheckoutSendsNothingForATextThatIsNoPaymentCode)
{
    openNormal();
    ringUp();
    tap(normal->totalButton());
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->rules().paymentList[1].isSelected); // the aggregated way
    tap(dialog->panel()->keypad()->key(QStringLiteral("确定")));
    refusedAtTheDialog(QStringLiteral("6228"));
}
