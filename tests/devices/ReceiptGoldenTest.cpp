// Whole receipts as the printer gets them: each golden bill goes through the
// print job, every copy is rendered to ESC/POS bytes and read back into
// virtual paper, and the paper is compared with the text under golden/.
// TILL_UPDATE_GOLDEN=1 writes the texts afresh (look at the diff before
// committing it).

#include "TestSupport.h"
#include "EscPosDecoder.h"
#include "ReceiptFixture.h"
#include "SlipPaper.h"

#include "devices/PrintRender.h"


using namespace receiptfixture;
using devices::BillPrintJob;

namespace {

// What one run of the print job left on paper. Only the golden text covers later copies; the lists
// hold the first copy, so checks on them are not met by a line that another copy printed.
struct Printed {
    QString paper;                 // every copy's dump, one after the other
    std::vector<QImage> pictures;  // of the first copy
    QStringList texts;             // of the first copy
};

// Runs the real print job with its send step replaced: each copy is rendered for the page size in
// its config and decoded again at once, so the result is what a printer would show and not what
// the job meant to print.
Printed printThroughTheJob(FakeTill& fake, model::BillType kind, const model::GoodsBillDto& bill,
                           BillPrintJob::Options options)
{
    Printed printed;
    auto services = fake.services();
    int copy = 0;
    // The references point to locals of this function, which is sound because waitFor below
    // returns only after the job has ended.
    services.send = [&printed, &copy](QObject*, PrintItems items, devices::PrintConfigDto config) -> QCoro::Task<bool> {
        const devices::RenderResult job = devices::PrintRender::renderJob(items, config.pageSize);
        // EXPECT and not ASSERT, since ASSERT leaves by a plain return, which a coroutine may not
        // contain.
        EXPECT_TRUE(job.ok()) << job.error.toStdString();
        const testsupport::VirtualPaper paper = testsupport::decodeEscPos(job.bytes);
        EXPECT_TRUE(paper.ok()) << paper.error.toStdString();
        printed.paper += QStringLiteral("==== copy %1\n").arg(++copy) + paper.dump();
        // A dump can end on its cut mark without a line break; the heading of the next copy would
        // then land on the same line.
        if (!printed.paper.endsWith('\n'))
            printed.paper += '\n';
        if (copy == 1) {
            printed.texts = paper.texts();
            for (const auto& line : paper.lines)
                if (line.kind == testsupport::PaperLine::Kind::picture)
                    printed.pictures.push_back(line.picture);
        }
        // Tells the job that the copy was printed, so the run follows the path of a working
        // printer.
        co_return true;
    };
    testsupport::waitFor(BillPrintJob::printBillImmediately(nullptr, kind, bill, options, services));
    return printed;
}

constexpr auto expectGolden = &slippaper::expectGoldenPaper;

// Compares whole lines, but without the blanks around them, so the padding of a centred or
// indented line does not matter.
bool paperHasLine(const QStringList& texts, const QString& wanted)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.trimmed() == wanted; });
}

// Finds the text anywhere in a line, for values that share their line with other columns.
bool paperHasText(const QStringList& texts, const QString& wanted)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(wanted); });
}

// Paid 30 from stored value and 5 from gift stored value, balance 100 before.
BillPrintJob::Options paidFromStoredValue()
{
    // The same options serve both directions: a sale takes the two amounts off the balance and a
    // return puts them back.
    BillPrintJob::Options o;
    o.storedValue = dec("30");
    o.giveStoredValue = dec("5");
    o.vipStore = dec("100");
    return o;
}

} // namespace

using ReceiptGolden = ReceiptTest;

TEST_F(ReceiptGolden, PlainSaleWithMemberAndPayment)
{
    FakeTill fake;
    fake.till.templates = Json::parse(R"({"SaleBill": {
        "cashierName": true, "cashierNo": true, "billNumber": true, "bill_number_qrcode": true,
        "sumQty": true, "sumTotal": true, "wotal": true, "pettyCash": true, "payment": true,
        "vipName": true, "vipPhone": true, "store_total": true, "sale_score": true, "score_total": true,
        "printDate": true, "address": true, "InvoiceCode": true}})");
    fake.till.requestUrl = QStringLiteral("http://shop.example");
    model::GoodsBillDto bill = plainSale();
    // The sign ends up as the token in the invoice link, and requestUrl above is where that link
    // begins.
    bill.invoiceSign = QStringLiteral("s1gn");
    const Printed printed = printThroughTheJob(fake, model::BillType::SaleBill, bill, paidFromStoredValue());

    expectGolden(QStringLiteral("plain-sale.txt"), printed.paper);
    // 100 - 30 - 5 = 65. This and the checks below state their values outright, so they still hold
    // the receipt to them after the golden text has been written afresh.
    EXPECT_TRUE(paperHasLine(printed.texts, QStringLiteral("储值余额: 65")));
    EXPECT_TRUE(paperHasLine(printed.texts, QStringLiteral("实打/应打: 1/2")));
    // Looked up in the whole paper because texts ends with the first copy.
    EXPECT_TRUE(printed.paper.contains(QStringLiteral("实打/应打: 2/2")));
    // The pictures carry the bill number and the invoice page.
    ASSERT_EQ(printed.pictures.size(), 2u);
    EXPECT_EQ(testsupport::readQrCode(printed.pictures[0]), QStringLiteral("XS-20240601-0001"));
    EXPECT_EQ(testsupport::readQrCode(printed.pictures[1]),
              QStringLiteral("http://shop.example/sale/OpenInvoice.html?vchcode=900001&token=s1gn"));
}

TEST_F(ReceiptGolden, Return)
{
    FakeTill fake;
    fake.till.templates = Json::parse(R"({"SaleBackBill": {
        "billNumber": true, "backQty": true, "backTotal": true, "payment": true, "store_total": true,
        "printDate": true}})");
    const Printed printed =
        printThroughTheJob(fake, model::BillType::SaleBackBill, saleReturn(), paidFromStoredValue());

    expectGolden(QStringLiteral("return.txt"), printed.paper);
    EXPECT_TRUE(paperHasLine(printed.texts, QStringLiteral("演示门店-退货单")));
    // 100 + 30 + 5 = 135: on a return the stored value and the gift part both go back to the
    // member.
    EXPECT_TRUE(paperHasLine(printed.texts, QStringLiteral("储值余额: 135")));
}

TEST_F(ReceiptGolden, ComboWithBatchLineOn80mmPaper)
{
    FakeTill fake;
    fake.till.paper80mm = true;
    fake.till.templates = Json::parse(R"({"SaleBill": {
        "billNumber": true, "sumQty": true, "sumTotal": true, "payment": true,
        "ptypeBatchNo": true, "ptypeProductDay": true}})");
    const Printed printed = printThroughTheJob(fake, model::BillType::SaleBill, comboSale(), {});

    expectGolden(QStringLiteral("combo-batch.txt"), printed.paper);
    EXPECT_TRUE(paperHasLine(printed.texts, QStringLiteral("批次: B1;2024-01-01;2025-01-01")));
    EXPECT_TRUE(paperHasLine(printed.texts, QStringLiteral("可乐(500ml)【赠】")));
    // The blank in front makes sure the number starts its own column; without it, 13.3333 would
    // pass as well.
    EXPECT_TRUE(paperHasText(printed.texts, QStringLiteral(" 3.3333")));
    // Searched as part of a line, so the name must not appear even inside a longer text.
    EXPECT_FALSE(paperHasText(printed.texts, QStringLiteral("牛奶")));
}
