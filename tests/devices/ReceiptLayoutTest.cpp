/*
 * Checks the print items ReceiptLayout makes of a bill: the goods rows, the title lines, the
 * footer lines and the whole receipt put together from them. A test takes a bill from the fixture,
 * switches print fields on through fieldsOn or through a till's templates, and compares the text
 * that describe gives for the items. The goods and title builders answer directly, while the
 * footer and the whole receipt are coroutines run to their end by testsupport::waitFor. In the
 * expected texts a row stands in square brackets with its cells parted by bars, and the number
 * after @ is the cell's share of the row.
 */
#include "TestSupport.h"
#include "ReceiptFixture.h"

#include "model/order/OrderBillDTO.h"

#include <QCoro/QCoroTask>

using namespace receiptfixture;
using devices::PrintAlignEnum;
using devices::PrintFieldMap;
using devices::ReceiptLayout;
using Texts = std::vector<std::string>;

namespace {

// The goods header while RETAIL_PRICE is off: four cells of one share each. The sums label of such
// a block takes 2 shares, which puts the two sums under the quantity and amount columns.
const std::string kHeader4 = "[<B>商品@1 | <C,B>现价@1 | <C,B>数量@1 | <R,B>金额@1]";

// Runs the whole composition for one bill. A null context means that no screen is tied to the
// printing.
PrintItems composeReceipt(const model::AbstractBillDto& bill, const Till& till, bool preview = false,
                   QObject* context = nullptr)
{
    // Held in a local that outlives the wait, so the coroutine can still reach the sources after a
    // suspension.
    const auto sources = till.sources();
    return testsupport::waitFor(ReceiptLayout::_buildBillPrintData(context, bill, preview, sources));
}

// Runs the footer builder alone. The lines are passed apart from the bill, so a test can hand over
// the out side, the in side or none at all.
PrintItems footerOf(const model::AbstractBillDto& bill, const std::vector<GoodsDetailDto>& lines,
                  const PrintFieldMap& fields, const Till& till = {})
{
    const auto sources = till.sources();
    return testsupport::waitFor(ReceiptLayout::_buildFooterPrintData(nullptr, bill, lines, fields, sources));
}

} // namespace

using ReceiptGoods = ReceiptTest;
using ReceiptTitle = ReceiptTest;
using ReceiptFooter = ReceiptTest;
using ReceiptComposition = ReceiptTest;

// Each goods line gives two items, its name and then a row whose first cell is blank. Row amounts
// keep two places (6.00 and 35.00), while the sums row drops trailing zeros: 2 + 1 = 3 and 6 + 35
// = 41.
TEST_F(ReceiptGoods, BlockOfPlainLines)
{
    EXPECT_EQ(describe(ReceiptLayout::getGoodsDetail(plainSale().outDetail, fieldsOn({}))),
              (Texts{kHeader4, "可乐(500ml)", "[<B> @1 | <C,B> 3@1 | <C,B> 2瓶@1 | <R,B> 6.00@1]", "大米",
                     "[<B> @1 | <C,B> 35@1 | <C,B> 1袋@1 | <R,B> 35.00@1]", "-----", "[合计@2 | <C>3@1 | <C>41@1]",
                     " "}));
}

TEST_F(ReceiptGoods, RetailPriceColumnWidensTheRowsAndTheSumLabel)
{
    const auto cola = plainSale().outDetail.front();
    const Texts block = describe(ReceiptLayout::getGoodsDetail({cola}, fieldsOn({"RETAIL_PRICE"})));
    EXPECT_EQ(block.front(), "[<B>商品@1 | <C,B>零售价@1.2 | <C,B>现价@1 | <C,B>数量@1 | <R,B>金额@1]");
    // With a single line the block is header 0, name 1, row 2, rule 3 and sums 4.
    EXPECT_EQ(block[2], "[<B> @1 | <C,B> 3.5@1.2 | <C,B> 3@1 | <C,B> 2瓶@1 | <R,B> 6.00@1]");
    EXPECT_EQ(block[4], "[合计@3.2 | <C>2@1 | <C>6@1]");
}

// pTypeCode is the main switch: without it the other two have no effect and the cell holds one
// blank. With it the user code is the default, and the barcode prints only when pTypeSkuCode is on
// and pTypUserCode is off.
TEST_F(ReceiptGoods, CodeCellFollowsTheCodeSwitches)
{
    GoodsDetailDto l = line("可乐", "1", "3");
    l.pUserCode = QStringLiteral("KL500");
    l.fullbarcode = QStringLiteral("6901234567890");
    struct Case {
        std::initializer_list<const char*> on;
        const char* code;
    } cases[] = {
        {{}, " "},
        {{"pTypUserCode", "pTypeSkuCode"}, " "},
        {{"pTypeCode"}, "KL500"},
        {{"pTypeCode", "pTypUserCode"}, "KL500"},
        {{"pTypeCode", "pTypeSkuCode"}, "6901234567890"},
        {{"pTypeCode", "pTypUserCode", "pTypeSkuCode"}, "KL500"},
    };
    for (const Case& c : cases) {
        const PrintDataDto row = ReceiptLayout::buildDetailContent(l, fieldsOn(c.on));
        EXPECT_EQ(row.data->front().content.toStdString(), c.code) << describe(row);
    }
    // A line without a user code gives an empty cell, unlike the single blank of the switched-off
    // case.
    l.pUserCode.reset();
    EXPECT_EQ(ReceiptLayout::buildDetailContent(l, fieldsOn({"pTypeCode"})).data->front().content, QString());
}

// The price is worked back from the amount: the gift share's size is added, the result is rounded
// to cents, and only then divided by the quantity. So 8 with a share of -2 gives 10.00 / 2 = 5,
// and 10.005 becomes 10.01, whose third is 3.3367 and not 3.335. A quantity of 0 prints the price
// 0 instead of dividing.
TEST_F(ReceiptGoods, PriceAndAmountCells)
{
    struct Case {
        const char* qty;
        const char* amount;
        const char* give;
        const char* price;
        const char* total;
    } cases[] = {
        {"3", "10", "0", " 3.3333", " 10.00"}, // the price places (4)
        {"1", "12.5", "0", " 12.5", " 12.50"},
        {"0", "12.5", "0", " 0", " 12.50"},
        {"2", "8", "-2", " 5", " 10.00"},  // the gift share counts whatever its sign
        {"3", "10.005", "0", " 3.3367", " 10.01"},
    };
    for (const Case& c : cases) {
        GoodsDetailDto l = line("x", c.qty, c.amount);
        l.currencyGivePreferentialTotal = dec(c.give);
        const PrintDataDto row = ReceiptLayout::buildDetailContent(l, fieldsOn({}));
        // In the four-column row cell 1 is the price and cell 3 the amount; both carry a leading
        // blank.
        EXPECT_EQ((*row.data)[1].content.toStdString(), c.price) << c.amount << "/" << c.qty;
        EXPECT_EQ((*row.data)[3].content.toStdString(), c.total) << c.amount;
    }
}

// The batch number brings its own ";" even when no date follows, which is why it alone prints
// "B1;". The produce date also brings a ";", but an empty one leaves nothing behind. A line with
// batchenabled off prints no batch text whatever the switches say. The UTC case crosses midnight:
// 16:00 plus eight hours is 00:00 of the next day.
TEST_F(ReceiptGoods, BatchText)
{
    struct Case {
        bool enabled;
        std::initializer_list<const char*> on;
        const char* produce;
        const char* text;
    } cases[] = {
        {true, {"ptypeBatchNo", "ptypeProductDay"}, "2024-01-01", "B1;2024-01-01;2025-01-01"},
        {false, {"ptypeBatchNo", "ptypeProductDay"}, "2024-01-01", ""},
        {true, {}, "2024-01-01", ""},
        {true, {"ptypeBatchNo"}, "2024-01-01", "B1;"},
        {true, {"ptypeProductDay"}, "2024-01-01", "2024-01-01;2025-01-01"},
        // A UTC date prints as the local day; an unreadable one leaves its ";".
        {true, {"ptypeProductDay"}, "2023-12-31T16:00:00Z", "2024-01-01;2025-01-01"},
        {true, {"ptypeProductDay"}, "not a date", ";2025-01-01"},
        {true, {"ptypeProductDay"}, "", "2025-01-01"},
    };
    for (const Case& c : cases) {
        GoodsDetailDto l = line("x", "1", "1");
        l.batchenabled = c.enabled;
        l.batchNo = QStringLiteral("B1");
        l.produceDate = QString::fromUtf8(c.produce);
        l.expireDate = QStringLiteral("2025-01-01");
        EXPECT_EQ(ReceiptLayout::buildPrintBatchNo(l, fieldsOn(c.on)).toStdString(), c.text) << c.produce;
    }
}

// The combo prints as one line at its own price, and its parts get no rows here. The sums follow
// the printed rows: 1 + 1 + 3 = 5 pieces and 15 + 0 + 10 = 25. A gift line gets its mark after the
// name, and the batch line stands between a line's name and its row, only where there is batch
// text.
TEST_F(ReceiptGoods, ComboPartsGiftAndBatchLine)
{
    const auto bill = comboSale();
    EXPECT_EQ(describe(ReceiptLayout::getGoodsDetail(bill.outDetail, fieldsOn({"ptypeBatchNo", "ptypeProductDay"}))),
              (Texts{kHeader4, "早餐套餐", "[<B> @1 | <C,B> 15@1 | <C,B> 1份@1 | <R,B> 15.00@1]", "可乐(500ml)【赠】",
                     "[<B> @1 | <C,B> 0@1 | <C,B> 1瓶@1 | <R,B> 0.00@1]", "纸巾", "批次: B1;2024-01-01;2025-01-01",
                     "[<B> @1 | <C,B> 3.3333@1 | <C,B> 3包@1 | <R,B> 10.00@1]", "-----",
                     "[合计@2 | <C>5@1 | <C>25@1]", " "}));
    // The footer counts the combo once and leaves its parts out of the sums.
    EXPECT_EQ(ReceiptLayout::getSumQty(bill.outDetail), "5.0");
    EXPECT_EQ(ReceiptLayout::getSumTotal(bill.outDetail), "25");
}

TEST_F(ReceiptGoods, FooterSums)
{
    // One line with both kinds of discount: the footer total is 10 + (-2) = 8, the discount total
    // 3 + (-2) = 1, and the block's amount 10 + 2 = 12.00.
    GoodsDetailDto half = line("x", "2.5", "10");
    half.currencyGivePreferentialTotal = dec("-2");
    half.currencyPreferentialTotal = dec("3");
    // The block adds the gift share's size, the footer its sign: they differ by twice the share.
    EXPECT_EQ(ReceiptLayout::getGoodsDetail({half}, fieldsOn({}))[2].data->back().content, " 12.00");
    EXPECT_EQ(ReceiptLayout::getSumTotal({half}), "8");
    EXPECT_EQ(ReceiptLayout::getPreferentialTotal({half}), "1");
    EXPECT_EQ(ReceiptLayout::getSumQty({half}), "2.5");
    EXPECT_EQ(ReceiptLayout::getSumQty({}), "0.0");
    // The footer's quantity is a floating-point sum, the block's a company-places one.
    EXPECT_EQ(ReceiptLayout::getSumQty(plainSale().outDetail), "3.0");

    // Payment names are joined with "+" in the bill's order. A payment without a name still takes
    // its place, so the "+" stays, and a bill without payments gives an empty text.
    model::GoodsBillDto bill = plainSale();
    EXPECT_EQ(ReceiptLayout::getPayment(bill), "现金+储值");
    bill.payment.front().paywayFullname.reset();
    EXPECT_EQ(ReceiptLayout::getPayment(bill), "+储值");
    bill.payment.clear();
    EXPECT_EQ(ReceiptLayout::getPayment(bill), "");
}

// Unlike the goods block, the transfer block gives combo parts rows of their own and has no rule
// or sums row. Only switched-on columns appear, a missing barcode leaves its cell empty, and no
// lines at all still give the header.
TEST_F(ReceiptGoods, TransferBlockHasARowForEveryLine)
{
    // The first two lines are the combo and one of its parts, the very part that the goods block
    // leaves out.
    auto lines = comboSale().outDetail;
    lines.resize(2);
    lines[0].fullbarcode = QStringLiteral("690");
    EXPECT_EQ(describe(ReceiptLayout::getTenderGoodsDetail(lines, fieldsOn({"pfullname", "BARCODE", "QTY"}))),
              (Texts{"[<B>名称@1 | <C,B>条码@1 | <R,B>数量@1]", "[早餐套餐@1 | <C>690@1 | <R>1@1]",
                     "[牛奶@1 | <C>@1 | <R>1@1]"}));
    EXPECT_EQ(describe(ReceiptLayout::getTenderGoodsDetail({}, fieldsOn({"usercode"}))), (Texts{"[<C,B>商品编号@1]"}));
}

// Preview changes the plain sale, from no suffix to the pre-settlement one. A return or a channel
// order keeps the suffix of its kind in preview too, and an exchange has none.
TEST_F(ReceiptTitle, SuffixByBillKind)
{
    struct Case {
        const char* vchtype;
        bool preview;
        const char* suffix;
    } cases[] = {
        {"SaleBill", false, ""},           {"SaleBill", true, "-预结单"},
        {"SaleBackBill", true, "-退货单"}, {"GoodsTransInternalBill", false, "-调拨单"},
        {"GoodsTrans", false, "-调拨单"},  {"TransferOrder", false, "-调拨订单"},
        {"ChannelBill", true, "-全渠道订单"}, {"SaleChangeBill", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReceiptLayout::titleSuffix(c.vchtype, c.preview).toStdString(), c.suffix) << c.vchtype;
}

// Several labels draw on one value: the memo fills three lines and efullname two, so a change to
// either field shows in more than one place. The payment time prints eight hours after the stored
// post time, 10:00 becoming 18:00.
TEST_F(ReceiptTitle, HeadFieldsInOrder)
{
    model::GoodsBillDto bill = plainSale();
    bill.efullname = QStringLiteral("王五");
    bill.summary = QStringLiteral("摘要一");
    bill.memo = QStringLiteral("备注一");
    bill.postTime = QStringLiteral("2024-06-01 10:00:00");
    bill.kfullname = QStringLiteral("总仓");
    bill.kfullname2 = QStringLiteral("门店仓");
    const auto all = fieldsOn({"cashierName", "cashierNo", "billNumber", "orderNumber", "PAY_DATE", "BUYER_MESSAGE",
                               "kfullname", "kfullname2", "etypeName", "createEtypeName", "bill_date", "guide", "memo",
                               "summary", "comment"});
    const PrintItems items = ReceiptLayout::_buildTitlePrintData(bill, all, false, Till().sources());
    EXPECT_EQ(describe(items),
              (Texts{"<M,C,B>演示门店", " ", "收银员姓名: 张三", "收银员工号: 0001", "单据编号: XS-20240601-0001",
                     "订单编号: XS-20240601-0001", "付款时间: 2024-06-01 18:00:00", "买家备注: 备注一", "调出仓库: 总仓",
                     "调入仓库: 门店仓", "经手人: 王五", "制单人: 张三", "单据日期: 2024-06-01 10:30:00",
                     "业务员: 王五", "备注: 备注一", "摘要: 摘要一", "附加说明: 备注一"}));
    EXPECT_EQ(items.front().width, 30);

    // A missing value keeps its label; an unreadable date prints empty.
    bill.createEfullname.reset();
    bill.date = QStringLiteral("yesterday");
    auto sources = Till().sources();
    // The wide paper changes the width of the store name from 30 to 46.
    sources.paper80mm = true;
    const PrintItems bare = ReceiptLayout::_buildTitlePrintData(bill, fieldsOn({"cashierName", "TENDER_BILL_DATE"}),
                                                                false, sources);
    EXPECT_EQ(describe(bare), (Texts{"<M,C,B>演示门店", " ", "收银员姓名: ", "单据日期: "}));
    EXPECT_EQ(bare.front().width, 46);
}

// With both switches on, the QR image and the centred number below it take the place of the
// labelled number line. The items are then name 0, blank 1, image 2 and number 3.
TEST_F(ReceiptTitle, BillNumberAsQrCode)
{
    const auto bill = plainSale();
    const auto sources = Till().sources();
    const PrintItems qr =
        ReceiptLayout::_buildTitlePrintData(bill, fieldsOn({"billNumber", "bill_number_qrcode"}), false, sources);
    EXPECT_EQ(describe(qr), (Texts{"<M,C,B>演示门店", " ", "[image 150]", "<C>XS-20240601-0001"}));
    EXPECT_EQ(qr[2].align, PrintAlignEnum::CENTER);
    // The QR switch alone prints no number at all.
    EXPECT_EQ(ReceiptLayout::_buildTitlePrintData(bill, fieldsOn({"bill_number_qrcode"}), false, sources).size(), 2u);
    // Without a store the name is empty.
    auto noStore = sources;
    // The name and the suffix share one line, so without a store the suffix stands there alone.
    noStore.store.reset();
    EXPECT_EQ(describe(ReceiptLayout::_buildTitlePrintData(bill, fieldsOn({}), true, noStore).front()), "<M,C,B>-预结单");
}

// The order on paper belongs to the layout and not to the switches: sumTotal is named before
// sumQty here, yet the quantity prints first.
TEST_F(ReceiptFooter, SaleFieldsInOrder)
{
    model::GoodsBillDto bill = plainSale();
    // A balance other than 0 on the bill is printed as it stands, without a question to the back
    // end.
    bill.vipStoreBalance = dec("65");
    const auto fields = fieldsOn({"sumTotal", "sumQty", "wotal", "pettyCash", "payment", "vipName", "vipPhone",
                                  "store_total", "sale_score", "score_total", "printDate", "print_count", "address"});
    EXPECT_EQ(describe(footerOf(bill, bill.outDetail, fields)),
              (Texts{"合计数量: 3.0", "合计金额: 41", "优惠金额: 1", "找零金额: 4", "支付方式: 现金+储值",
                     "会员姓名: 李四", "会员手机号: 13800000000", "储值余额: 65", "本次积分: 41", "积分余额: 541",
                     "打印日期: 2024-06-01 12:00:00", "实打/应打: 1/2", "浙江省杭州市西湖区文三路1号"}));

    // Without member data: empty name and phone, 0 points.
    bill.vipBillInfo.reset();
    EXPECT_EQ(describe(footerOf(bill, bill.outDetail, fieldsOn({"vipName", "vipPhone", "sale_score", "score_total"}))),
              (Texts{"会员姓名: ", "会员手机号: ", "本次积分: 0", "积分余额: 0"}));
}

// A return sums the lines handed over, here the in side. The freight label stays even when the
// bill has no fee to show.
TEST_F(ReceiptFooter, ReturnAndTransferItems)
{
    const auto bill = saleReturn();
    EXPECT_EQ(describe(footerOf(bill, bill.inDetail, fieldsOn({"backQty", "backTotal", "freightee"}))),
              (Texts{"退货数量: 2.0", "退货金额: 6", "物流费用: "}));

    model::GoodsBillDto transfer = plainSale();
    transfer.printCount = 2;
    // Both date switches are on, yet the date prints once.
    const auto tender = fieldsOn({"TENDER_SUM_QTY", "TENDER_PRINT_DATE", "printDate", "TENDER_PRINT_COUNT", "SIGN_OUT",
                                  "SIGN_IN"});
    // The closing lines that the transfer kinds share. The count prints as the bill has it, 2 for
    // 2, whereas the sale's copy line adds one.
    const Texts tail{"打印日期: 2024-06-01 12:00:00", "打印次数: 2", "调出店签名: ", "调入店签名: "};
    // The two goods transfers put two rules between the sum and the closing lines; the transfer
    // order below puts none.
    for (const char* vchtype : {"GoodsTransInternalBill", "GoodsTrans"}) {
        transfer.vchtype = QString::fromLatin1(vchtype);
        Texts expected{"合计: 3.0", "-----", "-----"};
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(describe(footerOf(transfer, transfer.outDetail, tender)), expected) << vchtype;
    }
    model::OrderBillDTO order;
    order.vchtype = QStringLiteral("TransferOrder");
    Texts expected{"合计: 0.0"};
    expected.insert(expected.end(), tail.begin(), tail.end());
    // Without the rules the lines are sum 0, date 1 and count 2, and the order's count prints as
    // 1.
    expected[2] = "打印次数: 1";
    EXPECT_EQ(describe(footerOf(order, {}, tender)), expected);
}

// The fee is read from the goods bill itself, so no goods lines are needed.
TEST_F(ReceiptFooter, FreightFeeOfAGoodsBill)
{
    model::GoodsBillDto bill = plainSale();
    bill.currencyBuyerFreightFee = 12.5;
    EXPECT_EQ(describe(footerOf(bill, {}, fieldsOn({"freightee"}))), (Texts{"物流费用: 12.5"}));
}

// The bill's own balance wins unless it is 0. A 0 on a bill with a vchcode makes the footer ask
// the back end, and the answer replaces it; without a vchcode there is nothing to ask about and
// the 0 prints. Trailing zeros are dropped, so 12.50 prints as 12.5.
TEST_F(ReceiptFooter, StoredValueBalance)
{
    struct Case {
        const char* onBill;
        const char* vchcode;
        std::optional<Decimal> backEnd;
        Texts printed;
        bool asked;
    } cases[] = {
        {"65", "900001", Decimal(88), {"储值余额: 65"}, false},
        {"0", "900001", Decimal(88), {"储值余额: 88"}, true},
        {"0", "900001", dec("12.50"), {"储值余额: 12.5"}, true},
        {"0", "", Decimal(88), {"储值余额: 0"}, false},
        // A balance the back end could not give is not printed as 0.
        {"0", "900001", std::nullopt, {}, true},
    };
    for (const Case& c : cases) {
        // A new till for each case, so balanceAsked can hold only the question of this one.
        Till till;
        *till.backEndBalance = c.backEnd;
        model::GoodsBillDto bill = plainSale();
        bill.vipStoreBalance = dec(c.onBill);
        bill.vchcode = QString::fromLatin1(c.vchcode);
        EXPECT_EQ(describe(footerOf(bill, {}, fieldsOn({"store_total"}), till)), c.printed) << c.onBill << c.vchcode;
        EXPECT_EQ(!till.balanceAsked->isEmpty(), c.asked) << c.onBill << c.vchcode;
    }
}

TEST_F(ReceiptFooter, CopyNumberDateAddressAndInvoice)
{
    model::GoodsBillDto bill = plainSale();
    // The first number is the copy being printed, one more than printCount: 4 gives 5.
    bill.printCount = 4;
    EXPECT_EQ(describe(footerOf(bill, {}, fieldsOn({"print_count", "printDate", "TENDER_PRINT_DATE"}))),
              (Texts{"打印日期: 2024-06-01 12:00:00", "实打/应打: 5/2"}));

    Till till;
    auto sources = till.sources();
    const auto address = fieldsOn({"address"});
    // A store whose four address parts are all missing still gives one empty line, while no store
    // at all gives no line.
    sources.store->province.reset();
    sources.store->city.reset();
    sources.store->district.reset();
    sources.store->address.reset();
    EXPECT_EQ(describe(testsupport::waitFor(ReceiptLayout::_buildFooterPrintData(nullptr, bill, {}, address, sources))),
              (Texts{""}));
    sources.store.reset();
    EXPECT_TRUE(testsupport::waitFor(ReceiptLayout::_buildFooterPrintData(nullptr, bill, {}, address, sources)).empty());

    // The invoice block is three items: an empty line, the centred code image and the centred
    // hint.
    const PrintItems invoice = footerOf(bill, {}, fieldsOn({"InvoiceCode"}));
    EXPECT_EQ(describe(invoice), (Texts{"", "[image 300]", "<C>请微信扫码开发票"}));
    EXPECT_EQ(invoice[1].align, PrintAlignEnum::CENTER);
}

// The values are percent-encoded before they go into the address: & becomes %26, = becomes %3D and
// # becomes %23. Unencoded, this sign would add a second vchcode and end the query at the #. A
// missing vchcode leaves its parameter in place, but empty.
TEST_F(ReceiptFooter, InvoiceAddressKeepsTheBillsValuesInsideTheirParameters)
{
    model::GoodsBillDto bill = plainSale();
    bill.invoiceSign = QStringLiteral("a1b2");
    EXPECT_EQ(ReceiptLayout::buildInvoiceUrl(bill, "http://shop.example"),
              "http://shop.example/sale/OpenInvoice.html?vchcode=900001&token=a1b2");
    bill.invoiceSign = QStringLiteral("x&vchcode=1#");
    bill.vchcode.reset();
    EXPECT_EQ(ReceiptLayout::buildInvoiceUrl(bill, "http://shop.example"),
              "http://shop.example/sale/OpenInvoice.html?vchcode=&token=x%26vchcode%3D1%23");
}

// The order of a whole receipt: title lines, a rule, the goods block with its closing blank line,
// then the footer. With nothing stored, the bill date and the copy count are the only optional
// lines here.
TEST_F(ReceiptComposition, SaleWithTheDefaultTemplate)
{
    const Texts printed = describe(composeReceipt(plainSale(), Till()));
    const Texts expected{"<M,C,B>演示门店", " ", "单据日期: 2024-06-01 10:30:00", "-----", kHeader4, "可乐(500ml)",
                         "[<B> @1 | <C,B> 3@1 | <C,B> 2瓶@1 | <R,B> 6.00@1]", "大米",
                         "[<B> @1 | <C,B> 35@1 | <C,B> 1袋@1 | <R,B> 35.00@1]", "-----", "[合计@2 | <C>3@1 | <C>41@1]",
                         " ", "实打/应打: 1/2"};
    EXPECT_EQ(printed, expected);
}

// Of the four fields switched on, the slip keeps the total and the print date and drops the
// cashier and the payment. The rule directly after the name and its blank line shows that no head
// field is left.
TEST_F(ReceiptComposition, PreSettlementSlipKeepsOnlyItsFields)
{
    Till till;
    till.templates = Json::parse(R"({"SaleBill": {"cashierName": true, "sumTotal": true, "payment": true,
                                                   "printDate": true}})");
    model::GoodsBillDto bill = plainSale();
    bill.vchcode.reset();
    const Texts printed = describe(composeReceipt(bill, till, true));
    EXPECT_EQ(printed.front(), "<M,C,B>演示门店-预结单");
    EXPECT_EQ(printed[2], "-----");
    EXPECT_EQ(Texts(printed.end() - 2, printed.end()), (Texts{"合计金额: 41", "打印日期: 2024-06-01 12:00:00"}));
    // The stored template is not touched by the filter.
    EXPECT_TRUE(till.sources().fieldsOf("SaleBill").on("payment"));
}

// The default head takes items 0 to 3 and the goods header 4, so the first returned line has its
// name at 5, its row at 6 and the closing rule at 7.
TEST_F(ReceiptComposition, ReturnPrintsTheGoodsBroughtBack)
{
    const Texts printed = describe(composeReceipt(saleReturn(), Till()));
    EXPECT_EQ(printed.front(), "<M,C,B>演示门店-退货单");
    EXPECT_EQ(printed[5], "可乐(500ml)");
    EXPECT_EQ(printed[7], "-----");
}

// The till stores a template for SaleBill alone, and the exchange uses it. Fields the template
// does not name keep their defaults, hence the bill date and the copy count. The goods brought in
// come first, each side with its own heading and sums, but the footer's total covers only the
// goods going out: 6, not 3 or 9.
TEST_F(ReceiptComposition, ExchangePrintsBothSidesUnderTheSaleTemplate)
{
    model::GoodsBillDto bill = plainSale();
    bill.vchtype = QStringLiteral("SaleChangeBill");
    bill.inDetail = {line("雪碧", "1", "3")};
    bill.outDetail.resize(1);
    Till till;
    till.templates = Json::parse(R"({"SaleBill": {"sumTotal": true}})");
    const Texts printed = describe(composeReceipt(bill, till));
    const Texts expected{"<M,C,B>演示门店", " ", "单据日期: 2024-06-01 10:30:00", "-----", "<B>换入商品", kHeader4,
                         "雪碧", "[<B> @1 | <C,B> 3@1 | <C,B> 1瓶@1 | <R,B> 3.00@1]", "-----",
                         "[合计@2 | <C>1@1 | <C>3@1]", " ", "<B>换出商品", kHeader4, "可乐(500ml)",
                         "[<B> @1 | <C,B> 3@1 | <C,B> 2瓶@1 | <R,B> 6.00@1]", "-----", "[合计@2 | <C>2@1 | <C>6@1]",
                         " ", "合计金额: 6", "实打/应打: 1/2"};
    EXPECT_EQ(printed, expected);
}

// A kind that has no receipt gives no items at all, not even a title. That includes ChannelBill,
// although titleSuffix knows a suffix for it.
TEST_F(ReceiptComposition, KindsWithoutADocumentAndBillsWithoutLines)
{
    model::GoodsBillDto bill = plainSale();
    for (const char* kind : {"ChannelBill", "Unknown", ""}) {
        bill.vchtype = QString::fromLatin1(kind);
        EXPECT_TRUE(composeReceipt(bill, Till()).empty()) << kind;
    }
    // A transfer order read as a plain head has no lines: header row only.
    model::OrderBillDTO order;
    order.vchtype = QStringLiteral("TransferOrder");
    const Texts printed = describe(composeReceipt(order, Till()));
    EXPECT_EQ(printed.front(), "<M,C,B>演示门店-调拨订单");
    EXPECT_NE(std::find(printed.begin(), printed.end(), "[<B>名称@1 | <R,B>数量@1]"), printed.end());
}

// The total is already in the list when the balance is asked. Once the screen is gone, neither the
// balance of 5 nor the print date may follow, but the lines made so far are kept.
TEST_F(ReceiptComposition, ScreenClosedWhileTheBalanceIsAskedEndsTheFooterThere)
{
    Till till;
    till.templates = Json::parse(R"({"SaleBill": {"sumTotal": true, "store_total": true, "printDate": true}})");
    auto sources = till.sources();
    auto* screen = new QObject;
    // Stands in for the back end and closes the screen before it answers, so the footer resumes
    // with its context already deleted. The fake is what deletes the screen, so the test must not
    // delete it again.
    sources.storedValueOf = [screen](QObject*, QString) -> QCoro::Task<std::optional<Decimal>> {
        delete screen;
        co_return Decimal(5);
    };
    const Texts printed = describe(
        testsupport::waitFor(ReceiptLayout::_buildBillPrintData(screen, plainSale(), false, sources)));
    EXPECT_EQ(printed.back(), "合计金额: 41");
}
