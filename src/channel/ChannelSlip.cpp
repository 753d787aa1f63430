/*
 * Lays out the printed slip of one channel order as a list of print items: title, goods rows, then
 * footer. The order is first turned into a plain bill head, because the shared receipt layout
 * builds the title from that type, and its rows are turned into goods lines for the same reason.
 * Field switches, store, clock and cashier come in through ChannelSlipSources, which fromTill can
 * fill before the build. The footer appends in print order, so moving a block moves its line on
 * paper.
 */
#include "channel/ChannelSlip.h"

#include "core/StringUtil.h"
#include "devices/PrintTool.h"
#include "settings/SpTool.h"

namespace channel {

using core::StringUtil;
using devices::PrintAlignEnum;
using devices::PrintDataDto;
using devices::PrintFontSizeEnum;
using devices::PrintItems;
using devices::PrintTool;

namespace {

void addSlipLine(PrintItems& items, const QString& label, const std::optional<QString>& value)
{
    // getNormalItem may return no item; then no line is added.
    if (auto item = PrintTool::getNormalItem(label, value))
        items.push_back(std::move(*item));
}

std::vector<model::GoodsDetailDto> goodsLinesOf(const std::vector<BillChannelTaskDetail>& rows)
{
    // The range constructor converts row by row, so each line keeps the goods line part of its row
    // and loses the fields that belong to channel rows.
    return {rows.begin(), rows.end()};
}

// The buyer's freight fee as a number; 0 when there is none or it is no number.
double freightFeeOf(const BillChannelDetailDto& order)
{
    if (!order.freightInfo)
        return 0;
    return core::lenient::numberOf(order.freightInfo->buyerFreightFee).value_or(0);
}

} // namespace

ChannelSlipSources ChannelSlipSources::fromTill()
{
    ChannelSlipSources s;
    s.receipt = devices::ReceiptSources::fromTill();
    const auto user = settings::SpTool::getLoginUser();
    s.cashierName = user.etypeName.value_or(QString());
    s.cashierCode = user.userCode.value_or(QString());
    return s;
}

PrintDataDto ChannelSlip::getDoubleLine() { return PrintDataDto(devices::PrintTypeEnum::DOUBLE_LINE, QString()); }

model::AbstractBillDto ChannelSlip::_buildGoodsBillDto(const BillChannelDetailDto& order,
                                                       const ChannelSlipSources& sources)
{
    model::AbstractBillDto bill;
    // The length is passed along because the kind is held as characters with a size, which need
    // not end in a zero.
    bill.vchtype = QString::fromLatin1(devices::printkind::channelBill.data(), devices::printkind::channelBill.size());
    bill.createEfullname = sources.cashierName;
    bill.createUserCode = sources.cashierCode;
    bill.number = order.billNumber;
    bill.postTime = order.payTime;
    bill.memo = order.buyerMessage.value_or(QString());
    return bill;
}

PrintItems ChannelSlip::_buildChannelBillPrintData(const BillChannelDetailDto& order,
                                                   const ChannelSlipSources& sources)
{
    // Read once and used for all three parts, so title, goods and footer follow the same switches.
    const devices::PrintFieldMap fields = sources.receipt.fieldsOf(QStringLiteral("ChannelBill"));
    const model::AbstractBillDto head = _buildGoodsBillDto(order, sources);
    PrintItems items = devices::ReceiptLayout::_buildTitlePrintData(head, fields, false, sources.receipt);
    // No rule between the title and the goods block.
    for (auto& item : devices::ReceiptLayout::getGoodsDetail(goodsLinesOf(order.deliverDetail), fields))
        items.push_back(std::move(item));
    for (auto& item : _buildChannelFooterPrintData(order, fields, sources))
        items.push_back(std::move(item));
    return items;
}

PrintItems ChannelSlip::_buildChannelFooterPrintData(const BillChannelDetailDto& order,
                                                     const devices::PrintFieldMap& fields,
                                                     const ChannelSlipSources& sources)
{
    PrintItems items;
    // Sums the shown rows, whereas sumQtyText on the screen goes through the flat ones.
    if (fields.on("sumQty"))
        addSlipLine(items, QStringLiteral("合计数量"),
                    devices::ReceiptLayout::getSumQty(goodsLinesOf(order.deliverDetail)));
    if (fields.on("sumTotal"))
        addSlipLine(items, QStringLiteral("合计金额"),
                    StringUtil::double2FixedString(order.disedTaxedTotal.value_or(core::Decimal(0))));
    if (fields.on("wotal")) {
        // Every row counts, combo parts too, each as a floating-point number.
        double preferential = 0;
        for (const auto& row : order.deliverDetail)
            preferential += row.currencyPreferentialTotal.toDouble();
        addSlipLine(items, QStringLiteral("优惠金额"), StringUtil::double2FixedString(preferential));
    }
    if (fields.on("BUYER_FREIGHT"))
        addSlipLine(items, QStringLiteral("买家运费"), StringUtil::double2FixedString(freightFeeOf(order)));
    // Not tied to a switch: the double line stands between the totals and the details below even
    // when all of them are off.
    items.push_back(getDoubleLine());
    if (fields.on("printDate"))
        addSlipLine(items, QStringLiteral("打印日期"), sources.receipt.now().toString("yyyy-MM-dd HH:mm:ss"));
    if (fields.on("address") && sources.receipt.store) {
        const auto& s = *sources.receipt.store;
        // The parts are joined without separators, largest area first; missing ones add nothing.
        const QString address = s.province.value_or(QString()) + s.city.value_or(QString()) +
                                s.district.value_or(QString()) + s.address.value_or(QString());
        // A store with no address data, or with nothing but spaces, gets no address line.
        if (!address.trimmed().isEmpty())
            addSlipLine(items, QString(), address);
    }
    if (fields.on("PICKUP_CODE")) {
        // Built by hand instead of through addSlipLine because label and code differ in font size.
        // Without a code the label is still added, beside an empty column.
        PrintDataDto label = PrintDataDto::column(QStringLiteral("提货码:"), 1, PrintAlignEnum::LEFT, false);
        PrintDataDto code = PrintDataDto::column(order.pickupCode.value_or(QString()), 3, PrintAlignEnum::LEFT, true);
        label.fontSize = PrintFontSizeEnum::SMALL;
        code.fontSize = PrintFontSizeEnum::MIDDLE;
        items.push_back(PrintDataDto::group({std::move(label), std::move(code)}));
    }
    // Takes a pointer to a Buyer member, so the three lines below share one test for a missing
    // buyer.
    const auto receiver = [&](auto field) -> std::optional<QString> {
        return order.buyer ? (*order.buyer).*field : std::nullopt;
    };
    if (fields.on("RECIVER_NAME"))
        addSlipLine(items, QStringLiteral("收货人姓名"), receiver(&Buyer::customerReceiver));
    if (fields.on("RECIVER_MOBILE"))
        addSlipLine(items, QStringLiteral("收货人手机"), receiver(&Buyer::customerReceiverMobile));
    if (fields.on("RECIVER_ADDRESS"))
        addSlipLine(items, QStringLiteral("收货人地址"), receiver(&Buyer::customerReceiverFullAddress));
    return items;
}

} // namespace channel
