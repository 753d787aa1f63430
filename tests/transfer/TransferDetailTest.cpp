// The transfer detail over the simulator: loading, the receivable rule,
// receipts that complete or only part the bill, and a refused receipt.
#include "TransferFixture.h"
#include "transfer/TenderDetail.h"
#include "transfer/TenderReceipt.h"
#include "transfer/TransferColumns.h"

#include <gtest/gtest.h>

using core::Decimal;
using namespace transfer;

// A time marked Z is turned into local time before its day is taken, while one without a zone
// keeps its day. Text that is no date gives an empty string.
TEST(TenderDetailRules, DatesShownAsLocalDays)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // 18:30 UTC falls on the next day only where local time is at least five and a half hours
    // ahead; at UTC+8 it is 02:30 on the 6th.
    for (const Case& c : {Case{"2024-03-05T18:30:00Z", "2024-03-06"}, Case{"2024-03-05 10:00:00", "2024-03-05"},
                          Case{"2024-03-05", "2024-03-05"}, Case{"not a date", ""}, Case{"", ""}})
        EXPECT_EQ(parseDate(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(TenderDetailRules, TotalIsExactAndLeavesComboDetailsOut)
{
    auto a = transfertest::goodsLine("500001", "510001", "2.7");
    auto b = transfertest::goodsLine("500003", "510003", "3");
    auto comboDetail = transfertest::goodsLine("500002", "510002", "9");
    // A set comboRowParId marks the line as part of a combo. Its 9 stays out of the total: 2.7 + 3
    // = 5.7.
    comboDetail.comboRowParId = QStringLiteral("77");
    EXPECT_EQ(countText({a, b, comboDetail}), "总数量:5.7");
}

// The detail reaches the local stock, the printer, the messages and the list through callbacks.
// The fixture puts recorders in their place, so a test can tell which of them a receipt set off.
class TenderDetailTest : public transfertest::TransferSimTest {
protected:
    // Makes a new detail but does not empty the recorders, which go on collecting over the whole
    // test.
    void open()
    {
        detail = std::make_unique<TenderDetail>();
        detail->raiseLocalStock = [this](const std::vector<model::GoodsDetailDto>& in) { raised.push_back(in); };
        detail->printBill = [this](const model::GoodsBillDto& b) { printed << b.vchcode.value_or(QString()); };
        detail->toastError = [this](const QString& t) { toasts << t; };
        detail->onChanged = [this] { ++listReloads; };
    }
    std::unique_ptr<TenderDetail> detail;
    std::vector<std::vector<model::GoodsDetailDto>> raised;
    QStringList printed, toasts;
    int listReloads = 0;
};

TEST_F(TenderDetailTest, ReceivableOnlyIntoTheOwnWarehouseWithTheRight)
{
    grant({"shopsaletenderManageconfirm"});
    open();
    run(detail->load(QStringLiteral("890501")));
    EXPECT_EQ(detail->bill().postState, "STOCK_INOUT_PART");
    EXPECT_TRUE(detail->enableReceive());
    EXPECT_FALSE(detail->mayPrint());
    // An existing bill is asked for with customType 0, whereas the template for a new transfer
    // uses 1.
    EXPECT_EQ(lastBody("shopsale/bill/getGoodsBill")["customType"], 0);

    // The same detail takes a second bill, and the right is still granted; it is the direction of
    // the transfer alone that rules out receiving.
    run(detail->load(QStringLiteral("890502"))); // out of this store
    EXPECT_FALSE(detail->isReceive());
    EXPECT_FALSE(detail->enableReceive());

    // The bill that could be received above is opened again without the right, and now cannot be.
    grant({});
    open();
    run(detail->load(QStringLiteral("890501")));
    EXPECT_FALSE(detail->enableReceive());
    // Loading without a number leaves the detail empty, even though a bill was shown before.
    run(detail->load(std::nullopt));
    EXPECT_TRUE(detail->isEmpty());
}

TEST_F(TenderDetailTest, PartAndFullReceiptsRaiseStockPrintAndTellTheList)
{
    grant({"shopsaletenderManageconfirm", "shopsaletenderManageautoPrint"});
    TenderManageConfig config;
    config.autoPrint = true;
    // The setting is saved before the detail is opened and used.
    ASSERT_TRUE(run(config.save()));
    open();
    run(detail->load(QStringLiteral("890501")));
    const double before = simStock("600001", "500003", "510003");

    TenderReceipt part(detail->bill(), false);
    // One of the three pending units is received, which leaves the 2 checked below.
    part.typeQty(0, "1");
    run(detail->confirm(*part.request()));
    EXPECT_EQ(printed, QStringList{"890501"});
    EXPECT_EQ(listReloads, 0); // still partly on its way
    ASSERT_EQ(raised.size(), 1u);
    // The local stock is raised by what was received, not by the quantity of the bill's line.
    EXPECT_EQ(raised[0][0].unitQty, Decimal(1));
    EXPECT_EQ(simStock("600001", "500003", "510003"), before + 1);
    EXPECT_EQ(TenderReceipt::pendingQty(detail->bill().outDetail[0]), Decimal(2)); // reloaded

    // A new receipt is needed after each confirmation: the first was built when 3 were still
    // pending, and confirm has since reloaded the bill.
    TenderReceipt rest(detail->bill(), false);
    rest.typeQty(0, "2");
    rest.chooseSerials(1, rest.offeredSerials(1));
    rest.typeQty(2, "1");
    run(detail->confirm(*rest.request()));
    // The list is told only now, when the last open lines came in and the bill was completed.
    EXPECT_EQ(listReloads, 1);
    EXPECT_EQ(detail->bill().postState, "STOCK_INOUT_COMPLETED");
    EXPECT_FALSE(detail->enableReceive());
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[1].size(), 3u);
    EXPECT_EQ(simStock("600001", "500002", "510002"), 80.0 + 12); // one case of twelve
}

TEST_F(TenderDetailTest, RefusedReceiptIsNoSuccess)
{
    grant({"shopsaletenderManageconfirm", "shopsaletenderManageautoPrint"});
    TenderManageConfig config;
    config.autoPrint = true;
    ASSERT_TRUE(run(config.save()));
    open();
    run(detail->load(QStringLiteral("890501")));
    // CONFIRM is treated as a refusal here just like ERROR: no question is asked and nothing is
    // sent again.
    for (const char* type : {"ERROR", "CONFIRM"}) {
        backendsim::Fault f;
        f.status = 200;
        // Status and outer code both look like success, and an intPostState is there as well. Only
        // resultType may decide, or goods that never came in would be printed and added to the
        // stock.
        f.body = std::string(R"({"code":200,"message":"成功","data":{"resultType":")") + type
            + R"(","intPostState":600,"exceptionInfo":[{"message":"库存已关账"}]}})";
        // The fault answers a single request, so each round sets its own.
        f.times = 1;
        sim().setFault("/sale/shopsale/bill/goodsTrans/in", f);
        TenderReceipt r(detail->bill(), false);
        r.typeQty(0, "1");
        run(detail->confirm(*r.request()));
    }
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(listReloads, 0);
    // The text shown is the one in exceptionInfo, once for each refusal.
    EXPECT_EQ(toasts, (QStringList{"库存已关账", "库存已关账"}));
    // One load at the start and one after each of the two refusals make three.
    EXPECT_EQ(sentTo("shopsale/bill/getGoodsBill"), 3u); // reloaded after each
}
