/*
 * Turns the statistics of one shift into the printed handover slip. printShiftChanges passes a
 * callback to the SlipPrinter, which runs it with the till's data once the printer is ready. The
 * callback joins a top with the people and times, a body and a foot with the print date. The body
 * has three sections, each a bold total followed by its lines: bill counts, takings and cash box.
 * The totals are worked out here from the shift's figures, while the rows of other accounts are
 * first gathered into one line per account.
 */
#include "devices/receipt/ShiftSlip.h"

#include "devices/PrintTool.h"
#include "pricing/DecimalDisplayHelper.h"

#include <QDateTime>

namespace devices {

namespace {

using core::Decimal;
using Items = std::vector<PrintDataDto>;

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A label and value for which getNormalItem gives no item add no line.
void addShiftLine(Items& items, const QString& label, const QString& value)
{
    if (auto item = PrintTool::getNormalItem(label, value))
        items.push_back(std::move(*item));
}

PrintDataDto boldText(const QString& text)
{
    return PrintDataDto::text(text, PrintFontSizeEnum::SMALL, PrintAlignEnum::LEFT, true);
}

Decimal countOf(const std::optional<Decimal>& count) { return count.value_or(Decimal()); }

QString countText(const std::optional<Decimal>& count)
{
    return QString::fromStdString(countOf(count).toFixed(0));
}

} // namespace

// The figure in the heading over the takings. otherTotal enters as one amount, while the slip
// lists that kind of payment account by account from otherAccountList, so this sum does not depend
// on those rows.
Decimal ShiftSlipData::saleAmount() const
{
    return cashTotal + payTotal + transferTotal + storedTotal + otherTotal;
}

QString ShiftSlip::amountText(const Decimal& amount)
{
    QString text = amount.toQString();
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QCoro::Task<bool> ShiftSlip::printShiftChanges(QObject* context, ShiftSlipData data, SlipPrinter printer)
{
    // Named, not a temporary of the awaited call: the compiler would destroy
    // such a temporary twice.
    std::function<std::vector<PrintDataDto>(const SlipSources&)> build = [data = std::move(data)](
                                                                             const SlipSources& sources) {
        return _buildShiftChangesData(data, sources);
    };
    co_return co_await printer.print(context, std::move(build));
}

Items ShiftSlip::_buildShiftChangesData(const ShiftSlipData& data, const SlipSources& sources)
{
    Items items = _buildTopPrintData(data, sources);
    for (Items block : {getAtypeData(data), _buildFootPrintData(sources)})
        items.insert(items.end(), std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
    return items;
}

Items ShiftSlip::_buildTopPrintData(const ShiftSlipData& data, const SlipSources& sources)
{
    Items items{sources.storeNameItem()};
    addShiftLine(items, QStringLiteral("收银员姓名"), sources.userName);
    addShiftLine(items, QStringLiteral("收银机"), sources.cashierName);
    addShiftLine(items, QStringLiteral("接班时间"),
                 QDateTime::fromMSecsSinceEpoch(sources.loginTimeMs).toString(kTimeFormat));
    // A given changeTime is already text and prints unchanged; only the clock's time goes through
    // kTimeFormat, so the caller's text has to match that pattern for the two time lines to look
    // alike.
    addShiftLine(items, QStringLiteral("交班时间"),
                 data.changeTime ? *data.changeTime : sources.now().toString(kTimeFormat));
    items.push_back(PrintTool::getLine());
    return items;
}

Items ShiftSlip::getAtypeData(const ShiftSlipData& data)
{
    Items items;
    // Each count is cut to a whole number before the adding, so fractions cannot add up to another
    // bill: 1.6 and 1.6 give 2, not 3.
    const Decimal bills = countOf(data.shopOrderCount).setScale(0, core::RoundingMode::Down)
        + countOf(data.returnOrderCount).setScale(0, core::RoundingMode::Down)
        + countOf(data.exchangeOrderCount).setScale(0, core::RoundingMode::Down);
    items.push_back(boldText(QStringLiteral("总单据数:") + bills.toQString()));
    addShiftLine(items, QStringLiteral("门店"), countText(data.shopOrderCount));
    addShiftLine(items, QStringLiteral("退货"), countText(data.returnOrderCount));
    addShiftLine(items, QStringLiteral("换货"), countText(data.exchangeOrderCount));
    items.push_back(PrintTool::getLine());

    items.push_back(boldText(QStringLiteral("总销售额:") + amountText(data.saleAmount())));
    addShiftLine(items, QStringLiteral("现金"), amountText(data.cashTotal));
    addShiftLine(items, QStringLiteral("扫码支付"), amountText(data.payTotal));
    addShiftLine(items, QStringLiteral("银行转账"), amountText(data.transferTotal));
    addShiftLine(items, QStringLiteral("储值"), amountText(data.storedTotal));
    // These lines take the place of one for otherTotal. Their sums print with two fixed places, so
    // 12 shows as "12.00" here and as "12.0" in the lines above.
    for (const ShiftAccountTotal& account : getAccountBalanceItemList(data.otherAccountList))
        addShiftLine(items, account.atypeFullname, QString::fromStdString(account.total.toFixed(2)));
    items.push_back(PrintTool::getLine());

    // Returns lower the box whether they are held as a negative or a positive amount. With 100
    // received, 50 put in, 30 taken out and -20 returned, the box is 100 + 50 - 30 - 20 = 100. The
    // returned amount has no line of its own below.
    const Decimal box = data.recAmount + data.depositAmount - data.takeoutAmount - data.returnBoxAmount.abs();
    items.push_back(boldText(QStringLiteral("钱箱数据:") + box.toQString()));
    addShiftLine(items, QStringLiteral("收款金额"), amountText(data.recAmount));
    addShiftLine(items, QStringLiteral("存入金额"), amountText(data.depositAmount));
    addShiftLine(items, QStringLiteral("取出金额"), amountText(data.takeoutAmount));
    return items;
}

Items ShiftSlip::_buildFootPrintData(const SlipSources& sources)
{
    Items items;
    addShiftLine(items, QStringLiteral("打印日期"), sources.now().toString(kTimeFormat));
    return items;
}

std::vector<ShiftAccountTotal> ShiftSlip::getAccountBalanceItemList(const std::vector<ShiftAccountRow>& rows)
{
    // order and totals grow in step: the sum of the account at one place in order stands at the
    // same place in totals.
    std::vector<QString> order;
    std::vector<ShiftAccountTotal> totals;
    for (const ShiftAccountRow& row : rows) {
        // Only a missing id is skipped; an id that is present but empty is gathered like any other
        // account.
        if (!row.atypeId)
            continue;
        const auto at = std::find(order.begin(), order.end(), *row.atypeId);
        // Taken before the push_back below, which may invalidate the iterator. For a new account
        // it equals the old size, which is the place its entry is about to get.
        const size_t index = size_t(at - order.begin());
        if (at == order.end()) {
            order.push_back(*row.atypeId);
            // The name comes from the account's first row; later rows only add to the sum.
            totals.push_back({row.atypeFullname.value_or(QString()), Decimal()});
        }
        const Decimal sum = totals[index].total + Decimal::parseOr0(row.total.value_or(QString()).trimmed());
        totals[index].total = Decimal::parseOr0(pricing::DecimalDisplayHelper::getTotalFixed(sum));
    }
    return totals;
}

} // namespace devices
