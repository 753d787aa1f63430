/*
 * Builds the items of a member recharge slip and sends them through a SlipPrinter. printRecharge
 * hands the printer a callback, which runs once the printer is ready and the till's SlipSources
 * have been read. The builder joins three blocks in print order: store, cashier and time, then the
 * member's amounts and payment, then a closing line of thanks. Only the top block reads the till;
 * the other two need nothing beyond the texts.
 */
#include "devices/receipt/RechargeSlip.h"

#include "devices/PrintTool.h"

#include <QDateTime>

namespace devices {

namespace {

using Items = std::vector<PrintDataDto>;

// getNormalItem may give no item; the line is then left out of the slip.
void addRechargeLine(Items& items, const QString& label, const QString& value)
{
    if (auto item = PrintTool::getNormalItem(label, value))
        items.push_back(std::move(*item));
}

} // namespace

QCoro::Task<bool> RechargeSlip::printRecharge(QObject* context, RechargeSlipTexts texts, SlipPrinter printer)
{
    // Named, not a temporary of the awaited call: the compiler would destroy
    // such a temporary twice.
    std::function<std::vector<PrintDataDto>(const SlipSources&)> build = [texts = std::move(texts)](
                                                                             const SlipSources& sources) {
        return buildRechargePrintData(texts, sources);
    };
    co_return co_await printer.print(context, std::move(build));
}

Items RechargeSlip::buildRechargePrintData(const RechargeSlipTexts& texts, const SlipSources& sources)
{
    Items items = _buildRechargeTopPrintData(sources, texts);
    // The elements of a braced list are const, so block is a copy of each; its items can be moved
    // on without touching the list.
    for (Items block : {_buildRechargeCenterPrintData(texts), _buildRechargeFootPrintData()})
        items.insert(items.end(), std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
    return items;
}

Items RechargeSlip::_buildRechargeTopPrintData(const SlipSources& sources, const RechargeSlipTexts& texts)
{
    Items items{sources.storeNameItem()};
    // The two fallbacks are independent: a slip may carry a given cashier name and still print the
    // current time, or the other way round.
    addRechargeLine(items, QStringLiteral("收银员姓名"), texts.cashierName.isEmpty() ? sources.userName : texts.cashierName);
    addRechargeLine(items, QStringLiteral("充值时间"),
                    texts.rechargeTime.isEmpty() ? sources.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                 : texts.rechargeTime);
    items.push_back(PrintTool::getLine());
    return items;
}

Items RechargeSlip::_buildRechargeCenterPrintData(const RechargeSlipTexts& texts)
{
    Items items;
    addRechargeLine(items, QStringLiteral("会员"), texts.memberName);
    addRechargeLine(items, QStringLiteral("手机号码"), texts.phone);
    addRechargeLine(items, QStringLiteral("充值金额"), texts.rechargeAmount);
    addRechargeLine(items, QStringLiteral("赠送金额"), texts.giftAmount);
    addRechargeLine(items, QStringLiteral("充值前余额"), texts.balanceBefore);
    addRechargeLine(items, QStringLiteral("充值后余额"), texts.balanceAfter);
    items.push_back(PrintTool::getLine());
    addRechargeLine(items, QStringLiteral("支付金额"), texts.paidAmount);
    addRechargeLine(items, QStringLiteral("支付方式"), texts.paymentWays);
    return items;
}

Items RechargeSlip::_buildRechargeFootPrintData()
{
    return {PrintDataDto::text(QStringLiteral("————谢谢惠顾————"), PrintFontSizeEnum::SMALL, PrintAlignEnum::CENTER)};
}

} // namespace devices
