/*
 * Turns a bill into the ordered print items of one receipt: title, line, goods block, footer.
 * _buildBillPrintData maps the bill's kind to a template, picks the goods lines and the layout,
 * reads the field switches once and hands the same lines and switches to the blocks, so that list
 * and totals speak of the same goods. The order on paper is the order in which items are pushed,
 * and most fields appear only while their switch is on. Settings, clock and the stored-value
 * request come in through ReceiptSources. The member's balance in the footer is the one value that
 * may have to be waited for.
 */
#include "devices/receipt/ReceiptLayout.h"

#include "core/Alive.h"
#include "core/DateUtil.h"
#include "core/MathUtil.h"
#include "core/StringUtil.h"
#include "devices/PrintTool.h"
#include "model/calls/BillModel.h"
#include "model/goodsbill/GoodsBillDto.h"
#include "model/order/OrderBillDTO.h"
#include "pricing/DecimalDisplayHelper.h"
#include "settings/SpTool.h"

#include <QUrl>

namespace devices {

namespace {

using core::Decimal;
using core::StringUtil;
using model::GoodsDetailDto;
using pricing::DecimalDisplayHelper;
using Lines = std::vector<GoodsDetailDto>;

// The pre-settlement slip and transfers are told apart by the bill kind text.
// A transfer bill loaded from the back end names itself "GoodsTrans"; the
// composition also knows it as "GoodsTransInternalBill".
bool isTransferBill(const QString& vchtype)
{
    return vchtype == QLatin1String("GoodsTransInternalBill") || vchtype == QLatin1String("GoodsTrans");
}

void addLabelled(PrintItems& items, const QString& label, const std::optional<QString>& value)
{
    // getNormalItem may give nothing for a value, in which case the receipt has no such line.
    if (auto item = PrintTool::getNormalItem(label, value))
        items.push_back(std::move(*item));
}

// Two places whatever the settings say; sums go through getTotalFixed instead.
QString fixed2(const Decimal& d) { return QString::fromStdString(d.toFixed(2)); }

// Such a line belongs to a combo. The goods block and the money sums skip it, as the combo's own
// row already stands for it; counting both would double the amount.
bool isComboPart(const GoodsDetailDto& line) { return StringUtil::isNotZeroOrEmpty(line.comboRowParId); }

// What the goods block counts as the amount of a line: the discounted amount
// plus the gift share, whatever its sign.
Decimal lineAmount(const GoodsDetailDto& line)
{
    // A discounted amount of 80 with a gift share of 20 or -20 gives 100 either way.
    return line.currencyDisedTaxedTotal + line.currencyGivePreferentialTotal.abs();
}

QString localDate(const std::optional<QString>& text, const QString& pattern)
{
    // Text that cannot be read as a date gives an empty string, not an error.
    const auto at = core::DateUtil::getDateTime(text, false);
    return at ? at->toString(pattern) : QString();
}

QString goodsName(const GoodsDetailDto& line)
{
    QString name = line.pFullName.value_or(QString());
    if (StringUtil::isNotEmpty(line.skuName))
        name += QLatin1Char('(') + *line.skuName + QLatin1Char(')');
    return name;
}

// The pointer leads into the bill and is valid only as long as the bill is. A null means that the
// bill is not a goods bill; callers then go on with no lines.
const Lines* goodsLinesOf(const model::AbstractBillDto& bill, bool out)
{
    const auto* goods = dynamic_cast<const model::GoodsBillDto*>(&bill);
    if (!goods)
        return nullptr;
    return out ? &goods->outDetail : &goods->inDetail;
}

std::optional<QString> kfullname2Of(const model::AbstractBillDto& bill)
{
    if (const auto* goods = dynamic_cast<const model::GoodsBillDto*>(&bill))
        return goods->kfullname2;
    if (const auto* order = dynamic_cast<const model::OrderBillDTO*>(&bill))
        return order->kfullname2;
    return std::nullopt;
}

QString freightText(const model::AbstractBillDto& bill)
{
    const auto* goods = dynamic_cast<const model::GoodsBillDto*>(&bill);
    if (!goods)
        return {};
    // The fee is kept as raw JSON: a string prints as it is, a number in its JSON spelling, and
    // anything else, null included, as empty text.
    const core::Json& fee = goods->currencyBuyerFreightFee;
    if (fee.is_string())
        return QString::fromStdString(fee.get<std::string>());
    if (fee.is_number())
        return QString::fromStdString(fee.dump());
    return {};
}

QString wholeNumber(const std::optional<long long>& v) { return QString::number(v.value_or(0)); }

// A failed request gives no value, which the footer can tell from a real balance of 0.
QCoro::Task<std::optional<Decimal>> storedValueFromBackEnd(QObject* context, QString vchcode)
{
    auto reply = co_await model::BillModel::getVipBillStoreByVchcode(context, std::move(vchcode));
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.value();
}

} // namespace

ReceiptSources ReceiptSources::fromTill()
{
    ReceiptSources s;
    s.store = settings::SpTool::getStoreInfo();
    const settings::SettingDto setting = settings::SpTool::getSetting();
    // The setting is a code, not a measure: 0 stands for the 80 mm roll, and other values get the
    // narrower title.
    s.paper80mm = setting.printPaperWidth == 0;
    s.printPaperCount = setting.printPaperCount;
    s.requestUrl = settings::SpTool::getLoginUser().requestUrl.value_or(QString());
    s.storedValueOf = storedValueFromBackEnd;
    return s;
}

// ---------------------------------------------------------------- composition

QCoro::Task<PrintItems> ReceiptLayout::_buildBillPrintData(QObject* context, const model::AbstractBillDto& bill,
                                                           bool preview, const ReceiptSources& sources)
{
    // bill and sources are references used across the wait in the footer, so the caller has to
    // keep both until this task has finished, as _printBill does by awaiting it at once.
    const core::Alive alive(context);
    const QString& vchtype = bill.vchtype;
    const QString kind = templateKind(vchtype);
    enum class Layout { Sale, Exchange, Transfer } layout = Layout::Sale;
    Lines lines;
    // A kind that templateKind does not know yields no items at all, not even a title.
    if (kind.isEmpty()) {
        co_return PrintItems();
    } else if (isTransferBill(vchtype)) {
        // A transfer lists the outgoing side of the goods bill. A transfer order, handled next, is
        // another bill class with a single, optional list of lines.
        layout = Layout::Transfer;
        if (const Lines* out = goodsLinesOf(bill, true))
            lines = *out;
    } else if (vchtype == QLatin1String("TransferOrder")) {
        layout = Layout::Transfer;
        if (const auto* order = dynamic_cast<const model::OrderBillDTO*>(&bill))
            lines = order->detail.value_or(Lines());
    } else if (vchtype == QLatin1String("SaleChangeBill")) {
        // An exchange prints as a sale: the goods taken back, then the goods
        // handed out; the footer sums the goods handed out.
        layout = Layout::Exchange;
        if (const Lines* out = goodsLinesOf(bill, true))
            lines = *out;
    } else if (const Lines* side = goodsLinesOf(bill, vchtype == QLatin1String("SaleBill"))) {
        // templateKind has let through only SaleBill and SaleBackBill at this point, so the flag
        // picks the outgoing goods for a sale and the incoming ones for a return.
        lines = *side;
    }

    PrintFieldMap fields = sources.fieldsOf(kind);
    // Must happen before the first block is built, as all of them read these switches. It also
    // drops store_total, so a preview never asks the back end for the balance.
    if (preview)
        fields.keepOnly(previewPrintFields());

    PrintItems items = _buildTitlePrintData(bill, fields, preview, sources);
    items.push_back(PrintTool::getLine());
    auto append = [&items](PrintItems block) {
        items.insert(items.end(), std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
    };
    switch (layout) {
    case Layout::Transfer:
        append(getTenderGoodsDetail(lines, fields));
        break;
    case Layout::Sale:
        append(getGoodsDetail(lines, fields));
        break;
    case Layout::Exchange: {
        // Without an incoming side the heading still prints, followed by an empty block with a sum
        // of zero.
        const Lines* in = goodsLinesOf(bill, false);
        items.push_back(PrintDataDto::text(QStringLiteral("换入商品"), PrintFontSizeEnum::SMALL,
                                           PrintAlignEnum::LEFT, true));
        append(getGoodsDetail(in ? *in : Lines(), fields));
        items.push_back(PrintDataDto::text(QStringLiteral("换出商品"), PrintFontSizeEnum::SMALL,
                                           PrintAlignEnum::LEFT, true));
        // Each side closes with its own sum row from getGoodsDetail; the two are not set off
        // against each other here.
        append(getGoodsDetail(lines, fields));
        break;
    }
    }
    // If the screen has closed, the list comes back without a complete footer. Callers therefore
    // have to test the context themselves before they send it.
    if (alive)
        append(co_await _buildFooterPrintData(context, bill, lines, fields, sources));
    co_return items;
}

// Gives the kind whose stored switches apply, which can differ from the bill's own: both transfer
// names share GoodsTrans, and an exchange uses the switches of a sale. An empty result means that
// there is no template, and the composition stops.
QString ReceiptLayout::templateKind(const QString& vchtype)
{
    if (isTransferBill(vchtype))
        return QString::fromLatin1(printkind::goodsTrans.data(), printkind::goodsTrans.size());
    if (vchtype == QLatin1String("SaleChangeBill"))
        return QString::fromLatin1(printkind::saleBill.data(), printkind::saleBill.size());
    if (vchtype == QLatin1String("SaleBill") || vchtype == QLatin1String("SaleBackBill")
        || vchtype == QLatin1String("TransferOrder"))
        return vchtype;
    return {};
}

// ---------------------------------------------------------------- title

QString ReceiptLayout::titleSuffix(const QString& vchtype, bool preview)
{
    // The bill kind goes before the preview flag, so a preview of a return is still titled as a
    // return. Only kinds not named here, such as a sale or an exchange, get the preview suffix.
    if (vchtype == QLatin1String("SaleBackBill"))
        return QStringLiteral("-退货单");
    if (isTransferBill(vchtype))
        return QStringLiteral("-调拨单");
    if (vchtype == QLatin1String("TransferOrder"))
        return QStringLiteral("-调拨订单");
    if (vchtype == QLatin1String("ChannelBill"))
        return QStringLiteral("-全渠道订单");
    return preview ? QStringLiteral("-预结单") : QString();
}

PrintItems ReceiptLayout::_buildTitlePrintData(const model::AbstractBillDto& bill, const PrintFieldMap& fields,
                                               bool preview, const ReceiptSources& sources)
{
    PrintItems items;
    // The store name prints whatever the shopName switch says. Without store data only the suffix
    // is left.
    const QString storeName = sources.store ? sources.store->getFullname() : QString();
    PrintDataDto name = PrintDataDto::text(storeName + titleSuffix(bill.vchtype, preview), PrintFontSizeEnum::MIDDLE,
                                           PrintAlignEnum::CENTER, true);
    name.width = sources.paper80mm ? 46 : 30;
    items.push_back(std::move(name));
    items.push_back(PrintTool::getLineBreak());

    if (fields.on("cashierName"))
        addLabelled(items, QStringLiteral("收银员姓名"), bill.createEfullname);
    if (fields.on("cashierNo"))
        addLabelled(items, QStringLiteral("收银员工号"), bill.createUserCode);
    // The QR switch works only inside billNumber: alone it prints nothing. With both on, the code
    // replaces the labelled line and the number stands below it in plain text.
    if (fields.on("billNumber")) {
        if (fields.on("bill_number_qrcode")) {
            const QString number = bill.number.value_or(QString());
            items.push_back(PrintDataDto::image(PrintTool::toQrImageData(number), 150));
            items.back().align = PrintAlignEnum::CENTER;
            items.push_back(PrintDataDto::text(number, PrintFontSizeEnum::SMALL, PrintAlignEnum::CENTER));
        } else {
            addLabelled(items, QStringLiteral("单据编号"), bill.number);
        }
    }
    if (fields.on("orderNumber"))
        addLabelled(items, QStringLiteral("订单编号"), bill.number);
    if (fields.on("PAY_DATE"))
        addLabelled(items, QStringLiteral("付款时间"), bill.postTime ? PrintTool::_getTimeStr(bill.postTime) : QString());
    if (fields.on("BUYER_MESSAGE"))
        addLabelled(items, QStringLiteral("买家备注"), bill.memo);
    if (fields.on("kfullname"))
        addLabelled(items, QStringLiteral("调出仓库"), bill.kfullname);
    if (fields.on("kfullname2"))
        addLabelled(items, QStringLiteral("调入仓库"), kfullname2Of(bill));
    // etypeName and guide both print efullname under different labels. The default lists keep them
    // apart: transfers offer the first, sales and returns the second.
    if (fields.on("etypeName"))
        addLabelled(items, QStringLiteral("经手人"), bill.efullname);
    if (fields.on("createEtypeName"))
        addLabelled(items, QStringLiteral("制单人"), bill.createEfullname);
    // The two keys name the same date for different templates; asking for either prints the line
    // once even if both are on.
    if (fields.anyOn({"bill_date", "TENDER_BILL_DATE"}))
        addLabelled(items, QStringLiteral("单据日期"), localDate(bill.date, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (fields.on("guide"))
        addLabelled(items, QStringLiteral("业务员"), bill.efullname);
    if (fields.on("memo"))
        addLabelled(items, QStringLiteral("备注"), bill.memo);
    if (fields.on("summary"))
        addLabelled(items, QStringLiteral("摘要"), bill.summary);
    if (fields.on("comment"))
        addLabelled(items, QStringLiteral("附加说明"), bill.memo);
    return items;
}

// ---------------------------------------------------------------- goods blocks

std::vector<PrintDataDto> ReceiptLayout::buildDetailRowData(const PrintFieldMap& fields, const QString& code,
                                                            const QString& price, const QString& qty,
                                                            const QString& retailPrice, const QString& total)
{
    // Used for the heading and for the goods rows alike, so both gain the retail column together
    // and stay aligned. The widths are shares that add up to 4, or to 5.2 with the retail price;
    // calSumInfoWidget depends on these numbers.
    std::vector<PrintDataDto> cells;
    cells.push_back(PrintDataDto::column(code, 1, PrintAlignEnum::LEFT, true));
    if (fields.on("RETAIL_PRICE"))
        cells.push_back(PrintDataDto::column(retailPrice, 1.2, PrintAlignEnum::CENTER, true));
    cells.push_back(PrintDataDto::column(price, 1, PrintAlignEnum::CENTER, true));
    cells.push_back(PrintDataDto::column(qty, 1, PrintAlignEnum::CENTER, true));
    cells.push_back(PrintDataDto::column(total, 1, PrintAlignEnum::RIGHT, true));
    return cells;
}

PrintDataDto ReceiptLayout::buildDetailContent(const GoodsDetailDto& line, const PrintFieldMap& fields)
{
    QString code = QStringLiteral(" ");
    // pTypeCode is the master switch; without it the column holds a blank. The barcode prints only
    // if pTypeSkuCode is on and pTypUserCode is off; otherwise the user code does, also when both
    // or neither are on.
    if (fields.on("pTypeCode")) {
        const bool user = fields.on("pTypUserCode");
        const bool sku = fields.on("pTypeSkuCode");
        code = (sku && !user) ? line.fullbarcode : line.pUserCode.value_or(QString());
    }
    // The price is worked out from the amount as printed, not from the exact one: 38.134 becomes
    // 38.13, and for a quantity of 13 the division gives 2.93307692 before the price places are
    // applied.
    const QString amount = fixed2(lineAmount(line));
    const QString space = QStringLiteral(" ");
    // The price a line works out at prints with the company's price places,
    // not the eight places of the division (2.93338461).
    const Decimal price = core::MathUtil::division(amount, line.unitQty.toQString());
    const QString qty = DecimalDisplayHelper::getQtyFixed(line.unitQty) + line.unitName;
    return PrintDataDto::group(buildDetailRowData(fields, code, space + DecimalDisplayHelper::getPriceFixed(price),
                                                  space + qty,
                                                  space + DecimalDisplayHelper::getPriceFixed(line.currencyPrice),
                                                  space + amount));
}

QString ReceiptLayout::buildPrintBatchNo(const GoodsDetailDto& line, const PrintFieldMap& fields)
{
    if (!line.batchenabled)
        return {};
    const QString day = QStringLiteral("yyyy-MM-dd");
    // Parts that are switched off or empty are left out with their semicolon. Batch B7 with just a
    // production date gives "B7;" followed by that date and a closing ";", while the expiry date
    // comes last and has none.
    QString text;
    if (fields.on("ptypeBatchNo") && !line.batchNo.isEmpty())
        text += line.batchNo + QLatin1Char(';');
    if (fields.on("ptypeProductDay")) {
        if (line.produceDate && !line.produceDate->isEmpty())
            text += localDate(line.produceDate, day) + QLatin1Char(';');
        if (line.expireDate && !line.expireDate->isEmpty())
            text += localDate(line.expireDate, day);
    }
    return text;
}

PrintDataDto ReceiptLayout::calSumInfoWidget(const PrintFieldMap& fields, const Decimal& qtySum,
                                             const Decimal& totalSum)
{
    // The label spans the columns in front of the quantity, so that the sums stand below their own
    // columns: code 1 plus price 1 makes 2, and with the retail column 1 + 1.2 + 1 makes 3.2. A
    // changed width in buildDetailRowData has to be carried over here.
    return PrintDataDto::group({
        PrintDataDto::column(QStringLiteral("合计"), fields.on("RETAIL_PRICE") ? 3.2 : 2, PrintAlignEnum::LEFT),
        PrintDataDto::column(DecimalDisplayHelper::getQtyFixed(qtySum), 1, PrintAlignEnum::CENTER),
        PrintDataDto::column(DecimalDisplayHelper::getTotalFixed(totalSum), 1, PrintAlignEnum::CENTER),
    });
}

PrintItems ReceiptLayout::getGoodsDetail(const Lines& lines, const PrintFieldMap& fields)
{
    PrintItems items;
    items.push_back(PrintDataDto::group(buildDetailRowData(fields, QStringLiteral("商品"), QStringLiteral("现价"),
                                                           QStringLiteral("数量"), printFieldLabel("RETAIL_PRICE"),
                                                           QStringLiteral("金额"))));
    Decimal qtySum;
    Decimal totalSum;
    for (const GoodsDetailDto& line : lines) {
        // Parts of a combo are neither listed nor summed.
        if (isComboPart(line))
            continue;
        // Adds the quantities as they are printed, so the sum matches the column above it. If two
        // places are shown, three lines of 0.334 print as 0.33 and sum to 0.99, not 1.00.
        qtySum = qtySum + core::MathUtil::parseToDecimal(DecimalDisplayHelper::getQtyFixed(line.unitQty));
        // Amounts are added unrounded; rounding happens once, when calSumInfoWidget formats the
        // total.
        totalSum = totalSum + lineAmount(line);
        // An article takes up to three rows: its name with the gift mark, the batch if there is
        // one, then the figures.
        items.push_back(PrintDataDto::text(goodsName(line) + (line.gift ? QStringLiteral("【赠】") : QString())));
        const QString batch = buildPrintBatchNo(line, fields);
        if (!batch.isEmpty())
            addLabelled(items, QStringLiteral("批次"), batch);
        items.push_back(buildDetailContent(line, fields));
    }
    items.push_back(PrintTool::getLine());
    items.push_back(calSumInfoWidget(fields, qtySum, totalSum));
    items.push_back(PrintTool::getLineBreak());
    return items;
}

PrintItems ReceiptLayout::getTenderGoodsDetail(const Lines& lines, const PrintFieldMap& fields)
{
    // One column of the transfer table. text is a plain function pointer, so the lambdas below
    // cannot capture anything and work from the line alone.
    struct Column {
        const char* key;
        const char* header;
        PrintAlignEnum align;
        QString (*text)(const GoodsDetailDto&);
    };
    // The order here is the order on paper. Heading and rows test the same switches in the same
    // order, which keeps the cells below their headings.
    static const Column columns[] = {
        {"pfullname", "名称", PrintAlignEnum::LEFT, [](const GoodsDetailDto& l) { return goodsName(l); }},
        {"usercode", "商品编号", PrintAlignEnum::CENTER,
         [](const GoodsDetailDto& l) { return l.pUserCode.value_or(QString()); }},
        {"BARCODE", "条码", PrintAlignEnum::CENTER, [](const GoodsDetailDto& l) { return l.fullbarcode; }},
        {"QTY", "数量", PrintAlignEnum::RIGHT, [](const GoodsDetailDto& l) { return l.unitQty.toQString(); }},
    };
    PrintItems items;
    std::vector<PrintDataDto> header;
    for (const Column& c : columns)
        if (fields.on(c.key))
            header.push_back(PrintDataDto::column(QString::fromUtf8(c.header), 1, c.align, true));
    items.push_back(PrintDataDto::group(std::move(header)));
    // Unlike getGoodsDetail, this lists the parts of a combo as well and adds no sum row; the sum
    // of a transfer comes from TENDER_SUM_QTY in the footer.
    for (const GoodsDetailDto& line : lines) {
        std::vector<PrintDataDto> row;
        for (const Column& c : columns)
            if (fields.on(c.key))
                row.push_back(PrintDataDto::column(c.text(line), 1, c.align));
        items.push_back(PrintDataDto::group(std::move(row)));
    }
    return items;
}

// ---------------------------------------------------------------- footer values

QString ReceiptLayout::getSumQty(const Lines& lines)
{
    // Counts a combo by its own row and other lines by an id of "0". A combo row of 2 with parts
    // of 2 and 4, plus a single article of 1 with the id "0", gives 3.
    double sum = 0.0;
    for (const GoodsDetailDto& line : lines)
        if (line.comboRow || line.comboDetailId == QLatin1String("0") || line.comboRowParId == QLatin1String("0"))
            sum += line.unitQty.toDouble();
    return core::PrintedValue(sum).text();
}

QString ReceiptLayout::getSumTotal(const Lines& lines)
{
    // Takes the gift share with its own sign: lines of 50 and of 30 with a share of 5 make 85.
    Decimal sum;
    for (const GoodsDetailDto& line : lines)
        if (!isComboPart(line))
            sum = sum + line.currencyDisedTaxedTotal + line.currencyGivePreferentialTotal;
    return DecimalDisplayHelper::getTotalFixed(sum);
}

QString ReceiptLayout::getPreferentialTotal(const Lines& lines)
{
    // The gift share is taken off the discount because lineAmount already counts it as part of the
    // amount. A discount of 12 with a share of 5 or -5 prints as 7.
    Decimal sum;
    for (const GoodsDetailDto& line : lines)
        if (!isComboPart(line))
            sum = sum + line.currencyPreferentialTotal - line.currencyGivePreferentialTotal.abs();
    return DecimalDisplayHelper::getTotalFixed(sum);
}

QString ReceiptLayout::getPayment(const model::AbstractBillDto& bill)
{
    // A payment without a name still takes its place, so the plus sign next to it stays.
    QStringList names;
    for (const model::PaymentDto& p : bill.payment)
        names << p.paywayFullname.value_or(QString());
    return names.join(QLatin1Char('+'));
}

QCoro::Task<std::optional<Decimal>> ReceiptLayout::_getStoreTotal(QObject* context, const model::AbstractBillDto& bill,
                                                                  const ReceiptSources& sources)
{
    // Only a balance above 0 is taken from the bill. If it was paid down to 0 or never set, the
    // back end is asked, provided the bill has a key and a source is set; otherwise the result is
    // 0. No value at all comes only from a request that failed.
    if (bill.vipStoreBalance > Decimal(0))
        co_return bill.vipStoreBalance;
    if (bill.vchcode && !bill.vchcode->isEmpty() && sources.storedValueOf)
        co_return co_await sources.storedValueOf(context, *bill.vchcode);
    co_return Decimal(0);
}

// ---------------------------------------------------------------- footer

QString ReceiptLayout::buildInvoiceUrl(const model::AbstractBillDto& bill, const QString& requestUrl)
{
    // The bill's values are encoded so that none of them can change the link.
    auto value = [](const std::optional<QString>& v) {
        // A token of "a&b=c" becomes "a%26b%3Dc" and stays one parameter. The encoded text is
        // plain ASCII, so reading it as Latin-1 loses nothing; a missing value leaves the
        // parameter empty.
        return QString::fromLatin1(QUrl::toPercentEncoding(v.value_or(QString())));
    };
    return requestUrl + QStringLiteral("/sale/OpenInvoice.html?vchcode=") + value(bill.vchcode)
        + QStringLiteral("&token=") + value(bill.invoiceSign);
}

QCoro::Task<PrintItems> ReceiptLayout::_buildFooterPrintData(QObject* context, const model::AbstractBillDto& bill,
                                                             const Lines& lines, const PrintFieldMap& fields,
                                                             const ReceiptSources& sources)
{
    PrintItems items;
    const auto& vip = bill.vipBillInfo;
    if (fields.on("TENDER_SUM_QTY"))
        addLabelled(items, QStringLiteral("合计"), getSumQty(lines));
    // Both lines print for a transfer bill whatever the switches say. A transfer order does not
    // get them.
    if (isTransferBill(bill.vchtype)) {
        items.push_back(PrintTool::getLine());
        items.push_back(PrintTool::getLine());
    }
    if (fields.on("sumQty"))
        addLabelled(items, QStringLiteral("合计数量"), getSumQty(lines));
    if (fields.on("sumTotal"))
        addLabelled(items, QStringLiteral("合计金额"), getSumTotal(lines));
    if (fields.on("backQty"))
        addLabelled(items, QStringLiteral("退货数量"), getSumQty(lines));
    // The refund is the bill's own total, not a sum over the lines as in sumTotal.
    if (fields.on("backTotal"))
        addLabelled(items, QStringLiteral("退货金额"), bill.currencyBillTotal);
    if (fields.on("wotal"))
        addLabelled(items, QStringLiteral("优惠金额"), getPreferentialTotal(lines));
    if (fields.on("pettyCash"))
        addLabelled(items, QStringLiteral("找零金额"), bill.pettyCash);
    if (fields.on("payment"))
        addLabelled(items, QStringLiteral("支付方式"), getPayment(bill));
    if (fields.on("vipName"))
        addLabelled(items, QStringLiteral("会员姓名"), vip ? vip->name : std::nullopt);
    if (fields.on("vipPhone"))
        addLabelled(items, QStringLiteral("会员手机号"), vip ? vip->phone : std::nullopt);
    if (fields.on("store_total")) {
        // A balance the back end could not give is left out rather than
        // printed as 0.
        const core::Alive alive(context);
        const auto balance = co_await _getStoreTotal(context, bill, sources);
        // The screen closed during the request: the list ends here, and the items after the
        // balance are missing from it.
        if (!alive)
            co_return items;
        if (balance)
            addLabelled(items, QStringLiteral("储值余额"), balance->toQString());
    }
    // Points print as 0 when the bill has no member figures, while the name and phone above are
    // passed on as missing.
    if (fields.on("sale_score"))
        addLabelled(items, QStringLiteral("本次积分"), wholeNumber(vip ? vip->saleScore : std::nullopt));
    if (fields.on("score_total"))
        addLabelled(items, QStringLiteral("积分余额"), wholeNumber(vip ? vip->scoreTotal : std::nullopt));
    if (fields.on("freightee"))
        addLabelled(items, QStringLiteral("物流费用"), freightText(bill));
    if (fields.anyOn({"printDate", "TENDER_PRINT_DATE"}))
        addLabelled(items, QStringLiteral("打印日期"), sources.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // Shows the count as the bill holds it, or 1 if it has none, while print_count below names the
    // copy being printed.
    if (fields.on("TENDER_PRINT_COUNT"))
        addLabelled(items, QStringLiteral("打印次数"), QString::number(bill.printCount.value_or(1)));
    if (fields.on("SIGN_OUT"))
        addLabelled(items, QStringLiteral("调出店签名"), QString());
    if (fields.on("SIGN_IN"))
        addLabelled(items, QStringLiteral("调入店签名"), QString());
    if (fields.on("print_count")) {
        // A bill printed twice before, at a till set to 3 copies, shows "3/3"; one without a count
        // shows "1/3". The second number is the till's setting, even if the job was asked for
        // another number of copies.
        const long long copy = bill.printCount ? *bill.printCount + 1 : 1;
        addLabelled(items, QStringLiteral("实打/应打"),
                    QString::number(copy) + QLatin1Char('/') + QString::number(sources.printPaperCount));
    }
    if (fields.on("address") && sources.store) {
        const settings::StoreInfo& s = *sources.store;
        // The parts are joined without separators, and missing ones simply drop out.
        const QString where = s.province.value_or(QString()) + s.city.value_or(QString())
            + s.district.value_or(QString()) + s.address.value_or(QString());
        items.push_back(PrintDataDto(PrintTypeEnum::TEXT, where));
    }
    if (fields.on("InvoiceCode")) {
        items.push_back(PrintDataDto(PrintTypeEnum::TEXT, QString()));
        // The link needs the bill's key and invoiceSign; if either is missing, the code still
        // prints with that parameter empty.
        PrintDataDto qr = PrintDataDto::image(PrintTool::toQrImageData(buildInvoiceUrl(bill, sources.requestUrl)), 300);
        qr.align = PrintAlignEnum::CENTER;
        items.push_back(std::move(qr));
        items.push_back(
            PrintDataDto::text(QStringLiteral("请微信扫码开发票"), PrintFontSizeEnum::SMALL, PrintAlignEnum::CENTER));
    }
    co_return items;
}

} // namespace devices
