// A whole sale on the normal sale screen against the simulator: three codes
// scanned into the scan field, the checkout opened from the screen, cash 100
// typed and confirmed; the simulator holds the bill with its lines and
// payment, the drawer opened, and the screen shows a new empty bill. The same
// sale offline lands in the offline bill store.
#include "SaleScreenFixture.h"

#include "backend/OfflineMode.h"
#include "backendsim/Store.h"
#include "localdb/BillDBManager.h"

#include <gtest/gtest.h>

using core::Decimal;

namespace {

const QString kSpriteCode = QStringLiteral("6900000000028"); // 3.00 a bottle
const QString kShirtCode = QStringLiteral("6900000000059"); // 59.00

} // namespace

class FirstSaleTest : public SaleScreenTest {
protected:
    void ringUp()
    {
        scan(kSpriteCode);
        scan(kShirtCode);
        scan(kSpriteCode);
        ASSERT_EQ(lines().size(), 2u);
        EXPECT_EQ(page->business().goodsBillDto.currencyBillTotal, "65");
    }
};

TEST_F(FirstSaleTest, ThreeScannedCodesPaidInCash)
{
    ringUp();
    page->doSubmit();
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    payCash(dialog, "100");
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the checkout";

    const auto saves = sim().requestsTo("/sale/shopsale/bill/submitGoodsBill");
    ASSERT_EQ(saves.size(), 1u);
    const std::string vchcode = saves[0].json()["goodsBill"]["vchcode"].get<std::string>();
    core::Json head, details, payments;
    sim().withStore([&](backendsim::Store& s) {
        head = s.query("SELECT pay_state, head FROM sim_bill WHERE vchcode = ?", {vchcode});
        details = s.query("SELECT ptype_id, unit_qty, currency_total FROM sim_bill_detail WHERE vchcode = ? AND side = "
                          "'outDetail' ORDER BY row_no",
                          {vchcode});
        payments = s.query("SELECT payway_id, payway_type, amount FROM sim_bill_payment WHERE vchcode = ? ORDER BY row_no",
                           {vchcode});
    });
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(head[0]["pay_state"], "Paied");
    const core::Json savedHead = core::Json::parse(head[0]["head"].get<std::string>());
    EXPECT_EQ(savedHead["pettyCash"], "35");
    EXPECT_EQ(savedHead["currencyBillTotal"], "65");
    // The lines as rung up: two sprites at 3.00, one T-shirt at 59.00.
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(details[0]["unit_qty"], "2");
    EXPECT_EQ(Decimal::parseOr0(details[0]["currency_total"].get<std::string>()), Decimal(6));
    EXPECT_EQ(details[1]["unit_qty"], "1");
    EXPECT_EQ(Decimal::parseOr0(details[1]["currency_total"].get<std::string>()), Decimal(59));
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0]["payway_id"], "P1");
    EXPECT_EQ(payments[0]["amount"], "65");
    const core::Json saveBody = saves[0].json();
    const core::Json& box = saveBody["goodsBill"]["cashBoxPayment"];
    EXPECT_EQ(box["amount"].get<double>(), 65.0);
    EXPECT_EQ(box["paymentType"], 2);

    EXPECT_EQ(drawerAfterSaves, std::vector<size_t>{1});
    EXPECT_NE(page->business().goodsBillDto.vchcode.value_or(QString()), QString::fromStdString(vchcode));
    EXPECT_EQ(settings::SpTool::getLastVchCode(), QString::fromStdString(vchcode));
}

TEST_F(FirstSaleTest, TheSameSaleOfflineLandsInTheOfflineStore)
{
    ringUp();
    backend::OfflineMode::setOffline(true);
    page->doSubmit();
    checkout::CheckoutDialog* dialog = checkoutShown();
    ASSERT_NE(dialog, nullptr);
    payCash(dialog, "100");
    ASSERT_TRUE(waitUntil([&] { return lines().empty(); })) << "no new bill after the offline save";

    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/bill/submitGoodsBill").empty());
    QSqlDatabase db = localdb::DatabaseHelper::instance().database(QStringLiteral("100001"));
    const auto kept = localdb::BillDBManager::selectSaleBill(db, QStringLiteral("100001"));
    ASSERT_TRUE(kept.ok());
    ASSERT_EQ(kept.value().size(), 1u);
    const model::GoodsBillDto& stored = kept.value()[0];
    EXPECT_EQ(stored.payState, QStringLiteral("Paied"));
    EXPECT_EQ(stored.pettyCash, "35");
    ASSERT_EQ(stored.outDetail.size(), 2u);
    ASSERT_EQ(stored.payment.size(), 1u);
    EXPECT_EQ(stored.payment[0].currencyAtypeTotal, "65");
    // It survives the database being closed and opened again (a restart).
    localdb::DatabaseHelper::instance().close();
    QSqlDatabase again = localdb::DatabaseHelper::instance().database(QStringLiteral("100001"));
    const auto reread = localdb::BillDBManager::selectSaleBill(again, QStringLiteral("100001"));
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(reread.value().size(), 1u);
}
