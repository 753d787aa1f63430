/*
 * Checks the receipt preview from two sides. The sample tests turn a set of switches into print
 * items, then read either the cells of those items or the texts of the laid out paper. The paper
 * tests send one list of items down two paths, the screen layout and the printer renderer, and
 * decode the printer bytes so that both can be compared line by line. A laid out line keeps its
 * text whole and breaking it at the paper width is a separate step, so the expected texts hold
 * long names in one piece.
 */
#include "EscPosDecoder.h"

#include "devices/EscPosGenerator.h"
#include "devices/PrintRender.h"
#include "devices/receipt/PrintFields.h"
#include "devices/receipt/ReceiptStylePreviewRules.h"
#include "devices/receipt/ReceiptLayout.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "devices/receipt/ReceiptStyleRules.h"
#include "pricing/DecimalDisplayHelper.h"
#include "shell/receipt/ReceiptPreviewLines.h"

#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using core::Json;
using devices::PrintDataDto;
using devices::PrintTypeEnum;
using Preview = devices::ReceiptStylePreviewRules;

namespace {

// A key left out is absent from the map rather than stored as false, so these maps also exercise
// how a missing switch is read.
devices::PrintFieldMap fieldsOn(std::initializer_list<const char*> keys)
{
    Json j = Json::object();
    for (const char* k : keys)
        j[k] = true;
    return devices::PrintFieldMap(j);
}

// Every key the kind offers, switched on (the QR switches off unless asked).
devices::PrintFieldMap allOn(const QString& kind, bool qrCodes = false)
{
    Json j = Json::object();
    for (std::string_view k : devices::defaultPrintFields(kind.toStdString()))
        j[std::string(k)] = true;
    // This has to come after the loop, which would otherwise set the two keys back to true.
    if (!qrCodes) {
        j["bill_number_qrcode"] = false;
        j["InvoiceCode"] = false;
    }
    return devices::PrintFieldMap(j);
}

// The name comes back in the cashier line and the address is the base of the page in the invoice
// QR code, so the expectations below depend on both.
Preview::Sources sources()
{
    return Preview::Sources{QStringLiteral("王五"), QStringLiteral("http://shop.example")};
}

// Runs the whole path from switches to paper: the items of the kind, their layout, then the text
// of each line. The padded rows expected below hold for the narrow paper, which is the default.
QStringList previewTexts(const QString& kind, const devices::PrintFieldMap& fields, bool paper80mm = false)
{
    return shell::paperTexts(shell::layoutReceiptPaper(Preview::previewItems(kind, fields, sources()), paper80mm));
}

// The first cell of every row of five cells but the title row.
QStringList codeCells(const devices::PrintFieldMap& fields)
{
    QStringList out;
    // The code stands in the first cell of a price row, under the title 名称. The cell count sets
    // these rows apart from other groups, so a table with another number of columns would yield
    // nothing here.
    for (const PrintDataDto& item : Preview::previewItems(QStringLiteral("SaleBill"), fields, sources()))
        if (item.type == PrintTypeEnum::GROUP && item.data->size() == 5 && item.data->front().content != QStringLiteral("名称"))
            out << item.data->front().content;
    return out;
}

std::vector<QStringList> rowsOfCells(const std::vector<PrintDataDto>& items)
{
    std::vector<QStringList> out;
    for (const PrintDataDto& item : items) {
        if (item.type != PrintTypeEnum::GROUP)
            continue;
        QStringList cells;
        for (const PrintDataDto& c : *item.data)
            cells << c.content;
        out.push_back(cells);
    }
    return out;
}

} // namespace

TEST(ReceiptPreviewSample, WithOnlyTheFixedKeysASaleShowsNameGoodsAndTheFooterRules)
{
    const QString rule(32, QLatin1Char('-'));
    // Each of the goods takes two lines, its name and a row of figures whose first cell is blank
    // while the goods code is off, hence the ten blanks before 10.0. The totals agree with price
    // and quantity: 12.0 × 2 = 24 and 30 × 1000 = 30000. The three rules at the end stay although
    // no footer line is switched on, and each is 32 dashes, the full narrow line.
    EXPECT_EQ(previewTexts(QStringLiteral("SaleBill"), fieldsOn({"shopName", "pfullname", "QTY"})),
              (QStringList{
                  QStringLiteral("xxxx旗舰店"),
                  rule,
                  QStringLiteral("名称     零售价 现价 数量  小计"),
                  QStringLiteral("蜂蜜芥末脆皮鸡"),
                  QStringLiteral("          10.0  10.0   1   10.0"),
                  QStringLiteral("蜂蜜芥末脆皮鸡爽炸鸡腿堡末脆皮鸡爽炸鸡腿堡"),
                  QStringLiteral("          12.0  12.0   2    24"),
                  QStringLiteral("中杯可乐"),
                  QStringLiteral("           30    30  1000 30000"),
                  rule,
                  rule,
                  rule,
              }));
}

TEST(ReceiptPreviewSample, TheTitleNamesEveryKindButTheSale)
{
    const std::pair<const char*, const char*> cases[] = {
        {"SaleBill", "xxxx旗舰店"},
        {"SaleBackBill", "xxxx旗舰店·退货单"},
        {"GoodsTrans", "xxxx旗舰店·调拨单"},
        {"TransferOrder", "xxxx旗舰店·调拨订单"},
        {"ChannelBill", "xxxx旗舰店·全渠道订单"},
    };
    // A mark after the shop name tells the kinds apart, and only the plain sale has none. The
    // title is expected as the very first item.
    for (const auto& [kind, title] : cases) {
        const auto items = Preview::previewItems(QString::fromLatin1(kind), fieldsOn({"shopName"}), sources());
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front().content, QString::fromUtf8(title)) << kind;
        EXPECT_EQ(items.front().align, devices::PrintAlignEnum::CENTER) << kind;
        EXPECT_EQ(items.front().fontSize, devices::PrintFontSizeEnum::MIDDLE) << kind;
    }
}

TEST(ReceiptPreviewSample, TheCodeCellFollowsTheGoodsCodeChoice)
{
    // The sample goods have the user codes 2323, 123 and 4577, and the SKU codes 3344, none and
    // 5566. The blank second cell under SKU shows that the user code does not step in for a
    // missing one. With the goods code itself off a sub-key has no effect, and with neither
    // sub-key the user code is taken.
    struct Case {
        const char* what;
        std::initializer_list<const char*> on;
        QStringList cells;
    } cases[] = {
        {"code off", {"pTypUserCode"}, {"", "", ""}},
        {"code off with SKU", {"pTypeSkuCode"}, {"", "", ""}},
        {"neither sub-key", {"pTypeCode"}, {"2323", "123", "4577"}},
        {"user code", {"pTypeCode", "pTypUserCode"}, {"2323", "123", "4577"}},
        {"SKU", {"pTypeCode", "pTypeSkuCode"}, {"3344", "", "5566"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codeCells(fieldsOn(c.on)), c.cells) << c.what;
}

TEST(ReceiptPreviewSample, TheBatchLineShowsWhatItsSwitchesAllow)
{
    // An aggregate, so the key lists live as long as the table (a pair would
    // let them go at the end of its construction).
    struct Case {
        std::initializer_list<const char*> on;
        QStringList expected;
    };
    // The batch number keeps its semicolon even when no date follows, while a date alone comes
    // right after the colon. With both switches off there is no line at all, not a bare label.
    const Case cases[] = {
        {{"ptypeBatchNo", "ptypeProductDay"}, {"批次:x001;2023-10-12"}},
        {{"ptypeBatchNo"}, {"批次:x001;"}},
        {{"ptypeProductDay"}, {"批次:2023-10-12"}},
        {{}, {}},
    };
    for (const auto& [on, expected] : cases) {
        QStringList batchLines;
        for (const QString& t : previewTexts(QStringLiteral("SaleBill"), fieldsOn(on)))
            if (t.startsWith(QStringLiteral("批次")))
                batchLines << t;
        EXPECT_EQ(batchLines, expected) << expected.join(',').toStdString();
    }
}

TEST(ReceiptPreviewSample, LinesReadLabelColonValueOrTheLabelAlone)
{
    // The lookups below compare whole lines, so each string must match its line from the first
    // character to the last.
    const QStringList sale = previewTexts(QStringLiteral("SaleBill"), allOn(QStringLiteral("SaleBill")));
    for (const char* line : {"收银员姓名:王五", "收银员工号:0001", "单据编号:XSCKD-20210821-001", "单据日期:2021-08-21 18:08:09",
                             "合计金额:1000.55", "储值余额:100", "支付方式:现金", "实打/应打:3/2",
                             "浙江省杭州市西湖区文三路100号"})
        EXPECT_TRUE(sale.contains(QString::fromUtf8(line))) << line;
    // The invoice code is off in this map, and its caption goes with it.
    EXPECT_FALSE(sale.contains(QStringLiteral("请微信扫码开发票")));

    const QStringList transfer = previewTexts(QStringLiteral("GoodsTrans"), allOn(QStringLiteral("GoodsTrans")));
    for (const char* line : {"调出仓库:xxx", "调出店签名", "调入店签名", "打印次数:2", "合计:121.05"})
        EXPECT_TRUE(transfer.contains(QString::fromUtf8(line))) << line;

    // Keys no kind offers stay hidden even when the map holds them.
    const QStringList channel = previewTexts(QStringLiteral("ChannelBill"), fieldsOn({"shopName", "freightee", "PICKUP_CODE"}));
    EXPECT_TRUE(channel.contains(QStringLiteral("提货码:xxxxxx")));
    EXPECT_EQ(previewTexts(QStringLiteral("ChannelBill"), fieldsOn({"shopName", "PICKUP_CODE"})).size() + 1, channel.size());
}

TEST(ReceiptPreviewSample, TheBillNumberShowsAsALineOrAsItsQrCode)
{
    const QString kind = QStringLiteral("SaleBill");
    // Keeps only the images of the laid out paper, so that the checks can decode them and compare
    // what a scanner would read, not just that a picture exists.
    auto pictures = [&](const devices::PrintFieldMap& f) {
        std::vector<QImage> out;
        for (const auto& line : shell::layoutReceiptPaper(Preview::previewItems(kind, f, sources()), false))
            if (line.kind == shell::PreviewLine::Kind::picture)
                out.push_back(line.picture);
        return out;
    };
    const auto qr = pictures(fieldsOn({"shopName", "billNumber", "bill_number_qrcode"}));
    ASSERT_EQ(qr.size(), 1u);
    EXPECT_EQ(testsupport::readQrCode(qr.front()), Preview::sampleBillNumber());
    const QStringList withQr = previewTexts(kind, fieldsOn({"shopName", "billNumber", "bill_number_qrcode"}));
    // With the QR code the number still appears as text, but on a line of its own without the
    // label.
    EXPECT_TRUE(withQr.contains(Preview::sampleBillNumber()));
    EXPECT_FALSE(withQr.contains(QStringLiteral("单据编号:XSCKD-20210821-001")));

    // The number's own switch off hides both, whatever the QR switch says.
    EXPECT_TRUE(pictures(fieldsOn({"shopName", "bill_number_qrcode"})).empty());
    for (const QString& t : previewTexts(kind, fieldsOn({"shopName", "bill_number_qrcode"})))
        EXPECT_FALSE(t.contains(Preview::sampleBillNumber())) << t.toStdString();

    // The invoice code holds the server's invoice page.
    const auto invoice = pictures(fieldsOn({"shopName", "InvoiceCode"}));
    ASSERT_EQ(invoice.size(), 1u);
    // An unreadable picture becomes an empty address here and fails the comparison below instead
    // of throwing.
    const QUrl url(testsupport::readQrCode(invoice.front()).value_or(QString()));
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), QStringLiteral("http://shop.example/sale/OpenInvoice.html"));
    EXPECT_TRUE(QUrlQuery(url).hasQueryItem(QStringLiteral("vchcode")));
    EXPECT_TRUE(previewTexts(kind, fieldsOn({"InvoiceCode"})).contains(QStringLiteral("请微信扫码开发票")));
}

TEST(ReceiptPreviewSample, GoodsTablesOfTransfersFollowTheirSwitchesChannelsNever)
{
    using Rows = std::vector<QStringList>;
    const QString name = QStringLiteral("蜂蜜芥末脆皮鸡");
    const QString user(7, QLatin1Char('x'));
    const QString barcode(17, QLatin1Char('x'));
    // Name and quantity alone give two columns. In the next case usercode and BARCODE each add one
    // between them, in the title row and the goods rows alike.
    EXPECT_EQ(rowsOfCells(Preview::previewItems(QStringLiteral("GoodsTrans"), fieldsOn({"pfullname", "QTY"}), sources())),
              (Rows{{"名称", "数量"}, {name, "1"}, {name, "1"}}));
    EXPECT_EQ(rowsOfCells(Preview::previewItems(QStringLiteral("TransferOrder"),
                                                fieldsOn({"pfullname", "usercode", "BARCODE", "QTY"}), sources())),
              (Rows{{"名称", "商品编号", "条码", "数量"}, {name, user, barcode, "1"}, {name, user, barcode, "1"}}));
    const Rows channel{{"商品", "现价", "数量", "金额"}, {name, "10", "1", "10"}, {name, "10", "1", "10"}};
    // The same four columns come out with no key set and with the kind's keys on, so the map has
    // no say in this table.
    EXPECT_EQ(rowsOfCells(Preview::previewItems(QStringLiteral("ChannelBill"), fieldsOn({}), sources())), channel);
    EXPECT_EQ(rowsOfCells(Preview::previewItems(QStringLiteral("ChannelBill"), allOn(QStringLiteral("ChannelBill")), sources())),
              channel);
}

namespace {

// The preview draws exactly what the printer prints: the same items, laid
// out for the screen and rendered to printer bytes, give the same lines of
// paper, with the same alignment, weight, size and pictures.
void expectSamePaper(const std::vector<PrintDataDto>& items, bool wide, const std::string& what)
{
    // The job ends with a feed and two closing bytes that have no counterpart on the screen. They
    // are asserted and then cut off, so that only the receipt itself is decoded and compared.
    const QByteArray jobEnd = devices::EscPosGenerator::feed(4) + QByteArray("\x1b\x69");
    const auto render = devices::PrintRender::renderJob(items, wide ? QStringLiteral("80mm") : QStringLiteral("58mm"));
    // A failed ASSERT leaves only this helper. The callers go on with their next paper, and the
    // label tells which one failed.
    ASSERT_TRUE(render.ok()) << what;
    ASSERT_TRUE(render.bytes.endsWith(jobEnd)) << what;
    const auto paper = testsupport::decodeEscPos(render.bytes.chopped(jobEnd.size()));
    ASSERT_TRUE(paper.ok()) << what << paper.error.toStdString();

    const auto lines = shell::layoutReceiptPaper(items, wide);
    EXPECT_EQ(shell::paperTexts(lines), paper.texts()) << what;
    // The loop below uses one index for both lists, so it may run only when they are equally long.
    ASSERT_EQ(lines.size(), paper.lines.size()) << what;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& mine = lines[i];
        const auto& printed = paper.lines[i];
        const bool picture = mine.kind == shell::PreviewLine::Kind::picture;
        ASSERT_EQ(picture, printed.kind == testsupport::PaperLine::Kind::picture) << what << " line " << i;
        // For a picture only the kind of line is compared. A blank line has no run, and front() on
        // an empty list would be undefined.
        if (picture || mine.runs.empty())
            continue;
        // The decoder reports one weight and one width per line, so the first run stands for the
        // whole line.
        EXPECT_EQ(mine.runs.front().bold, printed.bold) << what << " line " << i;
        EXPECT_EQ(mine.runs.front().scale, printed.width) << what << " line " << i;
        // Cells are placed by blanks inside the text, which has been compared already, so rows
        // need no alignment check.
        if (mine.row)
            continue;
        const auto printedAlign = printed.align == testsupport::PaperAlign::center ? devices::PrintAlignEnum::CENTER
                                  : printed.align == testsupport::PaperAlign::right ? devices::PrintAlignEnum::RIGHT
                                                                                    : devices::PrintAlignEnum::LEFT;
        EXPECT_EQ(mine.align, printedAlign) << what << " line " << i;
    }
}

} // namespace

TEST(ReceiptPreviewPaper, TheSampleOfEveryKindMatchesItsPrintedPaper)
{
    for (const auto& kind : devices::receiptStyleKinds()) {
        const QString type = QString::fromLatin1(kind.billType.data(), qsizetype(kind.billType.size()));
        for (const bool wide : {false, true})
            for (const bool qr : {false, true})
                expectSamePaper(Preview::previewItems(type, allOn(type, qr), sources()), wide,
                                type.toStdString() + (wide ? " 80mm" : " 58mm") + (qr ? " qr" : ""));
    }
}

// A printed receipt of a real bill, with its bold and large title, its
// priced rows and a name too long for one line.
TEST(ReceiptPreviewPaper, AReceiptOfABillMatchesItsPrintedPaper)
{
    // Number formatting reads static settings. They are put to defaults here and reset at the end,
    // so the prices do not depend on what another test left behind.
    pricing::DecimalDisplayHelper::setConfig(settings::SystemConfigDto{});
    pricing::DecimalDisplayHelper::setSettingSource([] { return settings::SettingDto{}; });
    model::GoodsBillDto bill;
    bill.vchtype = QStringLiteral("SaleBill");
    bill.number = QStringLiteral("XS-20240601-0001");
    bill.date = QStringLiteral("2024-06-01 10:30:00");
    bill.createEfullname = QStringLiteral("张三");
    model::GoodsDetailDto cola;
    cola.pFullName = QStringLiteral("可乐");
    cola.skuName = QStringLiteral("500ml");
    cola.pUserCode = QStringLiteral("KL500");
    cola.unitQty = core::Decimal(3);
    cola.currencyPrice = core::Decimal::parseOr0("3.5");
    // The row brings its own total: 3 × 3.5 would be 10.5, but 10 is given.
    cola.currencyDisedTaxedTotal = core::Decimal(10);
    model::GoodsDetailDto cake = cola;
    // These 21 characters are two columns wide each and take 42 columns, more than the 32 of the
    // narrow paper.
    cake.pFullName = QStringLiteral("蜂蜜芥末脆皮鸡爽炸鸡腿堡末脆皮鸡爽炸鸡腿堡");
    cake.skuName.reset();
    cake.unitQty = core::Decimal(1);
    cake.currencyDisedTaxedTotal = core::Decimal::parseOr0("12.5");
    bill.outDetail = {cola, cake};
    devices::ReceiptSources till;
    settings::StoreInfo store;
    store.fullname = QStringLiteral("演示门店");
    till.store = store;
    const auto fields = allOn(QStringLiteral("SaleBill"));
    for (const bool wide : {false, true}) {
        till.paper80mm = wide;
        auto items = devices::ReceiptLayout::_buildTitlePrintData(bill, fields, false, till);
        const auto goods = devices::ReceiptLayout::getGoodsDetail(bill.outDetail, fields);
        items.insert(items.end(), goods.begin(), goods.end());
        // Two nearly empty papers would match as well, so a minimum of content is required before
        // comparing.
        ASSERT_GT(items.size(), 8u);
        expectSamePaper(items, wide, wide ? "80mm" : "58mm");
    }
    pricing::DecimalDisplayHelper::reset();
}

TEST(ReceiptPreviewPaper, LeavesOutWhatThePrinterRefusesAndWrapsLongLines)
{
    std::vector<PrintDataDto> thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen.push_back(PrintDataDto::column(QStringLiteral("x"), 1));
    const std::vector<PrintDataDto> items{PrintDataDto::group(thirteen), PrintDataDto::image(QStringLiteral("@@not base64@@"), 100),
                                          PrintDataDto::text(QString()), PrintDataDto::empty(2),
                                          PrintDataDto::text(QStringLiteral("a\tb"))};
    // Five items leave three lines: two blank ones and the text, whose tab has become a single
    // blank. The group of thirteen cells and the image that is not base64 are left out.
    EXPECT_EQ(shell::paperTexts(shell::layoutReceiptPaper(items, false)), (QStringList{"", "", "a b"}));

    const auto longName = shell::layoutReceiptPaper({PrintDataDto::text(QStringLiteral("蜂蜜芥末脆皮鸡爽炸鸡腿堡末脆皮鸡爽炸鸡腿堡"))}, false);
    // At two columns each, 16 characters fill the 32 columns of the first line and the other 5
    // move to the second.
    EXPECT_EQ(shell::wrappedOnPaper(longName.front(), shell::paperChars(false)),
              (QStringList{QStringLiteral("蜂蜜芥末脆皮鸡爽炸鸡腿堡末脆皮鸡"), QStringLiteral("爽炸鸡腿堡")}));
    const auto big = shell::layoutReceiptPaper(
        {PrintDataDto::text(QStringLiteral("xxxx旗舰店·全渠道订单"), devices::PrintFontSizeEnum::MIDDLE)}, true);
    // At normal size this title has at most 22 columns and would fit the narrow paper too. It
    // takes two lines there because wrapping counts the enlarged width.
    EXPECT_EQ(shell::wrappedOnPaper(big.front(), shell::paperChars(true)).size(), 1);
    EXPECT_EQ(shell::wrappedOnPaper(big.front(), shell::paperChars(false)).size(), 2);
}
