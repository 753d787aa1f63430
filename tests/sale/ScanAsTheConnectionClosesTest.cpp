// A scan on the sale screen sent just as the back end closes the kept
// connection it goes out on (an idle close of the back end or a relay in
// front of it): the look-up is asked once more and the goods become a line,
// with nothing told to the cashier.
#include "SaleScreensFixture.h"

class ScanAsTheConnectionClosesTest : public SaleScreensFixture {
protected:
    size_t quantity() { return lines().empty() ? 0 : size_t(lines()[0].unitQty.toDouble()); }
    // A scan typed into the scan field; completes with a line grown or
    // with a word to the cashier.
    void scan()
    {
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == normal->scanField(); }));
        const size_t before = quantity();
        const qsizetype told = ui_.ui.toasts.size();
        QTest::keyClicks(normal->scanField(), kSprite);
        QTest::keyClick(normal->scanField(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return quantity() > before || ui_.ui.toasts.size() > told; }));
    }
};

TEST_F(ScanAsTheConnectionClosesTest, AScanSentAsItsConnectionClosesBecomesALine)
{
    openNormal();
    scan(); // the connection carries a request and is kept
    ASSERT_EQ(quantity(), 1u);
    const size_t asked = sent("selectPtypeAndCombo");
    ui_.ui.toasts.clear();

    sim().setFault("/sale/shopsale/bill/selectPtypeAndCombo", testsupport::closedAsSent());
    scan();
    EXPECT_EQ(sent("selectPtypeAndCombo"), asked + 2) << "the scan met no close, or was not asked once more";
    EXPECT_EQ(quantity(), 2u) << "the scanned goods did not become a line";
    EXPECT_TRUE(ui_.ui.toasts.isEmpty()) << ui_.ui.toasts.join(QLatin1Char('|')).toStdString();
}
