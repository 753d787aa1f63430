/*
 * Composes a sample receipt from fixed values, so that a receipt style can be shown without a real
 * bill. fromTill() supplies the login user's name and server address, and previewItems() then
 * appends head, goods block and footer to one item list in print order. Most head and footer lines
 * pass through addLines(), which asks the field map whether a key is on and sampleValue() for its
 * text. The bill kind decides the title suffix and which of three goods blocks is built; no state
 * is kept between calls.
 */
#include "devices/receipt/ReceiptStylePreviewRules.h"

#include "devices/PrintTool.h"
#include "settings/SpTool.h"

#include <QDebug>
#include <QUrlQuery>
#include <initializer_list>
#include <utility>

namespace devices {

namespace {

using Items = std::vector<PrintDataDto>;

constexpr auto kCenter = PrintAlignEnum::CENTER;
constexpr auto kLeft = PrintAlignEnum::LEFT;

// A run of n letters, so xs(3) gives "xxx"; n sets how wide the sample value looks.
QString xs(int n) { return QString(n, QLatin1Char('x')); }

// The value a head or footer line shows for a key.
QString sampleValue(std::string_view key, const ReceiptStylePreviewRules::Sources& sources)
{
    // The sums are fixed texts, not worked out from the goods rows: the sample quantities 1, 2 and
    // 1000 add up to 1003, yet sumQty shows 121.05. A key found neither here nor in the checks
    // below yields an empty value, which addLines() prints as a bare label.
    static const std::pair<std::string_view, const char*> fixed[] = {
        {"shopName", "xxxx旗舰店"},
        {"cashierNo", "0001"},
        {"bill_date", "2021-08-21 18:08:09"},
        {"TENDER_BILL_DATE", "2021-08-21 18:08:09"},
        {"PAY_DATE", "2021-08-21 18:08:09"},
        {"guide", "张三"},
        {"sumQty", "121.05"},
        {"TENDER_SUM_QTY", "121.05"},
        {"backQty", "121.05"},
        {"sumTotal", "1000.55"},
        {"backTotal", "1000.55"},
        {"store_total", "100"},
        {"wotal", "10.12"},
        {"pettyCash", "3.55"},
        {"payment", "现金"},
        {"vipName", "张三"},
        {"RECIVER_NAME", "张三"},
        {"vipPhone", "1380000000"},
        {"sale_score", "100"},
        {"score_total", "1000"},
        {"freightee", "8"},
        {"BUYER_FREIGHT", "12"},
        {"printDate", "2021-08-31 18:20:30"},
        {"TENDER_PRINT_DATE", "2021-08-31 18:20:30"},
        {"TENDER_PRINT_COUNT", "2"},
        {"RECIVER_MOBILE", "13888888888"},
        {"RECIVER_ADDRESS", "浙江省杭州市滨江区江南大道88号"},
    };
    for (const auto& [k, v] : fixed)
        if (k == key)
            return QString::fromUtf8(v);
    // Empty when fromTill() could not read the login user; the line then shows its label alone.
    if (key == "cashierName")
        return sources.cashierName;
    if (key == "billNumber")
        return ReceiptStylePreviewRules::sampleBillNumber();
    if (key == "kfullname" || key == "kfullname2" || key == "etypeName" || key == "createEtypeName")
        return xs(3);
    if (key == "memo" || key == "summary" || key == "BUYER_MESSAGE")
        return xs(5);
    if (key == "comment")
        return xs(4);
    if (key == "orderNumber")
        return xs(13);
    if (key == "PICKUP_CODE")
        return xs(6);
    return {}; // SIGN_OUT, SIGN_IN: the label alone
}

// Label, ":" and value, or the label alone without a value; only while the
// key is on.
void addLines(Items& items, const PrintFieldMap& fields, std::initializer_list<std::string_view> keys,
              const ReceiptStylePreviewRules::Sources& sources)
{
    // Lines come out in the order the caller lists the keys, whatever order the field map has.
    for (std::string_view key : keys) {
        if (!fields.on(key))
            continue;
        const QString value = sampleValue(key, sources);
        const QString label = printFieldLabel(key);
        items.push_back(PrintDataDto::text(value.isEmpty() ? label : label + QLatin1Char(':') + value));
    }
}

PrintDataDto cell(const QString& text, PrintAlignEnum align, double weight = 1.0)
{
    return PrintDataDto::column(text, weight, align);
}

PrintDataDto qrCode(const QString& text, int size)
{
    PrintDataDto image = PrintDataDto::image(PrintTool::toQrImageData(text), size);
    image.align = kCenter;
    return image;
}

// One goods row as plain text. An empty string means the goods have no such value; null is not
// allowed, because batchInfo() and orZero() read the first character unchecked.
struct SampleGoods {
    const char* name;
    const char* userCode;
    const char* skuBarCode;
    const char* retailPrice;
    const char* price;
    const char* qty;
    const char* total;
    const char* batchNo;
    const char* protectDay;
};

// Three layout cases: goods with every value, goods with a long name but no barcode, batch or
// date, and goods with a five-digit total.
constexpr SampleGoods kSampleGoods[] = {
    {"蜂蜜芥末脆皮鸡", "2323", "3344", "10.0", "10.0", "1", "10.0", "x001", "2023-10-12"},
    {"蜂蜜芥末脆皮鸡爽炸鸡腿堡末脆皮鸡爽炸鸡腿堡", "123", "", "12.0", "12.0", "2", "24", "", ""},
    {"中杯可乐", "4577", "5566", "30", "30", "1000", "30000", "", ""},
};

QString orZero(const char* value) { return *value ? QString::fromUtf8(value) : QStringLiteral("0"); }

// Joins two values, each used only if the goods have it and its field is on. The first sample
// gives "x001;2023-10-12" with both fields on, "x001;" with the batch alone and "2023-10-12" with
// the date alone. An empty result makes addSaleGoods() leave out the batch line.
QString batchInfo(const SampleGoods& g, const PrintFieldMap& fields)
{
    QString info;
    if (*g.batchNo && fields.on("ptypeBatchNo"))
        info = QString::fromUtf8(g.batchNo) + QLatin1Char(';');
    if (*g.protectDay && fields.on("ptypeProductDay"))
        info += QString::fromUtf8(g.protectDay);
    return info;
}

// pTypeCode is the master switch: when it is off the text is empty, but addSaleGoods() still
// places the cell, so the figures keep their columns. When it is on, pTypeSkuCode picks the
// barcode over the user code: 3344 instead of 2323 for the first sample, and a blank cell for the
// second.
QString codeCell(const SampleGoods& g, const PrintFieldMap& fields)
{
    if (!fields.on("pTypeCode"))
        return {};
    if (fields.on("pTypeSkuCode"))
        return QString::fromUtf8(g.skuBarCode);
    return QString::fromUtf8(g.userCode);
}

void addSaleGoods(Items& items, const PrintFieldMap& fields)
{
    items.push_back(PrintTool::getLine());
    // Five cells, as in each goods row below; a column added or dropped here must change there
    // too, or headings and figures no longer line up.
    items.push_back(PrintDataDto::group({cell(QStringLiteral("名称"), kLeft), cell(printFieldLabel("RETAIL_PRICE"), kCenter),
                                         cell(QStringLiteral("现价"), kCenter), cell(QStringLiteral("数量"), kCenter),
                                         cell(QStringLiteral("小计"), kCenter)}));
    for (const SampleGoods& g : kSampleGoods) {
        // The name takes a line of its own, so its length does not affect the row of figures.
        items.push_back(PrintDataDto::text(QString::fromUtf8(g.name)));
        const QString batch = batchInfo(g, fields);
        if (!batch.isEmpty())
            items.push_back(PrintDataDto::text(QStringLiteral("批次:") + batch));
        items.push_back(PrintDataDto::group({cell(codeCell(g, fields), kLeft), cell(orZero(g.retailPrice), kCenter),
                                             cell(orZero(g.price), kCenter), cell(orZero(g.qty), kCenter),
                                             cell(orZero(g.total), kCenter)}));
    }
    items.push_back(PrintTool::getLine());
}

// Column 1 left-aligned, the others centred.
PrintDataDto tableRow(const std::vector<std::pair<QString, double>>& cells)
{
    std::vector<PrintDataDto> columns;
    // The test for an empty list runs before push_back adds the cell, so it holds for the first
    // cell only.
    for (const auto& [text, weight] : cells)
        columns.push_back(cell(text, columns.empty() ? kLeft : kCenter, weight));
    return PrintDataDto::group(std::move(columns));
}

void addTransferGoods(Items& items, const PrintFieldMap& fields)
{
    items.push_back(PrintTool::getLine());
    const std::pair<std::string_view, QString> columns[] = {
        {"pfullname", QStringLiteral("蜂蜜芥末脆皮鸡")}, {"usercode", xs(7)}, {"BARCODE", xs(17)}, {"QTY", QStringLiteral("1")}};
    std::vector<std::pair<QString, double>> header;
    std::vector<std::pair<QString, double>> row;
    // Header and row grow together, so a switched-off field vanishes from both and the rest stay
    // paired. With only BARCODE off, each has three cells.
    for (const auto& [key, value] : columns) {
        if (!fields.on(key))
            continue;
        header.emplace_back(printFieldLabel(key), 1.0);
        row.emplace_back(value, 1.0);
    }
    items.push_back(tableRow(header));
    items.push_back(tableRow(row));
    items.push_back(tableRow(row));
}

// Takes no field map, so its four columns show whatever the switches say. The name column has
// weight 2 against 1 for the others, in header and rows alike.
void addChannelGoods(Items& items)
{
    items.push_back(PrintTool::getLine());
    items.push_back(tableRow({{QStringLiteral("商品"), 2}, {QStringLiteral("现价"), 1}, {QStringLiteral("数量"), 1},
                              {QStringLiteral("金额"), 1}}));
    for (int i = 0; i < 2; ++i)
        items.push_back(tableRow({{QStringLiteral("蜂蜜芥末脆皮鸡"), 2}, {QStringLiteral("10"), 1}, {QStringLiteral("1"), 1},
                                  {QStringLiteral("10"), 1}}));
}

} // namespace

ReceiptStylePreviewRules::Sources ReceiptStylePreviewRules::Sources::fromTill()
{
    Sources s;
    // Reading the user may throw. The preview can still be drawn then, with the cashier line
    // reduced to its label and the invoice address lacking its server part.
    try {
        const settings::LoginUserModel user = settings::SpTool::getLoginUser();
        s.cashierName = user.user.value_or(QString());
        s.requestUrl = user.requestUrl.value_or(QString());
    } catch (const std::exception& e) {
        qWarning() << "receipt preview: login user unreadable:" << e.what();
    }
    return s;
}

QString ReceiptStylePreviewRules::sampleBillNumber() { return QStringLiteral("XSCKD-20210821-001"); }

QString ReceiptStylePreviewRules::sampleStoreAddress() { return QStringLiteral("浙江省杭州市西湖区文三路100号"); }

// The path is appended straight to requestUrl, so a trailing slash there would be doubled. The
// parameters keep the order in which they are added.
QString ReceiptStylePreviewRules::buildInvoiceUrl(const QString& requestUrl)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("vchcode"), QStringLiteral("900000001"));
    query.addQueryItem(QStringLiteral("profileid"), QStringLiteral("100001"));
    query.addQueryItem(QStringLiteral("sign"), QStringLiteral("0a1b2c3d4e5f"));
    return requestUrl + QStringLiteral("/sale/OpenInvoice.html?") + query.toString(QUrl::FullyEncoded);
}

// A kind matching none of the tests keeps the plain store name, as a sale does; previewItems()
// likewise gives it the sale's goods block.
QString ReceiptStylePreviewRules::titleOf(const QString& billType)
{
    const std::string kind = billType.toStdString();
    QString title = QStringLiteral("xxxx旗舰店");
    if (kind == printkind::saleBackBill)
        title += QStringLiteral("·退货单");
    else if (kind == printkind::goodsTrans)
        title += QStringLiteral("·调拨单");
    else if (kind == printkind::transferOrder)
        title += QStringLiteral("·调拨订单");
    else if (kind == printkind::channelBill)
        title += QStringLiteral("·全渠道订单");
    return title;
}

std::vector<PrintDataDto> ReceiptStylePreviewRules::previewItems(const QString& billType, const PrintFieldMap& fields,
                                                                 const Sources& sources)
{
    const std::string kind = billType.toStdString();
    Items items;
    // ---- head
    if (fields.on("shopName"))
        items.push_back(PrintDataDto::text(titleOf(billType), PrintFontSizeEnum::MIDDLE, kCenter));
    addLines(items, fields, {"cashierName", "cashierNo"}, sources);
    // bill_number_qrcode counts only while billNumber is on. It then replaces the labelled line
    // with a code and the bare number centred below it.
    if (fields.on("billNumber")) {
        if (fields.on("bill_number_qrcode")) {
            items.push_back(qrCode(sampleBillNumber(), 100));
            items.push_back(PrintDataDto::text(sampleBillNumber(), PrintFontSizeEnum::SMALL, kCenter));
        } else {
            addLines(items, fields, {"billNumber"}, sources);
        }
    }
    // One list serves all bill kinds: the switches decide which keys print, and the list order is
    // the order on the receipt.
    addLines(items, fields,
             {"kfullname", "kfullname2", "etypeName", "createEtypeName", "bill_date", "TENDER_BILL_DATE", "guide", "memo",
              "summary", "comment", "orderNumber", "PAY_DATE", "BUYER_MESSAGE"},
             sources);

    // ---- goods
    if (kind == printkind::goodsTrans || kind == printkind::transferOrder)
        addTransferGoods(items, fields);
    else if (kind == printkind::channelBill)
        addChannelGoods(items);
    else
        addSaleGoods(items, fields);

    // ---- footer
    addLines(items, fields,
             {"sumQty", "TENDER_SUM_QTY", "sumTotal", "backQty", "backTotal", "store_total", "wotal", "pettyCash",
              "payment", "vipName", "vipPhone", "sale_score", "score_total", "freightee", "BUYER_FREIGHT"},
             sources);
    // Both rules are printed whatever the switches say, and part the totals from the print
    // details.
    items.push_back(PrintTool::getLine());
    items.push_back(PrintTool::getLine());
    addLines(items, fields, {"printDate", "TENDER_PRINT_DATE", "TENDER_PRINT_COUNT", "SIGN_OUT", "SIGN_IN"}, sources);
    if (fields.on("print_count"))
        items.push_back(PrintDataDto::text(QStringLiteral("实打/应打:3/2")));
    // Added directly because the address stands without a label, which addLines() would put in
    // front.
    if (fields.on("address"))
        items.push_back(PrintDataDto::text(sampleStoreAddress()));
    addLines(items, fields, {"PICKUP_CODE", "RECIVER_NAME", "RECIVER_MOBILE", "RECIVER_ADDRESS"}, sources);
    // The code and its hint share one switch, so neither appears without the other.
    if (fields.on("InvoiceCode")) {
        items.push_back(qrCode(buildInvoiceUrl(sources.requestUrl), 180));
        items.push_back(PrintDataDto::text(QStringLiteral("请微信扫码开发票"), PrintFontSizeEnum::SMALL, kCenter));
    }
    return items;
}

} // namespace devices
