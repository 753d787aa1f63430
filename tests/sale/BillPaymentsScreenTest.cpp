// The save guard on the real sale screen against the simulator: a line that
// lands on the bill behind the open checkout (as a late goods answer did)
// makes the checkout's "确定" post nothing; the cashier reads why over the
// checkout, which stays open, and the bill keeps its lines. Reopened, the
// checkout counts the bill as it now is and it is booked whole.
#include "SaleScreenFixture.h"

#include "kit/dialogs/ZeltoToast.h"
#include "pricing/lines/LineKinds.h"
#include "sale/BillPayments.h"

#include <QPointer>
#include <gtest/gtest.h>

using core::Decimal;

class BillPaymentsScreenTest : public SaleScreenTest {
protected:
    size_t saves() { return sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").size(); }
};

TEST_F(BillPaymentsScreenTest, ALineLandingBehindTheCheckoutStopsItsSave)
{
    ASSERT_NO_FATAL_FAILURE(scan(QStringLiteral("6900000000059"))); // 纯棉T恤, 59.00
    tapOnce(page->totalButton());
    QPointer<checkout::CheckoutDialog> dialog = checkoutShown();
    ASSERT_FALSE(dialog.isNull());

    // A line planted on the bill the checkout takes money for, as a fault
    // that slipped past every other guard would leave it.
    auto& bill = dialog->rules().bill();
    model::GoodsDetailDto late = bill.outDetail.front();
    late.unitQty = Decimal(1);
    bill.outDetail.push_back(late);
    pricing::BillTool::reCalcStatistic(bill, model::BillType::SaleBill);
    const QString total = bill.currencyBillTotal;

    payCash(dialog, "59");
    EXPECT_TRUE(toastShown(sale::BillPayments::mismatchText(Decimal(59), Decimal::parseOr0(total))));
    QTest::qWait(300);
    EXPECT_EQ(saves(), 0u) << "the bill was posted";
    ASSERT_FALSE(dialog.isNull()) << "the checkout closed";
    EXPECT_EQ(checkoutShown(), dialog.data());
    EXPECT_EQ(dialog->rules().bill().outDetail.size(), 2u) << "the bill lost its lines";

    // Closed and opened again, the checkout takes the bill as it is now.
    window->navigator()->pop();
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
    tapOnce(page->totalButton());
    dialog = checkoutShown();
    ASSERT_FALSE(dialog.isNull());
    payCash(dialog, "1000");
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the checkout";
    ASSERT_EQ(saves(), 1u);
    const core::Json saved = testsupport::lastRequestTo(sim(), "/sale/shopsale/bill/submitGoodsBill").json()["goodsBill"];
    EXPECT_EQ(Decimal::parseOr0(QString::fromStdString(saved["currencyBillTotal"].get<std::string>())),
              Decimal::parseOr0(total));
    ASSERT_EQ(saved["payment"].size(), 1u);
    EXPECT_EQ(Decimal::parseOr0(QString::fromStdString(saved["payment"][0]["currencyAtypeTotal"].get<std::string>())),
              Decimal::parseOr0(total));
}
