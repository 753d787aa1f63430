// Shipping a requisition through the simulator: the check and generation,
// a refused check, the line editor's rule and the bill saved.
#include "TransferFixture.h"
#include "model/calls/BillModel.h"
#include "model/calls/BillModelOther.h"
#include "transfer/TransferLists.h"
#include "transfer/TransferShip.h"

#include <gtest/gtest.h>

using core::Decimal;
using core::Json;
using namespace transfer;
using transfertest::goodsLine;

TEST(TransferShipRules, QuantityKeepsToSerialNumbersAndTheLoadedQuantity)
{
    struct Case {
        const char* typed;
        std::size_t serials;
        const char* max;
        const char* qty;
        QString toast;
    };
    // Typed text is held between the serial numbers and the loaded quantity: 8 against 5 becomes 5
    // without a word, an empty field counts as 0, and 2 with three serial numbers rises to 3 with
    // a toast. A loaded quantity below zero gives 0, never a negative one.
    const Case cases[] = {
        {"8", 0, "5", "5", QString()}, {"", 0, "5", "0", QString()}, {"2", 3, "5", "3", kBelowSerials},
        {"4.5", 0, "5", "4.5", QString()},
        {"9", 0, "0", "0", QString()}, // loaded with nothing: nothing to ship
        {"1", 0, "-2", "0", QString()},
    };
    for (const Case& c : cases) {
        const ShipQty q = shipQtyChange(QString::fromLatin1(c.typed), c.serials, Decimal::parseOr0(c.max));
        EXPECT_EQ(q.qty, Decimal::parseOr0(c.qty)) << c.typed;
        EXPECT_EQ(q.toast, c.toast) << c.typed;
    }
}

TEST(TransferShipRules, LinesAtZeroLeaveAndInLinesFollowTheirOutLines)
{
    model::GoodsBillDto bill;
    bill.ktypeId2 = QStringLiteral("600001");
    auto a = goodsLine("500001", "510001", "0");
    auto b = goodsLine("500003", "510003", "4");
    b.batchNo = QStringLiteral("B7");
    b.serialNoList.push_back(model::PtypeSerialNoDto::scanned(QStringLiteral("SN9"), QString()));
    bill.outDetail = {a, b};
    // The second in line starts at 9 with no batch or serial number, so the 4, B7 and SN9 found on
    // it afterwards can only have come from its out line. The line at 0 has to go from both sides.
    bill.inDetail = {a, goodsLine("500003", "510003", "9")};
    const auto saved = shipBill(bill);
    ASSERT_TRUE(std::holds_alternative<model::GoodsBillDto>(saved));
    const auto& s = std::get<model::GoodsBillDto>(saved);
    ASSERT_EQ(s.outDetail.size(), 1u);
    ASSERT_EQ(s.inDetail.size(), 1u);
    EXPECT_EQ(s.inDetail[0].unitQty, Decimal(4));
    EXPECT_EQ(s.inDetail[0].batchNo, "B7");
    EXPECT_EQ(s.inDetail[0].serialNoList.size(), 1u);
    EXPECT_EQ(s.postState, "PROCESS_COMPLETED");

    // An out line without its in line gets one into the receiving warehouse.
    bill.inDetail = {a};
    const auto filled = shipBill(bill);
    // at() throws if the in line was not made, where an index on an empty vector would be
    // undefined.
    EXPECT_EQ(std::get<model::GoodsBillDto>(filled).inDetail.at(0).ktypeId, "600001");

    // Index 1 is still the line of 4: shipBill works on its own result and leaves the caller's
    // bill as it was, the line at 0 included. With both lines at 0 it returns a text instead of a
    // bill.
    bill.outDetail[1].unitQty = Decimal(0);
    EXPECT_EQ(std::get<QString>(shipBill(bill)), kNoGoods);
}

// Plays the supplying store through the whole shipment and keeps the toasts of the check in a list
// apart from those of the bill screen's scripted dialogs.
class TransferShipTest : public transfertest::TransferSimTest {
protected:
    void SetUp() override
    {
        // Has to come first: the base stores shop one, and the save below replaces it. The other
        // way round the tests would run as warehouse 600001.
        TransferSimTest::SetUp();
        settings::StoreInfo supplier; // the store asked for the goods
        supplier.otypeId = QStringLiteral("300002");
        supplier.ktypeId = QStringLiteral("600002");
        supplier.ktypeName = QStringLiteral("二店仓库");
        ASSERT_TRUE(run(settings::SpTool::saveStoreInfo(supplier)));
    }
    // Loads the order anew at each call, so a test sees the state after its own shipment. A
    // function that returns a value cannot use ASSERT, so a failed load is recorded and an empty
    // order returned.
    model::OrderBillDTO order(const char* vchcode)
    {
        model::BillLoadRequest r;
        r.vchcode = QString::fromLatin1(vchcode);
        r.vchtype = QStringLiteral("TransferOrder");
        r.show = true;
        auto got = run(model::BillModelOther::getOrderBill(nullptr, r));
        EXPECT_TRUE(got.ok() && got.value().has_value());
        return got.ok() && got.value() ? *got.value() : model::OrderBillDTO();
    }
    // What shipping needs here: with an empty PermissionDto transferToShip refuses with
    // kNoTransitRight, and the second right is for the ship button.
    settings::PermissionDto rights()
    {
        settings::PermissionDto p;
        p.analysiscloudouterInventorytransOnwayview = true;
        p.shopsaletransferOrdersend = true;
        return p;
    }
    QStringList toasts;
    std::function<void(const QString&)> toast = [this](const QString& t) { toasts << t; };
    transfertest::ScriptedBillUi ui;
};

TEST_F(TransferShipTest, ShippedRequisitionLowersTheSupplierAndCannotShipTwice)
{
    EXPECT_FALSE(run(transferToShip(nullptr, order("880002"), settings::PermissionDto{}, toast)).has_value());
    EXPECT_EQ(toasts, QStringList{kNoTransitRight});
    // The missing right is noticed before anything is sent, so the back end sees no check at all.
    EXPECT_EQ(sentTo("shopsale/orderbill/checkBillByDetail"), 0u);

    const model::OrderBillDTO o = order("880002");
    EXPECT_TRUE(requisitionButtons(o, rights(), QStringLiteral("600002")).ship);
    const auto code = run(transferToShip(nullptr, o, rights(), toast));
    ASSERT_TRUE(code.has_value());
    const Json check = lastBody("shopsale/orderbill/checkBillByDetail");
    EXPECT_EQ(check["detailIdList"], Json::array({"882001"}));
    // The check asks for the line's full 48; shipping fewer is decided later, on the generated
    // bill.
    EXPECT_EQ(check["newDetailList"][0]["selectQty"], 48);
    EXPECT_EQ(check["createVchtype"], "GoodsTrans");
    EXPECT_EQ(check["batch"], false);
    EXPECT_EQ(check["customType"], 1);
    // The bill must be generated from the same detail ids that were checked.
    EXPECT_EQ(lastBody("shopsale/orderbill/selectDetailCreateBill")["detailIdList"], check["detailIdList"]);

    auto loaded = run(model::BillModel::getGoodsBill(nullptr, *code, QStringLiteral("GoodsTrans"), QStringLiteral("GoodsTrans")));
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->outDetail.size(), 1u);
    // The loaded quantity is read as the upper limit before the result overwrites it. 40 is within
    // it and there are no serial numbers, so it stays as typed.
    loaded->outDetail[0].unitQty = shipQtyChange(QStringLiteral("40"), 0, loaded->outDetail[0].unitQty).qty;
    const auto bill = shipBill(*loaded);
    ASSERT_TRUE(std::holds_alternative<model::GoodsBillDto>(bill));
    std::vector<Lines> lowered;
    EXPECT_TRUE(run(saveTransfer(nullptr, std::get<model::GoodsBillDto>(bill), ui,
                                 [&](const Lines& out) { lowered.push_back(out); })));
    ASSERT_EQ(lowered.size(), 1u);
    EXPECT_EQ(lowered[0][0].unitQty, Decimal(40));
    // Warehouse 600002 began with 96 of these goods, so 56 remain; the shipment is taken from the
    // supplier's stock.
    EXPECT_EQ(simStock("600002", "500003", "510003"), 96.0 - 40);

    // Loaded again because o still holds the state from before the shipment, with which the button
    // would be offered.
    const model::OrderBillDTO shipped = order("880002");
    EXPECT_FALSE(requisitionButtons(shipped, rights(), QStringLiteral("600002")).ship);
    // Asked again anyway: the back end refuses the check, the refusal is
    // shown and no bill is opened.
    EXPECT_FALSE(run(transferToShip(nullptr, shipped, rights(), toast)).has_value());
    EXPECT_EQ(toasts.back(), "订单已完成，不能再次发货");
    // Still the one request of the first shipment.
    EXPECT_EQ(sentTo("shopsale/orderbill/selectDetailCreateBill"), 1u);
}
