#include "billquery/BillQueryPage.h"
#include "model/calls/BillModel.h"
#include "SimFixture.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using core::Json;
using namespace billquery;

namespace page_test {

class BillQueryPageTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        loginAs();
    }

    // Holds a sale of one line of `total` and gives its code.
    QString hold(const char* total)
    {
        model::GoodsBillDto bill;
        bill.vchtype = QStringLiteral("SaleBill");
        bill.businessType = QStringLiteral("SaleNormal");
        bill.payState = QStringLiteral("UnPay");
        bill.currencyBillTotal = QString::fromUtf8(total);
        model::GoodsDetailDto l;
        l.ptypeId = QStringLiteral("500001");
        l.pFullName = QStringLiteral("矿泉水");
        l.skuId = QStringLiteral("0");
        l.unitQty = core::Decimal(1);
        l.currencyPrice = *core::Decimal::parse(total);
        bill.outDetail.push_back(l);
        auto held = run(model::BillModel::saveGoodsBill(nullptr, bill, model::PaySaveBillEnum::COMMON));
        EXPECT_TRUE(held.ok());
        return held.ok() && held.value().resultDTO ? held.value().resultDTO->vchcode.value_or(QString()) : QString();
    }
};

TEST_F(BillQueryPageTest, HeldBillsAreShownAndTakenBack)
{
    const QString code = hold("8");
    ASSERT_FALSE(code.isEmpty());
    BillQueryPage page(OrderBillType::OrderSelling, true);
    page.ensureBuilt();
    ASSERT_TRUE(waitUntil([&] { return page.detail().shownVchcode() != QString(); }));
    const auto& rows = page.rows();
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.vchcode == code; });
    ASSERT_NE(it, rows.end());
    run(page.selectRow(static_cast<int>(it - rows.begin())));
    EXPECT_EQ(page.detail().bill().currencyBillTotal, "8.0");
    auto* table = page.findChild<QTableWidget*>(QStringLiteral("detailTable"));
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_TRUE(page.findChild<QLabel*>(QStringLiteral("detailInfo"))->text().contains(QStringLiteral("支付流水号：暂无")));

    ASSERT_TRUE(page.takeBackSelected());
    ASSERT_TRUE(page.takenBill().has_value());
    EXPECT_EQ(page.takenBill()->vchcode, code);
    EXPECT_EQ(page.takenBill()->outDetail.size(), 1u);
}

TEST_F(BillQueryPageTest, QueryWithoutViewRightsAsksNothing)
{
    ASSERT_TRUE(QCoro::waitFor(settings::SpTool::savePermission(
        Json{{"recordsheetSaleBillview", false}, {"recordsheetSaleBackBillview", false}})));
    sim().clearRequests();
    BillQueryPage page(OrderBillType::OrderSaled, false);
    page.ensureBuilt();
    run(page.reload());
    EXPECT_TRUE(page.rows().empty());
    EXPECT_TRUE(sim().requestsTo("/sale/shopsale/orderbill/getAllBillList").empty());
    EXPECT_TRUE(page.detail().isEmpty());
    EXPECT_FALSE(page.takeBackSelected());
}

} // namespace page_test
