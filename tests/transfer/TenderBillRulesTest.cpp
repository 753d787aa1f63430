// The rules of the transfer and requisition bill without a window: the
// quantity limit, the checks before sending, the stepper and the bills built
// from the screen's lines.
#include "TransferFixture.h"
#include "transfer/TenderBillRules.h"

#include <gtest/gtest.h>

using core::Decimal;
using namespace transfer;
using transfertest::goodsLine;

// The limit is checked on the text made by quantityText, so the value goes through Decimal first
// and checkSysMax sees what the program would write, not what was typed.
TEST(TenderBillRules, QuantityLimitCountsCharactersBesidesThePoint)
{
    struct Case {
        const char* qty;
        bool passes;
    };
    // Eleven characters pass and twelve fail. "1234567890.12" has twelve digits once the point is
    // left out, so it fails, while "-1234567890" passes even with its sign counted, at eleven.
    // "123456789.5" has only ten digits.
    for (const Case& c : {Case{"12345678901", true}, Case{"123456789012", false}, Case{"1234567890.12", false},
                          Case{"-1234567890", true}, Case{"123456789.5", true}}) {
        const auto q = Decimal::parse(c.qty);
        ASSERT_TRUE(q.has_value()) << c.qty;
        EXPECT_EQ(checkSysMax(quantityText(*q)), c.passes) << c.qty;
    }
}

// checkBill reports the first failed check: the rights, then the lines, then the store. Screens
// show that one message, so changing the order changes what the cashier reads.
TEST(TenderBillRules, ChecksRunInOrderAndUnsetRightsRefuse)
{
    model::OtypeWithKtypeDTO store;
    store.ktypeId = QStringLiteral("600002");
    // Has no ktypeId. For a transfer this counts the same as no store at all, because the goods
    // would have no warehouse to go into.
    model::OtypeWithKtypeDTO storeWithoutWarehouse;
    const Lines one{goodsLine("500001", "510001", "1")};
    TenderBillRights all;
    all.orderCreate = all.transCreate = all.transSave = true;
    TenderBillRights noSave = all;
    noSave.transSave = false;

    struct Case {
        TenderBillType mode;
        TenderBillRights rights;
        Lines lines;
        std::optional<model::OtypeWithKtypeDTO> store;
        bool headOffice;
        const char* refusal;
    };
    const auto T = TenderBillType::StockBillApply;
    const auto R = TenderBillType::TenderBillApply;
    // The first and third rows fail more than one check at once, so the message proves which check
    // came first. The third has neither lines nor store and must ask for the lines.
    const Case cases[] = {
        {T, TenderBillRights{}, {}, std::nullopt, true, "没有库存调拨的权限！"}, // nothing stored: nothing granted
        {T, noSave, one, store, true, "没有库存保存过账的权限！"},
        {T, all, {}, std::nullopt, true, "请先添加调拨商品"},
        {T, all, one, std::nullopt, true, "请先选择入库门店"},
        {T, all, one, storeWithoutWarehouse, true, "请先选择入库门店"},
        {T, all, one, store, true, ""},
        {R, TenderBillRights{}, one, std::nullopt, true, "没有创建要货订单的权限！"},
        {R, all, {}, std::nullopt, true, "请先添加要货商品"},
        {R, all, one, std::nullopt, true, ""},
        {R, all, one, std::nullopt, false, "请先选择门店"}, // never sent to head office instead
        {R, all, one, store, false, ""},
    };
    // An empty answer means that the bill may be sent.
    for (const Case& c : cases)
        EXPECT_EQ(checkBill(c.mode, c.rights, c.lines, c.store, c.headOffice), QString::fromUtf8(c.refusal))
            << c.refusal;
}

TEST(TenderBillRules, TotalIsTheExactSum)
{
    // 1.5 + 2 is compared as Decimal, so a sum made through binary fractions could not pass by
    // rounding.
    EXPECT_EQ(totalQty({goodsLine("500001", "510001", "1.5"), goodsLine("500003", "510003", "2")}), Decimal::parseOr0("3.5"));
}

TEST(TenderBillRules, StepperClampsRemovesAndKeepsSerialNumbersWithTheQuantity)
{
    Lines lines{goodsLine("500001", "510001", "1"), goodsLine("500003", "510003", "3")};
    // The return value is the quantity now in force, not the one asked for: 500 is cut to the
    // maximum of 99.
    EXPECT_EQ(setLineQty(lines, 1, Decimal(500), Decimal(99)), Decimal(99));
    // Zero removes the line, so the later line moves from index 1 to index 0. An index held from
    // before this call no longer names the same line.
    EXPECT_EQ(setLineQty(lines, 0, Decimal(0), Decimal(99)), Decimal(0));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].ptypeId, "500003");

    auto sn = goodsLine("500001", "510001", "3");
    sn.snenabled = 1;
    for (const char* no : {"SN1", "SN2", "SN3"})
        sn.serialNoList.push_back(model::PtypeSerialNoDto::scanned(QString::fromLatin1(no), QString()));
    Lines bound{sn};
    // Going from 3 to 2 drops numbers from the end of the list: SN1 and SN2 stay, SN3 goes.
    EXPECT_EQ(setLineQty(bound, 0, Decimal(2), Decimal(99)), Decimal(2));
    ASSERT_EQ(bound[0].serialNoList.size(), 2u);
    EXPECT_EQ(bound[0].serialNoList.back().snno, "SN2");
    // More units than numbers would go out unnumbered.
    EXPECT_EQ(setLineQty(bound, 0, Decimal(5), Decimal(99)), Decimal(2));
    EXPECT_EQ(bound[0].unitQty, Decimal(2));
}

TEST(TenderBillRules, TransferBillCopiesEveryLineOutAndIn)
{
    Sender sender;
    sender.store.ktypeId = QStringLiteral("600001");
    sender.store.ktypeName = QStringLiteral("一店仓库");
    sender.store.otypeId = QStringLiteral("300001");
    sender.user.employeeId = QStringLiteral("200001");
    sender.user.user = QStringLiteral("张三");
    sender.user.userCode = QStringLiteral("U1");
    model::OtypeWithKtypeDTO to;
    to.ktypeId = QStringLiteral("600002");
    to.kfullname = QStringLiteral("二店仓库");
    model::GoodsBillDto tmpl;
    tmpl.number = QStringLiteral("DBD-1");
    Lines lines{goodsLine("500001", "510001", "2", "6")};
    // The memo and the vchtype are set here so that the test can see them replaced in the bill's
    // copies.
    lines[0].memo = QStringLiteral("keep");
    lines[0].vchtype = QStringLiteral("TransferOrder");

    const model::GoodsBillDto bill = buildTransferBill(tmpl, lines, sender, to);
    EXPECT_EQ(bill.number, "DBD-1");
    EXPECT_EQ(bill.createType, "INPUT");
    EXPECT_EQ(bill.postState, "PROCESS_COMPLETED");
    EXPECT_EQ(bill.billType, "goodsBill");
    EXPECT_EQ(bill.ktypeId2, "600002");
    // The sender's user has an employeeId, yet it must not be filled in as the salesman.
    EXPECT_FALSE(bill.etypeId.has_value()); // no salesman chosen
    ASSERT_EQ(bill.outDetail.size(), 1u);
    ASSERT_EQ(bill.inDetail.size(), 1u);
    // Each screen line becomes two lines, one going out and one coming in, with the same quantity
    // of 2 and the same rate of 6.
    for (const auto* l : {&bill.outDetail[0], &bill.inDetail[0]}) {
        EXPECT_EQ(l->vchcode, "0");
        EXPECT_FALSE(l->vchtype.has_value());
        EXPECT_EQ(l->memo, "");
        EXPECT_EQ(l->requestUnitQty, Decimal(2));
        EXPECT_EQ(l->unitRate, Decimal(6));
    }
    // The two copies differ in their warehouse: the sender's for the goods going out, the target's
    // for the goods coming in.
    EXPECT_EQ(bill.outDetail[0].ktypeId, "600001");
    EXPECT_EQ(bill.inDetail[0].kfullname, "二店仓库");
    EXPECT_EQ(lines[0].memo, "keep"); // the screen's lines stay as they were
}

TEST(TenderBillRules, OwnStoreIsNoTarget)
{
    std::vector<model::OtypeWithKtypeDTO> all(3);
    all[0].ktypeId = QStringLiteral("600001");
    all[1].ktypeId = QStringLiteral("600002");
    all[2].ofullname = QStringLiteral("无仓库");
    const auto others = otherStores(all, QStringLiteral("600001"));
    // Three stores less the own one leave two. The store without a ktypeId stays in the list; for
    // a transfer it is checkBill that turns it down.
    ASSERT_EQ(others.size(), 2u);
    EXPECT_EQ(others[0].ktypeId, "600002");
}
